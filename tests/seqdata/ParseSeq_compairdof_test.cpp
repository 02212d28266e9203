// Side-chain torsion comparison on a real structure (tests/data/eng_d1crj.pdb)
// and copies with chosen side chains turned about their chi bonds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/BasicFunc.h"
#include "seqtest.h"
#include "structure/ParsePDB.h"

namespace {

// Backbone records and atoms copied into the test's own vectors, so the tests can edit copies
// freely without touching the ParsePDB object.
struct chain {
    std::vector<boneinfo> bb;
    std::vector<atom> atoms;
};

chain load(const std::string& name)
{
    ParsePDB pdb;
    chain c;
    // A failed load returns an empty chain, which the size and index assertions then catch.
    if (!pdb.loadpdb(seqtest::datapath(name).c_str())) return c;
    pdb.extractbb(0, 0, 79);
    c.bb.assign(pdb.bb, pdb.bb + pdb.numbb);
    c.atoms.assign(pdb.atoms, pdb.atoms + pdb.numatom);
    return c;
}

// Index of the first residue whose aaa equals aa, or -1 when none has it.
int firstof(const chain& c, char aa)
{
    for (size_t k = 0; k < c.bb.size(); k++)
        if (c.bb[k].aaa == aa) return (int)k;
    return -1;
}

// indatom maps a BasicFunc atom id to an index into atoms; a negative index means the atom is
// absent and yields nullptr.
const float* pos(const chain& c, int k, const char* name)
{
    BasicFunc bf;
    int i = c.bb[k].indatom[bf.atomid(name)];
    return i >= 0 ? c.atoms[i].xyz : nullptr;
}

// Dihedral angle over the four named atoms of residue k, computed by BasicFunc::phi; the atoms
// must all be present, since the pointers are used without checks.
double torsion(const chain& c, int k, const char* a, const char* b, const char* d, const char* e)
{
    BasicFunc bf;
    const float *p = pos(c, k, a), *q = pos(c, k, b), *r = pos(c, k, d), *s = pos(c, k, e);
    return bf.phi((double)p[0], (double)p[1], (double)p[2], (double)q[0], (double)q[1],
                  (double)q[2], (double)r[0], (double)r[1], (double)r[2], (double)s[0],
                  (double)s[1], (double)s[2]);
}

// Turns the named atoms of residue k about the axis from atom `from` to atom
// `to` by `deg` degrees (right-handed, so a torsion ending on them grows by deg).
void turn(chain& c, int k, const char* from, const char* to, double deg,
          std::vector<const char*> names)
{
    // Rodrigues' rotation about the unit axis: v cos + (axis × v) sin + axis (axis · v)(1 − cos),
    // measured from the `to` atom.
    const float* a = pos(c, k, from);
    const float* b = pos(c, k, to);
    double ax[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double len = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& v : ax) v /= len;
    double th = deg * M_PI / 180, ct = std::cos(th), st = std::sin(th);
    double origin[3] = {b[0], b[1], b[2]};
    BasicFunc bf;
    for (const char* n : names) {
        int i = c.bb[k].indatom[bf.atomid(n)];
        // Atoms the residue lacks are passed over.
        if (i < 0) continue;
        float* p = c.atoms[i].xyz;
        double v[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        double d = ax[0] * v[0] + ax[1] * v[1] + ax[2] * v[2];
        double x[3] = {ax[1] * v[2] - ax[2] * v[1], ax[2] * v[0] - ax[0] * v[2],
                       ax[0] * v[1] - ax[1] * v[0]};
        for (int j = 0; j < 3; j++)
            p[j] = (float)(origin[j] + v[j] * ct + x[j] * st + ax[j] * d * (1 - ct));
    }
}

// All ten slots start at -1 and compairdof fills them for n residues starting at k in both chains;
// the first five count residues compared at each chi, the last five those still agreeing.
std::vector<int> compare(const chain& ref, const chain& model, int k, int n)
{
    ParseSeq ps;
    std::vector<int> out(10, -1);
    ps.compairdof(n, ref.bb.data() + k, ref.atoms.data(), model.bb.data() + k,
                  model.atoms.data(), out.data());
    return out;
}

}  // namespace

TEST(Compairdof, IdenticalStructuresAgreeEverywhere)
{
    chain ref = load("eng_d1crj.pdb");
    ASSERT_GT(ref.bb.size(), 100u);
    testing::internal::CaptureStdout();
    std::vector<int> out = compare(ref, ref, 0, (int)ref.bb.size());
    std::string msg = testing::internal::GetCapturedStdout();
    // Compared with itself, every compared angle agrees, and more residues have a chi1 than a
    // chi2.
    EXPECT_GT(out[0], 60);
    for (int c = 0; c < 5; c++) EXPECT_EQ(out[5 + c], out[c]) << c;
    EXPECT_GE(out[0], out[1]);
}

TEST(Compairdof, TurnedSideChains)
{
    const chain ref = load("eng_d1crj.pdb");
    const int phe = firstof(ref, 'F'), leu = firstof(ref, 'L'), lys = firstof(ref, 'K'),
              val = firstof(ref, 'V');
    ASSERT_GE(phe, 0);
    ASSERT_GE(leu, 0);
    ASSERT_GE(lys, 0);
    ASSERT_GE(val, 0);
    const std::vector<const char*> ring = {"CD1", "CD2", "CE1", "CE2", "CZ"};

    {   // A flipped phenylalanine ring (chi2 + 180) is the same ring.
        chain m = ref;
        // Turning the ring atoms 180 degrees about CB–CG reverses chi2.
        turn(m, phe, "CB", "CG", 180, ring);
        EXPECT_EQ(compare(ref, m, phe, 1), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
        // The net turn is now 60 degrees, enough for chi2 to disagree while chi1 still agrees.
        turn(m, phe, "CB", "CG", -120, ring);   // 60 degrees off: disagrees
        EXPECT_EQ(compare(ref, m, phe, 1), (std::vector<int>{1, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
    }
    {   // chi1 of 350 against 10 differs by 20 and agrees.
        chain r = ref, m = ref;
        const std::vector<const char*> beyond = {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"};
        // Sets chi1 to exactly 350 in r and 10 in m by turning everything beyond CB by the
        // difference.
        double chi1 = torsion(r, phe, "N", "CA", "CB", "CG");
        turn(r, phe, "CA", "CB", 350 - chi1, beyond);
        turn(m, phe, "CA", "CB", 10 - chi1, beyond);
        EXPECT_NEAR(torsion(r, phe, "N", "CA", "CB", "CG"), 350, 1e-3);
        EXPECT_NEAR(torsion(m, phe, "N", "CA", "CB", "CG"), 10, 1e-3);
        EXPECT_EQ(compare(r, m, phe, 1), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
    }
    {   // Leucine chi2 across 0/360: the branch means are circular, so CD1 at
        // 355 against 5 agrees (the half-sum rule would put them 170 apart).
        chain r = ref, m = ref;
        const std::vector<const char*> ends = {"CD1", "CD2"};
        double chi2 = torsion(r, leu, "CA", "CB", "CG", "CD1");
        // 355 in r and 365, that is 5, in m: 10 degrees apart across zero.
        turn(r, leu, "CB", "CG", 355 - chi2, ends);
        turn(m, leu, "CB", "CG", 365 - chi2, ends);
        EXPECT_EQ(compare(r, m, leu, 1), (std::vector<int>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
        // The further 45 degrees makes them 55 apart, which disagrees.
        turn(m, leu, "CB", "CG", 45, ends);
        EXPECT_EQ(compare(r, m, leu, 1), (std::vector<int>{1, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
    }
    {   // Valine chi1 from its two branches.
        chain m = ref;
        // Only chi1 is compared for valine; 25 degrees agrees, then a total of 55 does not.
        turn(m, val, "CA", "CB", 25, {"CG1", "CG2"});
        EXPECT_EQ(compare(ref, m, val, 1), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
        turn(m, val, "CA", "CB", 30, {"CG1", "CG2"});
        EXPECT_EQ(compare(ref, m, val, 1), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    {   // Lysine: chi1 agrees, chi2 off by 50: compared on four, agrees on one.
        chain m = ref;
        // Turning about CB–CG moves CD, CE and NZ together, so chi3 and chi4 keep their own
        // angles, yet after the chi2 miss they count as neither agreeing.
        turn(m, lys, "CB", "CG", 50, {"CD", "CE", "NZ"});
        EXPECT_EQ(compare(ref, m, lys, 1), (std::vector<int>{1, 1, 1, 1, 0, 1, 0, 0, 0, 0}));
    }
}

TEST(Compairdof, MissingAtomsAndResiduesWithoutChi)
{
    chain ref = load("eng_d1crj.pdb");
    const int phe = firstof(ref, 'F'), gly = firstof(ref, 'G'), ala = firstof(ref, 'A');
    chain m = ref;
    BasicFunc bf;
    // Removing CZ from the model's phenylalanine zeroes every count and names side 2 in the
    // message; swapping the chains names side 1.
    m.bb[phe].indatom[bf.atomid("CZ")] = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(compare(ref, m, phe, 1), std::vector<int>(10, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lack sidechain atoms2 0\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(compare(m, ref, phe, 1), std::vector<int>(10, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lack sidechain atoms1 0\n");
    testing::internal::CaptureStdout();
    // Glycine and alanine have no chi, so all counts are zero and nothing is printed.
    EXPECT_EQ(compare(ref, ref, gly, 1), std::vector<int>(10, 0));
    EXPECT_EQ(compare(ref, ref, ala, 1), std::vector<int>(10, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
