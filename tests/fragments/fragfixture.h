#pragma once
// Test helpers of the fragment tests: a real CA trace, a generator that cuts
// exact windows of it into fragment files (each fragment in a frame of its
// own, as real libraries hold them), a scratch directory that becomes the
// working directory for the fixed-name window files, and CA superposition.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "structure/ParsePDB.h"

namespace fragfix {

inline std::string datapath(const std::string& name) { return std::string(REFINE_TESTDATA) + "/" + name; }

struct trace {
    std::vector<std::array<double, 3>> ca;
    std::string seq;   // one-letter codes
    std::string ss;    // a secondary-structure letter per residue (H, E, C)
    int n() const { return (int)ca.size(); }
};

// CA trace of the first chain segment of the first model. The letters of
// `ss` follow a fixed pattern so that votes have something to count.
inline trace loadtrace(const std::string& path)
{
    trace t;
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return t;
    pdb.extractbb(0, 0, 1);
    for (int r = 0; r < pdb.numbb; r++) {
        int a = pdb.bb[r].indbb[1];
        if (a < 0) continue;
        t.ca.push_back({pdb.atoms[a].xyz[0], pdb.atoms[a].xyz[1], pdb.atoms[a].xyz[2]});
        t.seq += pdb.bb[r].aaa;
        t.ss += "HHHHHCCEEEEC"[r % 12];
    }
    return t;
}

// Small deterministic generator for the fixtures (not the system's stream).
struct lcg {
    unsigned long long s;
    explicit lcg(unsigned long long seed) : s(seed * 2654435761ULL + 1) {}
    double next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (double)((s >> 11) & ((1ULL << 53) - 1)) / (double)(1ULL << 53);
    }
};

// A random proper rotation and a translation of up to 20 A.
struct motion {
    double R[9], t[3];
    explicit motion(lcg& g)
    {
        double q[4];
        double n = 0;
        for (auto& v : q) {
            v = g.next() - 0.5;
            n += v * v;
        }
        n = std::sqrt(n);
        for (auto& v : q) v /= n;
        double a = q[0], b = q[1], c = q[2], d = q[3];
        double r[9] = {a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c),
                       2 * (b * c + a * d), a * a - b * b + c * c - d * d, 2 * (c * d - a * b),
                       2 * (b * d - a * c), 2 * (c * d + a * b), a * a - b * b - c * c + d * d};
        std::memcpy(R, r, sizeof R);
        for (auto& v : t) v = 40.0 * (g.next() - 0.5);
    }
    std::array<double, 3> apply(const std::array<double, 3>& x) const
    {
        std::array<double, 3> y;
        for (int d = 0; d < 3; d++) y[d] = R[3 * d] * x[0] + R[3 * d + 1] * x[1] + R[3 * d + 2] * x[2] + t[d];
        return y;
    }
};

// A scratch directory that is the working directory while the object lives.
struct scratchdir {
    std::string path, old;
    scratchdir()
    {
        char tmpl[] = "/tmp/fragtestXXXXXX";
        path = mkdtemp(tmpl);
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        if (chdir(path.c_str()) != 0) std::perror("chdir");
        mkdir("1F5TA", 0755);
    }
    ~scratchdir()
    {
        if (chdir(old.c_str()) != 0) std::perror("chdir");
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }
};

// Writes fragment rank r (1-based) of `len` residues from trace residue
// `from`: header "name start", then "%c %.3f %.3f %.3f %c" per residue, the
// coordinates moved by a motion of the fragment's own; `noise` A times the
// rank displaces every CA at random (0: exact windows).
inline void writefragment(FILE* fp, const trace& t, int from, int len, lcg& g, double noise, int rank,
                          const char* name = "REALA")
{
    motion m(g);
    std::fprintf(fp, "%s %d\n", name, from + 1);
    for (int k = 0; k < len; k++) {
        std::array<double, 3> x = t.ca[from + k];
        if (noise > 0)
            for (auto& v : x) v += noise * rank * (g.next() - 0.5);
        x = m.apply(x);
        std::fprintf(fp, "%c %.3f %.3f %.3f %c\n", t.seq[from + k], x[0], x[1], x[2], t.ss[from + k]);
    }
}

// The window files of the decoy builders in the working directory:
// "1F5TA/1F5Tseqfra<p>.topse", nfrag fragments of 9 residues each.
inline void writewindowfiles(const trace& t, int nfrag, double noise, unsigned seed)
{
    lcg g(seed);
    for (int p = 0; p + 9 <= t.n(); p++) {
        char path[64];
        std::snprintf(path, sizeof path, "1F5TA/1F5Tseqfra%d.topse", p);
        FILE* fp = std::fopen(path, "w");
        for (int r = 1; r <= nfrag; r++) writefragment(fp, t, p, 9, g, noise, r);
        std::fclose(fp);
    }
}

// Span file "1F5TA/1F5Tseqfra<s>_<len>.topse" of exact windows.
inline void writespanfile(const trace& t, int s, int len, int nfrag, unsigned seed)
{
    lcg g(seed);
    char path[64];
    std::snprintf(path, sizeof path, "1F5TA/1F5Tseqfra%d_%d.topse", s, len);
    FILE* fp = std::fopen(path, "w");
    for (int r = 1; r <= nfrag; r++) writefragment(fp, t, s, len, g, 0.0, r);
    std::fclose(fp);
}

// Value of field j (0..11: CA torsion, CA length, CA angle, three triples)
// of residue k of fragment f at window p in the generated libraries; exact
// in binary and in "%.3f".
inline double libvalue(int p, int f, int k, int j) { return p * 0.5 + f * 0.25 + k * 0.125 + j; }

// Source of fragment f at window p in a generated library: name and start.
struct fragsource {
    std::string name;
    int start;   // 1-based start residue in that template
    int from;    // trace residue the CA coordinates are cut from
};

// A per-length library file: windows p = 0..n-l, nf fragments each, header
// "name start score" (score = 100 - f), 17-field residue lines. CA from
// trace residues src.from + k, moved by a motion of the fragment's own.
inline void writelengthfile(const std::string& path, const trace& t, int l, int nf,
                            const std::function<fragsource(int p, int f)>& source, unsigned seed = 7)
{
    lcg g(seed);
    FILE* fp = std::fopen(path.c_str(), "w");
    for (int p = 0; p + l <= t.n(); p++)
        for (int f = 0; f < nf; f++) {
            fragsource s = source(p, f);
            motion m(g);
            std::fprintf(fp, "%s %d %.3f\n", s.name.c_str(), s.start, 100.0 - f);
            for (int k = 0; k < l; k++) {
                std::array<double, 3> x = m.apply(t.ca[s.from + k]);
                std::fprintf(fp, "%c %.3f %.3f %.3f %c", t.seq[s.from + k], x[0], x[1], x[2],
                             t.ss[s.from + k]);
                for (int j = 0; j < 12; j++) std::fprintf(fp, " %.3f", libvalue(p, f, k, j));
                std::fprintf(fp, "\n");
            }
        }
    std::fclose(fp);
}

// RMSD of the CA of `recs` onto the trace residues 0..n-1 after superposition.
inline double carmsd(const point3f* recs, const trace& t, int n)
{
    std::vector<double> a(3 * n), b(3 * n);
    for (int i = 0; i < n; i++)
        for (int d = 0; d < 3; d++) {
            a[d * n + i] = t.ca[i][d];
            b[d * n + i] = recs[i].ptca[d];
        }
    ParsePDB pdb;
    double R[9], tt[3];
    return pdb.lsfrmsd(a.data(), b.data(), n, R, tt);
}

inline double cadist(const point3f& a, const point3f& b)
{
    double s = 0;
    for (int d = 0; d < 3; d++) s += ((double)a.ptca[d] - b.ptca[d]) * ((double)a.ptca[d] - b.ptca[d]);
    return std::sqrt(s);
}

// Fills slot k by hand: length l, nf fragments, n - l + 1 windows; the
// secondary-structure letter of rank r, residue k, window p from `ss`, the
// score of rank r from `score`.
inline void makeslot(ParseSeq& ps, int k, int l, int nf, int n, const std::function<char(int, int, int)>& ss,
              const std::function<float(int)>& score = [](int) { return 0.0f; })
{
    int win = n - l + 1 > 0 ? n - l + 1 : 0;
    ps.fraglib[k] = new point3f*[nf * l];
    ps.fraglibnum[k] = nf * l;
    ps.fraglen[k] = l;
    ps.fragnf[k] = nf;
    ps.fragwin[k] = win;
    for (int f = 0; f < nf; f++)
        for (int j = 0; j < l; j++) {
            ps.fraglib[k][f * l + j] = new point3f[win]();
            for (int p = 0; p < win; p++) {
                ps.fraglib[k][f * l + j][p].stype = ss(f, j, p);
                if (j == 0) ps.fraglib[k][f * l][p].ptsg[0] = score(f);
            }
        }
}


}  // namespace fragfix
