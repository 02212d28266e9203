// Side-chain torsion comparison of a model against a reference structure.

#include <cmath>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "structure/structrecords.h"

namespace {

// Looks up the four atoms whose ids are ids[0..3] through the residue's indatom table and returns
// their torsion from bf.phi. The indatom entries are used without a check, so compairdof calls it
// only after its aminoheavy presence test.
double dihedral(BasicFunc& bf, const atom* a, const boneinfo& b, const int ids[4])
{
    const float* p[4];
    for (int k = 0; k < 4; k++) p[k] = a[b.indatom[ids[k]]].xyz;
    return bf.phi((double)p[0][0], (double)p[0][1], (double)p[0][2], (double)p[1][0],
                  (double)p[1][1], (double)p[1][2], (double)p[2][0], (double)p[2][1],
                  (double)p[2][2], (double)p[3][0], (double)p[3][1], (double)p[3][2]);
}

// Circular mean of two torsions in degrees, in [0, 360): the direction of
// the sum of their unit vectors, so that 350 and 10 average to 0.
double circularmean(double u, double w)
{
    const double rad = M_PI / 180.0;
    double m = std::atan2(std::sin(u * rad) + std::sin(w * rad),
                          std::cos(u * rad) + std::cos(w * rad)) / rad;
    // atan2 gives (-180, 180], so a negative mean such as -30 becomes 330. When the two torsions
    // point opposite ways, the summed vector is near zero and its direction is set by rounding.
    return m < 0 ? m + 360.0 : m;
}

}  // namespace

// out needs room for ten ints. out[c] counts residues in which torsion c was attempted, and out[5
// + c] counts those in which torsions 0..c all agree within 40 degrees. Both structures are read
// at the same index k, so their residues must correspond one to one.
void ParseSeq::compairdof(int n, const boneinfo* b1, const atom* a1, const boneinfo* b2,
                          const atom* a2, int* out)
{
    for (int k = 0; k < 10; k++) out[k] = 0;
    if (n <= 0 || !b1 || !b2 || !a1 || !a2) return;
    BasicFunc bf;
    const int idN = bf.atomid("N"), idCA = bf.atomid("CA"), idCB = bf.atomid("CB"),
              idCG = bf.atomid("CG"), idCD1 = bf.atomid("CD1"), idCD2 = bf.atomid("CD2"),
              idCG1 = bf.atomid("CG1"), idCG2 = bf.atomid("CG2");
    for (int k = 0; k < n; k++) {
        const int t = bf.aminoid(b1[k].aaa);
        if (t == 0 || t == 5 || t < 0 || t >= 20) continue;
        bool ok = true;
        // aminoheavy[t][0] is the number of heavy atoms of type t and entries 1.. are their atom
        // ids. Every one of them must be present (indatom >= 0) before any torsion is read.
        for (int j = 1; j <= aminoheavy[t][0] && ok; j++) ok = b1[k].indatom[aminoheavy[t][j]] >= 0;
        if (!ok) {
            std::printf("lack sidechain atoms1 %d\n", k);
            continue;
        }
        for (int j = 1; j <= aminoheavy[t][0] && ok; j++) ok = b2[k].indatom[aminoheavy[t][j]] >= 0;
        if (!ok) {
            std::printf("lack sidechain atoms2 %d\n", k);
            continue;
        }
        const int m = sgline[t][0];
        // Attempts are counted before comparing, so out[c] grows for every torsion of the residue
        // even when an earlier one breaks the loop.
        for (int c = 0; c < m; c++) out[c]++;
        for (int c = 0; c < m; c++) {
            double d;
            if ((t == 9 && c == 1) || (t == 17 && c == 0)) {
                // Two equivalent branches: compare the mean of both torsions.
                const int u[4] = {t == 9 ? idCA : idN, t == 9 ? idCB : idCA,
                                  t == 9 ? idCG : idCB, t == 9 ? idCD1 : idCG1};
                const int w[4] = {u[0], u[1], u[2], t == 9 ? idCD2 : idCG2};
                double m1 = circularmean(dihedral(bf, a1, b1[k], u), dihedral(bf, a1, b1[k], w));
                double m2 = circularmean(dihedral(bf, a2, b2[k], u), dihedral(bf, a2, b2[k], w));
                d = m2 - m1;
            } else {
                // In row sgline[t], entry 0 is the torsion count and torsion c uses the four atom
                // ids starting at index 2 + c.
                const int* ids = &sgline[t][2 + c];
                d = dihedral(bf, a2, b2[k], ids) - dihedral(bf, a1, b1[k], ids);
            }
            d = std::fabs(d);
            // Folds the difference into 0..180. For example, 10 - 350 = -340 becomes 340 and then
            // 20.
            if (d > 180) d = 360 - d;
            // Symmetric end groups: a flip by 180 degrees is the same group.
            bool symmetric = (t == 14 && c == 4) || ((t == 2 || t == 4 || t == 19) && c == 1) ||
                             (t == 3 && c == 2);
            if (symmetric && d > 90) d = 180 - d;
            // The first torsion that differs by 40 or more, or by a value that is not a number,
            // ends the residue. For differences 12, 55, 8 only out[5] grows.
            if (!(d < 40)) break;
            out[5 + c]++;
        }
    }
}
