// Chain breaks and cis peptides on a real chain (1EZ4 A, residues 80-160:
// 99-108 missing, Asn 138 - Pro 139 cis): which links are marked, the terms
// that skip a break or take a cis peptide as it is, the repair, and Monte
// Carlo steps that never change the placement across the break.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "enginefixture.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace {

constexpr int kGap = 19;  // index of residue 109, the first after the gap
constexpr int kCis = 49;  // index of Pro 139, after the cis peptide bond

double dist(const float* a, const float* b)
{
    double s = 0;
    for (int k = 0; k < 3; k++) s += ((double)a[k] - b[k]) * ((double)a[k] - b[k]);
    return std::sqrt(s);
}

struct realchain {
    ParsePDB pdb;
    std::vector<point3f> m;
    std::vector<int> resno;
    int n = 0;
    realchain()
    {
        m = enginetest::loadchain(enginetest::testdata("brk_1ez4_A.pdb"), pdb);
        n = (int)m.size();
        for (int i = 0; i < pdb.numbb; i++) resno.push_back(pdb.bb[i].resno);
    }
};

TEST(QuendralLinks, MarksTheGapAndTheCisPeptideOfARealChain)
{
    realchain c;
    ASSERT_EQ(c.n, 71);
    ASSERT_EQ((int)c.resno.size(), c.n);
    ASSERT_EQ(c.resno[kGap - 1], 98);
    ASSERT_EQ(c.resno[kGap], 109);
    ASSERT_EQ(c.resno[kCis], 139);
    Quendral q;
    q.setinitialarray(c.n);
    for (bool catrace : {false, true}) {
        SCOPED_TRACE(catrace ? "CA trace" : "main chain");
        EXPECT_EQ(q.marklinks(c.m.data(), c.n, c.resno.data(), catrace), 1);
        ASSERT_EQ(q.breaklinks.size(), 1u);
        EXPECT_EQ(q.breaklinks[0], kGap);
        for (int i = 0; i < c.n; i++) {
            EXPECT_EQ(q.isbreak(i), i == kGap) << i;
            EXPECT_EQ(q.iscis(i), i == kCis) << i;
        }
    }
}

TEST(QuendralLinks, BreakRuleReadsDistanceAndNumbering)
{
    // Residue 40 onwards moved away along C(39) -> N(40): the peptide bond
    // stretched to the given length; the numbers jump there or not.
    struct rowcase {
        double peptide;
        bool jump;
        bool isbreak;
    } rows[] = {
        {1.33, true, false},  // bonded, whatever the numbers say
        {2.5, false, false},  // stretched but numbered in sequence
        {2.5, true, true},    // a residue is missing
        {4.3, false, true},   // beyond any bond
    };
    realchain c;
    for (const rowcase& r : rows) {
        SCOPED_TRACE(r.peptide);
        std::vector<point3f> m = c.m;
        std::vector<int> resno = c.resno;
        double d = dist(m[39].ptc, m[40].ptn);
        float shift[3];
        for (int k = 0; k < 3; k++) shift[k] = (float)((m[40].ptn[k] - m[39].ptc[k]) / d * (r.peptide - d));
        for (int i = 40; i < c.n; i++)
            for (float* p : {m[i].ptn, m[i].ptca, m[i].ptc})
                for (int k = 0; k < 3; k++) p[k] += shift[k];
        if (r.jump)
            for (int i = 40; i < c.n; i++) resno[i] += 5;
        Quendral q;
        q.setinitialarray(c.n);
        q.marklinks(m.data(), c.n, resno.data(), false);
        EXPECT_EQ(q.isbreak(40), r.isbreak);
        EXPECT_TRUE(q.isbreak(kGap));
    }
}

TEST(QuendralLinks, TermsSkipTheGapAndTakeTheCisPeptideAsItIs)
{
    realchain c;
    enginetest::wiredengine plain(c.n), marked(c.n);
    if (!plain.haskb) GTEST_SKIP() << "knowledge base not generated";
    marked.q->marklinks(c.m.data(), c.n, c.resno.data(), false);
    std::vector<point3f> a = c.m, b = c.m;
    plain.q->calcrmsdenergy(a.data(), c.n);
    marked.q->calcrmsdenergy(b.data(), c.n);
    // Unmarked, the gap is a stretched C-N bond and CA-CA link and the cis
    // peptide a short CA-CA link and a clash.
    EXPECT_EQ(plain.q->termres[23][kGap], 1);
    EXPECT_EQ(plain.q->termres[26][kGap], 1);
    EXPECT_EQ(plain.q->termres[26][kCis], 1);
    // Marked, neither is a violation; nothing else changes.
    for (int k : {20, 21, 23, 26}) {
        EXPECT_EQ(marked.q->termres[k][kGap], 0) << k;
        EXPECT_EQ(marked.q->termres[k][kCis], 0) << k;
    }
    EXPECT_EQ(marked.q->termres[28][kCis - 1] && marked.q->termres[28][kCis], 0);
    for (int k : {0, 1, 2, 3, 4, 5, 6}) EXPECT_LE(marked.q->termnum[k], plain.q->termnum[k]) << k;
    EXPECT_LT(marked.q->ene[3], plain.q->ene[3]);  // clash score
    EXPECT_LT(marked.q->ene[2], plain.q->ene[2]);  // length violations
}

TEST(QuendralLinks, RepairLeavesTheGapAndHoldsTheCisPeptide)
{
    realchain c;
    Quendral q;
    q.setinitialarray(c.n);
    q.marklinks(c.m.data(), c.n, c.resno.data(), false);
    PlantSeeds(5);
    SelectStream(0);
    // Windows across the gap and across the cis peptide, each atom displaced
    // a little first: the repair succeeds and the gap stays as it was.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (int mid : {kGap, kCis}) {
        std::copy(c.m.begin(), c.m.end(), q.trialmc.begin());
        point3f* t = q.trialmc.data();
        for (int i = mid - 2; i < mid + 2; i++)
            for (float* p : {t[i].ptn, t[i].ptca, t[i].ptc})
                for (int k = 0; k < 3; k++) p[k] += jitter(gen);
        double gap = dist(t[kGap - 1].ptc, t[kGap].ptn);
        ASSERT_TRUE(q.mcfragsweepLMP2(t, c.n, mid - 2, mid + 2)) << mid;
        if (mid == kGap) {
            // Atoms on both sides moved, but no repair pulled them together.
            EXPECT_GT(dist(t[kGap - 1].ptc, t[kGap].ptn), 6.0);
        } else {
            EXPECT_NEAR(dist(t[kGap - 1].ptc, t[kGap].ptn), gap, 1e-6);
            double caca = dist(t[kCis - 1].ptca, t[kCis].ptca);
            EXPECT_GE(caca, 2.75 - 1e-6);
            EXPECT_LE(caca, 3.13 + 1e-6);
        }
    }
}

TEST(QuendralLinks, StepsNeverChangeThePlacementAcrossTheGap)
{
    // A seeded run of Monte Carlo steps on the real chain with phi and psi
    // shifted (so that moves are accepted): after every step the values that
    // place residue 109 from residue 98 are those read, bit for bit, the gap
    // keeps its width, the cis peptide stays within 30 degrees of 0 and every
    // proline keeps a negative phi.
    realchain c;
    ParseSeq ps;
    MCSimulation mc;
    Quendral q;
    q.setinitialarray(c.n);
    q.getinitcontact(c.pdb.atoms, c.pdb.bb, c.n, c.pdb.bb, c.n, c.n);
    if (!enginetest::lendmctables(ps, mc, q)) GTEST_SKIP() << "knowledge base not generated";
    q.marklinks(c.m.data(), c.n, c.resno.data(), false);
    std::vector<point3f> m = c.m;
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> shift(-8.0f, 8.0f);
    for (int i = 1; i < c.n; i++) {
        if (i == kGap) continue;
        m[i].tor[0] = std::fmod(m[i].tor[0] + shift(gen) + 360.0f, 360.0f);
        m[i].tor[2] = std::fmod(m[i].tor[2] + shift(gen) + 360.0f, 360.0f);
    }
    ps.tor2str(m.data(), c.n, 3);
    const point3f read = m[kGap];
    const double gap = dist(m[kGap - 1].ptc, m[kGap].ptn);
    PlantSeeds(77);
    SelectStream(4);
    double e = q.calcrmsdenergy(m.data(), c.n);
    ps.calcstype(m.data(), c.n);
    int accepted = 0;
    for (int step = 0; step < 3000; step++) {
        double enew = 0;
        int type = -1;
        if (!q.mcfragsweepcom(m.data(), c.n, e, &enew, &type)) continue;
        e = enew;
        accepted++;
        const point3f& r = m[kGap];
        ASSERT_EQ(std::memcmp(r.tor, read.tor, 2 * sizeof(float)), 0) << "step " << step << " move " << type;
        ASSERT_EQ(r.leng[0], read.leng[0]) << "step " << step << " move " << type;
        ASSERT_EQ(std::memcmp(r.angl, read.angl, 2 * sizeof(float)), 0) << "step " << step;
        ASSERT_NEAR(dist(m[kGap - 1].ptc, m[kGap].ptn), gap, 1e-3) << "step " << step << " move " << type;
        double w = m[kCis].tor[1] > 180 ? m[kCis].tor[1] - 360 : m[kCis].tor[1];
        ASSERT_LT(std::fabs(w), 30.0) << "step " << step << " move " << type;
        for (int i : q.prolines) ASSERT_GE(m[i].tor[2], 180.0f) << "proline " << i << " step " << step;
    }
    EXPECT_EQ(q.prolines.size(), 3u);
    EXPECT_GT(accepted, 100);
}

}  // namespace
