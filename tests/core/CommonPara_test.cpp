// Consistency of the shared constant tables: each table agrees with the
// others it is meant to mirror (slot lists and their inverse, atom typing
// and residue ranges, geometry windows, combination rules).

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kGly = 5;
constexpr int kPro = 12;

// Atom id of a name known to be in the table.
int id(const char* name)
{
    BasicFunc bf;
    int i = bf.atomid(name);
    EXPECT_LT(i, 83) << name;
    return i;
}

bool inresidue(int aa, int atomid)
{
    return atomid < 79 && atominresidue[aa][atomid] != 999;
}

TEST(CommonPara, ResidueCodeTables)
{
    EXPECT_EQ(std::strlen(aad1), 26u);
    EXPECT_STREQ(aad1, "ACDEFGHIKLMNPQRSTVWYJBZXOU");
    EXPECT_STREQ(aad3[kGly], "GLY");
    EXPECT_STREQ(aad3[kPro], "PRO");
    EXPECT_STREQ(aad3[23], "UNK");
    EXPECT_STREQ(strmonth[0], "JAN");
    EXPECT_STREQ(strmonth[11], "DEC");
    // The terminal side-chain atom of each standard type is one of its heavy
    // atoms (blank for ALA and GLY).
    for (int aa = 0; aa < 26; aa++) {
        ASSERT_EQ(std::strlen(ffff[aa]), 3u) << aa;
        std::string name(ffff[aa]);
        name.erase(name.find_last_not_of(' ') + 1);
        if (aa >= 20 || aa == 0 || aa == kGly) {
            EXPECT_TRUE(name.empty()) << aa;
            continue;
        }
        int i = id(name.c_str());
        EXPECT_LT(i, 36) << name;
        EXPECT_NE(atominresidue[aa][i], 999) << aad3[aa] << " " << name;
    }
}

TEST(CommonPara, AtomNameOrder)
{
    // Heavy atoms alphabetical but for SG before SD, then hydrogens, then
    // H1 H2 H3 OXT.
    for (int i = 1; i < 34; i++)
        EXPECT_LT(std::strcmp(sTab4[i - 1], sTab4[i]), 0) << sTab4[i];
    EXPECT_STREQ(sTab4[34], "SG");
    EXPECT_STREQ(sTab4[35], "SD");
    for (int i = 36; i < 79; i++)
        EXPECT_EQ(sTab4[i][0], 'H') << i;
    EXPECT_STREQ(sTab4[79], "H1");
    EXPECT_STREQ(sTab4[82], "OXT");
    std::set<std::string> names(std::begin(sTab4), std::end(sTab4));
    EXPECT_EQ(names.size(), 83u);
}

TEST(CommonPara, SlotListsShape)
{
    const int heavycount[20] = {5, 6, 8, 9, 11, 4, 10, 8, 9, 8, 8, 8, 7, 9, 11, 6, 7, 7, 14, 12};
    for (int aa = 0; aa < 20; aa++) {
        int n = aminoheavy[aa][0];
        EXPECT_EQ(n, heavycount[aa]) << aad3[aa];
        EXPECT_EQ(aminoheavy[aa][1], id("N"));
        EXPECT_EQ(aminoheavy[aa][2], id("CA"));
        EXPECT_EQ(aminoheavy[aa][3], id("C"));
        EXPECT_EQ(aminoheavy[aa][4], id("O"));
        if (aa != kGly) {
            EXPECT_EQ(aminoheavy[aa][5], id("CB")) << aad3[aa];
        }
        for (int j = 1; j <= n; j++) {
            EXPECT_GE(aminoheavy[aa][j], 0);
            EXPECT_LT(aminoheavy[aa][j], 36);
        }
        for (int j = n + 1; j < 15; j++)
            EXPECT_EQ(aminoheavy[aa][j], 0);
        // Side-chain heavy atoms beyond CA = heavy atoms - N, CA, C, O.
        EXPECT_EQ(sgatomnum[aa], n - 4) << aad3[aa];

        int nh = aminohydrogen[aa][0];
        EXPECT_LE(nh, 13);
        EXPECT_EQ(aminohydrogen[aa][1], aa == kPro ? id("HA") : id("H")) << aad3[aa];
        for (int j = 1; j <= nh; j++) {
            EXPECT_GE(aminohydrogen[aa][j], 36);
            EXPECT_LT(aminohydrogen[aa][j], 79);
        }
        for (int j = nh + 1; j < 14; j++)
            EXPECT_EQ(aminohydrogen[aa][j], 0);
    }
    EXPECT_EQ(aminoheavy[18][0], 14);   // TRP fills the heavy-atom array
    EXPECT_EQ(aminohydrogen[8][0], 13);  // LYS and ARG fill the hydrogen array
    EXPECT_EQ(aminohydrogen[14][0], 13);
}

TEST(CommonPara, AtominresidueIsInverseOfSlotLists)
{
    for (int aa = 0; aa < 20; aa++) {
        int expect[79];
        for (int i = 0; i < 79; i++)
            expect[i] = 999;
        for (int j = 0; j < aminoheavy[aa][0]; j++)
            expect[aminoheavy[aa][1 + j]] = j + 1;
        for (int j = 0; j < aminohydrogen[aa][0]; j++)
            expect[aminohydrogen[aa][1 + j]] = j + 1;
        for (int i = 0; i < 79; i++)
            ASSERT_EQ(atominresidue[aa][i], expect[i]) << aad3[aa] << " " << sTab4[i];
    }
    EXPECT_EQ(atominresidue[kGly][id("CB")], 999);
    EXPECT_EQ(atominresidue[kPro][id("H")], 999);
}

TEST(CommonPara, TorsionCountsAndChains)
{
    const int rotamers[20] = {0, 3, 9, 27, 9, 0, 9, 9, 81, 9, 27, 18, 2, 36, 81, 3, 3, 3, 9, 9};
    for (int aa = 0; aa < 20; aa++) {
        EXPECT_EQ(numaa[aa], rotamers[aa]);
        int m = sgline[aa][0];
        EXPECT_EQ(m, numdof[aa][0]) << aad3[aa];
        if (aa == kGly)
            continue;
        // Chain N CA CB, one atom per chi, and a final hydrogen when flagged;
        // every atom belongs to the residue type.
        int len = m + 3 + sgline[aa][1];
        EXPECT_EQ(sgline[aa][2], id("N"));
        EXPECT_EQ(sgline[aa][3], id("CA"));
        EXPECT_EQ(sgline[aa][4], id("CB"));
        for (int j = 0; j < len; j++)
            EXPECT_TRUE(inresidue(aa, sgline[aa][2 + j])) << aad3[aa] << " " << j;
        if (sgline[aa][1] == 1) {
            EXPECT_GE(sgline[aa][2 + len - 1], 36) << aad3[aa];
        }
        for (int j = 2 + len; j < 12; j++)
            EXPECT_EQ(sgline[aa][j], 0);
        // Scored hydrogen rotors lie in the rotor slots after the chi.
        for (int j = 1; j <= indhddof[aa][0]; j++) {
            EXPECT_GE(indhddof[aa][j], numdof[aa][0]) << aad3[aa];
            EXPECT_LT(indhddof[aa][j], numdof[aa][0] + numdof[aa][1]) << aad3[aa];
        }
    }
    EXPECT_EQ(sgline[16][2 + 3], id("CG2"));  // THR chi1 runs through CG2
}

TEST(CommonPara, GeometryWindows)
{
    for (int i = 0; i < 13; i++) {
        EXPECT_NEAR(stdlength[i][2], stdlength[i][0] - stdlength[i][1], 1e-9) << "length " << i;
        EXPECT_NEAR(stdlength[i][3], stdlength[i][0] + stdlength[i][1], 1e-9) << "length " << i;
    }
    for (int i = 0; i < 15; i++) {
        EXPECT_NEAR(stdangle[i][2], stdangle[i][0] - stdangle[i][1], 1e-9) << "angle " << i;
        EXPECT_NEAR(stdangle[i][3], stdangle[i][0] + stdangle[i][1], 1e-9) << "angle " << i;
    }
    // Placement angles are in radians, torsions in degrees.
    for (int aa = 0; aa < 20; aa++) {
        EXPECT_GT(cbsta[aa][1], 1.8);
        EXPECT_LT(cbsta[aa][1], 2.0);
        EXPECT_GT(cbsta[aa][2], 100.0);
    }
    EXPECT_EQ(vdwds[2][1], 1.44);  // read as stored: [C][N] differs from [N][C]
    EXPECT_EQ(vdwds[1][2], 12.25);
}

TEST(CommonPara, EveryAatypeBelongsToExactlyOneResidueType)
{
    BasicFunc bf;
    int owner[160];
    for (int t = 0; t < 160; t++)
        owner[t] = -1;
    for (int aa = 0; aa < 20; aa++) {
        int lo = aa == 0 ? 1 : numaatype[aa - 1];
        for (int i = 0; i < 36; i++) {
            int t = Tab5[aa][i];
            // An atom has a type exactly when the residue type has the atom.
            ASSERT_EQ(t == 999, atominresidue[aa][i] == 999) << aad3[aa] << " " << sTab4[i];
            if (t == 999)
                continue;
            ASSERT_GE(t, 1);
            ASSERT_LE(t, 158);
            ASSERT_TRUE(owner[t] == -1 || owner[t] == aa) << "aatype " << t;
            owner[t] = aa;
            EXPECT_GE(t, lo) << aad3[aa];
            EXPECT_LT(t, numaatype[aa]) << aad3[aa];
        }
    }
    for (int t = 1; t <= 158; t++) {
        ASSERT_NE(owner[t], -1) << "aatype " << t << " unused";
        EXPECT_EQ(inddireaa[t], owner[t]) << "aatype " << t;
        EXPECT_EQ(bf.findaatype(t), owner[t]) << "aatype " << t;
    }
    EXPECT_EQ(Tab5[kGly][id("CB")], 999);
    for (int t : {0, 159}) {
        EXPECT_EQ(amberatom[t], 0);
        EXPECT_EQ(inddireaa[t], 21);
        EXPECT_FALSE(flagmainsg[t]);
    }
}

TEST(CommonPara, AtomTypingFlagsAndClasses)
{
    const int n = id("N"), ca = id("CA"), c = id("C"), o = id("O"), cb = id("CB");
    for (int aa = 0; aa < 20; aa++) {
        for (int i = 0; i < 36; i++) {
            int t = Tab5[aa][i];
            if (t == 999)
                continue;
            bool main = (i == n || i == ca || i == c || i == o || i == cb);
            EXPECT_EQ(flagmainsg[t], main) << aad3[aa] << " " << sTab4[i];
            EXPECT_GE(amberatom[t], 0);
            EXPECT_LT(amberatom[t], 10);
            if (i == n) {
                EXPECT_EQ(amberatom[t], 0);
            }
            if (i == o) {
                EXPECT_EQ(amberatom[t], 3);
            }
        }
    }
    EXPECT_EQ(Tab5[1][cb], 10);  // CYS CB
    EXPECT_EQ(Tab5[1][id("SG")], 11);
    EXPECT_EQ(amberatom[11], 4);
    EXPECT_EQ(amberatom[66], 7);   // LYS NZ
    EXPECT_EQ(amberatom[80], 8);   // MET SD
    EXPECT_EQ(amberatom[158], 9);  // TYR OH
    // Chemically equivalent atoms share one type.
    EXPECT_EQ(Tab5[2][id("OD1")], Tab5[2][id("OD2")]);
    EXPECT_EQ(Tab5[14][id("NH1")], Tab5[14][id("NH2")]);
}

TEST(CommonPara, PairTablesFollowCombinationRules)
{
    for (int i = 0; i < 10; i++) {
        for (int j = 0; j < 10; j++) {
            EXPECT_EQ(ambereps[i][j], ambereps[j][i]);
            EXPECT_EQ(scwrldis[i][j], scwrldis[j][i]);
            EXPECT_NEAR(ambereps[i][j], std::sqrt(ambereps[i][i] * ambereps[j][j]), 5e-9);
            EXPECT_NEAR(scwrldis[i][j], (scwrldis[i][i] + scwrldis[j][j]) / 2, 1e-12);
        }
    }
    EXPECT_EQ(ambereps[0][1], 0.13637448);
}

TEST(CommonPara, DonorsAndAcceptorsBelongToTheirResidues)
{
    for (int aa = 0; aa < 20; aa++) {
        ASSERT_EQ(scdonorh[aa][0], scdonor[aa][0]);
        ASSERT_EQ(scacceptca[aa][0], scaccept[aa][0]);
        EXPECT_EQ(scdonor[aa][1], id("N"));
        EXPECT_EQ(scdonorh[aa][1], id("H"));
        EXPECT_EQ(scaccept[aa][1], id("O"));
        EXPECT_EQ(scacceptca[aa][1], id("C"));
        for (int k = 2; k <= scdonor[aa][0]; k++) {
            EXPECT_TRUE(inresidue(aa, scdonor[aa][k])) << aad3[aa];
            EXPECT_LT(scdonor[aa][k], 36);
            EXPECT_TRUE(inresidue(aa, scdonorh[aa][k])) << aad3[aa];
            EXPECT_GE(scdonorh[aa][k], 36);
        }
        for (int k = 2; k <= scaccept[aa][0]; k++) {
            EXPECT_TRUE(inresidue(aa, scaccept[aa][k])) << aad3[aa];
            EXPECT_TRUE(inresidue(aa, scacceptca[aa][k])) << aad3[aa];
            EXPECT_LT(scacceptca[aa][k], 36);
        }
    }
    EXPECT_EQ(scdonor[14][0], 4);  // ARG: N NE NH1 NH2
    EXPECT_EQ(scaccept[6][0], 3);  // HIS: O ND1 NE2
}

TEST(CommonPara, ResidueOrderTables)
{
    std::set<int> seen(std::begin(aalengthindex), std::end(aalengthindex));
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 19);
    // PSSM columns A R N D C Q E G H I L K M F P S T W Y V.
    BasicFunc bf;
    const char* pssm = "ARNDCQEGHILKMFPSTWYV";
    for (int j = 0; j < 20; j++)
        EXPECT_EQ(chkind[j], bf.aminoid(pssm[j])) << pssm[j];
    std::set<int> cols(std::begin(mtxind), std::end(mtxind));
    EXPECT_EQ(cols.size(), 26u);
}

TEST(CommonPara, BlosumnRowsAreConditionalProbabilities)
{
    int dmin = 0, dmax = 0;
    for (int a = 0; a < 26; a++) {
        double sum = 0;
        for (int b = 0; b < 26; b++) {
            if (a >= 20 || b >= 20) {
                EXPECT_EQ(blosumn[a][b], 0.038462);
                continue;
            }
            EXPECT_GT(blosumn[a][b], 0.0);
            sum += blosumn[a][b];
        }
        if (a < 20) {
            EXPECT_NEAR(sum, 1.0, 1e-6) << aad1[a];
            if (blosumn[a][a] < blosumn[dmin][dmin])
                dmin = a;
            if (blosumn[a][a] > blosumn[dmax][dmax])
                dmax = a;
        }
    }
    EXPECT_EQ(dmin, 10);  // MET
    EXPECT_EQ(dmax, kGly);
    EXPECT_EQ(blosumn[10][10], 0.160643);
    EXPECT_EQ(blosumn[kGly][kGly], 0.510121);
    EXPECT_EQ(blosumn[0][0], 0.290148);
    EXPECT_EQ(blosumn[1][1], 0.48374);
    EXPECT_EQ(blosumn[18][18], 0.492424);
}

TEST(CommonPara, ExpvalSevenSignificantDigits)
{
    EXPECT_EQ(expval[0], 1.0);
    for (int i = 0; i < 1000; i++) {
        double want = std::exp(-i / 100.0);
        ASSERT_NEAR(expval[i], want, 5e-7 * want) << i;
    }
}

}  // namespace
