// Sizing of the full-atom working state: the trial model reads as 0xFF
// bytes, every per-residue array and the pair cache follow the last n, and a
// fresh engine holds only its empty table grids.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Quendral.h"

// A freshly built engine owns no trial model or pair cache and borrows no tables; the rotamer grid
// is allocated at 20 by 72 by 72 cells, each of which stays null until a table is lent to it.
TEST(QuendralFullAtomSetup, FreshEngineHoldsEmptyGrids)
{
    Quendral q;
    EXPECT_EQ(q.matnum, 0);
    EXPECT_TRUE(q.trialfa.empty());
    EXPECT_TRUE(q.pairmat.empty());
    EXPECT_EQ(q.probdof, nullptr);
    EXPECT_EQ(q.enedof, nullptr);
    EXPECT_EQ(q.cumdof, nullptr);
    for (int a = 0; a < 160; a++) EXPECT_EQ(q.pairdist[a], nullptr);
    for (int k = 0; k < 13; k++) EXPECT_EQ(q.ca2ncbins[k], nullptr);
    for (int a = 0; a < 20; a++) EXPECT_EQ(q.sgsolve[a], nullptr);
    ASSERT_NE(q.rotlib, nullptr);
    for (int aa = 0; aa < 20; aa++)
        for (int p = 0; p < 72; p++)
            for (int s = 0; s < 72; s++) ASSERT_EQ(q.rotlib[aa][p][s], nullptr);
}

// The sizes run 7, 3, 0, 4, so each call must both shrink and grow every array to the latest n; n
// = 0 checks the empty case.
TEST(QuendralFullAtomSetup, SizingTwiceFollowsTheLastN)
{
    Quendral q;
    for (int n : {7, 3, 0, 4}) {
        q.fsetinitialarray(n);
        size_t un = (size_t)n;
        ASSERT_EQ(q.trialfa.size(), un);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(q.trialfa.data());
        // Every byte is 0xFF, so a float field reads as NaN and the signed rotamer index reads as
        // -1, which the two checks below confirm.
        for (size_t b = 0; b < un * sizeof(residueatoms); b++) ASSERT_EQ(bytes[b], 0xFF) << n;
        if (n > 0) {
            EXPECT_TRUE(std::isnan(q.trialfa[0].dof[0]));
            EXPECT_EQ(q.trialfa[n - 1].rotind, -1);
        }
        for (int k = 0; k < NUMSLOT; k++) {
            EXPECT_EQ(q.termnum[k], 0);
            EXPECT_EQ(q.termnumbak[k], 0);
            EXPECT_EQ(q.termres[k].size(), un);
            EXPECT_EQ(q.termval[k].size(), un);
            EXPECT_EQ(q.termchg[k].size(), un);
            EXPECT_EQ(q.termresbak[k].size(), un);
            EXPECT_EQ(q.termvalbak[k].size(), un);
            EXPECT_EQ(q.termchgbak[k].size(), un);
        }
        // refca keeps three coordinates per residue, refsel one zeroed flag each, and modelca is
        // left empty by sizing.
        EXPECT_EQ(q.refca.size(), 3 * un);
        EXPECT_EQ(q.refsel.size(), un);
        for (unsigned char f : q.refsel) EXPECT_EQ(f, 0);
        EXPECT_TRUE(q.modelca.empty());
        EXPECT_EQ(q.matnum, n);
        EXPECT_EQ(q.pairmat.size(), un * un);
        EXPECT_EQ(q.pairmatbak.size(), un * un);
        if (n > 1) {
            // The pair cache is row-major, so pairat(a, b) with a < b is element a*n + b; for n =
            // 4, pair (2, 3) is element 11.
            q.pairat(n - 2, n - 1).chg[3] = 1;
            EXPECT_EQ(&q.pairat(n - 2, n - 1), &q.pairmat[(size_t)(n - 2) * n + n - 1]);
        }
        q.termnum[5] = 9;   // the next sizing clears it
    }
}
