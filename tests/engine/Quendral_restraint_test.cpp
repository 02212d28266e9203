// Restraint to the reference model.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "enginefixture.h"

using namespace enginetest;

namespace {

// A hand-made structure: residue numbers and CA positions.
struct smallpdb {
    std::vector<atom> atoms;
    std::vector<boneinfo> bb;

    void add(int resno, float x, float y, float z, bool hasca = true)
    {
        boneinfo b{};
        for (int& k : b.indbb) k = -1;
        b.resno = resno;
        b.aaa = 'A';
        if (hasca) {
            atom a{};
            a.xyz[0] = x, a.xyz[1] = y, a.xyz[2] = z;
            b.indbb[1] = static_cast<int>(atoms.size());
            atoms.push_back(a);
        }
        bb.push_back(b);
    }
    int n() const { return static_cast<int>(bb.size()); }
};

}  // namespace

TEST(QuendralRestraint, AdjacentModelResiduesAreNeverRestrained)
{
    smallpdb p;
    p.add(10, 0, 0, 0);
    p.add(11, 3.0f, 0, 0);
    p.add(12, 5.0f, 0, 0);
    Quendral q;
    q.setinitialarray(3);
    q.getinitcontact(p.atoms.data(), p.bb.data(), p.n(), p.bb.data(), p.n(), 3);
    ASSERT_EQ(q.numcont, 1);
    EXPECT_EQ(q.initcont[0].mbin, 0);
    EXPECT_EQ(q.initcont[0].count, 2);
    EXPECT_DOUBLE_EQ(q.initcont[0].mean, 5.0);
    EXPECT_DOUBLE_EQ(q.initcont[0].sd, 5.0);
    EXPECT_EQ(q.numref, 3);
    EXPECT_EQ(q.refca[1], 3.0);  // x block
    EXPECT_EQ(q.refca[3 + 1], 0.0);  // y block
}

TEST(QuendralRestraint, ShortDistancesAreScaledBy3p9)
{
    smallpdb p;
    p.add(1, 0, 0, 0);
    p.add(2, 1.5f, 0, 0);
    p.add(3, 3.0f, 0, 0);
    Quendral q;
    q.setinitialarray(3);
    q.getinitcontact(p.atoms.data(), p.bb.data(), p.n(), p.bb.data(), p.n(), 3);
    ASSERT_EQ(q.numcont, 1);
    EXPECT_DOUBLE_EQ(q.initcont[0].mean, 3.0);
    EXPECT_DOUBLE_EQ(q.initcont[0].sd, 3.9);
    // Model with that pair 4.0 apart: |4 - 3| / 3.9, mean over one restraint.
    std::vector<point3f> m = {blankresidue(0, 'A'), blankresidue(1, 'A'), blankresidue(2, 'A')};
    m[2].ptca[0] = 4.0f;
    q.wt = 2.0;
    EXPECT_DOUBLE_EQ(q.energyinitcontact(m.data(), 3), 2.0 * (1.0 / 3.9));
    q.wt = 0.0;
    EXPECT_EQ(q.energyinitcontact(m.data(), 3), 0.0);
}

TEST(QuendralRestraint, UnmatchedAndOutOfRangeResiduesGiveNoRestraint)
{
    // Reference: residues 1..6, residue 3 without CA, residue 6 not in the model.
    smallpdb ref;
    for (int r = 1; r <= 6; r++) ref.add(r, 4.0f * r, 0, 0, r != 3);
    // Model residues 1, 2, 3, 4, 5 -- but the engine holds only 4 of them, so
    // residue 5 (model index 4) is past n and takes no part.
    smallpdb mod;
    for (int r = 1; r <= 5; r++) mod.add(r, 0, 0, 0);
    Quendral q;
    q.setinitialarray(4);
    q.getinitcontact(ref.atoms.data(), ref.bb.data(), ref.n(), mod.bb.data(), mod.n(), 4);
    // Usable model indices 0, 1, 3: pairs (0,3), (1,3).
    ASSERT_EQ(q.numcont, 2);
    EXPECT_EQ(q.initcont[0].mbin, 0);
    EXPECT_EQ(q.initcont[0].count, 3);
    EXPECT_EQ(q.initcont[1].mbin, 1);
    EXPECT_EQ(q.initcont[1].count, 3);
    EXPECT_EQ(q.numref, 3);
    EXPECT_EQ(q.refsel[2], 0);
    EXPECT_EQ(q.refsel[3], 1);
}

TEST(QuendralRestraint, DecreasingModelOrderSkipsPairs)
{
    smallpdb ref;
    for (int r = 1; r <= 4; r++) ref.add(r, 4.0f * r, 0, 0);
    smallpdb mod;  // model holds the residues in the order 4, 3, 2, 1
    for (int r = 4; r >= 1; r--) mod.add(r, 0, 0, 0);
    Quendral q;
    q.setinitialarray(4);
    q.getinitcontact(ref.atoms.data(), ref.bb.data(), ref.n(), mod.bb.data(), mod.n(), 4);
    EXPECT_EQ(q.numcont, 0);
    EXPECT_EQ(q.numref, 4);
    std::vector<point3f> m(4, blankresidue(0, 'A'));
    q.wt = 100;
    EXPECT_EQ(q.energyinitcontact(m.data(), 4), 0.0);
}

TEST(QuendralRestraint, ZeroForTheReferenceAndGrowingWithPerturbation)
{
    ParsePDB pdb;
    std::vector<point3f> m = loadchain(testdata("eng_d1crj.pdb"), pdb);
    int n = static_cast<int>(m.size());
    Quendral q;
    q.setinitialarray(n);
    q.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
    EXPECT_EQ(q.numcont, (n - 1) * (n - 2) / 2);
    q.wt = 5000;
    EXPECT_EQ(q.energyinitcontact(m.data(), n), 0.0);
    std::mt19937 rng(7);
    double last = 0.0;
    for (double scale : {0.1, 0.5, 2.0, 5.0}) {
        std::vector<point3f> x = m;
        std::normal_distribution<double> g(0.0, scale);
        for (point3f& r : x)
            for (int k = 0; k < 3; k++) r.ptca[k] = static_cast<float>(r.ptca[k] + g(rng));
        double e = q.energyinitcontact(x.data(), n);
        EXPECT_GT(e, last) << scale;
        last = e;
    }
}

TEST(QuendralRestraint, SecondCallAppends)
{
    smallpdb p;
    for (int r = 1; r <= 4; r++) p.add(r, 4.0f * r, 0, 0);
    Quendral q;
    q.setinitialarray(4);
    q.getinitcontact(p.atoms.data(), p.bb.data(), p.n(), p.bb.data(), p.n(), 4);
    EXPECT_EQ(q.numcont, 3);
    q.getinitcontact(p.atoms.data(), p.bb.data(), p.n(), p.bb.data(), p.n(), 4);
    EXPECT_EQ(q.numcont, 6);
    // An empty reference keeps them.
    q.getinitcontact(p.atoms.data(), p.bb.data(), 0, p.bb.data(), p.n(), 4);
    EXPECT_EQ(q.numcont, 6);
    EXPECT_EQ(q.numref, 0);
}

TEST(QuendralRestraint, DuplicateReferenceNumbersDoNotOverrunCaArrays)
{
    // Insertion codes: three reference residues numbered 1 for one model residue.
    smallpdb ref;
    for (int k = 0; k < 3; k++) ref.add(1, 1.0f * k, 0, 0);
    ref.add(2, 4, 0, 0);
    smallpdb mod;
    mod.add(1, 0, 0, 0);
    mod.add(2, 0, 0, 0);
    Quendral q;
    q.setinitialarray(2);
    q.getinitcontact(ref.atoms.data(), ref.bb.data(), ref.n(), mod.bb.data(), mod.n(), 2);
    EXPECT_EQ(q.numref, 4);
    EXPECT_GE(q.refca.size(), 12u);
    EXPECT_EQ(q.refca[2], 2.0);
}

TEST(QuendralRestraint, PartialRmsdOfTheReferenceIsZero)
{
    ParsePDB pdb;
    std::vector<point3f> m = loadchain(testdata("eng_d1crj.pdb"), pdb);
    int n = static_cast<int>(m.size());
    Quendral q;
    q.setinitialarray(n);
    q.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
    EXPECT_NEAR(q.energypartialrmsd(m.data(), n), 0.0, 1e-6);
    const float t[3] = {1.0f, 2.0f, 3.0f};
    rigidmotion(m, t);
    EXPECT_NEAR(q.energypartialrmsd(m.data(), n), 0.0, 1e-6);
}

// The restraints are summed in 16 x 16 residue blocks (blocks ordered by the
// groups of their lower and higher residue, each block in restraint order,
// alternating between an even and an odd partial sum): the plain form of that
// order gives the same bits, and the sum in stored order agrees to 1e-12.
TEST(QuendralRestraint, EnergyIsTheBlockwiseMeanOfScaledDeviations)
{
    ParsePDB pdb;
    std::vector<point3f> m = loadchain(testdata("eng_d1crj.pdb"), pdb);
    int n = static_cast<int>(m.size());
    Quendral q;
    q.setinitialarray(n);
    q.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
    ASSERT_EQ(q.numcont % 2, 1);  // 107 x 106 / 2: the unpaired last restraint is scored too
    q.wt = 37.5;
    std::mt19937 rng(11);
    std::normal_distribution<double> g(0.0, 1.0);
    for (point3f& r : m)
        for (int k = 0; k < 3; k++) r.ptca[k] = static_cast<float>(r.ptca[k] + g(rng));
    auto term = [&](const paainfo& c) {
        const float* a = m[c.mbin].ptca;
        const float* b = m[c.count].ptca;
        double dx = static_cast<double>(a[0]) - b[0], dy = static_cast<double>(a[1]) - b[1],
               dz = static_cast<double>(a[2]) - b[2];
        return std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - c.mean) / c.sd;
    };
    double ordered = 0.0;
    for (int k = 0; k < q.numcont; k++) ordered += term(q.initcont[static_cast<size_t>(k)]);
    const int groups = (n + 15) / 16;
    double blockwise = 0.0;
    for (int bi = 0; bi < groups; bi++)
        for (int bj = bi; bj < groups; bj++) {
            double part[2] = {0.0, 0.0};
            int t = 0;
            for (const paainfo& c : q.initcont)
                if (c.mbin / 16 == bi && c.count / 16 == bj) part[t++ % 2] += term(c);
            if (t > 0) blockwise += part[0] + part[1];
        }
    double e = q.energyinitcontact(m.data(), n);
    EXPECT_EQ(e, 37.5 * blockwise / q.numcont);
    EXPECT_NEAR(e, 37.5 * ordered / q.numcont, 1e-12 * std::fabs(e));
    // Moving the CA of one residue rescores only its blocks: still the same bits
    // as an engine that scores everything.
    m[40].ptca[1] += 0.75f;
    Quendral fresh;
    fresh.setinitialarray(n);
    fresh.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
    fresh.wt = 37.5;
    EXPECT_EQ(q.energyinitcontact(m.data(), n), fresh.energyinitcontact(m.data(), n));
}

TEST(QuendralRestraint, ModelResiduesBeyondTheSizedChainTakeNoPart)
{
    smallpdb p;
    for (int r = 1; r <= 6; r++) p.add(r, 4.0f * r, 0, 0);
    Quendral q;
    q.setinitialarray(3);  // sized for three residues, called with six
    q.getinitcontact(p.atoms.data(), p.bb.data(), p.n(), p.bb.data(), p.n(), 6);
    ASSERT_EQ(q.numcont, 1);
    EXPECT_EQ(q.initcont[0].mbin, 0);
    EXPECT_EQ(q.initcont[0].count, 2);
    EXPECT_EQ(q.numref, 3);
}
