// Bond-length and bond-angle terms of the full-atom model. Each backbone
// length (angstroms) and angle (degrees) is tested against the window
// [min, max] of its row of stdlength / stdangle, chosen by residue i's own
// type (GLY, PRO or general); a value outside violates by its linear
// distance to the window, a bound itself or a NaN does not violate.
//
// Slot k keeps termnum[k] violations, termene[k] their deviation sum,
// termres[k][i] 0/1 and termval[k][i] the deviation of residue i. Kinds:
// 0 CA(i-1)-C(i-1)-N(i), 1 C(i-1)-N(i)-CA(i), 2 N-CA-C, 3 C(i-1)-N(i),
// 4 N-CA, 5 CA-C, 6 CA(i-1)-CA(i), 14 O(i-1)-C(i-1)-N(i). Kinds 0-5 read the
// stored internal coordinates, 6 and 14 the atom positions. Incrementally a
// residue is redone when its termchg flag of the kind is set; kind 14 when
// termchg[0][i] or termchg[7][i-1] is set (it clears neither).
//
// Links the chain-break marking found broken (linkkind) are not tested for
// the kinds that span them, and a cis link takes the cis CA-CA window, as in
// the main-chain terms.

#include <cmath>

#include "core/CommonPara.h"
#include "engine/Quendral.h"
#include "engine/bondwindow.h"

namespace {

constexpr double pi = 3.141592653589793;

struct fakind {
    int slot;
    int first;                 // first residue tested
    const double (*table)[4];
    int rows[3];               // general, GLY, PRO
    bool spans;                // spans the link from residue i-1 to i
};

const fakind lengthkinds[4] = {
    {3, 1, stdlength, {2, 6, 9}, true},
    {4, 0, stdlength, {0, 4, 7}, false},
    {5, 0, stdlength, {1, 5, 8}, false},
    {6, 1, stdlength, {3, 3, 3}, true},
};
const fakind anglekinds[4] = {
    {0, 1, stdangle, {1, 4, 7}, true},
    {1, 1, stdangle, {2, 5, 8}, true},
    {2, 0, stdangle, {0, 3, 6}, false},
    {14, 1, stdangle, {12, 13, 14}, true},
};

}  // namespace

// Value of kind `slot` at residue i: internal coordinate or measured.
static double favalue(BasicFunc& bf, const residueatoms* m, int slot, int i)
{
    switch (slot) {
    case 0: return m[i].angl[0];
    case 1: return m[i].angl[1];
    case 2: return m[i].angl[2];
    case 3: return m[i].leng[0];
    case 4: return m[i].leng[1];
    case 5: return m[i].leng[2];
    case 6: {
        const float* a = m[i - 1].pthv()[1];
        const float* b = m[i].pthv()[1];
        return bf.norm(bf.setv(static_cast<double>(b[0]) - a[0], static_cast<double>(b[1]) - a[1],
                               static_cast<double>(b[2]) - a[2]));
    }
    default: {
        // O(i-1)-C(i-1)-N(i) from the vectors O - C and N - C.
        const float* c = m[i - 1].pthv()[2];
        const float* o = m[i - 1].pthv()[3];
        const float* nn = m[i].pthv()[0];
        point3d co = bf.setv(static_cast<double>(o[0]) - c[0], static_cast<double>(o[1]) - c[1],
                             static_cast<double>(o[2]) - c[2]);
        point3d cn = bf.setv(static_cast<double>(nn[0]) - c[0], static_cast<double>(nn[1]) - c[1],
                             static_cast<double>(nn[2]) - c[2]);
        return bf.angv(co, cn) * 180.0 / pi;
    }
    }
}

// One kind, full or incremental; the kinds' own per-residue state lives in
// the slot. `redo(i)` says whether residue i is recomputed incrementally.
template <class Redo>
static void fabondkind(Quendral& q, const fakind& kd, const residueatoms* m, int n,
                       bool incremental, const unsigned char* links, Redo redo)
{
    const int k = kd.slot;
    auto test = [&](int i, double* dev) {
        int row = typerow(m[i].aaind, kd.rows[0], kd.rows[1], kd.rows[2]);
        double lo = kd.table[row][2], hi = kd.table[row][3];
        if (links && kd.spans && links[i] != 0) {
            if (links[i] == 2) {
                *dev = 0.0;
                return false;
            }
            if (k == 6) {
                lo = cacacislo;
                hi = cacacishi;
            }
        }
        return violates(favalue(q.bf, m, k, i), lo, hi, dev);
    };
    if (!incremental) {
        q.termene[k] = 0.0;
        q.termnum[k] = 0;
        for (int i = 0; i < n; i++) {
            q.termres[k][static_cast<size_t>(i)] = 0;
            q.termval[k][static_cast<size_t>(i)] = 0.0;
            if (k <= 6) q.termchg[k][static_cast<size_t>(i)] = 0;
        }
        for (int i = kd.first; i < n; i++) {
            double dev;
            if (!test(i, &dev)) continue;
            q.termres[k][static_cast<size_t>(i)] = 1;
            q.termval[k][static_cast<size_t>(i)] = dev;
            q.termnum[k]++;
            q.termene[k] += dev;
        }
        return;
    }
    int oldf = 0, newf = 0;
    double oldv = 0.0, newv = 0.0;
    for (int i = kd.first; i < n; i++) {
        if (!redo(i)) continue;
        int& f = q.termres[k][static_cast<size_t>(i)];
        double& v = q.termval[k][static_cast<size_t>(i)];
        oldf += f;
        oldv += v;
        double dev;
        bool bad = test(i, &dev);
        f = bad ? 1 : 0;
        v = bad ? dev : 0.0;
        newf += f;
        newv += v;
        if (k <= 6) q.termchg[k][static_cast<size_t>(i)] = 0;
    }
    q.termnum[k] += newf - oldf;
    q.termene[k] += newv - oldv;
}

int Quendral::fenergybondlength(residueatoms* model, int n, double* dev, bool incremental)
{
    const unsigned char* links = linksof(n - 1);
    for (const fakind& kd : lengthkinds) {
        const int k = kd.slot;
        fabondkind(*this, kd, model, n, incremental, links,
                   [&](int i) { return termchg[k][static_cast<size_t>(i)] != 0; });
    }
    *dev = termene[3] + termene[4] + termene[5] + termene[6];
    return termnum[3] + termnum[4] + termnum[5] + termnum[6];
}

int Quendral::fenergybondangle(residueatoms* model, int n, double* dev, bool incremental)
{
    const unsigned char* links = linksof(n - 1);
    // Incrementally the O-C-N angle runs first: it reads the flags of slots
    // 0 and 7, which the angle pass and the Ramachandran term clear later.
    static const int fullorder[4] = {0, 1, 2, 3};
    static const int incrorder[4] = {3, 0, 1, 2};
    const int* order = incremental ? incrorder : fullorder;
    for (int o = 0; o < 4; o++) {
        const fakind& kd = anglekinds[order[o]];
        const int k = kd.slot;
        if (k == 14)
            fabondkind(*this, kd, model, n, incremental, links, [&](int i) {
                return termchg[0][static_cast<size_t>(i)] != 0 ||
                       termchg[7][static_cast<size_t>(i - 1)] != 0;
            });
        else
            fabondkind(*this, kd, model, n, incremental, links,
                       [&](int i) { return termchg[k][static_cast<size_t>(i)] != 0; });
    }
    *dev = termene[0] + termene[1] + termene[2] + termene[14];
    return termnum[0] + termnum[1] + termnum[2] + termnum[14];
}
