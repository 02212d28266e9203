// Main-chain clash terms: steric overlaps between the pseudo-atoms of
// different residues, implausible CA-CA distances, and the clashing residues
// published in term slots 8 (list) and 28 (per-residue flags).
//
// Atom classes index vdwds (squared contact distances, angstrom^2) as
// 0 CA, 1 N, 2 C, 3 O, 4 CB, 7 side-chain centroid; the amide H (5) and the
// residue centre (6) are not scored. vdwds is not symmetric: a pair always
// reads vdwds[class in the lower-numbered residue][class in the higher one].

#include "engine/Quendral.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CommonPara.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Scored classes, in the order the pairs are visited.
constexpr int clashclass[6] = {0, 1, 2, 3, 4, 7};

const float* clashatom(const point3f& r, int k)
{
    switch (k) {
    case 0: return r.ptca;
    case 1: return r.ptn;
    case 2: return r.ptc;
    case 3: return r.pto;
    case 4: return r.ptcb;
    default: return r.ptsg;
    }
}

// Squared distance in double precision of atom a of block p and atom b of
// block q (blocks of six atoms: x of all, then y, then z).
inline double sqdist(const double* p, int a, const double* q, int b)
{
    double dx = p[a] - q[b];
    double dy = p[6 + a] - q[6 + b];
    double dz = p[12 + a] - q[12 + b];
    return dx * dx + dy * dy + dz * dz;
}

// vdwds in the order of the scored classes, rows of the lower residue.
struct contactrows {
    alignas(16) double v[6][6];
};

contactrows getrows()
{
    contactrows r{};
    for (int a = 0; a < 6; a++)
        for (int b = 0; b < 6; b++) r.v[a][b] = vdwds[clashclass[a]][clashclass[b]];
    return r;
}

// Squared distance in double precision from float coordinates (same rounding
// as sqdist on the widened values).
inline double sqdistf(const float* a, const float* b)
{
    double dx = static_cast<double>(a[0]) - static_cast<double>(b[0]);
    double dy = static_cast<double>(a[1]) - static_cast<double>(b[1]);
    double dz = static_cast<double>(a[2]) - static_cast<double>(b[2]);
    return dx * dx + dy * dy + dz * dz;
}

// Half the longest contact distance (angstroms) of each scored class with any
// scored class, in either order: c(a, b) = sqrt(vdwds) <= h(a) + h(b).
struct contacthalf {
    double h[6];
};

contacthalf gethalf()
{
    contacthalf c{};
    for (int a = 0; a < 6; a++)
        for (int b = 0; b < 6; b++) {
            double v = std::max(vdwds[clashclass[a]][clashclass[b]], vdwds[clashclass[b]][clashclass[a]]);
            c.h[a] = std::max(c.h[a], v > 0.0 ? std::sqrt(v) / 2 : 0.0);
        }
    return c;
}

// Slack added to every pair bound so that rounding never drops a pair that the
// plain visit of all pairs would score (angstroms).
constexpr double boundslack = 1e-3;

// Sheet candidates of the H-bond term: CA-CA squared distance at most 64.01
// (and the distance itself at most 8), found within this reach.
constexpr double nearcut2 = 64.01;
constexpr double nearreach = 8.01;

}  // namespace

// Publishes the flagged residues and forms the result.
int Quendral::clashpublish(int n, double* overlap, int close, int stretched)
{
    termnum[8] = 0;
    for (int r = 0; r < n; r++) termres[28][r] = 0;
    for (int r = 0; r < n; r++) {
        if (!clashflag[r]) continue;
        termres[8][termnum[8]] = r;
        termnum[8]++;
        termres[28][r] = 1;
    }
    if (overlap) *overlap = 0.0;  // the callers store their own sum after this
    return 5 * close + stretched + termnum[8];
}

int Quendral::energyclashplain(point3f* model, int n, double* overlap)
{
    if (n < 1) {
        termnum[8] = 0;
        if (overlap) *overlap = 0.0;
        return 0;
    }
    for (int r = 0; r < n; r++) clashflag[r] = 0;
    double sum = 0.0;
    int close = 0, stretched = 0;
    // The two residues of a cis peptide lie closer than any other neighbours
    // (CA-CA about 2.8 A): that pair is not scored.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            for (int a = 0; a < 6 && !(j == i + 1 && iscis(j)); a++)
                for (int b = 0; b < 6; b++) {
                    double d2 = sqdistf(clashatom(model[i], a), clashatom(model[j], b));
                    double v = d2 - vdwds[clashclass[a]][clashclass[b]];
                    if (v < 0) {
                        sum += -v;
                        clashflag[i] = 1;
                        clashflag[j] = 1;
                    }
                    if (a == 0 && b == 0) {
                        double d = std::sqrt(d2);
                        if (j == i + 1 && d > 4.2 && !isbreak(j)) stretched++;
                        if (d < 3.6) close++;
                    }
                }
    int result = clashpublish(n, overlap, close, stretched);
    if (overlap) *overlap = sum;
    return result;
}

// Scores one residue pair lo < hi whose CA lie within reach of each other.
// An atom of lo that lies beyond the reach of every atom of hi (measured from
// the CA of hi) skips its row of six tests.
void Quendral::clashpair(int lo, int hi, int* close)
{
    // The two residues of a cis peptide lie closer than any other neighbours
    // (CA-CA about 2.8 A): that pair is not scored.
    if (hi == lo + 1 && iscis(hi)) return;
    static const contactrows rows = getrows();
    const double* p = &clashatoms[18 * static_cast<size_t>(lo)];
    const double* q = &clashatoms[18 * static_cast<size_t>(hi)];
    const double* rq = &clashrad[7 * static_cast<size_t>(hi)];
    for (int a = 0; a < 6; a++) {
        double reach = rq[a];
        if (sqdist(p, a, q, 0) >= reach * reach) continue;
        alignas(16) double d2[6], v[6];
        int any = 0;
#ifdef __SSE2__
        // The six atoms of hi two at a time: the same IEEE operations, in the
        // same order, as the plain form.
        const __m128d px = _mm_set1_pd(p[a]), py = _mm_set1_pd(p[6 + a]), pz = _mm_set1_pd(p[12 + a]);
        const __m128d zero = _mm_setzero_pd();
        for (int b = 0; b < 6; b += 2) {
            __m128d dx = _mm_sub_pd(px, _mm_loadu_pd(q + b));
            __m128d dy = _mm_sub_pd(py, _mm_loadu_pd(q + 6 + b));
            __m128d dz = _mm_sub_pd(pz, _mm_loadu_pd(q + 12 + b));
            __m128d dd = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
            __m128d vv = _mm_sub_pd(dd, _mm_load_pd(&rows.v[a][b]));
            _mm_store_pd(d2 + b, dd);
            _mm_store_pd(v + b, vv);
            any |= _mm_movemask_pd(_mm_cmplt_pd(vv, zero));
        }
#else
        for (int b = 0; b < 6; b++) {
            d2[b] = sqdist(p, a, q, b);
            v[b] = d2[b] - rows.v[a][b];
            any |= (v[b] < 0);
        }
#endif
        if (any) {
            for (int b = 0; b < 6; b++) {
                if (!(v[b] < 0)) continue;
                clashhits.push_back(clashhit{lo, hi, a, b, -v[b]});
                clashflag[static_cast<size_t>(lo)] = 1;
                clashflag[static_cast<size_t>(hi)] = 1;
            }
        }
        if (a == 0 && std::sqrt(d2[0]) < 3.6) {
            (*close)++;
            closepairs.push_back(lo);
            closepairs.push_back(hi);
        }
    }
}

// Same result as energyclashplain. Only residue pairs whose CA lie close
// enough for any two of their atoms to overlap are scored: a pair is found
// through a slab grid matched to the longest such CA-CA reach, and the
// overlaps found are summed in the order of the plain visit.
//
// Reach (triangle inequality): with r(x) the distance of atom x from its CA
// and c(a, b) = sqrt(vdwds[a][b]) <= h(a) + h(b) (h: half the longest contact
// of a class), atoms a of i and b of j can overlap only if
// |CA(i) - CA(j)| < r(a) + r(b) + c(a, b) <= rho(i) + rho(j), with
// rho = max over the atoms of r(x) + h(class of x); and atom a of i can
// overlap some atom of j only if |x_a - CA(j)| < h(a) + rho(j). Every bound
// carries a small slack against rounding.
int Quendral::energyclash(point3f* model, int n, double* overlap)
{
    nearready = false;
    if (n < 1) {
        termnum[8] = 0;
        if (overlap) *overlap = 0.0;
        return 0;
    }
    static const contacthalf half = gethalf();

    // Residues whose scored atoms are bitwise those of the base evaluation
    // keep the hits of their pairs with each other (see clashbase).
    const size_t un = static_cast<size_t>(n);
    if (clashmoved.size() < un) clashmoved.resize(un);
    const bool reuse = clashready && clashn == n;
    unsigned char* moved = clashmoved.data();
    double rhomax = 0.0;
    bool finite = true;
    for (int i = 0; i < n; i++) {
        double* p = &clashatoms[18 * static_cast<size_t>(i)];
        for (int a = 0; a < 6; a++) {
            const float* x = clashatom(model[i], a);
            p[a] = x[0];
            p[6 + a] = x[1];
            p[12 + a] = x[2];
        }
        moved[i] = !reuse || std::memcmp(p, &clashbase[18 * static_cast<size_t>(i)], 18 * sizeof(double)) != 0;
        double* r = &clashrad[7 * static_cast<size_t>(i)];
        if (!moved[i]) {
            // Same atoms as in the base evaluation: the same reaches.
            std::copy(&clashradbase[7 * static_cast<size_t>(i)], &clashradbase[7 * static_cast<size_t>(i)] + 7, r);
            if (r[6] == HUGE_VAL) finite = false;
            else rhomax = std::max(rhomax, r[6]);
            clashflag[i] = 0;
            continue;
        }
        double rho = half.h[0];
        for (int a = 1; a < 6; a++) rho = std::max(rho, std::sqrt(sqdist(p, 0, p, a)) + half.h[a]);
        if (std::isfinite(rho) && std::isfinite(p[0]) && std::isfinite(p[6]) && std::isfinite(p[12])) {
            rho += boundslack;
            r[6] = rho;
            for (int a = 0; a < 6; a++) r[a] = rho + half.h[a];  // reach of an atom of class a
            rhomax = std::max(rhomax, rho);
        } else {
            // A coordinate that is not a finite number: every pair of this
            // residue is scored in full (the plain visit of all pairs is used).
            for (int a = 0; a < 7; a++) r[a] = HUGE_VAL;
            finite = false;
        }
        clashflag[i] = 0;
    }
    // The hit and pair lists trade storage by swapping: all are kept at the
    // largest capacity any of them reached, so that none grows again.
    {
        size_t cap = std::max({clashhits.capacity(), hitsorted.capacity(), clashbasehits.capacity(),
                               clashkept.capacity()});
        for (std::vector<clashhit>* v : {&clashhits, &hitsorted, &clashbasehits, &clashkept})
            if (v->capacity() < cap) v->reserve(cap);
        size_t pcap = std::max(closepairs.capacity(), closebase.capacity());
        if (closepairs.capacity() < pcap) closepairs.reserve(pcap);
        if (closebase.capacity() < pcap) closebase.reserve(pcap);
        size_t ncap = std::max({nearbase.capacity(), nearkept.capacity(), nearfound.capacity(),
                                nearnew.capacity(), nearbase.size() + nearbase.size() / 2 + 64});
        for (std::vector<nearpair>* v : {&nearbase, &nearkept, &nearfound, &nearnew})
            if (v->capacity() < ncap) v->reserve(ncap);
    }
    // The hits and close pairs of pairs of unmoved residues, in order.
    clashkept.clear();
    closepairs.clear();
    int close = 0, stretched = 0;
    if (reuse) {
        for (const clashhit& h : clashbasehits)
            if (!moved[h.lo] && !moved[h.hi]) clashkept.push_back(h);
        for (size_t k = 0; k + 1 < closebase.size(); k += 2)
            if (!moved[closebase[k]] && !moved[closebase[k + 1]]) {
                closepairs.push_back(closebase[k]);
                closepairs.push_back(closebase[k + 1]);
            }
    }
    nearkept.clear();
    nearfound.clear();
    if (reuse)
        for (const nearpair& p : nearbase)
            if (!moved[p.lo] && !moved[p.hi]) nearkept.push_back(p);
    close = static_cast<int>(closepairs.size() / 2);
    clashhits.clear();

    // Consecutive CA-CA links: stretched beyond 4.2 whatever their distance.
    for (int i = 0; i + 1 < n; i++) {
        double d = std::sqrt(sqdist(&clashatoms[18 * static_cast<size_t>(i)], 0,
                                    &clashatoms[18 * static_cast<size_t>(i + 1)], 0));
        if (d > 4.2 && !isbreak(i + 1)) stretched++;
    }

    // Pairs in reach (CA-CA below rho(i) + rho(j) <= 2 rho max) are found
    // through the slab grid of the CAs; each candidate is tested exactly.
    // Only pairs with a moved residue are visited (the others kept their
    // hits above), a pair of two moved residues from its lower residue.
    double* x = cax.data();
    double* y = cay.data();
    double* z = caz.data();
    for (int i = 0; i < n; i++) {
        const double* p = &clashatoms[18 * static_cast<size_t>(i)];
        x[i] = p[0];
        y[i] = p[6];
        z[i] = p[12];
    }
    // A coordinate that is not a finite number puts every pair in reach.
    // The grid also reaches the sheet candidate distance.
    if (finite) clashgrid.build(x, y, z, n, std::max(2.0 * rhomax, nearreach));
    const size_t nw = (un + 63) / 64;
    if (clashbits.size() < 2 * nw) clashbits.resize(2 * nw);
    uint64_t* movedbits = clashbits.data();
    uint64_t* cand = movedbits + nw;
    std::fill(movedbits, movedbits + nw, 0);
    for (int i = 0; i < n; i++)
        if (moved[i]) movedbits[static_cast<size_t>(i) / 64] |= uint64_t{1} << (i % 64);
    for (int s = 0; s < n; s++) {
        if (!moved[s]) continue;
        if (finite) {
            clashgrid.candidates(s, cand);
        } else {
            std::fill(cand, cand + nw, ~uint64_t{0});
            if (n % 64) cand[nw - 1] = (uint64_t{1} << (n % 64)) - 1;
        }
        // Moved partners only above s; s itself never.
        for (size_t q = 0; q <= static_cast<size_t>(s) / 64; q++) {
            uint64_t below = q < static_cast<size_t>(s) / 64 ? ~uint64_t{0}
                                                             : (uint64_t{2} << (s % 64)) - 1;
            cand[q] &= ~(movedbits[q] & below);
        }
        const double rs = clashrad[7 * static_cast<size_t>(s) + 6];
        for (size_t q = 0; q < nw; q++) {
            uint64_t b = cand[q];
            while (b) {
                const int t = static_cast<int>(q * 64) + __builtin_ctzll(b);
                b &= b - 1;
                const double bound = rs + clashrad[7 * static_cast<size_t>(t) + 6];
                const double dx = x[s] - x[t], dy = y[s] - y[t], dz = z[s] - z[t];
                const double d2 = dx * dx + dy * dy + dz * dz;
                const int lo = std::min(s, t), hi = std::max(s, t);
                if (d2 < bound * bound || bound == HUGE_VAL) clashpair(lo, hi, &close);
                // The sheet candidate test of the H-bond term, on the same
                // squared distance ((a - b)^2 = (b - a)^2 exactly).
                if (hi >= lo + 3 && d2 <= nearcut2 && !(std::sqrt(d2) > 8.0))
                    nearfound.push_back(nearpair{lo, hi});
            }
        }
    }
    sortclashhits(n);
    mergeclashhits();
    mergenearpairs(n);
    nearready = true;
    clashn = n;

    double sum = 0.0;
    for (const clashhit& h : hitsorted) {
        sum += h.overlap;
        clashflag[static_cast<size_t>(h.lo)] = 1;
        clashflag[static_cast<size_t>(h.hi)] = 1;
    }
    // A trial's evaluation becomes the base only when the trial is accepted.
    clashpending = true;
    if (!intrial) commitclash();
    int result = clashpublish(n, overlap, close, stretched);
    if (overlap) *overlap = sum;
    return result;
}

int Quendral::energyclash2(point3f* model, int n)
{
    if (n < 1) {
        termnum[8] = 0;
        return 0;
    }
    for (int r = 0; r < n; r++) clashflag[r] = 0;
    int count = 0;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            for (int a = 0; a < 4; a++)
                for (int b = 0; b < 4; b++) {
                    double d2 = sqdistf(clashatom(model[i], a), clashatom(model[j], b));
                    if (d2 - vdwds[a][b] < -0.01) {
                        count++;
                        clashflag[i] = 1;
                        clashflag[j] = 1;
                    }
                }
    clashpublish(n, nullptr, 0, 0);
    return count;
}
