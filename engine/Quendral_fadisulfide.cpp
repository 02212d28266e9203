// Disulfide bridges of a full-atom model: the SG-SG distance and the two
// CB-SG-SG angles of two cysteines (CB heavy slot 4, SG slot 5) are each
// scored by a Gaussian around the ideal bridge; the product p, floored at
// ssfloor, gives ln(ssfloor) - ln(p): -9.21 for an ideal bridge, 0 for none.

#include <cmath>

#include "core/CommonPara.h"
#include "engine/Quendral.h"

namespace {
constexpr double pi = 3.141592653589793;
}

double Quendral::energydisulfide(const residueatoms& a, const residueatoms& b)
{
    auto at = [&](const residueatoms& r, int slot) {
        return bf.setv(r.pthv()[slot][0], r.pthv()[slot][1], r.pthv()[slot][2]);
    };
    point3d sga = at(a, 5), sgb = at(b, 5), cba = at(a, 4), cbb = at(b, 4);
    double d = bf.norm(bf.minu(sga, sgb));
    if (!(d <= sscutoff)) return 0.0;
    double gd = bf.expgaussian(d, ssideal[0][1], ssideal[0][0]);
    double angb = bf.angv(bf.minu(sga, sgb), bf.minu(cbb, sgb)) * 180.0 / pi;
    double anga = bf.angv(bf.minu(sgb, sga), bf.minu(cba, sga)) * 180.0 / pi;
    // The two angle factors are multiplied first, so that swapping the
    // residues gives the same value bit for bit.
    double p = gd * (bf.expgaussian(angb, ssideal[1][1], ssideal[1][0]) *
                     bf.expgaussian(anga, ssideal[1][1], ssideal[1][0]));
    if (!(p >= ssfloor)) p = ssfloor;
    return std::log(ssfloor) - std::log(p);
}

double Quendral::fenergydisulfide(residueatoms* model, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        if (model[i].aaind != 1) continue;
        for (int j = i + 1; j < n; j++)
            if (model[j].aaind == 1) sum += energydisulfide(model[i], model[j]);
    }
    return sum;
}
