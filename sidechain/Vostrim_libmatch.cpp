// Library-match terms: a residue's chi angles against the per-degree and
// joint chi tables, and its burial and secondary-structure weights against
// those stored with a library rotamer.

#include <cmath>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

namespace {

// Whole-degree column of a chi value: truncated toward zero and clamped to
// 0..359 (NaN gives 0).
int degreebin(float chi)
{
    if (!(chi > 0.0f)) return 0;
    if (chi >= 359.0f) return 359;
    return (int)chi;
}

// 10-degree bin of a chi value, 0 unless it truncates into 0..35.
int pairbin(float chi)
{
    double q = (double)chi / 10.0;
    if (!(q > -1.0) || !(q < 36.0)) return 0;
    return (int)q;
}

}  // namespace

double Vostrim::eneprobdof(residueatoms r)
{
    if (!enedof) return 0.0;
    int aa = restype(r);
    double e = 0.0;
    for (int k = 0; k < numdof[aa][0]; k++) {
        if (aa == 14 && k == 4) continue;   // ARG chi5 is not scored
        e += enedof[aa * 8 + k][degreebin(r.dof[k])];
    }
    return e;
}

double Vostrim::enecondprob(residueatoms r)
{
    if (!dofpair) return 0.0;
    int aa = restype(r);
    double e = 0.0;
    for (int k = 1; k < numdof[aa][0]; k++) {
        if (k == 4) continue;   // no joint table of chi 4 and chi 5
        e += dofpair[aa * 8 + k][pairbin(r.dof[k - 1])][pairbin(r.dof[k])];
    }
    return e;
}

double Vostrim::enesoldiff(residueatoms r, ttdoflist rot)
{
    return std::fabs((double)r.solve - (double)rot.solve);
}

double Vostrim::enessediff(residueatoms r, ttdoflist rot)
{
    float s = 0.0f;
    for (int k = 0; k < 3; k++) {
        float d = r.ssprob[k] - rot.ssprob[k];
        s += d * d;
    }
    return std::sqrt((double)s);
}
