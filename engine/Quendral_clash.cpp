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

#include "core/CommonPara.h"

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

// Squared distance in double precision from double coordinates.
inline double sqdist(const double* a, const double* b)
{
    double dx = a[0] - b[0];
    double dy = a[1] - b[1];
    double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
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

bool clashhitless(const clashhit& x, const clashhit& y)
{
    if (x.lo != y.lo) return x.lo < y.lo;
    if (x.hi != y.hi) return x.hi < y.hi;
    if (x.a != y.a) return x.a < y.a;
    return x.b < y.b;
}

// Slack added to every pair bound so that rounding never drops a pair that the
// plain visit of all pairs would score (angstroms).
constexpr double boundslack = 1e-3;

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
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            for (int a = 0; a < 6; a++)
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
                        if (j == i + 1 && d > 4.2) stretched++;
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
    const double* p = &clashatoms[18 * static_cast<size_t>(lo)];
    const double* q = &clashatoms[18 * static_cast<size_t>(hi)];
    const double* rq = &clashrad[6 * static_cast<size_t>(hi)];
    for (int a = 0; a < 6; a++) {
        double reach = rq[a];
        if (sqdist(p + 3 * a, q) >= reach * reach) continue;
        for (int b = 0; b < 6; b++) {
            double d2 = sqdist(p + 3 * a, q + 3 * b);
            double v = d2 - vdwds[clashclass[a]][clashclass[b]];
            if (v < 0) {
                clashhits.push_back(clashhit{lo, hi, a, b, -v});
                clashflag[lo] = 1;
                clashflag[hi] = 1;
            }
            if (a == 0 && b == 0 && std::sqrt(d2) < 3.6) (*close)++;
        }
    }
}

// Same result as energyclashplain. Only residue pairs whose CA lie close
// enough for any two of their atoms to overlap are scored: a pair is found
// through a grid of cells at least as wide as the longest such CA-CA reach,
// and the overlaps found are summed in the order of the plain visit.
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
    if (n < 1) {
        termnum[8] = 0;
        if (overlap) *overlap = 0.0;
        return 0;
    }
    static const contacthalf half = gethalf();

    double rhomax = 0.0;
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
    bool finite = true;
    for (int i = 0; i < n; i++) {
        double* p = &clashatoms[18 * static_cast<size_t>(i)];
        for (int a = 0; a < 6; a++) {
            const float* x = clashatom(model[i], a);
            p[3 * a] = x[0];
            p[3 * a + 1] = x[1];
            p[3 * a + 2] = x[2];
        }
        double rho = half.h[0];
        for (int a = 1; a < 6; a++) rho = std::max(rho, std::sqrt(sqdist(p, p + 3 * a)) + half.h[a]);
        double* r = &clashrad[6 * static_cast<size_t>(i)];
        if (std::isfinite(rho) && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) {
            rho += boundslack;
            carho[static_cast<size_t>(i)] = rho;
            for (int a = 0; a < 6; a++) r[a] = rho + half.h[a];  // reach of an atom of class a
            rhomax = std::max(rhomax, rho);
            for (int k = 0; k < 3; k++) {
                if (i == 0 || p[k] < lo[k]) lo[k] = p[k];
                if (i == 0 || p[k] > hi[k]) hi[k] = p[k];
            }
        } else {
            // A coordinate that is not a finite number: every pair of this
            // residue is scored in full (the plain visit of all pairs is used).
            carho[static_cast<size_t>(i)] = HUGE_VAL;
            for (int a = 0; a < 6; a++) r[a] = HUGE_VAL;
            finite = false;
        }
        clashflag[i] = 0;
    }
    clashhits.clear();
    int close = 0, stretched = 0;

    // Consecutive CA-CA links: stretched beyond 4.2 whatever their distance.
    for (int i = 0; i + 1 < n; i++) {
        double d = std::sqrt(sqdist(&clashatoms[18 * static_cast<size_t>(i)],
                                    &clashatoms[18 * static_cast<size_t>(i + 1)]));
        if (d > 4.2) stretched++;
    }

    // CA and rho of every residue side by side for the pair test.
    for (int i = 0; i < n; i++) {
        const double* p = &clashatoms[18 * static_cast<size_t>(i)];
        cax[static_cast<size_t>(i)] = p[0];
        cay[static_cast<size_t>(i)] = p[1];
        caz[static_cast<size_t>(i)] = p[2];
    }
    const double* x = cax.data();
    const double* y = cay.data();
    const double* z = caz.data();
    const double* rho = carho.data();
    auto visit = [&](int i, int j) {
        double bound = rho[i] + rho[j];
        double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
        if (dx * dx + dy * dy + dz * dz < bound * bound || bound == HUGE_VAL)
            clashpair(std::min(i, j), std::max(i, j), &close);
    };

    // Cells of half the longest pair reach; a pair in reach lies at most two
    // cells apart along each axis.
    double cell = std::max(rhomax, 1.8 + boundslack);
    long dim[3] = {1, 1, 1};
    if (finite) {
        double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        if (!std::isfinite(extent)) finite = false;
        else if (extent / cell > 1e5) cell = extent / 1e5;
    }
    if (finite) {
        // Cells no smaller than the reach; coarser when the chain is spread out,
        // so that the grid stays within a few cells per residue.
        for (;;) {
            for (int k = 0; k < 3; k++) dim[k] = static_cast<long>((hi[k] - lo[k]) / cell) + 1;
            if (dim[0] * dim[1] * dim[2] <= 4L * n + 64) break;
            cell *= 1.25;
        }
    }

    if (!finite || dim[0] * dim[1] * dim[2] <= 27) {
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) visit(i, j);
    } else {
        size_t ncell = static_cast<size_t>(dim[0] * dim[1] * dim[2]);
        if (cellhead.size() < ncell) cellhead.resize(ncell);
        std::fill(cellhead.begin(), cellhead.begin() + static_cast<long>(ncell), -1);
        auto cellindex = [&](int i, long c[3]) {
            const double* p = &clashatoms[18 * static_cast<size_t>(i)];
            for (int k = 0; k < 3; k++) {
                c[k] = static_cast<long>((p[k] - lo[k]) / cell);
                if (c[k] >= dim[k]) c[k] = dim[k] - 1;
                if (c[k] < 0) c[k] = 0;
            }
            return (c[0] * dim[1] + c[1]) * dim[2] + c[2];
        };
        // Residues enter their cell lists from the last to the first, so each
        // list runs in increasing residue order.
        for (int i = n - 1; i >= 0; i--) {
            long c[3];
            long idx = cellindex(i, c);
            cellnext[static_cast<size_t>(i)] = cellhead[static_cast<size_t>(idx)];
            cellhead[static_cast<size_t>(idx)] = i;
        }
        for (int i = 0; i < n; i++) {
            long c[3];
            cellindex(i, c);
            // Later residues of the same cell, then every residue of the 62
            // cells within two steps that come after this one in grid order.
            for (int j = cellnext[static_cast<size_t>(i)]; j >= 0; j = cellnext[static_cast<size_t>(j)])
                visit(i, j);
            for (int dx = 0; dx <= 2; dx++)
                for (int dy = (dx ? -2 : 0); dy <= 2; dy++)
                    for (int dz = ((dx || dy) ? -2 : 1); dz <= 2; dz++) {
                        long x = c[0] + dx, y = c[1] + dy, z = c[2] + dz;
                        if (x >= dim[0] || y < 0 || y >= dim[1] || z < 0 || z >= dim[2]) continue;
                        for (int j = cellhead[static_cast<size_t>((x * dim[1] + y) * dim[2] + z)]; j >= 0;
                             j = cellnext[static_cast<size_t>(j)])
                            visit(i, j);
                    }
        }
    }
    std::sort(clashhits.begin(), clashhits.end(), clashhitless);

    double sum = 0.0;
    for (const clashhit& h : clashhits) sum += h.overlap;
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
