// Local geometry repair: single pulls of one backbone atom onto its target
// distance, and segment repair of the trial model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Quendral_mc_fixture.h"

using namespace mctest;

namespace {

double dist(const float* a, const float* b) {
    double dx = (double)a[0] - b[0], dy = (double)a[1] - b[1], dz = (double)a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Two residues with every backbone atom on a line, far apart: each of the
// seven distances violates its window.
std::vector<point3f> stretchedpair() {
    std::vector<point3f> m(2);
    std::memset(m.data(), 0, 2 * sizeof(point3f));
    float x = 0;
    float* atoms[6] = {m[0].ptn, m[0].ptca, m[0].ptc, m[1].ptn, m[1].ptca, m[1].ptc};
    for (float* a : atoms) {
        a[0] = x;
        a[1] = 0.3f * x;
        a[2] = -0.2f * x;
        x += 5.0f;
    }
    return m;
}

// Atom of the pair: 0-2 N, CA, C of residue 0 (i-1); 3-5 of residue 1 (i).
float* atomof(std::vector<point3f>& m, int k) {
    point3f& r = m[k / 3];
    return k % 3 == 0 ? r.ptn : k % 3 == 1 ? r.ptca : r.ptc;
}

}  // namespace

TEST(QuendralRepair, SingleRepairPlacesMovedAtomAtTarget) {
    // type, direction, fixed atom, moved atom, target distance.
    struct repairCase {
        int type, dir, fixed, moved;
        double target;
    };
    const repairCase cases[] = {
        {0, 0, 2, 3, 1.338}, {1, 0, 1, 3, 2.441}, {2, 0, 2, 4, 2.446}, {3, 0, 1, 4, 3.813},
        {4, 0, 3, 4, 1.46},  {5, 0, 4, 5, 1.525}, {6, 0, 3, 5, 2.46},
        {0, 1, 3, 2, 1.338}, {1, 1, 4, 2, 2.446}, {2, 1, 3, 1, 2.441}, {3, 1, 4, 1, 3.813},
        {4, 1, 2, 1, 1.525}, {5, 1, 1, 0, 1.46},  {6, 1, 2, 0, 2.46},
    };
    Quendral q;
    for (const repairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " dir " << c.dir);
        std::vector<point3f> m = stretchedpair();
        std::vector<point3f> before = m;
        float fixedbefore[3], movedbefore[3];
        std::memcpy(fixedbefore, atomof(m, c.fixed), 12);
        std::memcpy(movedbefore, atomof(m, c.moved), 12);
        q.singlemoveLMP(m.data(), 1, c.type, c.dir);
        EXPECT_NEAR(dist(atomof(m, c.fixed), atomof(m, c.moved)), c.target, 1e-5);
        // Only the moved atom changed, and it stayed on the line to its partner.
        for (int k = 0; k < 6; k++)
            if (k != c.moved) {
                EXPECT_EQ(std::memcmp(atomof(m, k), atomof(before, k), 12), 0) << k;
            }
        double d0 = dist(fixedbefore, movedbefore);
        for (int x = 0; x < 3; x++) {
            double dir0 = (movedbefore[x] - fixedbefore[x]) / d0;
            double dir1 = (atomof(m, c.moved)[x] - fixedbefore[x]) / c.target;
            EXPECT_NEAR(dir0, dir1, 1e-5);
        }
    }
}

TEST(QuendralRepair, FullAtomRepairNumbersTypesTwoToFourDifferently) {
    struct repairCase {
        int type, dir, fixed, moved;
        double target;
    };
    const repairCase cases[] = {
        {0, 0, 2, 3, 1.338}, {1, 0, 1, 3, 2.441}, {2, 0, 3, 4, 1.46},  {3, 0, 2, 4, 2.446},
        {4, 0, 1, 4, 3.813}, {5, 0, 4, 5, 1.525}, {6, 0, 3, 5, 2.46},
        {0, 1, 3, 2, 1.338}, {1, 1, 4, 2, 2.446}, {2, 1, 2, 1, 1.525}, {3, 1, 3, 1, 2.441},
        {4, 1, 4, 1, 3.813}, {5, 1, 1, 0, 1.46},  {6, 1, 2, 0, 2.46},
    };
    Quendral q;
    std::vector<point3f> line = stretchedpair();
    for (const repairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " dir " << c.dir);
        std::vector<residueatoms> m(2);
        std::memset(m.data(), 0, 2 * sizeof(residueatoms));
        for (int k = 0; k < 6; k++) std::memcpy(m[k / 3].pthv()[k % 3], atomof(line, k), 12);
        std::vector<residueatoms> before = m;
        q.singlemoveLMP(m.data(), 1, c.type, c.dir);
        auto at = [](std::vector<residueatoms>& r, int k) { return r[k / 3].pthv()[k % 3]; };
        EXPECT_NEAR(dist(at(m, c.fixed), at(m, c.moved)), c.target, 1e-5);
        for (int k = 0; k < 6; k++) {
            if (k != c.moved) {
                EXPECT_EQ(std::memcmp(at(m, k), at(before, k), 12), 0) << k;
            }
        }
    }
}

TEST(QuendralRepair, DistanceInsideWindowIsLeftAlone) {
    Quendral q;
    std::vector<point3f> m = stretchedpair();
    // CA(i-1)...CA(i) of 3.7 holds [3.623, 4.003]; 3.62 does not.
    m[1].ptca[0] = m[0].ptca[0] + 3.7f;
    m[1].ptca[1] = m[0].ptca[1];
    m[1].ptca[2] = m[0].ptca[2];
    std::vector<point3f> before = m;
    q.singlemoveLMP(m.data(), 1, 3, 0);
    EXPECT_EQ(std::memcmp(m.data(), before.data(), 2 * sizeof(point3f)), 0);
    m[1].ptca[0] = m[0].ptca[0] + 3.62f;
    q.singlemoveLMP(m.data(), 1, 3, 0);
    EXPECT_NEAR(dist(m[0].ptca, m[1].ptca), 3.813, 1e-5);
    // Unknown types and directions do nothing.
    before = m;
    q.singlemoveLMP(m.data(), 1, 7, 0);
    q.singlemoveLMP(m.data(), 1, 0, 2);
    EXPECT_EQ(std::memcmp(m.data(), before.data(), 2 * sizeof(point3f)), 0);
}

TEST(QuendralRepair, CoincidentAtomsAreNudgedThenPlaced) {
    Quendral q;
    std::vector<point3f> m = stretchedpair();
    std::memcpy(m[1].ptn, m[0].ptc, 12);  // N(i) on top of C(i-1)
    q.singlemoveLMP(m.data(), 1, 0, 0);
    EXPECT_NEAR(dist(m[0].ptc, m[1].ptn), 1.338, 1e-5);
    // Forward nudge is +0.0001 per coordinate: the bond points along (1, 1, 1).
    for (int x = 0; x < 3; x++)
        EXPECT_NEAR(m[1].ptn[x] - m[0].ptc[x], 1.338 / std::sqrt(3.0), 1e-3);
}

TEST(QuendralRepair, SegmentRepairClosesDistortedWindow) {
    flattables t;
    for (int round = 0; round < 5; round++) {
        std::vector<point3f> m = makechain(20);
        Quendral q;
        setupengine(q, m, t);
        std::copy(m.begin(), m.end(), q.trialmc.begin());
        point3f* tr = q.trialmc.data();
        // Displace the backbone of residues 6..11 by up to 1 angstrom.
        std::mt19937 gen(round);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 6; i <= 11; i++)
            for (int x = 0; x < 3; x++) {
                tr[i].ptn[x] += d(gen);
                tr[i].ptca[x] += d(gen);
                tr[i].ptc[x] += d(gen);
            }
        std::vector<point3f> before(tr, tr + 20);
        seedstream(10 + round);
        ASSERT_TRUE(q.mcfragsweepLMP2(static_cast<point3f*>(nullptr), 0, 6, 12));
        // Residues outside 6..11 (anchors 5 and 12 included) never move.
        for (int i = 0; i < 20; i++)
            if (i < 6 || i > 11) {
                EXPECT_EQ(std::memcmp(&tr[i], &before[i], sizeof(point3f)), 0) << i;
            }
        for (int i = 6; i <= 12; i++) {
            double caca = dist(tr[i - 1].ptca, tr[i].ptca);
            double cn = dist(tr[i - 1].ptc, tr[i].ptn);
            EXPECT_TRUE(caca >= 3.623 - 1e-6 && caca <= 4.003 + 1e-6) << i << " " << caca;
            EXPECT_TRUE(cn >= 1.263 - 1e-6 && cn <= 1.413 + 1e-6) << i << " " << cn;
            if (i < 12) {
                double nca = dist(tr[i].ptn, tr[i].ptca);
                EXPECT_TRUE(nca >= 1.38 - 1e-6 && nca <= 1.54 + 1e-6) << i << " " << nca;
            }
        }
    }
}

TEST(QuendralRepair, EmptyAndSingleResidueSegmentsDrawNothing) {
    flattables t;
    std::vector<point3f> m = makechain(10);
    Quendral q;
    setupengine(q, m, t);
    std::copy(m.begin(), m.end(), q.trialmc.begin());
    seedstream(99);
    double expected = Random();
    seedstream(99);
    // from > to: true at once.
    EXPECT_TRUE(q.mcfragsweepLMP2(static_cast<point3f*>(nullptr), 0, 6, 5));
    // from == to on an ideal chain: the four windows into residue 5 hold.
    EXPECT_TRUE(q.mcfragsweepLMP2(static_cast<point3f*>(nullptr), 0, 5, 5));
    // from == to with a broken link: false, no change, no draws.
    q.trialmc[5].ptca[0] += 2.0f;
    std::vector<point3f> before(q.trialmc.begin(), q.trialmc.end());
    EXPECT_FALSE(q.mcfragsweepLMP2(static_cast<point3f*>(nullptr), 0, 5, 5));
    EXPECT_EQ(std::memcmp(before.data(), q.trialmc.data(), 10 * sizeof(point3f)), 0);
    EXPECT_EQ(Random(), expected);
}
