// Full-atom bond-geometry and Ramachandran terms at their edges: the
// residues and bounds tested, the O-C-N angle's recompute rule, a change
// left unflagged, short chains and the 360-degree cell.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Quendral.h"

namespace {

// A chain of n residues of type aa with ideal internal coordinates and an
// ideal peptide geometry in its N, CA, C, O atoms (all O-C-N angles 122.7).
std::vector<residueatoms> chain(int n, int aa = 0)
{
    std::vector<residueatoms> m(static_cast<size_t>(n));
    std::memset(m.data(), 0, sizeof(residueatoms) * m.size());
    for (int i = 0; i < n; i++) {
        residueatoms& r = m[static_cast<size_t>(i)];
        r.aaind = static_cast<int8_t>(aa);
        r.leng[0] = 1.336f;
        r.leng[1] = 1.459f;
        r.leng[2] = 1.525f;
        r.angl[0] = 117.2f;
        r.angl[1] = 121.7f;
        r.angl[2] = 111.0f;
        r.tor[0] = 120.0f;
        r.tor[1] = 180.0f;
        r.tor[2] = 290.0f;
        // Residues 3.8 A apart on x; C at +1, O above C, N of the next at
        // 3.8 - 2.4 so that O-C-N is about 122.7 degrees.
        float x = 3.8f * i;
        float cn[3][3] = {{x - 1.4f, 0, 0}, {x, 0, 0}, {x + 1.0f, 0, 0}};
        for (int a = 0; a < 3; a++) std::memcpy(r.pthv()[a], cn[a], sizeof(cn[a]));
        r.pthv()[3][0] = x + 1.0f - 0.6418f;
        r.pthv()[3][1] = 1.1716f;
        r.pthv()[0][0] = x - 1.4f;
    }
    return m;
}

}  // namespace

TEST(QuendralFullAtomBond, ResiduesAndBoundsTested)
{
    Quendral q;
    q.fsetinitialarray(4);
    double dev = -1;
    // n = 0 and n = 1: only N-CA-C, N-CA and CA-C of residue 0 are tested;
    // its C-N, CA-C-N and C-N-CA hold builder defaults and are not.
    EXPECT_EQ(q.fenergybondangle(nullptr, 0, &dev, false), 0);
    EXPECT_EQ(dev, 0.0);
    std::vector<residueatoms> m = chain(1);
    m[0].leng[0] = -1;
    m[0].angl[0] = m[0].angl[1] = -1;
    EXPECT_EQ(q.fenergybondlength(m.data(), 1, &dev, false), 0);
    EXPECT_EQ(q.fenergybondangle(m.data(), 1, &dev, false), 0);
    m[0].leng[1] = 1.380f;  // general N-CA window starts at 1.381
    EXPECT_EQ(q.fenergybondlength(m.data(), 1, &dev, false), 1);
    EXPECT_NEAR(dev, 0.001, 1e-6);
    m[0].leng[1] = 1.381f;
    m[0].angl[2] = 121.53f;
    EXPECT_EQ(q.fenergybondlength(m.data(), 1, &dev, false), 0);
    EXPECT_EQ(q.fenergybondangle(m.data(), 1, &dev, false), 0);
    // A GLY's C(i-1)-N(i) takes the GLY window (max 1.3962) whatever i-1 is.
    m = chain(4);
    m[2].aaind = 5;
    m[2].leng[0] = 1.40f;
    EXPECT_EQ(q.fenergybondlength(m.data(), 4, &dev, false), 1);
    EXPECT_EQ(q.termres[3][2], 1);
    EXPECT_NEAR(q.termval[3][2], 1.40f - 1.3962, 1e-6);
    // A value that is not a number violates nothing.
    m[2].leng[0] = NAN;
    EXPECT_EQ(q.fenergybondlength(m.data(), 4, &dev, false), 0);
}

// The O-C-N angle of residue i is redone when slot 0 of i or slot 7 of
// i - 1 is flagged; an unflagged change keeps its old value.
TEST(QuendralFullAtomBond, IncrementalFollowsTheFlags)
{
    const int n = 5;
    Quendral q;
    q.fsetinitialarray(n);
    std::vector<residueatoms> m = chain(n);
    double dev;
    int base = q.fenergybondangle(m.data(), n, &dev, false);
    // Bend O(1) far off: residue 2's O-C-N violates.
    m[1].pthv()[3][0] += 1.0f;
    EXPECT_EQ(q.fenergybondangle(m.data(), n, &dev, true), base);  // no flag: unchanged
    q.termchg[7][1] = 1;
    EXPECT_EQ(q.fenergybondangle(m.data(), n, &dev, true), base + 1);
    EXPECT_EQ(q.termres[14][2], 1);
    EXPECT_EQ(q.termchg[7][1], 1);  // left for the Ramachandran term
    m[1].pthv()[3][0] -= 1.0f;
    q.termchg[0][2] = 1;
    EXPECT_EQ(q.fenergybondangle(m.data(), n, &dev, true), base);
    EXPECT_EQ(q.termchg[0][2], 0);
    // Lengths: a flagged residue is redone and its flag cleared.
    m[3].leng[2] = 2.0f;
    int lb = q.fenergybondlength(m.data(), n, &dev, true);
    q.termchg[5][3] = 1;
    EXPECT_EQ(q.fenergybondlength(m.data(), n, &dev, true), lb + 1);
    EXPECT_EQ(q.termchg[5][3], 0);
    double full;
    Quendral f;
    f.fsetinitialarray(n);
    EXPECT_EQ(f.fenergybondlength(m.data(), n, &full, false), lb + 1);
    EXPECT_NEAR(dev, full, 1e-12);
}

TEST(QuendralFullAtomRama, ShortChainsEdgesAndIncremental)
{
    Quendral q;
    for (int c = 0; c < NUMRAMACLASS; c++) {
        q.ramaflag[c] = std::make_unique<int32_t[][RAMAGRID]>(RAMAGRID);
        q.ramaene[c] = std::make_unique<double[][RAMAGRID]>(RAMAGRID);
        for (int p = 0; p < RAMAGRID; p++)
            for (int s = 0; s < RAMAGRID; s++) {
                q.ramaflag[c][p][s] = (p == 359) ? 1 : -1;
                q.ramaene[c][p][s] = -0.001 * p - c;
            }
    }
    q.fsetinitialarray(6);
    double e = 1;
    std::vector<residueatoms> m = chain(6);
    EXPECT_EQ(q.fenergyrama(m.data(), 2, &e, false), 0);
    EXPECT_EQ(e, 0.0);
    // Residues 1..4 scored; phi 360 (cell 359) is an outlier; the residue
    // before a PRO takes class 3, a GLY before a PRO class 1.
    m[2].tor[2] = 360.0f;
    m[4].aaind = 5;
    m[5].aaind = 12;
    m[3].aaind = 12;
    int sum = q.fenergyrama(m.data(), 6, &e, false);
    EXPECT_EQ(sum, -1 + 1 + -1 + -1);
    EXPECT_EQ(q.termnum[7], 1);
    EXPECT_EQ(q.termres[7][2], 1);
    EXPECT_DOUBLE_EQ(q.termval[7][2], -0.359 - 3);  // before the PRO at 3
    EXPECT_DOUBLE_EQ(q.termval[7][4], -0.29 - 1);   // GLY before a PRO
    EXPECT_DOUBLE_EQ(q.termval[7][3], -0.29 - 2);
    // Incremental without flags: the same totals; with one, the change.
    m[2].tor[2] = 100.0f;
    double e2;
    EXPECT_EQ(q.fenergyrama(m.data(), 6, &e2, true), sum);
    EXPECT_EQ(e2, e);
    q.termchg[7][2] = 1;
    EXPECT_EQ(q.fenergyrama(m.data(), 6, &e2, true), sum - 2);
    EXPECT_EQ(q.termnum[7], 0);
    EXPECT_EQ(q.termchg[7][2], 0);
    // Without tables the term is 0.
    Quendral none;
    none.fsetinitialarray(6);
    EXPECT_EQ(none.fenergyrama(m.data(), 6, &e2, false), 0);
    EXPECT_EQ(e2, 0.0);
}
