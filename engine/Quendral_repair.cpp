// Local geometry repair of the backbone: single atoms N, CA or C are pulled
// along the line to a neighbour until seven distance windows between residues
// i-1 and i hold. Moves that displace atoms in Cartesian space (lmp, sft, tra,
// hel) use it to close the seams they leave. Only N, CA and C positions change;
// internal coordinates are re-measured by the caller.

#include "engine/Quendral.h"

#include <cmath>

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

// One repair: the fixed atom, the moved atom and the window of their pair.
struct repairpair {
    const float* fixed;
    float* moved;
    const distwindow* win;
};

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

// The repair table. prev* are the atoms of residue i-1, cur* those of i.
// Forward (direction 0) moves the later atom of the pair, backward the
// earlier one; mainchain selects the main-chain numbering of types 2-4.
bool choosepair(float* prevn, float* prevca, float* prevc, float* curn, float* curca,
                float* curc, int type, int direction, bool mainchain, repairpair* r) {
    if (direction == 0) {
        switch (type) {
        case 0: *r = {prevc, curn, &winpeptide}; return true;
        case 1: *r = {prevca, curn, &wincanextn}; return true;
        case 2: *r = mainchain ? repairpair{prevc, curca, &wincnextca}
                               : repairpair{curn, curca, &winnca};
            return true;
        case 3: *r = mainchain ? repairpair{prevca, curca, &wincaca}
                               : repairpair{prevc, curca, &wincnextca};
            return true;
        case 4: *r = mainchain ? repairpair{curn, curca, &winnca}
                               : repairpair{prevca, curca, &wincaca};
            return true;
        case 5: *r = {curca, curc, &wincac}; return true;
        case 6: *r = {curn, curc, &winnc}; return true;
        default: return false;
        }
    }
    if (direction == 1) {
        switch (type) {
        case 0: *r = {curn, prevc, &winpeptide}; return true;
        case 1: *r = {curca, prevc, &wincnextca}; return true;
        case 2: *r = mainchain ? repairpair{curn, prevca, &wincanextn}
                               : repairpair{prevc, prevca, &wincac};
            return true;
        case 3: *r = mainchain ? repairpair{curca, prevca, &wincaca}
                               : repairpair{curn, prevca, &wincanextn};
            return true;
        case 4: *r = mainchain ? repairpair{prevc, prevca, &wincac}
                               : repairpair{curca, prevca, &wincaca};
            return true;
        case 5: *r = {prevca, prevn, &winnca}; return true;
        case 6: *r = {prevc, prevn, &winnc}; return true;
        default: return false;
        }
    }
    return false;
}

// The window a pair is held to on link kind `link`: none for a pair across a
// chain break (null), the cis CA-CA window across a cis peptide.
inline const distwindow* linkwindow(const distwindow* w, unsigned char link) {
    if (link == 0) return w;
    if (link == breaklink) return acrosslink(w) ? nullptr : w;
    return w == &wincaca ? &wincacacis : w;
}

// One repair of residues i-1, i (the body of singlemoveLMP, inlined into
// the repair sweeps). links: the link kind of every residue, or null.
inline void repairone(point3f* model, int i, int type, int direction, const unsigned char* links) {
    point3f& a = model[i - 1];
    point3f& b = model[i];
    repairpair r;
    if (!choosepair(a.ptn, a.ptca, a.ptc, b.ptn, b.ptca, b.ptc, type, direction, true, &r))
        return;
    const distwindow* w = links ? linkwindow(r.win, links[i]) : r.win;
    if (w) pullatom(r.fixed, r.moved, *w, direction);
}

inline void repairone(residueatoms* model, int i, int type, int direction,
                      const unsigned char* links) {
    float(*a)[3] = model[i - 1].pthv();
    float(*b)[3] = model[i].pthv();
    repairpair r;
    if (!choosepair(a[0], a[1], a[2], b[0], b[1], b[2], type, direction, false, &r)) return;
    const distwindow* w = links ? linkwindow(r.win, links[i]) : r.win;
    if (w) pullatom(r.fixed, r.moved, *w, direction);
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
    for (int sweep = 0; sweep < maxsweeps; sweep++) {
        for (int k = from; k < to; k++)
            for (int t = 0; t < 7; t++) repairone(m, k, (int)(Random() * 7), 0, links);
        for (int k = to; k > from; k--)
            for (int t = 0; t < 7; t++) repairone(m, k, (int)(Random() * 7), 1, links);
        if (windowsok(m, from, to, links)) return true;
    }
    return false;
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
