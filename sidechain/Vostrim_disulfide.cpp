// Disulfide energy of two cysteines from the SG-SG distance and the two
// CB-SG-SG angles, each scored by a Gaussian around its ideal value.

#include <cmath>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

double Vostrim::energydissulfide(residueatoms a, residueatoms b)
{
    const double rad2deg = 180.0 / 3.141592653589793;
    // Slots 4 and 5 hold CB and SG in the cysteine row.
    const float* sa = a.pthv()[5];
    const float* sb = b.pthv()[5];
    const float* ca = a.pthv()[4];
    const float* cb = b.pthv()[4];
    point3d SGa = bf.setv(sa[0], sa[1], sa[2]), SGb = bf.setv(sb[0], sb[1], sb[2]);
    point3d CBa = bf.setv(ca[0], ca[1], ca[2]), CBb = bf.setv(cb[0], cb[1], cb[2]);
    double dss = bf.norm(bf.minu(SGa, SGb));
    if (!(dss <= sscutoff)) return 0.0;
    double g1 = bf.expgaussian(dss, ssideal[0][1], ssideal[0][0]);
    double angb = bf.angv(bf.minu(SGa, SGb), bf.minu(CBb, SGb)) * rad2deg;
    double g2 = bf.expgaussian(angb, ssideal[1][1], ssideal[1][0]);
    double anga = bf.angv(bf.minu(SGb, SGa), bf.minu(CBa, SGa)) * rad2deg;
    double g3 = bf.expgaussian(anga, ssideal[1][1], ssideal[1][0]);
    // The two angle factors first, so that swapping the residues gives the
    // same value bit for bit.
    double p = g1 * (g2 * g3);
    if (p < ssfloor) p = ssfloor;
    return std::log(ssfloor) - std::log(p);
}
