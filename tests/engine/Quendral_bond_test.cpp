// Bond-length and bond-angle terms of the main-chain model.

#include <gtest/gtest.h>

#include <cmath>

#include "enginefixture.h"

using namespace enginetest;

namespace {

// A short ideal helix with its derived atoms placed: no violation anywhere.
std::vector<point3f> idealchain(int n, char aa = 'A')
{
    std::vector<point3f> m = idealhelix(n, aa);
    ParseSeq ps;
    ps.tor2strsg(m.data(), n, nullptr);
    return m;
}

}  // namespace

TEST(QuendralBond, WindowEdgesAndValues)
{
    struct {
        const char* what;
        char aa;
        int residue;
        // Fields 0-2 are written into leng[field], fields 3-5 into angl[field - 3].
        int field;  // 0-2 leng, 3-5 angl
        float value;
        // Index into termnum of the term that should count the violation.
        int slot;     // slot expected to flag, -1 none
        double dev;   // expected deviation
    } cases[] = {
        {"N-CA at min", 'A', 3, 1, 1.381f, -1, 0.0},
        {"N-CA below min", 'A', 3, 1, 1.380f, 4, 1.381 - static_cast<double>(1.380f)},
        {"N-CA-C at max", 'A', 3, 5, 121.53f, -1, 0.0},
        {"N-CA-C above max", 'A', 3, 5, 122.53f, 2, static_cast<double>(122.53f) - 121.53},
        {"NaN length", 'A', 3, 2, std::nanf(""), -1, 0.0},
        {"GLY C-N uses the GLY row", 'G', 3, 0, 1.40f, 3, static_cast<double>(1.40f) - 1.3962},
        {"general C-N within its row", 'A', 3, 0, 1.40f, -1, 0.0},
        {"PRO C-N-CA uses the PRO row", 'P', 3, 4, 112.0f, 1, 113.45 - static_cast<double>(112.0f)},
        {"first residue C-N never tested", 'A', 0, 0, 9.0f, -1, 0.0},
        {"first residue CA-C-N never tested", 'A', 0, 3, 0.0f, -1, 0.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = 8;
        std::vector<point3f> m = idealchain(n, c.aa);
        if (c.field < 3)
            m[c.residue].leng[c.field] = c.value;
        else
            m[c.residue].angl[c.field - 3] = c.value;
        Quendral q;
        // A fresh engine for each case, so every count starts at zero.
        q.setinitialarray(n);
        double dl = -1, da = -1;
        int cl = q.energybondlength(m.data(), n, &dl);
        int ca = q.energybondangle(m.data(), n, &da);
        int expect = c.slot < 0 ? 0 : 1;
        EXPECT_EQ(cl + ca, expect);
        // Both outputs start at -1, so the sum matches only if each call writes its deviation; for
        // "N-CA below min" that is 1.381 - 1.380f, about 0.001, from the length call alone.
        EXPECT_NEAR(dl + da, c.dev, 1e-12);
        for (int k = 0; k <= 6; k++) {
            // termres[k] lists the flagged residues of slot k and termres[20 + k] holds a
            // per-residue flag for that slot.
            EXPECT_EQ(q.termnum[k], k == c.slot ? 1 : 0) << "slot " << k;
            if (k == c.slot) {
                EXPECT_EQ(q.termres[k][0], c.residue);
                EXPECT_EQ(q.termres[20 + k][c.residue], 1);
            }
        }
    }
}

TEST(QuendralBond, CaCaLinkUsesOneRowForEveryType)
{
    const int n = 6;
    std::vector<point3f> m = idealchain(n, 'P');
    // Pull residue 4 away from residue 3 along its CA-CA direction.
    for (int k = 0; k < 3; k++) m[4].ptca[k] += 0.5f * (m[4].ptca[k] - m[3].ptca[k]);
    Quendral q;
    q.setinitialarray(n);
    double dl = 0;
    int cl = q.energybondlength(m.data(), n, &dl);
    EXPECT_EQ(q.termnum[6], 2);  // links 3-4 and 4-5
    EXPECT_EQ(cl, 2);
    // Each stretched link is listed under its later residue: 4 and then 5.
    EXPECT_EQ(q.termres[6][0], 4);
    EXPECT_EQ(q.termres[6][1], 5);
    EXPECT_EQ(q.termres[26][4], 1);
    EXPECT_GT(dl, 0.0);
}

TEST(QuendralBond, OcnAngleCountsWithoutSlot)
{
    const int n = 6;
    std::vector<point3f> m = idealchain(n);
    // Swing O(2) onto the C(2)-N(3) line side: O-C-N far from 122.7.
    for (int k = 0; k < 3; k++) m[2].pto[k] = m[2].ptc[k] + (m[2].ptc[k] - m[3].ptn[k]);
    Quendral q;
    q.setinitialarray(n);
    double da = 0;
    int ca = q.energybondangle(m.data(), n, &da);
    EXPECT_EQ(ca, 1);
    // The O-C-N angle adds to the count and the deviation but to none of the slots 0-2.
    EXPECT_EQ(q.termnum[0] + q.termnum[1] + q.termnum[2], 0);
    // O is placed on the far side of C from N, so O-C-N is 180 degrees and the deviation is 180 -
    // 128.94.
    EXPECT_NEAR(da, 180.0 - 128.94, 1e-3);
}

TEST(QuendralBond, SingleResidueAndEmptyChain)
{
    std::vector<point3f> m = idealchain(1);
    m[0].leng[0] = 9.0f;   // not tested for residue 0
    m[0].leng[1] = 1.0f;   // N-CA: tested
    Quendral q;
    q.setinitialarray(1);
    double dl = 0, da = 0;
    EXPECT_EQ(q.energybondlength(m.data(), 1, &dl), 1);
    // Only the N-CA length is tested, in slot 4.
    EXPECT_EQ(q.termnum[4], 1);
    EXPECT_EQ(q.energybondangle(m.data(), 1, &da), 0);
    q.setinitialarray(0);
    // With no residues and a null array both calls return 0 and still write 0 into the deviation,
    // overwriting the earlier value.
    EXPECT_EQ(q.energybondlength(nullptr, 0, &dl), 0);
    EXPECT_EQ(dl, 0.0);
    EXPECT_EQ(q.energybondangle(nullptr, 0, &da), 0);
    EXPECT_EQ(da, 0.0);
}

TEST(QuendralBond, CountOnlyVariantsUseGeneralRows)
{
    const int n = 8;
    std::vector<point3f> m = idealchain(n, 'G');
    m[3].leng[0] = 1.40f;  // violates the GLY row only
    Quendral q;
    q.setinitialarray(n);
    double d;
    EXPECT_EQ(q.energybondlength(m.data(), n, &d), 1);
    // The count-only variant checks against the general rows, where 1.40 is within range, so the
    // GLY-only violation counts 0.
    EXPECT_EQ(q.energybondlength2(m.data(), n), 0);
    m[3].angl[2] = 102.0f;  // within general N-CA-C, below GLY 103.35
    EXPECT_EQ(q.energybondangle(m.data(), n, &d), 1);
    // 102.0 lies within the general N-CA-C row but below the GLY bound of 103.35, so only the full
    // call counts it.
    EXPECT_EQ(q.energybondangle2(m.data(), n), 0);
}
