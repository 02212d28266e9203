// Local geometry repair of the backbone: single atoms N, CA or C are pulled
// along the line to a neighbour until seven distance windows between residues
// i-1 and i hold. Moves that displace atoms in Cartesian space (lmp, sft, tra,
// hel) use it to close the seams they leave. Only N, CA and C positions change;
// internal coordinates are re-measured by the caller.

#include "engine/Quendral.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/Random.h"

namespace {

// Bounds of a window on the squared distance s (a sum of squares of double
// differences). sqrt is correctly rounded and so monotonic: sqrt(s) < b holds
// exactly for s below the least s whose root reaches b, and sqrt(s) > b
// exactly for s above the greatest s whose root stays within b. Testing s
// therefore decides as testing the distance would (a NaN fails every
// comparison either way), and the root is taken only when an atom moves.
double leastrootatleast(double b)
{
    double s = b * b;
    while (s > 0 && std::sqrt(s) >= b) s = std::nextafter(s, 0.0);
    while (std::sqrt(s) < b) s = std::nextafter(s, HUGE_VAL);
    return s;
}

double greatestrootatmost(double b)
{
    double s = b * b;
    while (std::sqrt(s) <= b) s = std::nextafter(s, HUGE_VAL);
    while (s > 0 && std::sqrt(s) > b) s = std::nextafter(s, 0.0);
    return s;
}

// Acceptance window and target of one backbone distance, angstroms. The
// values are single-precision constants; a distance equal to a bound holds.
struct distwindow {
    float lo;
    float hi;
    float target;
    double below;  // squared distance below this: distance below lo
    double above;  // squared distance above this: distance above hi
    distwindow(float l, float h, float t)
        : lo(l), hi(h), target(t), below(leastrootatleast(l)), above(greatestrootatmost(h)) {}
    bool violated(double s) const { return s < below || s > above; }
};

const distwindow winpeptide = {1.263f, 1.413f, 1.338f};  // C(i-1)-N(i)
const distwindow wincanextn = {2.297f, 2.585f, 2.441f};  // CA(i-1)...N(i)
const distwindow wincnextca = {2.302f, 2.590f, 2.446f};  // C(i-1)...CA(i)
const distwindow wincaca = {3.623f, 4.003f, 3.813f};     // CA(i-1)...CA(i)
const distwindow winnca = {1.38f, 1.54f, 1.46f};         // N(i)-CA(i)
const distwindow winnc = {2.34f, 2.58f, 2.46f};          // N(i)...C(i)
const distwindow wincac = {1.445f, 1.605f, 1.525f};      // CA(i)-C(i)
// CA(i-1)...CA(i) across a cis peptide: the mean of cis peptides in real
// structures, with the width of the trans window.
const distwindow wincacacis = {2.75f, 3.13f, 2.94f};

// Link kinds as the engine keeps them (Quendral::linktype).
constexpr unsigned char cislink = 1;
constexpr unsigned char breaklink = 2;

// A pair with one atom in each residue: the windows of the link itself.
bool acrosslink(const distwindow* w)
{
    return w == &winpeptide || w == &wincanextn || w == &wincnextca || w == &wincaca;
}

// Squared distances whose root is below 1e-7: coincident atoms.
const double coincident = leastrootatleast(1e-7);

// Pulls q towards (or away from) p so that |q - p| = target when the pair
// violates its window. Coordinates are read as float and computed in double;
// the arithmetic is that of BasicFunc::setv, norm and scal, written out here
// because this is the innermost loop of every repair.
void pullatom(const float* p, float* q, const distwindow& w, int direction) {
    double vx = (double)q[0] - p[0], vy = (double)q[1] - p[1], vz = (double)q[2] - p[2];
    double s = vx * vx + vy * vy + vz * vz;
    if (s < coincident) {
        // Coincident atoms have no direction: nudge the moved one first.
        double nudge = direction == 0 ? 0.0001 : -0.0001;
        for (int k = 0; k < 3; k++) q[k] = (float)(q[k] + nudge);
        vx = (double)q[0] - p[0];
        vy = (double)q[1] - p[1];
        vz = (double)q[2] - p[2];
        s = vx * vx + vy * vy + vz * vz;
    }
    if (w.violated(s)) {
        double d = std::sqrt(s);
        double f = w.target / d;
        q[0] = (float)(p[0] + vx * f);
        q[1] = (float)(p[1] + vy * f);
        q[2] = (float)(p[2] + vz * f);
    }
}

bool holds(const float* a, const float* b, const distwindow& w) {
    double dx = (double)a[0] - b[0];
    double dy = (double)a[1] - b[1];
    double dz = (double)a[2] - b[2];
    return !w.violated(dx * dx + dy * dy + dz * dz);
}

// The repair table. Atoms are numbered 0-2 for N, CA, C of residue i-1 and
// 3-5 for N, CA, C of residue i. Forward (direction 0) moves the later atom
// of the pair, backward the earlier one; the main-chain and the full-atom
// records number types 2-4 differently.
struct repairentry {
    int8_t fixed;
    int8_t moved;
    const distwindow* win;
};

const repairentry repairtable[2][2][7] = {
    {   // main chain
        {{2, 3, &winpeptide}, {1, 3, &wincanextn}, {2, 4, &wincnextca}, {1, 4, &wincaca},
         {3, 4, &winnca}, {4, 5, &wincac}, {3, 5, &winnc}},
        {{3, 2, &winpeptide}, {4, 2, &wincnextca}, {3, 1, &wincanextn}, {4, 1, &wincaca},
         {2, 1, &wincac}, {1, 0, &winnca}, {2, 0, &winnc}},
    },
    {   // full atom
        {{2, 3, &winpeptide}, {1, 3, &wincanextn}, {3, 4, &winnca}, {2, 4, &wincnextca},
         {1, 4, &wincaca}, {4, 5, &wincac}, {3, 5, &winnc}},
        {{3, 2, &winpeptide}, {4, 2, &wincnextca}, {2, 1, &wincac}, {3, 1, &wincanextn},
         {4, 1, &wincaca}, {1, 0, &winnca}, {2, 0, &winnc}},
    },
};

// Backbone atoms N, CA, C of residues i-1 and i in the numbering above.
struct repairatoms {
    float* at[6];
    repairatoms(point3f* model, int i) {
        point3f& a = model[i - 1];
        point3f& b = model[i];
        at[0] = a.ptn; at[1] = a.ptca; at[2] = a.ptc;
        at[3] = b.ptn; at[4] = b.ptca; at[5] = b.ptc;
    }
    repairatoms(residueatoms* model, int i) {
        float(*a)[3] = model[i - 1].pthv();
        float(*b)[3] = model[i].pthv();
        at[0] = a[0]; at[1] = a[1]; at[2] = a[2];
        at[3] = b[0]; at[4] = b[1]; at[5] = b[2];
    }
};

inline constexpr int tablekind(const point3f*) { return 0; }
inline constexpr int tablekind(const residueatoms*) { return 1; }

// The window a pair is held to on link kind `link`: none for a pair across a
// chain break (null), the cis CA-CA window across a cis peptide.
inline const distwindow* linkwindow(const distwindow* w, unsigned char link) {
    if (link == 0) return w;
    if (link == breaklink) return acrosslink(w) ? nullptr : w;
    return w == &wincaca ? &wincacacis : w;
}

// One repair of residues i-1, i with type 0-6 and direction 0 or 1, on the
// link kind of residue i.
template <class Rec>
inline void repairat(const repairatoms& a, int type, int direction, unsigned char link) {
    const repairentry& e = repairtable[tablekind(static_cast<const Rec*>(nullptr))][direction][type];
    const distwindow* w = linkwindow(e.win, link);
    if (w) pullatom(a.at[e.fixed], a.at[e.moved], *w, direction);
}

// The body of singlemoveLMP: other types or directions change nothing.
// links: the link kind of every residue, or null.
template <class Rec>
inline void repairone(Rec* model, int i, int type, int direction, const unsigned char* links) {
    if (type < 0 || type > 6 || direction < 0 || direction > 1) return;
    repairat<Rec>(repairatoms(model, i), type, direction, links ? links[i] : 0);
}

// (int)(Random() * 7) from the generator state x that Random() divides by
// 2^31 - 1. As 7x / (2^31 - 1) is never an integer (the modulus is prime)
// and lies at least 1 / (2^31 - 1) from the nearest one, the rounding of the
// two floating-point steps never crosses an integer: the draw is the exact
// floor(7x / (2^31 - 1)), formed here in integers.
inline int drawseven(int32_t x) {
    return static_cast<int>((static_cast<uint64_t>(static_cast<uint32_t>(x)) * 7u) / 2147483647u);
}

// RandomStep(x) in 64-bit arithmetic: 48271 x mod (2^31 - 1), folding the
// product at bit 31 (2^31 = 1 modulo 2^31 - 1). The same state for every x.
inline int32_t lehmernext(int32_t x) {
    uint64_t p = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 48271u;
    uint32_t t = static_cast<uint32_t>(p & 0x7fffffffu) + static_cast<uint32_t>(p >> 31);
    if (t >= 0x7fffffffu) t -= 0x7fffffffu;
    return static_cast<int32_t>(t);
}

// One repair of the sweeps with its window resolved for the link kind (null
// for a pair the link leaves alone).
struct sweepentry {
    int8_t fixed;
    int8_t moved;
    const distwindow* win;
};

// sweeprows[record kind][direction][link kind]: the seven repairs of one
// residue pair (link kinds 0 trans, 1 cis, 2 break).
struct sweeptable {
    sweepentry rows[2][2][3][7];
    sweeptable() {
        for (int kind = 0; kind < 2; kind++)
            for (int dir = 0; dir < 2; dir++)
                for (int link = 0; link < 3; link++)
                    for (int t = 0; t < 7; t++) {
                        const repairentry& e = repairtable[kind][dir][t];
                        rows[kind][dir][link][t] = {e.fixed, e.moved,
                                                    linkwindow(e.win, static_cast<unsigned char>(link))};
                    }
    }
};
const sweeptable sweeprows;

inline const sweepentry* sweeprow(int kind, int dir, unsigned char link) {
    return sweeprows.rows[kind][dir][link <= breaklink ? link : 0];
}

// pullatom with the window's bounds read once: the same operations in the
// same order, so the same bits. About half the repairs of a sweep that does
// not converge find their window violated, a branch no predictor guesses:
// the pulled position is formed either way and taken by a mask.
inline void pullfast(const float* p, float* q, double below, double above, double target,
                     double nudge) {
    double vx = (double)q[0] - p[0], vy = (double)q[1] - p[1], vz = (double)q[2] - p[2];
    double s = vx * vx + vy * vy + vz * vz;
    if (__builtin_expect(s < coincident, 0)) {
        for (int k = 0; k < 3; k++) q[k] = (float)(q[k] + nudge);
        vx = (double)q[0] - p[0];
        vy = (double)q[1] - p[1];
        vz = (double)q[2] - p[2];
        s = vx * vx + vy * vy + vz * vz;
    }
#ifdef __SSE2__
    const __m128d sv = _mm_set_sd(s);
    const int violated = _mm_movemask_pd(_mm_or_pd(_mm_cmplt_sd(sv, _mm_set_sd(below)),
                                                   _mm_cmpgt_sd(sv, _mm_set_sd(above)))) & 1;
#else
    const int violated = (s < below) | (s > above);
#endif
    const uint32_t keep = static_cast<uint32_t>(violated) - 1u;  // all ones when it holds
    double d = std::sqrt(s);
    double f = target / d;
    const float nv[3] = {(float)(p[0] + vx * f), (float)(p[1] + vy * f), (float)(p[2] + vz * f)};
    for (int k = 0; k < 3; k++) {
        uint32_t a, b;
        std::memcpy(&a, &q[k], 4);
        std::memcpy(&b, &nv[k], 4);
        a = (a & keep) | (b & ~keep);
        std::memcpy(&q[k], &a, 4);
    }
}

// Seven random repairs of the residue pair k-1, k in direction dir; x is the
// generator state, stepped once per repair.
template <class Rec>
inline int32_t sevenrepairs(Rec* m, int k, int dir, unsigned char link, int32_t x) {
    const repairatoms a(m, k);
    const sweepentry* row = sweeprow(tablekind(static_cast<const Rec*>(nullptr)), dir, link);
    const double nudge = dir == 0 ? 0.0001 : -0.0001;
    for (int t = 0; t < 7; t++) {
        x = lehmernext(x);
        const sweepentry& e = row[drawseven(x)];
        if (e.win) pullfast(a.at[e.fixed], a.at[e.moved], e.win->below, e.win->above, e.win->target, nudge);
    }
    return x;
}

}  // namespace

void Quendral::singlemoveLMP(point3f* model, int i, int type, int direction) {
    repairone(model, i, type, direction, linksof(i));
}

void Quendral::singlemoveLMP(residueatoms* model, int i, int type, int direction) {
    repairone(model, i, type, direction, linksof(i));
}

namespace {

// Backbone atoms of either residue record.
const float* atomn(const point3f& r) { return r.ptn; }
const float* atomca(const point3f& r) { return r.ptca; }
const float* atomc(const point3f& r) { return r.ptc; }
const float* atomn(const residueatoms& r) { return r.pthv()[0]; }
const float* atomca(const residueatoms& r) { return r.pthv()[1]; }
const float* atomc(const residueatoms& r) { return r.pthv()[2]; }

// Every window between residues k-1 and k for k = from..to, and the three
// windows inside residue k for k < to (residue `to` is an anchor).
// A chain break has no windows between its two residues; a cis peptide
// holds the cis CA-CA window.
template <class Rec>
bool windowsok(const Rec* m, int from, int to, const unsigned char* links) {
    for (int k = from; k <= to; k++) {
        const Rec& a = m[k - 1];
        const Rec& b = m[k];
        unsigned char link = links ? links[k] : 0;
        if (link != breaklink &&
            (!holds(atomca(a), atomca(b), link == cislink ? wincacacis : wincaca) ||
             !holds(atomca(a), atomn(b), wincanextn) || !holds(atomc(a), atomn(b), winpeptide) ||
             !holds(atomc(a), atomca(b), wincnextca)))
            return false;
        if (k == to) break;
        if (!holds(atomn(b), atomca(b), winnca) || !holds(atomn(b), atomc(b), winnc) ||
            !holds(atomca(b), atomc(b), wincac))
            return false;
    }
    return true;
}

// Sweeps of random repairs over residues from..to: forward over
// from..to-1, backward over to..from+1, seven repairs per residue each, then
// a check; at most maxsweeps sweeps. With from == to no repair can change
// the result, so the windows are checked once (no draws).
template <class Rec>
bool repairsweeps(Rec* m, int from, int to, int maxsweeps, const unsigned char* links) {
    if (from > to) return true;
    if (from == to) return windowsok(m, from, to, links);
    // The generator is stepped here, as Random() would step it, and its state
    // written back before returning; nothing else draws meanwhile.
    int32_t* state = RandomState();
    int32_t x = *state;
    bool ok = false;
    for (int sweep = 0; sweep < maxsweeps && !ok; sweep++) {
        for (int k = from; k < to; k++) x = sevenrepairs(m, k, 0, links ? links[k] : 0, x);
        for (int k = to; k > from; k--) x = sevenrepairs(m, k, 1, links ? links[k] : 0, x);
        ok = windowsok(m, from, to, links);
    }
    *state = x;
    return ok;
}

}  // namespace

bool Quendral::repairwindow(point3f* m, int from, int to, int maxsweeps) {
    return repairsweeps(m, from, to, maxsweeps, linksof(to));
}

bool Quendral::repairwindow(residueatoms* m, int from, int to, int maxsweeps) {
    return repairsweeps(m, from, to, maxsweeps, linksof(to));
}

bool Quendral::mcfragsweepLMP2(point3f* /*model*/, int /*n*/, int from, int to) {
    return repairwindow(trialmc.data(), from, to, 2000);
}
