// Secondary-structure letters and weights: letters against mkdssp on real
// chains, the default weights of short chains, weights summing to 1.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sidechain/sidechaintest.h"
#include "structure/structtesthelp.h"

namespace {

// A real chain with its amide H and carbonyl O built, as the side-chain
// addition run has them before the weights.
std::vector<residueatoms> withhydrogens(const std::vector<sctest::realresidue>& c)
{
    std::vector<residueatoms> r = sctest::records(c);
    Vostrim v;
    for (int i = 0; i < (int)r.size(); i++) v.addho(r.data(), (int)r.size(), i, true);
    return r;
}

// Helix letters against DSSP's alpha helices, strand letters against the
// residues DSSP pairs in a bridge (the pass judges residue pairings; DSSP
// also letters unpaired bulge residues inside a ladder E). Recall is pooled
// over the chains (a short helix start can fail the pass's angle windows);
// false letters are counted per chain.
TEST(VostrimSse, LettersFollowMkdssp)
{
    int dsspH = 0, foundH = 0, dsspE = 0, foundE = 0;
    for (const char* name : {"eng_d1crj", "eng_1gv0_A", "1taw_A", "1nn6_A"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(std::string(name) + ".pdb");
        std::vector<residueatoms> r = withhydrogens(c);
        Vostrim v;
        v.estimatesse2(r.data(), (int)r.size());
        std::vector<sctest::dsspres> d =
            sctest::loaddssp(structtest::datafile(std::string("sidechain_dssp/") + name + ".dssp"));
        std::vector<int> idx = sctest::matchdssp(c, d);
        int h = 0, fh = 0, e = 0, fe = 0, wrong = 0, n = 0;
        for (size_t k = 0; k < d.size(); k++) {
            if (idx[k] < 0) continue;
            char ours = r[idx[k]].sshb, ss = d[k].ss;
            n++;
            if (ss == 'H') h++, fh += ours == 'H';
            if (ss == 'E' && d[k].bridges > 0) e++, fe += ours == 'E';
            // A false letter: a helix outside every DSSP helix, a strand
            // residue outside every DSSP ladder or bridge.
            if (ours == 'H' && ss != 'H' && ss != 'G' && ss != 'I') wrong++;
            if (ours == 'E' && ss != 'E' && ss != 'B') wrong++;
        }
        std::printf("%s: helix %d of %d, paired strand %d of %d, false letters %d of %d\n", name, fh, h,
                    fe, e, wrong, n);
        dsspH += h, foundH += fh, dsspE += e, foundE += fe;
        EXPECT_GT(n, 100);
        EXPECT_LE(wrong, 0.02 * n) << name;
        for (const residueatoms& x : r) EXPECT_NEAR((double)x.ssprob[0] + x.ssprob[1] + x.ssprob[2], 1.0, 1e-6);
    }
    std::printf("helix recall %.3f, strand recall %.3f\n", (double)foundH / dsspH, (double)foundE / dsspE);
    EXPECT_GE(foundH, 0.9 * dsspH);
    EXPECT_GE(foundE, 0.9 * dsspE);
}

TEST(VostrimSse, ShortChainsTakeTheDefaultWeights)
{
    std::vector<sctest::realresidue> c = sctest::loadchain("eng_1gv0_A.pdb");
    double w0 = -std::log(5e-07), w1 = std::log(1e-10 / 1e-07) - std::log(5e-07);
    for (int n = 1; n < 6; n++) {
        // Residues 10.. of 1gv0 form a helix; too short a chain judges nothing.
        std::vector<residueatoms> r = withhydrogens(std::vector<sctest::realresidue>(c.begin() + 10, c.begin() + 10 + n));
        Vostrim v;
        v.estimatesse2(r.data(), n);
        for (const residueatoms& x : r) {
            EXPECT_EQ(x.sshb, 'C');
            EXPECT_FLOAT_EQ(x.ssprob[0], (float)(w0 / (w0 + 2 * w1)));
            EXPECT_FLOAT_EQ(x.ssprob[1], (float)(w1 / (w0 + 2 * w1)));
            EXPECT_FLOAT_EQ(x.ssprob[2], x.ssprob[1]);
        }
        EXPECT_NEAR(r[0].ssprob[0], 0.49, 0.005);
    }
    // Six helix residues are enough for one helix candidate.
    std::vector<residueatoms> r = withhydrogens(std::vector<sctest::realresidue>(c.begin() + 10, c.begin() + 16));
    Vostrim v;
    v.estimatesse2(r.data(), 6);
    EXPECT_EQ(r[1].sshb, 'H');
    EXPECT_EQ(r[4].sshb, 'H');
    EXPECT_EQ(r[0].sshb, 'C');
    EXPECT_GT(r[2].ssprob[1], r[2].ssprob[2]);
}

}  // namespace
