// Profiles built from alignment hits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "hitlist.h"
#include "proftest.h"

using namespace proftest;

namespace {

int type(char c)
{
    BasicFunc bf;
    int t = bf.aminoid(c);
    return t > 19 ? 5 : t;
}

}  // namespace

TEST(ParseSeqHitProfiles, LetterCountsFollowTheQueryResidues)
{
    ParseSeq ps;
    setseq(ps, "ACDEFGHI");
    sethits(ps, {{"AB-C", "ADEF", 5, 1e-5, 0.5f, "h1"},
                 {"AAAA", "WWWW", 1, 0.5, 0.5f, "failsE"},
                 {"AAAA", "WWWW", 1, 1e-5, 0.99f, "failsId"}});
    ps.calcspdf();
    ASSERT_EQ(ps.profnum, 8);
    EXPECT_FLOAT_EQ(ps.prof[4].val['A' - 'A'], 1.0f);
    EXPECT_FLOAT_EQ(ps.prof[5].val['D' - 'A'], 0.5f);
    EXPECT_FLOAT_EQ(ps.prof[5].val['E' - 'A'], 0.5f);
    EXPECT_FLOAT_EQ(ps.prof[6].val['F' - 'A'], 1.0f);
    for (int k = 0; k < 26; k++) EXPECT_FLOAT_EQ(ps.prof[0].val[k], (float)(1.0 / 26));
    EXPECT_EQ(ps.prof[3].aa, 'E');

    // Columns past the query are reported and skipped.
    sethits(ps, {{"ACDE", "ACDE", 7, 1e-5, 0.5f, "over"}});
    testing::internal::CaptureStdout();
    ps.calcspdf();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrong8wrong9");
    EXPECT_FLOAT_EQ(ps.prof[7].val['C' - 'A'], 1.0f);
}

TEST(ParseSeqHitProfiles, QueryAloneGivesItsOwnProfile)
{
    ParseSeq ps;
    const std::string seq = "MKVLAGW";
    setseq(ps, seq);
    sethits(ps, {});
    for (int round = 0; round < 2; round++) {
        double d = ps.blast2prf2(nullptr, 0.001);
        EXPECT_EQ(ps.numhit, 1);  // the query hit is appended once
        EXPECT_DOUBLE_EQ(d, 0.0);
        ASSERT_EQ(ps.profnum, 7);
        for (int i = 0; i < 7; i++) {
            EXPECT_FLOAT_EQ(ps.prof[i].val[type(seq[i])], 1.0f);
            EXPECT_FLOAT_EQ(ps.prof[i].val[20], 0.0f);
            EXPECT_FLOAT_EQ(ps.blapdf[i].val[0], 1.0f);
            EXPECT_FLOAT_EQ(ps.blapdf[i].val[6], 1.0f);
        }
    }
    // A new sequence refreshes the query hit rather than adding another.
    setseq(ps, "ACD");
    EXPECT_DOUBLE_EQ(ps.blast2prf22(nullptr, 0.001), 0.0);
    EXPECT_EQ(ps.numhit, 1);
    EXPECT_STREQ(ps.hitlist[0].qali, "ACD");

    ParseSeq empty;
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.blast2prf2(nullptr, 0.001), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no seq\n");
}

TEST(ParseSeqHitProfiles, TransitionsOfInsertsAndDeletions)
{
    ParseSeq ps;
    setseq(ps, "ACDEFGHIKL");
    // An insert of 20 columns after residue 2 (capped at 14 in the histogram),
    // an insert of one column after residue 5 (not recorded), and a hit far
    // beyond the query (its columns are never counted).
    std::string q = "ACD" + std::string(20, '-') + "EFG-HIKL";
    std::string s = "ACD" + std::string(20, 'W') + "EFGWHIKL";
    sethits(ps, {{q, s, 1, 1e-5, 0.5f, "ins"}, {"ACDE", "ACDE", 200, 1e-5, 0.5f, "far"}});
    ps.blast2prf2(nullptr, 0.001);
    ASSERT_EQ(ps.numhit, 3);
    double w = 0;  // weight of the insert hit: the query hit and it share the rows
    for (int k = 7; k <= 19; k++) {
        EXPECT_GT(ps.blapdf[2].val[k], 0.0f) << k;
        if (k == 7) w = ps.blapdf[2].val[k];
        EXPECT_FLOAT_EQ(ps.blapdf[2].val[k], (float)w) << k;
    }
    for (int k = 7; k <= 19; k++) EXPECT_FLOAT_EQ(ps.blapdf[5].val[k], 0.0f) << k;
    EXPECT_FLOAT_EQ(ps.blapdf[2].val[1], (float)w);  // match -> insert
    EXPECT_FLOAT_EQ(ps.blapdf[3].val[5], (float)w);  // insert -> match, on the residue after it
    EXPECT_FLOAT_EQ(ps.blapdf[2].val[5], 0.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[6].val[5], (float)w);  // also after the one-column insert
}

TEST(ParseSeqHitProfiles, EvalueWeightedCounts)
{
    // One residue: the query hit (E 1e-9, weight 0.9), a hit of E 5e-5
    // (weight 0.7) and one of E 2.0 (weight 0).
    std::vector<hitspec> hits = {{"A", "W", 1, 5e-5, 0.5f, "w"}, {"A", "C", 1, 2.0, 0.5f, "c"}};
    ParseSeq plain, byeval;
    setseq(plain, "A");
    setseq(byeval, "A");
    sethits(plain, hits);
    sethits(byeval, hits);
    plain.blast2prf2(nullptr, 10.0);
    byeval.blast2prf3(nullptr, 10.0);
    for (int t : {type('A'), type('W'), type('C')}) EXPECT_NEAR(plain.prof[0].val[t], 1.0 / 3, 1e-6);
    // Weights 1/(2 * 0.9) and 1/(2 * 0.7), normalised; the E-2.0 hit adds nothing.
    double wa = 1 / 1.8, ww = 1 / 1.4;
    EXPECT_NEAR(byeval.prof[0].val[type('A')], wa / (wa + ww), 1e-6);
    EXPECT_NEAR(byeval.prof[0].val[type('W')], ww / (wa + ww), 1e-6);
    EXPECT_FLOAT_EQ(byeval.prof[0].val[type('C')], 0.0f);

    // The letters-only builder: val[20] = used hits - letters counted.
    ParseSeq lo;
    setseq(lo, "AC");
    sethits(lo, {{"A", "W", 1, 1e-5, 0.5f, "w"}});
    lo.blast2prf(0.001);
    EXPECT_EQ(lo.blapdf, nullptr);
    EXPECT_NEAR(lo.prof[1].val[type('C')], 1.0, 1e-6);
}

TEST(ParseSeqHitProfiles, StructureHitProfile)
{
    ParseSeq ps;
    sethits(ps, {{"AC-DE", "AWWD-", 1, 0, 0.8f, "t1"}, {"ACDE", "YYYY", 1, 0, 0.3f, "t2"}});
    ps.struali2prf(4, 0.5f);
    ASSERT_EQ(ps.profnum, 4);
    EXPECT_EQ(ps.prof[0].aa, 'A');
    EXPECT_EQ(ps.prof[3].aa, 'E');
    EXPECT_FLOAT_EQ(ps.prof[1].val[type('W')], 1.0f);
    EXPECT_FLOAT_EQ(ps.prof[3].val[21], 1.0f);  // unweighted gap count kept
    EXPECT_FLOAT_EQ(ps.prof[3].val[type('Y')], 0.0f);  // t2 is below the cut
    EXPECT_DOUBLE_EQ(ps.hitlist[0].expect, 1.0);  // m * w with one hit
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[0], 1.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[3], 1.0f);  // residue 0 aligned
    EXPECT_FLOAT_EQ(ps.blapdf[1].val[1], 1.0f);  // match -> insert after residue 1
}

TEST(ParseSeqHitProfiles, StructureAlignmentFilesSkipSelf)
{
    tempdir d;
    auto alig = [](const std::string& q, const std::string& m, const std::string& t) {
        std::string s;
        for (int k = 0; k < 20; k++) s += "header\n";
        return s + q + "\n" + m + "\n" + t + "\n";
    };
    std::string prefix = d.file("al");
    writefile(prefix + "2-0.alig", alig("AC-D", ":.::", "WYGW"));
    writefile(prefix + "2-1.alig", alig("ACD", ":  ", "WYY"));
    writefile(prefix + "2-3.alig", alig("ACD", "   ", "WYY"));
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ps.calcstrufreq(4, "ACDE", 4, prefix.c_str(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // j = 2 is never opened
    EXPECT_FLOAT_EQ(ps.prof[0].val[type('W')], 1.0f);      // 3 + 3 of 6
    EXPECT_FLOAT_EQ(ps.prof[1].val[type('Y')], 1.0f);
    EXPECT_FLOAT_EQ(ps.prof[2].val[type('W')], 1.0f);
    BasicFunc bf;
    for (int k = 0; k < 20; k++) EXPECT_FLOAT_EQ(ps.prof[3].val[k], (float)blosumn[bf.aminoid('E')][k]);

    testing::internal::CaptureStdout();
    ps.calcstrufreq(4, "ACDE", 5, prefix.c_str(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can not find alig file " + prefix + "2-4.alig\n");
}
