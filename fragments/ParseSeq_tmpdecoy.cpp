// CA-trace decoys of the query from the fragments of one ranked template:
// wherever the window (or span) file holds a fragment cut from the template,
// its coordinates are copied in place without superposition, so consecutive
// windows of the template continue each other; other windows take the first
// fragment of their file; links between different source pieces are then
// shortened to 3.79 A when longer than 4.1 A.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "fragments/fragtools.h"

namespace {

// One fragment file opened for reading fragments of `len` residue lines.
struct fragfile {
    fileptr fp;
    std::string path;
    int len = 0;
    std::string source;   // source name of the current fragment's header
    int start = 0;        // its start residue
    std::string line;

    bool open(const std::string& p, int l)
    {
        path = p;
        len = l;
        fp = openfile(p, "rt");
        if (!fp) std::printf("cannot open fragment file %s\n", p.c_str());
        return (bool)fp;
    }
    // Reads the next header; false at end of file or on a header that does
    // not parse.
    bool header()
    {
        if (!readline(fp.get(), line)) return false;
        std::vector<char> name(line.size() + 1, 0);
        if (std::sscanf(line.c_str(), "%s %d", name.data(), &start) != 2) return false;
        source = name.data();
        return true;
    }
    bool skip(int lines)
    {
        for (int k = 0; k < lines; k++)
            if (!readline(fp.get(), line)) return false;
        return true;
    }
    // Looks for a fragment of template `name` among the first 200.
    bool find(const char* name)
    {
        for (int r = 0; r < 200; r++) {
            if (!header()) return false;
            if (source == name) return true;
            if (!skip(len)) return false;
        }
        return false;
    }
    // Reads the residue line of fragment place `place` into rec.
    bool residue(int place, point3f& rec)
    {
        if (!readline(fp.get(), line)) return shortfile();
        char aa = 0, ss = 0;
        float x[3];
        if (std::sscanf(line.c_str(), "%c %f %f %f %c", &aa, &x[0], &x[1], &x[2], &ss) != 5)
            return shortfile();
        rec.aasrc = aa;
        rec.stype = ss;
        for (int d = 0; d < 3; d++) rec.ptca[d] = x[d];
        std::memset(rec.name, 0, sizeof rec.name);
        std::strncpy(rec.name, source.c_str(), 5);
        rec.resind = start + place;
        return true;
    }
    bool shortfile()
    {
        std::printf("short fragment file %s\n", path.c_str());
        return false;
    }
};

struct builder {
    ParseSeq& ps;
    int n;
    std::vector<char> placed, links;

    builder(ParseSeq& p, int len) : ps(p), n(len), placed((size_t)len, 0), links((size_t)len, 0)
    {
        delete[] ps.decoy;
        ps.decoy = new point3f[(size_t)n]();
        ps.numdecoy = n;
        fragtools::sizecoilwt(ps, n);
        for (int i = 0; i < n; i++) ps.coilwt[i] = 0.0;
        links[(size_t)n - 1] = 1;
    }

    // Links residue q-1 to q when both come from one source piece in a row.
    void continuity(int q, const std::string& source)
    {
        if (q <= 0 || q >= n) return;
        const point3f& a = ps.decoy[q - 1];
        if (source == a.name && a.resind == ps.decoy[q].resind - 1) links[(size_t)q - 1] = 1;
    }

    // Fills residues from..to (inclusive) with the next lines of f, whose
    // first line is fragment place `place0`; marks them placed and links
    // from..to-1 joined.
    bool fill(fragfile& f, int from, int to, int place0)
    {
        for (int i = from; i <= to; i++) {
            if (!f.residue(place0 + i - from, ps.decoy[i])) return false;
            placed[(size_t)i] = 1;
        }
        for (int i = from; i < to; i++) links[(size_t)i] = 1;
        continuity(from, f.source);
        return true;
    }

    void finish()
    {
        for (int i = 0; i + 1 < n; i++)
            if (!links[(size_t)i]) ps.coilwt[i] = 2.0;
        for (int i = 0; i + 1 < n; i++) {
            if (links[(size_t)i]) continue;
            double d[3];
            for (int k = 0; k < 3; k++) d[k] = (double)ps.decoy[i + 1].ptca[k] - ps.decoy[i].ptca[k];
            double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (len > 4.1) {
                double f = 1.0 - 3.79 / len;
                for (int j = i + 1; j < n; j++)
                    for (int k = 0; k < 3; k++)
                        ps.decoy[j].ptca[k] = (float)(ps.decoy[j].ptca[k] - d[k] * f);
            }
            links[(size_t)i] = 1;
        }
    }

    bool fail()
    {
        ps.decoyfailed = true;
        return false;
    }
};

// The template name of tmprank[t], or null after one message.
const char* templatename(const ParseSeq& ps, int t, const char* who)
{
    if (!ps.tmprank) {
        std::printf("%s: no template ranking\n", who);
        return nullptr;
    }
    if (t < 0 || t >= 200 || t >= ps.numtmprank || !ps.tmprank[t].name[0]) {
        std::printf("%s: no ranked template %d\n", who, t);
        return nullptr;
    }
    return ps.tmprank[t].name;
}

std::string windowfile(int p) { return "1F5TA/1F5Tseqfra" + std::to_string(p) + ".topse"; }

std::string spanfile(int s, int len)
{
    return "1F5TA/1F5Tseqfra" + std::to_string(s) + "_" + std::to_string(len) + ".topse";
}

}  // namespace

bool ParseSeq::genetmpdecoy(int t)
{
    const char* name = templatename(*this, t, "genetmpdecoy");
    if (!name) return false;
    int n = seqnum;
    if (n < 9) {
        std::printf("genetmpdecoy: a decoy needs at least 9 residues, got %d\n", n);
        return false;
    }
    std::string tname = name;
    decoyfailed = false;
    builder b(*this, n);

    // Template pass: windows whose file holds a fragment of the template.
    for (int p = 0; p + 9 <= n; p++) {
        fragfile f;
        if (!f.open(windowfile(p), 9)) return b.fail();
        if (!f.find(tname.c_str())) continue;
        int q = p;
        while (q <= p + 8 && b.placed[(size_t)q]) q++;
        if (q > p + 8) {
            b.continuity(q, f.source);
            continue;
        }
        if (!f.skip(q - p)) return b.fail();
        if (!b.fill(f, q, p + 8, q - p)) return b.fail();
    }
    // Fill pass: the first fragment of each window that starts unplaced,
    // up to the next placed residue.
    for (int p = 0; p + 9 <= n; p++) {
        if (b.placed[(size_t)p]) continue;
        fragfile f;
        if (!f.open(windowfile(p), 9) || !f.header()) return b.fail();
        int e = p + 1;
        while (e < n && e < p + 9 && !b.placed[(size_t)e]) e++;
        if (!b.fill(f, p, e - 1, 0)) return b.fail();
    }
    // Tail: residues after the last window start that are still unplaced.
    int q = n - 8;
    while (q < n && b.placed[(size_t)q]) q++;
    if (q < n) {
        fragfile f;
        if (!f.open(windowfile(n - 9), 9) || !f.header() || !f.skip(q - (n - 9))) return b.fail();
        if (!b.fill(f, q, n - 1, q - (n - 9))) return b.fail();
    }
    b.finish();
    return true;
}

bool ParseSeq::genetmpdecoy2(int t)
{
    const char* name = templatename(*this, t, "genetmpdecoy2");
    if (!name) return false;
    int n = seqnum;
    if (n < 1) {
        std::printf("genetmpdecoy2: no sequence\n");
        return false;
    }
    for (int k = 0; k < numsse; k++) {
        const sseseg& g = sselist[k];
        if (g.start < 0 || g.end < g.start || g.end >= n || (k > 0 && g.start <= sselist[k - 1].end)) {
            std::printf("genetmpdecoy2: segment %d [%d,%d] outside the chain of %d residues\n", k,
                        g.start, g.end, n);
            return false;
        }
    }
    std::string tname = name;
    decoyfailed = false;
    builder b(*this, n);

    for (int k = 0; k + 1 < numsse; k++) {
        int S = sselist[k].start;
        int L = sselist[k + 1].end + 1 - S;
        fragfile f;
        if (!f.open(spanfile(S, L), L)) return b.fail();
        if (!f.find(tname.c_str())) continue;
        int q = S;
        while (q < S + L && b.placed[(size_t)q]) q++;
        if (q >= S + L) {
            b.continuity(q, f.source);
            continue;
        }
        if (!f.skip(q - S)) return b.fail();
        if (!b.fill(f, q, S + L - 1, q - S)) return b.fail();
    }
    for (int k = 0; k + 1 < numsse; k++) {
        int S = sselist[k].start;
        if (b.placed[(size_t)S]) continue;
        int L = sselist[k + 1].end + 1 - S;
        int E = sselist[k + 1].end;
        if (b.placed[(size_t)E]) E = sselist[k].end;
        fragfile f;
        if (!f.open(spanfile(S, L), L) || !f.header()) return b.fail();
        if (!b.fill(f, S, E, 0)) return b.fail();
    }
    b.finish();
    return true;
}
