// Disulfide energy of two cysteines from the SG-SG distance and the two
// CB-SG-SG angles, each scored by a Gaussian around its ideal value.

#include <cmath>

#include "sidechain/Vostrim.h"

double Vostrim::energydissulfide(residueatoms a, residueatoms b)
{
    const double floor = 0.0001;
    const double rad2deg = 180.0 / 3.141592653589793;
    // Slots 4 and 5 hold CB and SG in the cysteine row.
    const float* sa = a.pthv()[5];
    const float* sb = b.pthv()[5];
    const float* ca = a.pthv()[4];
    const float* cb = b.pthv()[4];
    point3d SGa = bf.setv(sa[0], sa[1], sa[2]), SGb = bf.setv(sb[0], sb[1], sb[2]);
    point3d CBa = bf.setv(ca[0], ca[1], ca[2]), CBb = bf.setv(cb[0], cb[1], cb[2]);
    double dss = bf.norm(bf.minu(SGa, SGb));
    if (!(dss <= 3.5)) return 0.0;
    double g1 = bf.expgaussian(dss, 0.04, 2.046);
    double angb = bf.angv(bf.minu(SGa, SGb), bf.minu(CBb, SGb)) * rad2deg;
    double g2 = bf.expgaussian(angb, 3.005, 104.412);
    double anga = bf.angv(bf.minu(SGb, SGa), bf.minu(CBa, SGa)) * rad2deg;
    double g3 = bf.expgaussian(anga, 3.005, 104.412);
    double p = g1 * g2 * g3;
    if (p < floor) p = floor;
    return std::log(floor) - std::log(p);
}
