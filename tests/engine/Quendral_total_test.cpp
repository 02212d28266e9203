// Main-chain total energy on real chains and on an ideal helix.

#include <gtest/gtest.h>

#include <cmath>

#include "enginefixture.h"

using namespace enginetest;

namespace {

bool close(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(a)); }

struct scored {
    double total;
    double ene[NUMENE];
    int termnum[NUMSLOT];
};

scored score(Quendral& q, std::vector<point3f>& m)
{
    scored s;
    s.total = q.calcrmsdenergy(m.data(), static_cast<int>(m.size()));
    std::copy(q.ene, q.ene + NUMENE, s.ene);
    std::copy(q.termnum, q.termnum + NUMSLOT, s.termnum);
    return s;
}

const char* realchains[] = {"eng_d1crj.pdb", "eng_1gv0_A.pdb"};

}  // namespace

// Every term on the same atoms moved rigidly: the motion is exact in float,
// so each term must agree to rounding.
TEST(QuendralTotal, RigidMotionLeavesEveryTermUnchanged)
{
    for (const char* name : realchains) {
        SCOPED_TRACE(name);
        ParsePDB pdb;
        std::vector<point3f> m = loadchain(testdata(name), pdb);
        ASSERT_EQ(static_cast<int>(m.size()), pdb.numbb);
        int n = static_cast<int>(m.size());
        quantize(m);
        wiredengine w(n);
        w.q->getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        w.q->wt = 5000;
        w.q->ps.tor2strsg(m.data(), n, w.q->sgpos);
        quantizeatoms(m);
        struct terms {
            double v[12];
        };
        auto evaluate = [&](std::vector<point3f>& x) {
            terms t{};
            Quendral& q = *w.q;
            t.v[0] = q.energyinitcontact(x.data(), n);
            t.v[1] = q.energybondangle(x.data(), n, &t.v[2]);
            t.v[3] = q.energybondlength(x.data(), n, &t.v[4]);
            t.v[5] = q.energyclash(x.data(), n, &t.v[6]);
            t.v[7] = q.energyrama(x.data(), n, &t.v[8]);
            t.v[9] = q.energyhbondnhoc2(x.data(), n, &t.v[10], &t.v[11]);
            return t;
        };
        terms a = evaluate(m);
        int cont = w.q->energycontinuoushb(m.data(), n);
        const float t[3] = {12.5f, -7.25f, 3.0f};
        rigidmotion(m, t);
        terms b = evaluate(m);
        for (int k = 0; k < 12; k++) EXPECT_TRUE(close(a.v[k], b.v[k], 1e-9)) << "value " << k << ": " << a.v[k] << " " << b.v[k];
        EXPECT_EQ(w.q->energycontinuoushb(m.data(), n), cont);
        // A real chain has restraints and hydrogen bonds to lose.
        EXPECT_GT(a.v[0], 0.0);
        EXPECT_LT(a.v[9], 0.0);
    }
}

// The whole evaluation rebuilds the derived atoms (O, H, CB, centroid) in the
// new frame; they are rounded to float there, so the total agrees to float
// rounding and the counts exactly.
TEST(QuendralTotal, RigidMotionLeavesTotalUnchanged)
{
    for (const char* name : realchains) {
        SCOPED_TRACE(name);
        ParsePDB pdb;
        std::vector<point3f> m = loadchain(testdata(name), pdb);
        int n = static_cast<int>(m.size());
        quantize(m);
        wiredengine w(n);
        w.q->getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        w.q->wt = 5000;
        scored a = score(*w.q, m);
        const float t[3] = {-3.5f, 20.125f, 0.5f};
        rigidmotion(m, t);
        scored b = score(*w.q, m);
        EXPECT_TRUE(close(a.total, b.total, 1e-6)) << a.total << " " << b.total;
        for (int k = 0; k < 20; k++) EXPECT_TRUE(close(a.ene[k], b.ene[k], 1e-6)) << "slot " << k;
        for (int k = 0; k <= 30; k++) EXPECT_EQ(a.termnum[k], b.termnum[k]) << "slot " << k;
    }
}

TEST(QuendralTotal, IdealHelixHasNoViolationsNoClashesAndIsHelical)
{
    const int n = 24;
    std::vector<point3f> m = idealhelix(n);
    wiredengine w(n);
    w.q->calcrmsdenergy(m.data(), n);
    for (int k = 0; k <= 6; k++) EXPECT_EQ(w.q->termnum[k], 0) << "slot " << k;
    double da = -1, dl = -1, oc = -1;
    EXPECT_EQ(w.q->energybondangle(m.data(), n, &da), 0);
    EXPECT_EQ(w.q->energybondlength(m.data(), n, &dl), 0);
    EXPECT_EQ(da, 0.0);
    EXPECT_EQ(dl, 0.0);
    EXPECT_EQ(w.q->energyclash(m.data(), n, &oc), 0);
    EXPECT_EQ(oc, 0.0);
    EXPECT_EQ(w.q->termnum[8], 0);
    for (int i = 2; i <= n - 3; i++) EXPECT_EQ(m[i].sshb, 'H') << "residue " << i;
    EXPECT_LT(w.q->ene[8], -(n - 5));
}

TEST(QuendralTotal, PositionDistributionsAreCumulativeOverFlags)
{
    std::vector<point3f> m = loadchain(testdata("eng_d1crj.pdb"));
    int n = static_cast<int>(m.size());
    // Disturb a few torsions so that some residues are flagged.
    for (int i = 10; i < n; i += 17) m[i].tor[2] = 60.0f;
    ParseSeq ps;
    ps.tor2str(m.data(), n, 3);
    wiredengine w(n);
    w.q->calcrmsdenergy(m.data(), n);
    for (int kind = 0; kind <= 10; kind++) {
        SCOPED_TRACE(kind);
        const std::vector<double>& d = w.q->termval[kind];
        int count = w.q->termnum[20 + kind];
        EXPECT_EQ(d[0], 0.0);
        for (int i = 1; i < n; i++) EXPECT_GE(d[i], d[i - 1]);
        if (count > 0) {
            EXPECT_LT(d[n - 1], 1.0 + 1e-12);
        }
    }
    // Kind 10 weights the clash flags alone.
    int clashes = 0;
    for (int i = 0; i < n; i++) clashes += w.q->termres[28][i];
    EXPECT_EQ(w.q->termnum[30], clashes);
    // Kind 8 sums every flag.
    int all = 0;
    for (int k = 20; k <= 28; k++)
        for (int i = 0; i < n; i++) all += w.q->termres[k][i];
    EXPECT_EQ(w.q->termnum[28], all);
}

TEST(QuendralTotal, NoFlagsLeaveEveryDistributionZero)
{
    const int n = 24;
    std::vector<point3f> m = idealhelix(n);
    Quendral q;  // no tables: no Ramachandran flags either
    q.setinitialarray(n);
    q.calcrmsdenergy(m.data(), n);
    for (int kind = 0; kind <= 10; kind++) {
        EXPECT_EQ(q.termnum[20 + kind], 0);
        for (int i = 0; i < n; i++) EXPECT_EQ(q.termval[kind][i], 0.0);
    }
}

TEST(QuendralTotal, LastResidueTakesNoLinkFlagFromBeyondTheChain)
{
    const int n = 12;
    std::vector<point3f> m = idealhelix(n);
    // Move the last residue away along the CA-CA direction (3.8 -> 4.4): only
    // the CA(n-2)-CA(n-1) link leaves its window (lengths and angles are the
    // stored internal coordinates).
    float shift[3];
    for (int k = 0; k < 3; k++) shift[k] = 0.15f * (m[n - 1].ptca[k] - m[n - 2].ptca[k]);
    for (float* p : {m[n - 1].ptn, m[n - 1].ptca, m[n - 1].ptc})
        for (int k = 0; k < 3; k++) p[k] += shift[k];
    Quendral q;  // no Ramachandran tables: no outliers
    q.setinitialarray(n);
    q.calcrmsdenergy(m.data(), n);
    ASSERT_EQ(q.termnum[6], 1);
    ASSERT_EQ(q.termnum[8], 0);
    for (int k = 0; k <= 5; k++) ASSERT_EQ(q.termnum[k], 0) << k;
    // Kinds weighting F26(i) put the flag on residue n-1, kinds weighting
    // F26(i+1) on residue n-2; rotation (9) and all-flags (8) count it once.
    const int expect[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    for (int kind = 0; kind <= 10; kind++) EXPECT_EQ(q.termnum[20 + kind], expect[kind]) << kind;
    for (int kind : {0, 1, 3, 4, 6, 8}) EXPECT_EQ(q.termval[kind][n - 1], 0.0) << kind;
    for (int kind : {2, 5, 7, 9}) {
        EXPECT_EQ(q.termval[kind][n - 2], 0.0) << kind;
        EXPECT_EQ(q.termval[kind][n - 1], 1.0) << kind;
    }
}

// The total is the documented sum, in its order, of the weighted components
// and the unweighted deviation, overlap, Ramachandran and H-bond sums; each
// component holds its weighted term; slots 9-19 are zeroed and 20-29 are left
// alone. The terms are rerun on the model as the evaluation completed it.
TEST(QuendralTotal, TotalIsTheWeightedSumOfTheTerms)
{
    int ladders = 0;
    for (const char* name : realchains) {
        SCOPED_TRACE(name);
        ParsePDB pdb;
        std::vector<point3f> m = loadchain(testdata(name), pdb);
        int n = static_cast<int>(m.size());
        // Disturb some torsions so that every kind of term has something to count.
        for (int i = 7; i < n; i += 13) m[i].tor[2] = 60.0f;
        ParseSeq ps;
        ps.tor2str(m.data(), n, 3);
        for (int i = 0; i < n; i += 3) m[i].sspred = 'E';
        wiredengine w(n);
        if (!w.haskb) GTEST_SKIP() << "knowledge base not built";
        Quendral& q = *w.q;
        q.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        q.wt = 370.0;
        for (int k = 0; k < NUMENE; k++) q.ene[k] = 1000.0 + k;
        double total = q.calcrmsdenergy(m.data(), n);
        double ene[NUMENE];
        std::copy(q.ene, q.ene + NUMENE, ene);

        Quendral r;  // a second engine, so that no state carries over
        r.setinitialarray(n);
        r.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        r.wt = 370.0;
        ASSERT_TRUE(r.loadramadukebn(kbfile("bnramaprob").c_str()));
        std::vector<point3f> x = m;  // as completed by the evaluation
        double e0 = r.energyinitcontact(x.data(), n);
        double da = 0, dl = 0, oc = 0, rama = 0, s1 = 0, s2 = 0;
        int ca = r.energybondangle(x.data(), n, &da);
        int cl = r.energybondlength(x.data(), n, &dl);
        int cc = r.energyclash(x.data(), n, &oc);
        int outliers = r.energyrama(x.data(), n, &rama);
        int ch = r.energyhbondnhoc2(x.data(), n, &s1, &s2);
        int cont = r.energycontinuoushb(x.data(), n);
        int coil = r.energyss2(x.data(), n);
        int helix = r.energycontinuoushb2(x.data(), n);
        // Something to weigh in every term.
        EXPECT_GT(e0, 0.0);
        EXPECT_GT(ca, 0);
        EXPECT_GT(outliers, 0);
        EXPECT_LT(ch, 0);
        ladders += cont < 0;
        EXPECT_GT(coil, 0);
        EXPECT_LT(helix, 0);
        (void)cl;

        const double expect[9] = {e0, 0.3 * ca, 0.5 * cl, static_cast<double>(cc), 4.0 * outliers,
                                  5.0 * ch, 0.1 * cont, static_cast<double>(coil),
                                  static_cast<double>(helix)};
        for (int k = 0; k < 9; k++) EXPECT_EQ(ene[k], expect[k]) << "slot " << k;
        for (int k = 9; k < 20; k++) EXPECT_EQ(ene[k], 0.0) << "slot " << k;
        for (int k = 20; k < NUMENE; k++) EXPECT_EQ(ene[k], 1000.0 + k) << "slot " << k;
        double sum = expect[0] + expect[1] + da + expect[2] + 20.0 * dl + expect[3] + oc + expect[4] +
                     rama + expect[5] - s1 - s2 + expect[6] + expect[7] + expect[8];
        EXPECT_EQ(total, sum);
        // The evaluation's own slots agree with the terms run alone.
        EXPECT_EQ(q.termnum[7], outliers);
        for (int k = 0; k < 9; k++) EXPECT_EQ(q.termnum[k], r.termnum[k]) << "slot " << k;
        for (int k = 20; k <= 28; k++)
            for (int i = 0; i < n; i++) ASSERT_EQ(q.termres[k][i], r.termres[k][i]) << k << " " << i;
    }
    EXPECT_GT(ladders, 0);  // the sheet of the second chain
}
