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

namespace {

// The segment repair written the plain way: each single repair drawn by
// Random() and made by singlemoveLMP, the windows checked by their distances
// (a distance equal to a bound holds). The sweeps must give these bits.
struct plainwindow {
    int a, b;          // atoms 0-5 of the pair k-1, k (N, CA, C of each)
    float lo, hi;
    bool acrosslink;
};
const plainwindow plainwindows[7] = {
    {1, 4, 3.623f, 4.003f, true},  {1, 3, 2.297f, 2.585f, true}, {2, 3, 1.263f, 1.413f, true},
    {2, 4, 2.302f, 2.590f, true},  {3, 4, 1.38f, 1.54f, false},  {3, 5, 2.34f, 2.58f, false},
    {4, 5, 1.445f, 1.605f, false},
};

template <class Rec>
const float* plainatom(const Rec* m, int k, int a);
template <>
const float* plainatom(const point3f* m, int k, int a) {
    const point3f& r = m[k - 1 + a / 3];
    return a % 3 == 0 ? r.ptn : a % 3 == 1 ? r.ptca : r.ptc;
}
template <>
const float* plainatom(const residueatoms* m, int k, int a) {
    return m[k - 1 + a / 3].pthv()[a % 3];
}

template <class Rec>
bool plainwindowsok(const Rec* m, int from, int to, const unsigned char* links) {
    for (int k = from; k <= to; k++)
        for (const plainwindow& w : plainwindows) {
            if (k == to && !w.acrosslink) continue;
            if (w.acrosslink && links[k] == Quendral::linkbreak) continue;
            float lo = w.lo, hi = w.hi;
            if (w.a == 1 && w.b == 4 && links[k] == Quendral::linkcis) {
                lo = 2.75f;
                hi = 3.13f;
            }
            double d = dist(plainatom(m, k, w.a), plainatom(m, k, w.b));
            if (!(d >= lo && d <= hi)) return false;
        }
    return true;
}

template <class Rec>
bool plainrepair(Quendral& q, Rec* m, int from, int to, int maxsweeps) {
    if (from > to) return true;
    bool ok = from == to && plainwindowsok(m, from, to, q.linkkind.data());
    for (int sweep = 0; sweep < maxsweeps && !ok && from < to; sweep++) {
        for (int k = from; k < to; k++)
            for (int t = 0; t < 7; t++) q.singlemoveLMP(m, k, static_cast<int>(Random() * 7), 0);
        for (int k = to; k > from; k--)
            for (int t = 0; t < 7; t++) q.singlemoveLMP(m, k, static_cast<int>(Random() * 7), 1);
        ok = plainwindowsok(m, from, to, q.linkkind.data());
    }
    return ok;
}

}  // namespace

TEST(QuendralRepair, SweepsEqualSingleRepairsDrawnOneByOne) {
    // Window, sweep limit, link kinds set on residues, distortion: jitter of
    // the window's atoms (angstroms), or a chain stretched to twice its
    // length (no repair can close it, so every sweep is made).
    struct sweepCase {
        int from, to, maxsweeps;
        int cis, brk;  // residue whose link is cis / a break, -1 none
        float jitter;
        bool stretched;
    };
    const sweepCase cases[] = {
        {6, 12, 2000, -1, -1, 1.0f, false}, {3, 9, 2000, 6, -1, 0.6f, false},
        {4, 10, 2000, -1, 7, 0.8f, false},  {5, 11, 40, -1, -1, 0.0f, true},
        {2, 17, 25, 9, 12, 0.3f, true},     {8, 8, 2000, -1, -1, 0.5f, false},
    };
    const int n = 20;
    for (const sweepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.from << ".." << c.to);
        std::vector<point3f> m = makechain(n, 20.0, 11);
        std::mt19937 gen(static_cast<unsigned>(c.from * 31 + c.to));
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 0; i < n; i++)
            for (float* p : {m[i].ptn, m[i].ptca, m[i].ptc})
                for (int k = 0; k < 3; k++) {
                    if (c.stretched) p[k] *= 2.0f;
                    if (i >= c.from && i < c.to) p[k] += c.jitter * d(gen);
                }
        // Main-chain and full-atom records of the same atoms.
        std::vector<residueatoms> fa(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            std::memset(&fa[i], 0, sizeof(residueatoms));
            for (int k = 0; k < 3; k++) {
                fa[i].pthv()[0][k] = m[i].ptn[k];
                fa[i].pthv()[1][k] = m[i].ptca[k];
                fa[i].pthv()[2][k] = m[i].ptc[k];
            }
        }
        Quendral q;
        q.setinitialarray(n);
        if (c.cis >= 0) q.linkkind[c.cis] = Quendral::linkcis;
        if (c.brk >= 0) q.linkkind[c.brk] = Quendral::linkbreak;

        std::vector<point3f> fast = m, plain = m;
        seedstream(21);
        bool fastok = q.repairwindow(fast.data(), c.from, c.to, c.maxsweeps);
        double fastnext = Random();
        seedstream(21);
        bool plainok = plainrepair(q, plain.data(), c.from, c.to, c.maxsweeps);
        double plainnext = Random();
        EXPECT_EQ(fastok, plainok);
        EXPECT_EQ(fastok, !c.stretched);
        EXPECT_EQ(fastnext, plainnext);  // the same number of draws
        EXPECT_EQ(std::memcmp(fast.data(), plain.data(), n * sizeof(point3f)), 0);

        std::vector<residueatoms> fafast = fa, faplain = fa;
        seedstream(22);
        fastok = q.repairwindow(fafast.data(), c.from, c.to, c.maxsweeps);
        fastnext = Random();
        seedstream(22);
        plainok = plainrepair(q, faplain.data(), c.from, c.to, c.maxsweeps);
        plainnext = Random();
        EXPECT_EQ(fastok, plainok);
        EXPECT_EQ(fastnext, plainnext);
        EXPECT_EQ(std::memcmp(fafast.data(), faplain.data(), n * sizeof(residueatoms)), 0);
    }
}
