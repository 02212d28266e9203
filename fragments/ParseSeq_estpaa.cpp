// Residue-pair CA distance statistics: from fragments of the fragment
// libraries or from template CA traces aligned to the query, counted per
// pair of query residues i < j into 0.5-A bins below 9 A. The kept pairs go
// to paa (n x n, pair (i, j) at i * n + j) and to a pair file, one line each:
//   "%4d%c%4d%c%8.3f %8.3f %5d " i, letter, j, letter, mean, sd, count,
//   twenty "%4d " (bins 0..17, the modal bin, its count), "%8.3f\n" mode.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/fileio.h"
#include "structure/structrecords.h"

namespace {

// Working sums of one build.
struct paacore {
    int n = 0;
    std::vector<int> hist;       // 20 bins per pair
    std::vector<int> cnt;
    std::vector<double> sum, sq;

    explicit paacore(int nn) : n(nn)
    {
        size_t cells = (size_t)nn * nn;
        hist.assign(cells * 20, 0);
        cnt.assign(cells, 0);
        sum.assign(cells, 0.0);
        sq.assign(cells, 0.0);
    }

    void observe(int i, int j, double d)
    {
        if (!(d < 9.0)) return;
        size_t c = (size_t)i * n + j;
        sum[c] += d;
        sq[c] += d * d;
        cnt[c]++;
        hist[c * 20 + (int)(2.0 * d)]++;
    }

    // The CA distance of two records as an observation. A squared distance
    // of 81 or more has a root of 9 or more (the root is monotone), so its
    // root is not taken.
    void observe(int i, int j, const point3f& a, const point3f& b)
    {
        double dx = (double)a.ptca[0] - b.ptca[0];
        double dy = (double)a.ptca[1] - b.ptca[1];
        double dz = (double)a.ptca[2] - b.ptca[2];
        double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 >= 81.0) return;
        observe(i, j, std::sqrt(d2));
    }
};

double cadist(const point3f& a, const point3f& b)
{
    double dx = (double)a.ptca[0] - b.ptca[0];
    double dy = (double)a.ptca[1] - b.ptca[1];
    double dz = (double)a.ptca[2] - b.ptca[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

char letter(const char* seq, int len, int i)
{
    char c = (seq && i < len) ? seq[i] : 0;
    return c ? c : 'X';
}

// Modal bins, the new paa and the pair file; keep(count, mbin) decides.
template <typename Keep>
void finish(ParseSeq& ps, paacore& core, const char* seq, const char* path, Keep keep)
{
    int n = core.n;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            int* h = &core.hist[((size_t)i * n + j) * 20];
            int best = 0, bin = 0;
            for (int b = 0; b < 18; b++)
                if (h[b] > best) {
                    best = h[b];
                    bin = b;
                }
            h[18] = bin;
            h[19] = best;
        }
    ps.emptypaa(n);
    fileptr fp = openfile(path ? path : "", "wt");
    if (!fp) std::printf("cannot write pair file %s\n", path ? path : "");
    int len = seq ? (int)strnlen(seq, (size_t)n) : 0;
    for (int i = 0; i + 1 < n; i++)
        for (int j = i + 1; j < n; j++) {
            size_t c = (size_t)i * n + j;
            int count = core.cnt[c];
            if (count <= 0) continue;
            const int* h = &core.hist[c * 20];
            double mean = core.sum[c] / count;
            double var = core.sq[c] / count - mean * mean;
            if (var < 0.0) var = 0.0;
            double sd = std::sqrt(var);
            if (!keep(count, h[18])) continue;
            paainfo& r = ps.paa[c];
            r.flag = 1;
            r.mbin = h[18];
            r.count = count;
            r.mean = mean;
            r.sd = sd;
            r.mode = (h[18] + 0.5) * 0.5;
            for (int b = 0; b < 20; b++) r.hist[b] = h[b];
            if (!fp) continue;
            std::fprintf(fp.get(), "%4d%c%4d%c%8.3f %8.3f %5d ", i, letter(seq, len, i), j,
                         letter(seq, len, j), mean, sd, count);
            for (int b = 0; b < 20; b++) std::fprintf(fp.get(), "%4d ", h[b]);
            std::fprintf(fp.get(), "%8.3f\n", r.mode);
        }
}

// One library slot as the builders see it.
struct libslot {
    point3f** lib;
    int len;
    int nf;
    int win;
    const point3f& rec(int f, int k, int p) const { return lib[f * len + k][p]; }
};

// True when the template numbers of fragment f at window p run on by one
// per residue (as the loaders store them).
bool consecutive(const libslot& L, int p, int f)
{
    int r0 = L.rec(f, 0, p).resind;
    for (int k = 1; k < L.len; k++)
        if (L.rec(f, k, p).resind != r0 + k) return false;
    return true;
}

// Fragments of every slot grouped by template name: for each name id, the
// fragments (slot, window, index) in that order.
struct nameindex {
    std::vector<std::vector<int>> ids;                   // per slot: id of (p, f) at p * nf + f
    std::vector<std::vector<char>> run;                  // per slot: consecutive template numbers
    std::vector<std::vector<double>> ball;               // per slot: CA centre x, y, z and radius
    // Per slot: every fragment as (id, window, index), sorted in that order,
    // so the fragments of one name come together in window, index order.
    std::vector<std::vector<std::array<int, 3>>> byname;
};

nameindex buildindex(const std::vector<libslot>& slots)
{
    nameindex ix;
    std::unordered_map<std::string, int> names;
    ix.ids.resize(slots.size());
    ix.run.resize(slots.size());
    ix.ball.resize(slots.size());
    ix.byname.resize(slots.size());
    for (size_t s = 0; s < slots.size(); s++) {
        const libslot& L = slots[s];
        ix.ids[s].resize((size_t)L.win * L.nf);
        ix.run[s].resize((size_t)L.win * L.nf);
        ix.ball[s].resize((size_t)L.win * L.nf * 4);
        ix.byname[s].reserve((size_t)L.win * L.nf);
        for (int p = 0; p < L.win; p++) {
            for (int f = 0; f < L.nf; f++) {
                const char* nm = L.rec(f, 0, p).name;
                std::string key(nm, strnlen(nm, sizeof L.rec(f, 0, p).name));
                auto it = names.emplace(key, (int)names.size()).first;
                ix.ids[s][(size_t)p * L.nf + f] = it->second;
                ix.run[s][(size_t)p * L.nf + f] = consecutive(L, p, f);
                double* ball = &ix.ball[s][((size_t)p * L.nf + f) * 4];
                double cen[3] = {0, 0, 0}, r2 = 0;
                for (int k = 0; k < L.len; k++)
                    for (int d = 0; d < 3; d++) cen[d] += L.rec(f, k, p).ptca[d];
                for (int d = 0; d < 3; d++) cen[d] /= L.len;
                for (int k = 0; k < L.len; k++) {
                    double e2 = 0;
                    for (int d = 0; d < 3; d++) {
                        double e = L.rec(f, k, p).ptca[d] - cen[d];
                        e2 += e * e;
                    }
                    if (e2 > r2) r2 = e2;
                }
                for (int d = 0; d < 3; d++) ball[d] = cen[d];
                ball[3] = std::sqrt(r2);
                ix.byname[s].push_back({it->second, p, f});
            }
        }
        std::sort(ix.byname[s].begin(), ix.byname[s].end());
    }
    return ix;
}

// Rule 1: residue pairs at least 5 apart inside one fragment.
void samefragment(paacore& core, const libslot& X, int p, int f)
{
    for (int a = 0; a < X.len; a++)
        for (int b = a + 5; b < X.len; b++)
            core.observe(p + a, p + b, X.rec(f, a, p), X.rec(f, b, p));
}

// Rule 2: fragment f at window p of X against fragment g at window q of Y
// (one template): residues whose query separation s >= 5 matches their
// template separation within s / D. Residue pairs are visited in the order
// a, b; those that cannot pass are skipped without changing which pairs are
// counted or their order. `xrun` and `yrun`: the template numbers of the two
// fragments are consecutive, so template minus query separation is one
// constant c for the pair of fragments.
void twofragments(paacore& core, const libslot& X, int p, int f, bool xrun, const libslot& Y, int q,
                  int g, bool yrun, double D)
{
    if (xrun && yrun) {
        // Template minus query separation is c for every residue pair, so
        // both template tests hold from one separation on (s / D grows with s).
        int c = (Y.rec(g, 0, q).resind - q) - (X.rec(f, 0, p).resind - p);
        int smax = (q + Y.len - 1) - p;
        int sfirst = 5 - c > 5 ? 5 - c : 5;
        while (sfirst <= smax && std::abs(c) > sfirst / D) sfirst++;
        if (sfirst > smax) return;
        for (int a = 0; a < X.len; a++) {
            const point3f& ra = X.rec(f, a, p);
            int b0 = sfirst + p + a - q;
            for (int b = b0 < 0 ? 0 : b0; b < Y.len; b++)
                core.observe(p + a, q + b, ra, Y.rec(g, b, q));
        }
        return;
    }
    for (int a = 0; a < X.len; a++) {
        const point3f& ra = X.rec(f, a, p);
        for (int b = 0; b < Y.len; b++) {
            int s = (q + b) - (p + a);
            if (s < 5) continue;
            const point3f& rb = Y.rec(g, b, q);
            int dt = rb.resind - ra.resind;
            if (dt <= 4) continue;
            if (std::abs(dt - s) > s / D) continue;
            core.observe(p + a, q + b, ra, rb);
        }
    }
}

// True when every CA of one fragment lies at least 9 A from every CA of the
// other (centres apart by more than both radii plus 9 and a margin far above
// rounding): none of their distances would be counted.
bool apart(const double* x, const double* y)
{
    double dx = x[0] - y[0], dy = x[1] - y[1], dz = x[2] - y[2];
    double reach = x[3] + y[3] + 9.0 + 1e-3;
    return dx * dx + dy * dy + dz * dz > reach * reach;
}

// The fragment observations. For every slot X, window p and fragment f:
// rule 1, then rule 2 against every fragment of the same template at every
// slot Y and window q (all windows, or q > p of the same slot when
// `later`), in the order slot, window, index.
void fragobservations(paacore& core, const std::vector<libslot>& slots, bool later, double D,
                      bool progress)
{
    nameindex ix = buildindex(slots);
    for (size_t sx = 0; sx < slots.size(); sx++) {
        const libslot& X = slots[sx];
        for (int p = 0; p < X.win; p++) {
            if (progress) std::printf("doing fragment %d position %d\n", X.len, p);
            for (int f = 0; f < X.nf; f++) {
                samefragment(core, X, p, f);
                int id = ix.ids[sx][(size_t)p * X.nf + f];
                bool xrun = ix.run[sx][(size_t)p * X.nf + f];
                const double* xball = &ix.ball[sx][((size_t)p * X.nf + f) * 4];
                size_t sy0 = later ? sx : 0, sy1 = later ? sx + 1 : slots.size();
                for (size_t sy = sy0; sy < sy1; sy++) {
                    const libslot& Y = slots[sy];
                    const std::vector<std::array<int, 3>>& all = ix.byname[sy];
                    std::array<int, 3> first = {id, later ? p + 1 : 0, 0};
                    for (auto it = std::lower_bound(all.begin(), all.end(), first);
                         it != all.end() && (*it)[0] == id; ++it) {
                        int q = (*it)[1], g = (*it)[2];
                        size_t y = (size_t)q * Y.nf + g;
                        if (apart(xball, &ix.ball[sy][y * 4])) continue;
                        twofragments(core, X, p, f, xrun, Y, q, g, ix.run[sy][y], D);
                    }
                }
            }
        }
    }
}

}  // namespace

bool ParseSeq::paaok(int n, const char* who) const
{
    if (!paa || numpaa != n || n < 1) {
        std::printf("%s: pair table holds %d x %d pairs, not %d x %d\n", who, paa ? numpaa : 0,
                    paa ? numpaa : 0, n, n);
        return false;
    }
    return true;
}

// Slots k0..k1 (slot k holds length k + 1) with nf fragments each; false
// after one message when one of them does not fit.
static bool gatherslots(const ParseSeq& ps, int k0, int k1, int nf, int n, const char* who,
                        std::vector<libslot>& slots)
{
    for (int k = k0; k <= k1; k++) {
        if (!ps.fragslotok(k, k + 1, nf, n, who)) return false;
        slots.push_back({ps.fraglib[k], k + 1, nf, ps.fragwin[k]});
    }
    return true;
}

void ParseSeq::estpaa(const char* seq, int n, const char* path, int mode)
{
    int k = mode == 2 ? 4 : (mode == 1 ? 6 : 8);
    if (n < 1 || !fraglib[k]) return;
    std::vector<libslot> slots;
    if (!gatherslots(*this, k, k, 200, n, "estpaa", slots)) return;
    paacore core(n);
    fragobservations(core, slots, true, 5.0, false);
    double limit = (k + 1) * (mode == 2 ? 1.0 : 4.0);
    finish(*this, core, seq, path, [limit](int c, int mbin) { return c > limit && mbin <= 16; });
}

void ParseSeq::estpaa4(const char* seq, int n, int maxlen, const char* path)
{
    if (n < 1 || maxlen < 0 || maxlen > 20) {
        std::printf("estpaa4: length %d outside 0..20 or no residues\n", maxlen);
        return;
    }
    std::vector<libslot> slots;
    if (!gatherslots(*this, 0, maxlen - 1, 200, n, "estpaa4", slots)) return;
    paacore core(n);
    fragobservations(core, slots, false, 5.0, true);
    finish(*this, core, seq, path, [](int c, int mbin) { return c > 0 && mbin <= 16; });
}

void ParseSeq::estpaa5(const char* seq, int n, int nf, const char* path)
{
    if (n < 1 || nf < 1) {
        std::printf("estpaa5: %d fragments or no residues\n", nf);
        return;
    }
    std::vector<libslot> slots;
    if (!gatherslots(*this, 0, 19, nf, n, "estpaa5", slots)) return;
    paacore core(n);
    fragobservations(core, slots, false, 5.0, true);
    finish(*this, core, seq, path, [](int c, int mbin) { return c > 0 && mbin <= 16; });
}

void ParseSeq::estpaa3(const char* seq, int n, int minlen, const char* path)
{
    if (n < 1 || minlen < 1) {
        std::printf("estpaa3: length %d below 1 or no residues\n", minlen);
        return;
    }
    std::vector<libslot> slots;
    if (minlen <= 20 && !gatherslots(*this, minlen - 1, 19, 200, n, "estpaa3", slots)) return;
    paacore core(n);
    fragobservations(core, slots, false, 5.0, true);
    finish(*this, core, seq, path, [](int c, int mbin) { return c > 0 && mbin <= 16; });
}

void ParseSeq::estpaa(const char* seq, int n, int l, const char* path)
{
    static const int M[20] = {0, 0, 2, 3, 5, 8, 12, 17, 26, 35,
                              49, 67, 92, 125, 172, 225, 300, 380, 470, 570};
    if (n < 1 || !fraglib[0]) return;
    if (l < 1 || l > 19) {
        std::printf("estpaa: fragment length %d outside the threshold table (1..19)\n", l);
        return;
    }
    if (!fragslotok(0, l, 200, n, "estpaa")) return;
    std::vector<libslot> slots{{fraglib[0], l, 200, fragwin[0]}};
    paacore core(n);
    fragobservations(core, slots, true, 5.0, false);
    int limit = M[l];
    finish(*this, core, seq, path, [limit](int c, int mbin) { return c > limit && mbin <= 16; });
}

void ParseSeq::estpaa(const char* seq, int n, int l, int nf, int t, const char* path)
{
    static const double T[15] = {0.2, 0.25, 0.3333333, 0.5, 1.0, 2.0, 3.0, 4.0,
                                 5.0, 10.0, 1e-07, 6.0, 7.0, 8.0, 9.0};
    if (n < 1 || !fraglib[0]) return;
    if (t < 0 || t > 14 || nf < 1) {
        std::printf("estpaa: divisor index %d outside 0..14 or %d fragments\n", t, nf);
        return;
    }
    if (!fragslotok(0, l, nf, n, "estpaa")) return;
    std::vector<libslot> slots{{fraglib[0], l, nf, fragwin[0]}};
    paacore core(n);
    fragobservations(core, slots, true, T[t], false);
    finish(*this, core, seq, path, [](int c, int mbin) { return c > 0 && mbin <= 16; });
}

// Reads the templates of an alignment file into core; the number of
// templates used, or 0 when nothing could be read.
static int alignobservations(ParseSeq& ps, const char* seqpath, const char* alipath, int maxtemp,
                             paacore** out)
{
    *out = nullptr;
    if (!ps.loadseq(seqpath ? seqpath : "")) return 0;
    int n = ps.seqnum;
    std::string apath = alipath ? alipath : "";
    fileptr fp = openfile(apath, "rt");
    if (!fp) {
        std::printf("cannot open alignment file %s\n", apath.c_str());
        return 0;
    }
    std::string line;
    int T = 0;
    if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &T) != 1 || T < 0) {
        std::printf("no template count in %s\n", apath.c_str());
        return 0;
    }
    if (maxtemp >= 0 && T > maxtemp) T = maxtemp;
    if (T == 0 || n < 1) return 0;
    paacore* core = new paacore(n);
    std::vector<char> aligned(n);
    std::vector<point3f> ca(n);
    int outside = 0, used = 0;
    bool shortfile = false;
    for (int t = 0; t < T && !shortfile; t++) {
        int m = 0;
        if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &m) != 1 || m < 0) {
            shortfile = true;
            break;
        }
        std::fill(aligned.begin(), aligned.end(), 0);
        for (int k = 0; k < m; k++) {
            if (!readline(fp.get(), line)) {
                shortfile = true;
                break;
            }
            int r = 0;
            if (line.size() <= 21 || std::sscanf(line.c_str() + 21, "%d", &r) != 1 || r < 1 ||
                r > n) {
                outside++;
                continue;
            }
            aligned[r - 1] = 1;
            ca[r - 1].ptca[0] = (float)colreal(line, 31, 38);
            ca[r - 1].ptca[1] = (float)colreal(line, 39, 46);
            ca[r - 1].ptca[2] = (float)colreal(line, 47, 54);
        }
        if (shortfile) break;
        readline(fp.get(), line);   // the line after the residues is not used
        used++;
        for (int i = 0; i + 1 < n; i++) {
            if (!aligned[i]) continue;
            for (int j = i + 5; j < n; j++)
                if (aligned[j]) core->observe(i, j, cadist(ca[i], ca[j]));
        }
    }
    if (outside) std::printf("%d alignment rows without a residue in 1..%d skipped in %s\n", outside, n, apath.c_str());
    if (shortfile) std::printf("alignment file %s ends after %d of %d templates\n", apath.c_str(), used, T);
    *out = core;
    return T;
}

void ParseSeq::estpaa2(const char* seqpath, const char* alipath, const char* path)
{
    paacore* core = nullptr;
    if (!alignobservations(*this, seqpath, alipath, -1, &core)) return;
    finish(*this, *core, seqdata, path, [](int c, int mbin) { return c > 16 && mbin <= 16; });
    delete core;
}

double ParseSeq::estpaa21(const char* seqpath, const char* alipath, int maxtemp, const char* path)
{
    paacore* core = nullptr;
    int T = alignobservations(*this, seqpath, alipath, maxtemp < 0 ? 0 : maxtemp, &core);
    if (!T) return 0.0;
    int n = core->n;
    finish(*this, *core, seqdata, path, [](int c, int) { return c > 0; });
    delete core;
    long P = (long)(n - 5) * (n - 4) / 2;
    if (P < 1) P = 1;
    double S = 0.0;
    for (size_t k = 0; k < (size_t)n * n; k++)
        if (paa[k].flag) S += paa[k].count;
    return S / ((double)P * T) * std::pow(T / 110.0, 0.76);
}

int ParseSeq::selecttop(int ntop, int n, int minsep, int maxsep)
{
    if (!paa) return 0;
    if (!paaok(n, "selecttop")) return 0;
    if (ntop < 0) ntop = 0;
    std::vector<double> key;
    std::vector<int> idx;
    for (int k = 0; k < n * n; k++) {
        if (!paa[k].flag) continue;
        int sep = (k % n) - (k / n);
        if (sep >= minsep && sep <= maxsep) {
            key.push_back(paa[k].mode);
            idx.push_back(k);
        } else {
            paa[k].flag = 0;
        }
    }
    int collected = (int)key.size();
    if (collected > ntop) {
        BasicFunc bf;
        bf.rqck(key.data(), collected, idx.data());
        bf.arrinv(key.data(), collected, idx.data());
        for (int c = ntop; c < collected; c++) paa[idx[c]].flag = 0;
    }
    return std::min(collected, ntop);
}

int ParseSeq::pdb2cont(int n, const atom* atoms, const boneinfo* bb, int nbb)
{
    if (n < 1) {
        std::printf("pdb2cont: no residues\n");
        return 0;
    }
    emptypaa(n);
    if (!atoms || !bb || nbb < 1) return 0;
    int count = 0;
    for (int u = 0; u < nbb; u++) {
        int cu = bb[u].indbb[1], ru = bb[u].resno;
        // Atom index 0 is a real atom; -1 marks a missing CA.
        if (cu < 0 || ru < 1 || ru > n) continue;
        for (int v = u + 1; v < nbb; v++) {
            int cv = bb[v].indbb[1], rv = bb[v].resno;
            if (cv < 0 || rv < 1 || rv > n) continue;
            double d2 = 0.0;
            for (int k = 0; k < 3; k++) {
                double d = (double)atoms[cu].xyz[k] - atoms[cv].xyz[k];
                d2 += d * d;
            }
            if (std::sqrt(d2) <= 8.0) {
                paa[(size_t)(ru - 1) * n + (rv - 1)].flag = 1;
                std::printf("correct %d %d\n", ru, rv);
                count++;
            }
        }
    }
    return count;
}
