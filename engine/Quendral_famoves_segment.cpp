// Full-atom Monte Carlo moves that move backbone atoms in space: rigid
// rotation of a segment about its flanking CA-CA axis (rot), shift of a
// segment's backbone by one residue (sft), rigid translation of a segment
// (tra), random displacement of a short window followed by local repair
// (lmp) and displacement of one atom (pos). The moved coordinates stand: the
// internal coordinates of the touched window are re-measured and its O, H,
// CB and side chains re-placed.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Random.h"
#include "engine/Quendral.h"
#include "engine/segmentpick.h"

namespace {

constexpr double pi = 3.141592653589793;
// Ideal N-CA-C angle, degrees; the rotation keeps it within 10 degrees.
constexpr double idealnca = 111.008;

const int cartslots[9] = {0, 1, 2, 3, 4, 5, 6, 7, 12};
const int rotslots[2] = {2, 7};
const int pairslot[1] = {12};

// Rotation by angle a (radians) about the unit axis (x, y, z), row-major.
void axisrotation(const point3d& axis, double a, double* r)
{
    double x = axis.x, y = axis.y, z = axis.z;
    double c = std::cos(a), s = std::sin(a);
    r[0] = x * x + (1 - x * x) * c;
    r[1] = x * y * (1 - c) - z * s;
    r[2] = x * z * (1 - c) + y * s;
    r[3] = x * y * (1 - c) + z * s;
    r[4] = y * y + (1 - y * y) * c;
    r[5] = y * z * (1 - c) - x * s;
    r[6] = x * z * (1 - c) - y * s;
    r[7] = y * z * (1 - c) + x * s;
    r[8] = z * z + (1 - z * z) * c;
}

// p = pivot + R (p - pivot), rounded to float.
void rotateatom(const double* r, const point3d& pivot, float* p)
{
    double x = p[0] - pivot.x, y = p[1] - pivot.y, z = p[2] - pivot.z;
    float nx = static_cast<float>(pivot.x + (r[0] * x + r[1] * y + r[2] * z));
    float ny = static_cast<float>(pivot.y + (r[3] * x + r[4] * y + r[5] * z));
    float nz = static_cast<float>(pivot.z + (r[6] * x + r[7] * y + r[8] * z));
    p[0] = nx;
    p[1] = ny;
    p[2] = nz;
}

void addvector(float* p, const point3d& v)
{
    p[0] = static_cast<float>(p[0] + v.x);
    p[1] = static_cast<float>(p[1] + v.y);
    p[2] = static_cast<float>(p[2] + v.z);
}

bool nearideal(float angle) { return std::fabs(angle - idealnca) <= 10; }

}  // namespace

bool Quendral::mcfragsweepLMP2(residueatoms* /*model*/, int /*n*/, int from, int to)
{
    return repairwindow(trialfa.data(), from, to, 2000);
}

// ---- rigid rotation of a segment ----

int Quendral::fmovementrot(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int start = 0, end = 0;
    int s = termnum[2] + termnum[7];
    if (s > 0 && Random() < static_cast<double>(s) / n + 0.1) {
        int m = static_cast<int>(Random() * s);
        int p = fwalk(n, rotslots, 2, m, nullptr);
        if (p < 0) p = n;
        double side = Random();
        int len = static_cast<int>(20 * Random());
        if (side >= 0.5) {
            start = p - len + 1;
            end = p;
        } else {
            start = p;
            end = p + len - 1;
        }
        start = std::max(start, 2);
        end = std::min(end, n - 2);
    } else if (termnum[12] > 0 && Random() < 0.7) {
        int m = static_cast<int>(Random() * termnum[12]);
        int p = fwalk(n, pairslot, 1, m, nullptr);
        if (p < 0) p = n;
        int len = static_cast<int>(20 * Random());
        start = p - (len - 1) / 2;
        end = start + len - 1;
        start = std::max(start, 2);
        end = std::min(end, n - 2);
    } else {
        // Below three residues no segment has start >= 2 and end <= n - 2:
        // the draw would never end.
        if (n < 3) return giveup(msrot);
        do {
            int len = static_cast<int>(20 * Random());
            start = static_cast<int>(Random() * (n - (len - 1) - 3)) + 2;
            end = start + len - 1;
        } while (start < 2 || end > n - 2);
    }
    if (start > end) return giveup(msrot);
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    double a = (180 * Random() - 90) * pi / 180;
    const float* c0 = t[start - 1].pthv()[1];
    const float* c1 = t[end + 1].pthv()[1];
    point3d pivot = bf.setv(c0[0], c0[1], c0[2]);
    point3d axis = bf.unit(bf.minu(bf.setv(c1[0], c1[1], c1[2]), pivot));
    double r[9];
    axisrotation(axis, a, r);
    for (int k = start; k <= end; k++)
        for (int at = 0; at < 3; at++) rotateatom(r, pivot, t[k].pthv()[at]);
    rotateatom(r, pivot, t[start - 1].pthv()[2]);
    rotateatom(r, pivot, t[end + 1].pthv()[0]);
    const int e = std::min(end + 2, n - 1);
    ps.str2torp(t, n, start - 1, e);
    if (!nearideal(t[start - 1].angl[2]) || !nearideal(t[end + 1].angl[2])) return giveup(msrot);
    if (!keeplinks(model, n)) return giveup(msrot);
    ps.tor2strp2p2(t, n, start - 1, e);
    for (int k = start - 1; k <= end + 1; k++) addhvinit(&t[k]);
    return fendtrial(model, n, ecur, enew, msrot, incremental);
}

// ---- segment shift and translation ----

bool Quendral::fpickshiftsegment(residueatoms* model, int n, int* start, int* end)
{
    int s = 0, e = 0;
    int sum = 0;
    for (int slot : cartslots) sum += termnum[slot];
    if (sum > 0 && Random() < static_cast<double>(sum) / n + 0.1) {
        int m = static_cast<int>(Random() * sum);
        int p = fwalk(n, cartslots, 9, m, nullptr);
        if (p < 0) p = n;
        double side = Random();
        int len = static_cast<int>(20 * Random());
        if (!segmentbeside(p, side, len, n, &s, &e)) return false;
    } else {
        if (!coilsegment(model, n, &s, &e)) return false;
        // A segment whose ends touch a helix or strand moves one time in ten.
        double u = Random();
        if (!coilends(model, s, e) && u > 0.1) return false;
    }
    if (s < 3 || e > n - 4 || s > e) return false;
    *start = s;
    *end = e;
    return true;
}

int Quendral::fcloseseams(residueatoms* model, int n, double ecur, double* enew, int start, int end,
                          bool incremental)
{
    residueatoms* t = trialfa.data();
    if (!mcfragsweepLMP2(t, n, start - 2, start + 2) || !mcfragsweepLMP2(t, n, end - 1, end + 3))
        return giveup(mssft);
    fremeasure(n, start - 2, std::min(end + 3, n - 1));
    if (!keeplinks(model, n)) return giveup(mssft);
    return fendtrial(model, n, ecur, enew, mssft, incremental);
}

int Quendral::fmovementsft(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int start = 0, end = 0;
    if (!fpickshiftsegment(model, n, &start, &end)) return giveup(mssft);
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    if (Random() < 0.5) {
        // The segment's backbone moves one residue toward the C-terminus.
        for (int k = end; k >= start; k--)
            for (int at = 0; at < 3; at++) std::copy(t[k - 1].pthv()[at], t[k - 1].pthv()[at] + 3, t[k].pthv()[at]);
    } else {
        for (int k = start; k <= end; k++)
            for (int at = 0; at < 3; at++) std::copy(t[k + 1].pthv()[at], t[k + 1].pthv()[at] + 3, t[k].pthv()[at]);
    }
    return fcloseseams(model, n, ecur, enew, start, end, incremental);
}

int Quendral::fmovementtra(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int start = 0, end = 0;
    if (!fpickshiftsegment(model, n, &start, &end)) return giveup(mssft);
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    // Length uniform below a radius drawn in [0.05, 5.0) angstroms.
    point3d v = bf.ranv(4.95 * Random() + 0.05);
    for (int k = start; k <= end; k++)
        for (int at = 0; at < 3; at++) addvector(t[k].pthv()[at], v);
    return fcloseseams(model, n, ecur, enew, start, end, incremental);
}

// ---- random displacement of a short window, then local repair ----

int Quendral::fmovementlmp(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int w = static_cast<int>(6 * Random()) + 2;
    int start = 0, end = 0, count = 0;
    int sum = 0;
    for (int slot : cartslots) sum += termnum[slot];
    if (sum > 0 && Random() < static_cast<double>(sum) / n + 0.1) {
        int m = static_cast<int>(Random() * sum);
        int p = fwalk(n, cartslots, 9, m, nullptr);
        if (p < 0) p = n;
        start = p - w / 2;
        end = start + w;
        start = std::max(start, 1);
        end = std::min(end, n - 2);
        count = end - start;
        if (count <= 1) return giveup(mslmp);
    } else {
        // The window needs w residues after residue 0.
        if (n <= w + 1) return giveup(mslmp);
        start = static_cast<int>(Random() * (n - w - 1)) + 1;
        count = w;
        end = start + count;
    }
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    // Radius in [0.25, 0.5): CA, N, C of every residue of the window.
    for (int k = start; k < end; k++) {
        addvector(t[k].pthv()[1], bf.ranv(0.25 * Random() + 0.25));
        addvector(t[k].pthv()[0], bf.ranv(0.25 * Random() + 0.25));
        addvector(t[k].pthv()[2], bf.ranv(0.25 * Random() + 0.25));
    }
    if (!repairwindow(t, start, end, std::min(200 * count, 1000))) return giveup(mslmp);
    fremeasure(n, start, end);
    if (!keeplinks(model, n)) return giveup(mslmp);
    return fendtrial(model, n, ecur, enew, mslmp, incremental);
}

// ---- displacement of one backbone atom ----

int Quendral::fmovementpos(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int p = 0;
    int branch = fpickresidue(model, n, cartslots, 9, n - 1, false, &p);
    if (branch == -1) p = n - 1;
    if (branch == 2) p += 1;
    if (branch == 0 && n >= 2) return giveup(fmspos);
    p = std::max(1, std::min(p, n - 1));
    // One residue has no atom that may move.
    if (n < 2) return giveup(fmspos);
    int atom = static_cast<int>(3 * Random());
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    addvector(t[p].pthv()[atom], bf.ranv(0.2));
    fremeasure(n, std::max(p - 1, 0), std::min(p + 1, n - 1));
    if (!keeplinks(model, n)) return giveup(fmspos);
    return fendtrial(model, n, ecur, enew, fmspos, incremental);
}
