// Main-chain clash terms: the grid form against the plain visit of every
// pair, and the distance rules of the term.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/CommonPara.h"
#include "enginefixture.h"

using namespace enginetest;

namespace {

// The clash term written out plainly, independent of the engine: every
// residue pair i < j, every scored atom pair (CA, N, C, O, CB, centroid =
// vdwds classes 0, 1, 2, 3, 4, 7), limits read as vdwds[class in i][class in j].
struct plainclash {
    int result = 0;
    double overlap = 0.0;
    std::vector<int> list, flags;
};

plainclash plainclashterm(const std::vector<point3f>& m)
{
    const int cls[6] = {0, 1, 2, 3, 4, 7};
    auto at = [](const point3f& r, int k) -> const float* {
        const float* p[6] = {r.ptca, r.ptn, r.ptc, r.pto, r.ptcb, r.ptsg};
        return p[k];
    };
    int n = static_cast<int>(m.size());
    plainclash c;
    c.flags.assign(static_cast<size_t>(n), 0);
    int close = 0, stretched = 0;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            for (int a = 0; a < 6; a++)
                for (int b = 0; b < 6; b++) {
                    const float* p = at(m[i], a);
                    const float* q = at(m[j], b);
                    double dx = static_cast<double>(p[0]) - q[0], dy = static_cast<double>(p[1]) - q[1],
                           dz = static_cast<double>(p[2]) - q[2];
                    double d2 = dx * dx + dy * dy + dz * dz;
                    double v = d2 - vdwds[cls[a]][cls[b]];
                    if (v < 0) {
                        c.overlap += -v;
                        c.flags[static_cast<size_t>(i)] = c.flags[static_cast<size_t>(j)] = 1;
                    }
                    if (a == 0 && b == 0) {
                        double d = std::sqrt(d2);
                        if (j == i + 1 && d > 4.2) stretched++;
                        if (d < 3.6) close++;
                    }
                }
    for (int r = 0; r < n; r++)
        if (c.flags[static_cast<size_t>(r)]) c.list.push_back(r);
    c.result = 5 * close + stretched + static_cast<int>(c.list.size());
    return c;
}

// Runs the grid form, the engine's plain form and the plain form above
// on the same model and expects identical results, sums (bitwise) and
// published slots.
void expectsameclash(Quendral& q, std::vector<point3f>& m)
{
    int n = static_cast<int>(m.size());
    double ofast = -1, oplain = -1;
    int rfast = q.energyclash(m.data(), n, &ofast);
    std::vector<int> list(q.termres[8].begin(), q.termres[8].begin() + q.termnum[8]);
    std::vector<int> flags(q.termres[28].begin(), q.termres[28].begin() + n);
    plainclash ref = plainclashterm(m);
    EXPECT_EQ(rfast, ref.result);
    EXPECT_EQ(ofast, ref.overlap);
    EXPECT_EQ(list, ref.list);
    EXPECT_EQ(flags, ref.flags);
    int rplain = q.energyclashplain(m.data(), n, &oplain);
    EXPECT_EQ(rfast, rplain);
    EXPECT_EQ(ofast, oplain);
    ASSERT_EQ(static_cast<int>(list.size()), q.termnum[8]);
    for (size_t k = 0; k < list.size(); k++) EXPECT_EQ(list[k], q.termres[8][k]);
    for (int i = 0; i < n; i++) EXPECT_EQ(flags[static_cast<size_t>(i)], q.termres[28][i]);
}

void jitter(std::vector<point3f>& m, std::mt19937& rng, double scale)
{
    std::normal_distribution<double> g(0.0, scale);
    for (point3f& r : m)
        for (float* p : {r.ptca, r.ptn, r.ptc, r.pto, r.ptcb, r.ptsg})
            for (int k = 0; k < 3; k++) p[k] = static_cast<float>(p[k] + g(rng));
}

// Two residues whose atoms all sit on their CA, placed d apart on the x axis.
std::vector<point3f> capair(double d)
{
    std::vector<point3f> m = {blankresidue(0, 'G'), blankresidue(1, 'G')};
    for (int r = 0; r < 2; r++)
        for (float* p : {m[r].ptca, m[r].ptn, m[r].ptc, m[r].pto, m[r].ptcb, m[r].ptsg}) {
            p[0] = static_cast<float>(r * d);
            p[1] = p[2] = 0.0f;
        }
    // Spread N, C, O, CB and the centroid away along y and z, so that only CA
    // pairs come close.
    for (int r = 0; r < 2; r++) {
        m[r].ptn[1] = 10.0f + 20 * r;
        m[r].ptc[1] = -10.0f - 20 * r;
        m[r].pto[2] = 10.0f + 20 * r;
        m[r].ptcb[2] = -10.0f - 20 * r;
        m[r].ptsg[1] = 5.0f + 20 * r;
        m[r].ptsg[2] = 5.0f + 20 * r;
    }
    return m;
}

}  // namespace

TEST(QuendralClash, NeighbourSearchEqualsPlainOnRealChains)
{
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb", "1nn6_A.pdb", "1taw_A.pdb"}) {
        SCOPED_TRACE(name);
        std::vector<point3f> m = loadchain(testdata(name));
        int n = static_cast<int>(m.size());
        ASSERT_GT(n, 0);
        wiredengine w(n);
        w.q->ps.tor2strsg(m.data(), n, w.q->sgpos);
        expectsameclash(*w.q, m);
    }
}

TEST(QuendralClash, NeighbourSearchEqualsPlainOnRandomPerturbations)
{
    std::mt19937 rng(20240611);
    std::vector<point3f> base = loadchain(testdata("eng_d1crj.pdb"));
    int n = static_cast<int>(base.size());
    wiredengine w(n);
    w.q->ps.tor2strsg(base.data(), n, w.q->sgpos);
    for (double scale : {0.05, 0.3, 1.0, 3.0}) {
        for (int rep = 0; rep < 5; rep++) {
            SCOPED_TRACE(scale);
            std::vector<point3f> m = base;
            jitter(m, rng, scale);
            expectsameclash(*w.q, m);
        }
    }
    // A collapsed chain (every residue within a 2-angstrom ball) and a chain
    // stretched far apart along one axis (coarse cells).
    std::vector<point3f> m = base;
    for (point3f& r : m)
        for (float* p : {r.ptca, r.ptn, r.ptc, r.pto, r.ptcb, r.ptsg})
            for (int k = 0; k < 3; k++) p[k] = static_cast<float>(p[k] * 0.05);
    expectsameclash(*w.q, m);
    m = base;
    for (int i = 0; i < n; i++)
        for (float* p : {m[i].ptca, m[i].ptn, m[i].ptc, m[i].pto, m[i].ptcb, m[i].ptsg}) p[0] += 5000.0f * i;
    expectsameclash(*w.q, m);
}

TEST(QuendralClash, NonFiniteCoordinatesMatchPlain)
{
    std::vector<point3f> m = loadchain(testdata("eng_d1crj.pdb"));
    int n = static_cast<int>(m.size());
    wiredengine w(n);
    w.q->ps.tor2strsg(m.data(), n, w.q->sgpos);
    m[5].ptsg[0] = std::numeric_limits<float>::quiet_NaN();
    expectsameclash(*w.q, m);
    m[40].ptca[1] = std::numeric_limits<float>::infinity();
    expectsameclash(*w.q, m);
}

TEST(QuendralClash, ConsecutiveCaDistanceRules)
{
    struct {
        double d;
        int result;
    } cases[] = {
        {3.5, 5},   // close contact (CA-CA overlap also flags both residues: +2)
        {3.8, 0},   // normal link
        {4.3, 1},   // stretched link
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.d);
        std::vector<point3f> m = capair(c.d);
        Quendral q;
        q.setinitialarray(2);
        double o = 0;
        int r = q.energyclash(m.data(), 2, &o);
        // CA-CA limit is 3.6 (12.96 angstrom^2): 3.5 also overlaps.
        int flagged = c.d * c.d < 12.96 ? 2 : 0;
        EXPECT_EQ(r, c.result + flagged);
        EXPECT_EQ(q.termnum[8], flagged);
        expectsameclash(q, m);
    }
}

TEST(QuendralClash, AsymmetricContactLimits)
{
    // C of the earlier residue against N of the later one: limit 1.44
    // (1.2 angstrom); N of the earlier against C of the later: 12.25.
    std::vector<point3f> m = capair(20.0);
    m[0].ptc[0] = 0.0f, m[0].ptc[1] = 0.0f, m[0].ptc[2] = 50.0f;
    m[1].ptn[0] = 0.0f, m[1].ptn[1] = 1.33f, m[1].ptn[2] = 50.0f;
    Quendral q;
    q.setinitialarray(2);
    double o = 0;
    EXPECT_EQ(q.energyclash(m.data(), 2, &o), 1);  // stretched CA-CA only
    EXPECT_EQ(o, 0.0);
    std::swap(m[0].ptc, m[1].ptc);
    std::swap(m[0].ptn, m[1].ptn);
    // Now N of residue 0 meets C of residue 1 at 1.33: 12.25 - 1.7689 overlap.
    EXPECT_EQ(q.energyclash(m.data(), 2, &o), 1 + 2);
    EXPECT_NEAR(o, 12.25 - 1.33 * 1.33, 1e-5);
    EXPECT_EQ(q.termnum[8], 2);
    EXPECT_EQ(q.termres[8][0], 0);
    EXPECT_EQ(q.termres[8][1], 1);
}

TEST(QuendralClash, EmptyModelScoresZero)
{
    Quendral q;
    q.setinitialarray(0);
    double o = -1;
    q.termnum[8] = 4;
    EXPECT_EQ(q.energyclash(nullptr, 0, &o), 0);
    EXPECT_EQ(o, 0.0);
    EXPECT_EQ(q.termnum[8], 0);
}

TEST(QuendralClash, CountOnlyVariantUsesMargin)
{
    std::vector<point3f> m = capair(20.0);
    // CA of residue 0 against CA of residue 1 at d^2 = 12.96 - 0.005: within
    // the 0.01 margin, no clash; at 12.96 - 0.02: one clash.
    for (auto c : {std::make_pair(12.955, 0), std::make_pair(12.94, 1)}) {
        m[1].ptca[0] = static_cast<float>(std::sqrt(c.first));
        Quendral q;
        q.setinitialarray(2);
        EXPECT_EQ(q.energyclash2(m.data(), 2), c.second);
        EXPECT_EQ(q.termnum[8], 2 * c.second);
    }
}
