// Backbone hydrogen-bond terms of the main-chain model. Helix bonds
// O(i)...H-N(i+3) and O(i)...H-N(i+4) mark residues i..i+3 helical ('H');
// sheet bridges between residues i and j (j >= i+3, neither helical) of four
// pairing kinds (0, 1 parallel; 2, 3 antiparallel) give up to two partners per
// residue ('E'). Each bond is scored by a sum of log-Gaussians of its
// geometry (distances in angstroms, angles and dihedrals in degrees).
//
// The partner bookkeeping of the sheet pass is kept exactly as the scoring
// defines it, including its asymmetries: a displaced partner is cleared only
// when its opposite slot points back, residue 0 is never cleared as a
// displaced partner, and a displaced partner keeps its pairing kind.

#include "engine/Quendral.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr double pi = 3.141592653589793;
// -ln of the acceptance thresholds 1e-7, 5e-9, 1e-9, 2e-4.
constexpr double ehelix = 16.118096;
constexpr double eparallel = 19.113828;
constexpr double eanti = 20.723266;
constexpr double evariant = 8.517193;

inline double sqdist(const float* a, const float* b)
{
    double dx = static_cast<double>(a[0]) - static_cast<double>(b[0]);
    double dy = static_cast<double>(a[1]) - static_cast<double>(b[1]);
    double dz = static_cast<double>(a[2]) - static_cast<double>(b[2]);
    return dx * dx + dy * dy + dz * dz;
}

inline double dist(const float* a, const float* b)
{
    return std::sqrt(sqdist(a, b));
}

// Donor and acceptor residues of the two bonds of each pairing kind of the
// pair (i, j): bond A donor N-H(d) ... acceptor O(a), then bond B.
struct bridgebonds {
    int donor[2];
    int acceptor[2];
};

inline bridgebonds bridge(int kind, int i, int j)
{
    switch (kind) {
    case 0: return {{j, i + 1}, {i - 1, j}};
    case 1: return {{i, j + 1}, {j - 1, i}};
    case 2: return {{j + 1, i + 1}, {i - 1, j - 1}};
    default: return {{j, i}, {i, j}};
    }
}

}  // namespace

// Angle between the vectors p1 - p0 and q1 - q0, in degrees.
static double vecangle(BasicFunc& bf, const float* p1, const float* p0, const float* q1,
                       const float* q0)
{
    point3d u = bf.setv(static_cast<double>(p1[0]) - p0[0], static_cast<double>(p1[1]) - p0[1],
                        static_cast<double>(p1[2]) - p0[2]);
    point3d v = bf.setv(static_cast<double>(q1[0]) - q0[0], static_cast<double>(q1[1]) - q0[1],
                        static_cast<double>(q1[2]) - q0[2]);
    return bf.angv(u, v) * 180.0 / pi;
}

static double dihedral(BasicFunc& bf, const float* a, const float* b, const float* c,
                       const float* d)
{
    return bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
}

// What the hydrogen-bond term keeps between evaluations (see
// Quendral::hbbase): null in the scoring that keeps nothing.
struct hbcache {
    const unsigned char* moved;   // per residue: N, CA, C, O or H differ from the base
    const int* before;            // moved residues before index r (n + 1 entries)
    int n;
    bool usebase;
    const unsigned char* okbase;  // base helix windows: result and energy
    const double* ebase;
    unsigned char* oknew;
    double* enew;
    const std::vector<bridgerec>* base;  // base sheet candidates, visiting order
    std::vector<bridgerec>* cur;
    size_t scan;                  // next base candidate to compare with

    // True when a residue in lo..hi moved (or nothing is kept).
    bool moves(int lo, int hi) const
    {
        if (!usebase) return true;
        if (lo < 0) lo = 0;
        if (hi > n - 1) hi = n - 1;
        return before[hi + 1] - before[lo] > 0;
    }
};

// One candidate bridge between residues i and j (neither helical, CA within
// 8 angstroms): picks the pairing kind and scores it. Returns the kind, or -1
// when no bridge forms; *eout receives the bridge energy.
static int bridgescore(BasicFunc& bf, point3f* m, int i, int j, double scale, double* eout)
{
    // The kind chosen below must have both N...O distances within 6.8; when
    // no kind has both squared distances within 46.25 (sqrt(46.25) exceeds
    // 6.8 by far more than rounding), none can pass and the pair is done.
    // A kind whose first distance is already too long needs its second one
    // only when some kind passes (each distance is a pure function of the
    // model, so the order of computing them changes nothing).
    double no[4][2];
    bool second[4] = {false, false, false, false};
    bool possible = false;
    for (int k = 0; k < 4; k++) {
        bridgebonds bb = bridge(k, i, j);
        no[k][0] = sqdist(m[bb.donor[0]].ptn, m[bb.acceptor[0]].pto);
        if (!(no[k][0] <= 46.25)) continue;
        no[k][1] = sqdist(m[bb.donor[1]].ptn, m[bb.acceptor[1]].pto);
        second[k] = true;
        possible = possible || no[k][1] <= 46.25;
    }
    if (!possible) return -1;
    for (int k = 0; k < 4; k++) {
        if (second[k]) continue;
        bridgebonds bb = bridge(k, i, j);
        no[k][1] = sqdist(m[bb.donor[1]].ptn, m[bb.acceptor[1]].pto);
    }
    int kind = -1;
    double best = 0.0;
    for (int k = 0; k < 4; k++) {
        no[k][0] = std::sqrt(no[k][0]);
        no[k][1] = std::sqrt(no[k][1]);
        double sum = no[k][0] + no[k][1];
        if (kind < 0 || sum < best) {
            kind = k;
            best = sum;
        }
    }
    if (!(no[kind][0] <= 6.8 && no[kind][1] <= 6.8)) return -1;

    bridgebonds bb = bridge(kind, i, j);
    int row = kind + 2;
    const double threshold = kind <= 1 ? 5e-9 : 1e-9;
    // Every log-Gaussian is 0 or negative, so the sum of the two H...O terms
    // bounds the whole score from above: a pair that fails on them alone is
    // rejected without its angles (the margin covers the rounding of exp).
    double dhb[2];
    for (int b = 0; b < 2; b++) dhb[b] = dist(m[bb.donor[b]].pth, m[bb.acceptor[b]].pto);
    double bound = bf.squgaussian(dhb[0], nhocstdval[row][0], nhocmeanval[row][0]) +
                   bf.squgaussian(dhb[1], nhocstdval[row][0], nhocmeanval[row][0]);
    if (bound < std::log(threshold) - 1e-6) return -1;
    double s = 0.0;
    for (int b = 0; b < 2; b++) {
        const point3f& dn = m[bb.donor[b]];
        const point3f& ac = m[bb.acceptor[b]];
        double d = dhb[b];
        double a = vecangle(bf, ac.ptc, ac.pto, dn.pth, ac.pto);
        double h = vecangle(bf, dn.pth, ac.pto, dn.pth, dn.ptn);
        s += bf.squgaussian(d, nhocstdval[row][0], nhocmeanval[row][0]);
        s += bf.squgaussian(a, nhocstdval[row][1], nhocmeanval[row][1]);
        s += bf.squgaussian(h, nhocstdval[row][2], nhocmeanval[row][2]);
    }
    double es = std::exp(s);
    if (!(es > threshold)) return -1;
    double off = kind <= 1 ? eparallel : eanti;
    *eout = scale * (off + std::log(es)) / off;
    return kind;
}

// Records the bridge of kind `kind` and energy e between i and j in the
// partner slots, displacing weaker partners.
static void bridgeupdate(point3f* m, int i, int j, int kind, double e)
{
    const int slot_i = (kind == 0 || kind == 2) ? 0 : 1;
    const int slot_j = (kind == 1 || kind == 2) ? 0 : 1;
    auto update = [&](int r, int partner, int s0) {
        point3f& x = m[r];
        if (!(e > x.hbene[s0])) return;
        x.hbene[s0] = static_cast<float>(e);
        int p = x.hbpart[s0];
        if (p > 0 && m[p].hbpart[1 - s0] == r) {
            m[p].hbene[1 - s0] = 0.0f;
            m[p].hbpart[1 - s0] = -1;
            if (m[p].hbpart[s0] == -1) m[p].sshb = 'C';
        }
        x.hbpart[s0] = partner;
        x.hbpartx[s0] = kind;
        m[i].sshb = 'E';
        m[j].sshb = 'E';
    };
    update(i, j, slot_i);
    update(j, i, slot_j);
}

// One candidate pair: its score (kept from the base when its residues did not
// move), then the partner update.
static void bridgepair(BasicFunc& bf, point3f* m, int i, int j, double scale, hbcache* c)
{
    double e = 0.0;
    int kind = -2;
    if (c && !c->moves(i - 1, i + 1) && !c->moves(j - 1, j + 1)) {
        const std::vector<bridgerec>& b = *c->base;
        size_t& k = c->scan;
        while (k < b.size() && (b[k].i < i || (b[k].i == i && b[k].j < j))) k++;
        if (k < b.size() && b[k].i == i && b[k].j == j) {
            kind = b[k].kind;
            e = b[k].e;
        }
    }
    if (kind == -2) kind = bridgescore(bf, m, i, j, scale, &e);
    if (c) c->cur->push_back(bridgerec{i, j, kind, 0, e});
    if (kind >= 0) bridgeupdate(m, i, j, kind, e);
}

// Squared CA-CA distance below which a pair is a sheet candidate (the
// exact test, on the distance itself, follows), and the reach of the
// neighbour search that finds such pairs.
constexpr double sheetcut2 = 64.01;
constexpr double sheetreach = 8.01;

// Sheet pass shared by both scorings; `scale` is the energy of a perfect
// bridge. Pairs are taken with i outer, j inner, both increasing (a later
// bridge can displace an earlier partner); x, y, z receive the CA
// coordinates. The pairs within reach come from the slab grid, as bit sets
// read lowest first, so they are met in the same order as by a visit of
// every pair.
static void sheetpass(BasicFunc& bf, point3f* m, int n, const int* helixmark, double scale,
                      double* x, double* y, double* z, slabgrid& grid, std::vector<uint64_t>& bits,
                      const std::vector<nearpair>* near, hbcache* cache)
{
    if (near) {
        // The clash term listed the pairs of these CAs within the candidate
        // distance, in (i, j) order.
        for (const nearpair& p : *near) {
            const int i = p.lo, j = p.hi;
            if (i < 1 || j > n - 2 || helixmark[i] || helixmark[j]) continue;
            bridgepair(bf, m, i, j, scale, cache);
        }
        return;
    }
    for (int r = 0; r < n; r++) {
        x[r] = m[r].ptca[0];
        y[r] = m[r].ptca[1];
        z[r] = m[r].ptca[2];
    }
    grid.build(x, y, z, n, sheetreach);
    const int nw = grid.words();
    if (bits.size() < 2 * static_cast<size_t>(nw)) bits.resize(2 * static_cast<size_t>(nw));
    // Residues 1..n-2 that carry no helix mark (helical residues never take part).
    uint64_t* open = bits.data();
    uint64_t* cand = open + nw;
    std::fill(open, open + nw, 0);
    for (int r = 1; r <= n - 2; r++)
        if (!helixmark[r]) open[r / 64] |= uint64_t{1} << (r % 64);
    for (int i = 1; i <= n - 5; i++) {
        if (helixmark[i]) continue;
        grid.candidates(i, cand);
        const int first = i + 3;  // partners j >= i + 3
        for (int q = first / 64; q < nw; q++) {
            uint64_t b = cand[q] & open[q];
            if (q == first / 64) b &= ~uint64_t{0} << (first % 64);
            while (b) {
                const int j = q * 64 + __builtin_ctzll(b);
                b &= b - 1;
                double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
                double d2 = dx * dx + dy * dy + dz * dz;
                // CA-CA within 8 angstroms: the quick test on the squared
                // distance, then the exact test on the distance itself.
                if (d2 <= sheetcut2 && !(std::sqrt(d2) > 8.0)) bridgepair(bf, m, i, j, scale, cache);
            }
        }
    }
}

// Resets the H-bond fields, runs the helix pass given by `helix` and the
// sheet pass, and forms the results.
template <class HelixPass>
static int hbondterm(BasicFunc& bf, point3f* m, int n, int* helixmark, double* cax, double* cay,
                     double* caz, slabgrid& grid, std::vector<uint64_t>& bits,
                     const std::vector<nearpair>* near, double* helixE, double* sheetE,
                     double sheetscale, HelixPass helix, hbcache* cache = nullptr)
{
    for (int r = 0; r < n; r++) {
        m[r].sshb = 'C';
        m[r].hbpart[0] = m[r].hbpart[1] = -1;
        m[r].hbpartx[0] = m[r].hbpartx[1] = -1;
        m[r].hbene[0] = m[r].hbene[1] = 0.0f;
        helixmark[r] = 0;
    }
    double hsum = 0.0;
    if (n >= 6) {
        for (int i = 1; i <= n - 5; i++) {
            double e = 0.0;
            bool ok;
            if (cache && !cache->moves(i - 1, i + 4)) {
                ok = cache->okbase[i] != 0;
                e = cache->ebase[i];
            } else {
                ok = helix(i, &e);
            }
            if (cache) {
                cache->oknew[i] = ok;
                cache->enew[i] = ok ? e : 0.0;
            }
            if (!ok) continue;
            hsum += e;
            for (int k = i; k <= i + 3; k++) {
                helixmark[k] = 1;
                m[k].sshb = 'H';
            }
        }
        sheetpass(bf, m, n, helixmark, sheetscale, cax, cay, caz, grid, bits, near, cache);
    }
    double ssum = 0.0;
    int count = 0;
    for (int r = 0; r < n; r++) {
        ssum += m[r].hbene[0];
        ssum += m[r].hbene[1];
        if (m[r].hbpart[0] != -1) count++;
        if (m[r].hbpart[1] != -1) count++;
        if (helixmark[r]) count++;
    }
    *helixE = hsum;
    *sheetE = ssum;
    return -count;
}

const std::vector<nearpair>* Quendral::nearpairsfor(const point3f* model, int n) const
{
    if (!nearready || clashn != n || n < 1 || clashatoms.size() < 18 * static_cast<size_t>(n))
        return nullptr;
    for (int r = 0; r < n; r++) {
        const double* p = &clashatoms[18 * static_cast<size_t>(r)];
        const float* ca = model[r].ptca;
        if (!(p[0] == ca[0] && p[6] == ca[1] && p[12] == ca[2])) return nullptr;
    }
    return &nearnew;
}

int Quendral::energyhbondnhoc2(point3f* model, int n, double* helixE, double* sheetE)
{
    point3f* m = model;
    // Every test is a pure function of the model, so the cheap distance
    // tests run first and the angles only for windows that pass them.
    auto helix = [&](int i, double* e) {
        if (!(dist(m[i].ptca, m[i + 3].ptca) <= 6.6)) return false;
        double c12 = dist(m[i + 1].ptca, m[i + 2].ptca);
        if (!(c12 >= 3.4 && c12 <= 4.2)) return false;
        // O(i) ... H-N(i+3) and O(i) ... H-N(i+4)
        double h3 = dist(m[i + 3].pth, m[i].pto);
        if (!(h3 >= 1.6 && h3 < 5.0)) return false;
        double h4 = dist(m[i + 4].pth, m[i].pto);
        if (!(h4 >= 1.6 && h4 < 5.0)) return false;
        double a3 = vecangle(bf, m[i].ptc, m[i].pto, m[i + 3].pth, m[i].pto);
        if (!(a3 >= 70 && a3 <= 140)) return false;
        double t3 = dihedral(bf, m[i + 3].ptn, m[i + 3].pth, m[i].pto, m[i].ptc);
        if (!(t3 >= 120 && t3 <= 280)) return false;
        double a4 = vecangle(bf, m[i].ptc, m[i].pto, m[i + 4].pth, m[i].pto);
        if (!(a4 >= 100 && a4 <= 170)) return false;
        double b4 = vecangle(bf, m[i + 4].pth, m[i].pto, m[i + 4].pth, m[i + 4].ptn);
        if (!(b4 >= 100)) return false;
        double t4 = dihedral(bf, m[i + 4].ptn, m[i + 4].pth, m[i].pto, m[i].ptc);
        if (!(t4 >= 100 && t4 <= 230)) return false;
        double f0 = dist(m[i - 1].ptca, m[i + 2].ptca);
        double b3 = vecangle(bf, m[i + 3].pth, m[i].pto, m[i + 3].pth, m[i + 3].ptn);
        const double f3[4] = {h3, a3, b3, t3};
        const double f4[4] = {h4, a4, b4, t4};
        double s = bf.squgaussian(f0, 0.3676, 5.2172);
        for (int k = 0; k < 4; k++) s += bf.squgaussian(f3[k], nhocstdval[0][k], nhocmeanval[0][k]);
        for (int k = 0; k < 4; k++) s += bf.squgaussian(f4[k], nhocstdval[1][k], nhocmeanval[1][k]);
        double es = std::exp(s);
        if (!(es > 1e-7)) return false;
        *e = std::log(es) + ehelix;
        return true;
    };
    // Residues whose N, CA, C, O, H equal those of the base evaluation.
    const size_t un = static_cast<size_t>(n > 0 ? n : 0);
    if (hbcur.size() != 15 * un) {
        // Sized once per chain length.
        hbcur.assign(15 * un, 0.0f);
        hbbase.assign(15 * un, 0.0f);
        hbmoved.assign(un, 1);
        hbmovedbefore.assign(un + 1, 0);
        helixoknew.assign(un, 0);
        helixokbase.assign(un, 0);
        helixenew.assign(un, 0.0);
        helixebase.assign(un, 0.0);
        hbready = false;
    }
    const bool usebase = hbready && hbn == n;
    int movedcount = 0;
    for (int r = 0; r < n; r++) {
        float* c = &hbcur[15 * static_cast<size_t>(r)];
        const float* src[5] = {m[r].ptn, m[r].ptca, m[r].ptc, m[r].pto, m[r].pth};
        for (int a = 0; a < 5; a++)
            for (int k = 0; k < 3; k++) c[3 * a + k] = src[a][k];
        bool mv = !usebase || std::memcmp(c, &hbbase[15 * static_cast<size_t>(r)], 15 * sizeof(float)) != 0;
        hbmoved[static_cast<size_t>(r)] = mv;
        hbmovedbefore[static_cast<size_t>(r)] = movedcount;
        movedcount += mv;
    }
    if (n >= 0) hbmovedbefore[un] = movedcount;
    // The two candidate lists trade storage: both keep the larger capacity.
    size_t cap = std::max(bridgenew.capacity(), bridgebase.capacity());
    if (bridgenew.capacity() < cap) bridgenew.reserve(cap);
    if (bridgebase.capacity() < cap) bridgebase.reserve(cap);
    bridgenew.clear();
    hbcache cache{hbmoved.data(), hbmovedbefore.data(), n, usebase, helixokbase.data(),
                  helixebase.data(), helixoknew.data(), helixenew.data(), &bridgebase, &bridgenew, 0};
    int result = hbondterm(bf, model, n, helixmark.data(), cax.data(), cay.data(), caz.data(),
                           sheetgrid, sheetbits, nearpairsfor(model, n), helixE, sheetE, ehelix,
                           helix, &cache);
    hbn = n;
    hbpending = true;
    if (!intrial) commithbond();
    return result;
}

int Quendral::energyhbondnhoc(point3f* model, int n, double* helixE, double* sheetE)
{
    point3f* m = model;
    auto helix = [&](int i, double* e) {
        if (!(dist(m[i].ptca, m[i + 3].ptca) <= 6.6)) return false;
        double c12 = dist(m[i + 1].ptca, m[i + 2].ptca);
        if (!(c12 >= 3.4 && c12 <= 4.2)) return false;
        double f[5];
        f[0] = dist(m[i - 1].ptca, m[i + 2].ptca);
        f[1] = dist(m[i - 1].ptca, m[i + 4].ptca);
        double t = dihedral(bf, m[i].ptca, m[i + 1].ptca, m[i + 2].ptca, m[i + 3].ptca);
        f[2] = t <= 180 ? t + 180 : t - 180;
        f[3] = dist(m[i].ptc, m[i + 4].ptn);
        f[4] = dist(m[i].ptn, m[i + 3].ptc);
        double h3 = dist(m[i + 3].pth, m[i].pto);
        if (!(h3 >= 1.6 && h3 < 5.0)) return false;
        double a3 = vecangle(bf, m[i].ptc, m[i].pto, m[i + 3].pth, m[i].pto);
        if (!(a3 >= 70 && a3 <= 140)) return false;
        double b3 = vecangle(bf, m[i + 3].pth, m[i].pto, m[i + 3].pth, m[i + 3].ptn);
        double t3 = dihedral(bf, m[i + 3].ptn, m[i + 3].pth, m[i].pto, m[i].ptc);
        if (!(t3 >= 120 && t3 <= 280)) return false;
        const double f3[4] = {h3, a3, b3, t3};
        double s = 0.0;
        for (int k = 0; k < 5; k++) s += bf.squgaussian(f[k], nhochhsigma[k], nhochhmean[k]);
        for (int k = 0; k < 4; k++) s += bf.squgaussian(f3[k], nhocstdval[0][k], nhocmeanval[0][k]);
        if (!(std::exp(s) > 2e-4)) return false;
        *e = s + evariant;
        return true;
    };
    return hbondterm(bf, model, n, helixmark.data(), cax.data(), cay.data(), caz.data(),
                     sheetgrid, sheetbits, nearpairsfor(model, n), helixE, sheetE, evariant, helix);
}

int Quendral::energycontinuoushb(point3f* model, int n)
{
    int c = 0;
    for (int r = 0; r < n; r++)
        for (int s = 0; s < 2; s++) {
            hbtable[2 * static_cast<size_t>(r) + s] = model[r].hbpart[s];
            if (model[r].hbpart[s] != -1) c++;
        }
    if (c == 0) return 0;
    int* t = hbtable.data();
    int score = 0;
    int scan = 0;  // entries before this one are all -1
    while (c > 0) {
        while (scan < 2 * n && t[scan] == -1) scan++;
        if (scan >= 2 * n) break;
        int r = scan / 2, s = scan % 2;
        int p = t[scan];
        t[scan] = -1;
        if (r == n - 1) {
            c -= 1;
            score += 1;
            continue;
        }
        int q = t[2 * (r + 1) + (1 - s)];
        int dir;
        if (q == p + 1) dir = 1;
        else if (q == p - 1) dir = -1;
        else {
            c -= 1;
            score += 1;
            continue;
        }
        int k = 1;
        int slot = 1 - s;
        while (r + k < n) {
            int& e = t[2 * (r + k) + slot];
            if (e == -1 || e != p + dir * k) break;
            e = -1;
            k++;
            slot = 1 - slot;
        }
        int len = k;
        c -= len;
        score += len * len;
    }
    return -score;
}
