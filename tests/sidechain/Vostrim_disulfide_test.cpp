// Disulfide energy: the documented values at ideal geometry and at the
// cut-off, real disulfides of real structures, non-bonded cysteines, and
// symmetry in the two residues.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/CommonPara.h"
#include "sidechain/sidechaintest.h"

namespace {

// Two cysteines with SG(a) at the origin, SG(b) at (d, 0, 0) and the
// CB-SG-SG angles ta and tb (degrees), CB-SG 1.81 A.
void bridge(double d, double ta, double tb, residueatoms* a, residueatoms* b)
{
    std::memset(a, 0, sizeof *a);
    std::memset(b, 0, sizeof *b);
    a->aaind = b->aaind = 1;
    const double rad = 3.141592653589793 / 180.0;
    b->pthv()[5][0] = (float)d;
    a->pthv()[4][0] = (float)(1.81 * std::cos(ta * rad));
    a->pthv()[4][1] = (float)(1.81 * std::sin(ta * rad));
    b->pthv()[4][0] = (float)(d - 1.81 * std::cos(tb * rad));
    b->pthv()[4][2] = (float)(1.81 * std::sin(tb * rad));
}

TEST(VostrimDisulfide, DocumentedValues)
{
    const double lnfloor = std::log(0.0001);
    struct sscase {
        double d, ta, tb, want, tol;
    } cases[] = {
        {2.046, 104.412, 104.412, -9.210340371976182, 1e-4},   // ideal: the minimum
        {2.086, 104.412, 104.412, -8.710340371976182, 1e-4},   // one sigma in distance
        {2.046, 107.417, 104.412, lnfloor + 0.5, 1e-3},        // one sigma in one angle
        {3.5, 104.412, 104.412, 0.0, 0.0},                     // computed, but below the floor
        {3.6, 104.412, 104.412, 0.0, 0.0},                     // beyond the cut-off
        {2.3, 60.0, 150.0, 0.0, 0.0},
    };
    Vostrim v;
    for (const sscase& c : cases) {
        residueatoms a, b;
        bridge(c.d, c.ta, c.tb, &a, &b);
        double e = v.energydissulfide(a, b);
        EXPECT_NEAR(e, c.want, c.tol) << c.d << " " << c.ta << " " << c.tb;
        EXPECT_NEAR(v.energydissulfide(b, a), e, 1e-9);
        EXPECT_GE(e, lnfloor);
        EXPECT_LE(e, 0.0);
    }
}

TEST(VostrimDisulfide, RealBridgesScoreAndOthersDoNot)
{
    Vostrim v;
    int bonded = 0, apart = 0;
    for (const char* name : {"1taw_A.pdb", "1nn6_A.pdb", "eng_1gv0_A.pdb", "eng_d1crj.pdb"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(name);
        for (size_t i = 0; i < c.size(); i++)
            for (size_t j = i + 1; j < c.size(); j++) {
                if (c[i].r.aaind != 1 || c[j].r.aaind != 1 || !c[i].complete || !c[j].complete) continue;
                double d = sctest::dist(c[i].r.pthv()[5], c[j].r.pthv()[5]);
                double e = v.energydissulfide(c[i].r, c[j].r);
                EXPECT_NEAR(v.energydissulfide(c[j].r, c[i].r), e, 1e-9);
                if (d < 2.5) {
                    bonded++;
                    std::printf("%s CYS %d - CYS %d: SG-SG %.3f A, energy %.3f\n", name, c[i].resno, c[j].resno, d, e);
                    EXPECT_GE(e, -9.2104) << name << " " << c[i].resno << "-" << c[j].resno;
                    EXPECT_LE(e, -1.0) << name << " " << c[i].resno << "-" << c[j].resno << " SG-SG " << d;
                } else if (d > 3.5) {
                    apart++;
                    EXPECT_EQ(e, 0.0);
                }
            }
    }
    EXPECT_GE(bonded, 8);
    EXPECT_GT(apart, 50);
}

}  // namespace
