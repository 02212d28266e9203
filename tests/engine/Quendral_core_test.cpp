// Construction and sizing of the engine.

#include <gtest/gtest.h>

#include "engine/Quendral.h"

// Checks that a fresh engine starts with zeroed energy sums, null table pointers and empty
// Ramachandran tables, and that a second setinitialarray call resizes every per-residue array to
// the new count.
TEST(QuendralCore, FreshEngineIsZeroedAndUnloaded)
{
    Quendral q;
    for (int k = 0; k < NUMENE; k++) {
        EXPECT_EQ(q.ene[k], 0.0);
        EXPECT_EQ(q.eneacc[k], 0.0);
    }
    EXPECT_EQ(q.numcont, 0);
    EXPECT_EQ(q.wt, 0.0);
    EXPECT_EQ(q.sgpos, nullptr);
    EXPECT_EQ(q.tordis, nullptr);
    EXPECT_EQ(q.pairpot, nullptr);
    EXPECT_EQ(q.phipsidis[59], nullptr);
    EXPECT_EQ(q.pola[19][99], nullptr);
    EXPECT_EQ(q.phipsiprob[7][19], nullptr);
    for (int c = 0; c < NUMRAMACLASS; c++) {
        EXPECT_FALSE(q.ramaflag[c]);
        EXPECT_FALSE(q.ramaene[c]);
    }
}

TEST(QuendralCore, ResizingReplacesEveryPerResidueArray)
{
    Quendral q;
    q.setinitialarray(40);
    // A nonzero slot count set before the second resize must come back as zero.
    q.termnum[3] = 7;
    q.setinitialarray(12);
    EXPECT_EQ(q.trialmc.size(), 12u);
    for (int k = 0; k < NUMSLOT; k++) {
        EXPECT_EQ(q.termres[k].size(), 12u);
        EXPECT_EQ(q.termvalbak[k].size(), 12u);
        EXPECT_EQ(q.termnum[k], 0);
    }
    // refca holds three values per residue: 12 residues give 36.
    EXPECT_EQ(q.refca.size(), 36u);
    EXPECT_EQ(q.refsel.size(), 12u);
    for (unsigned char f : q.refsel) EXPECT_EQ(f, 0);
}
