// Template windows and votes: window counts from FASTA files, window scores
// against one query window on hand-made profiles, and template rankings from
// fragment-file headers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"
#include "segfixture.h"

namespace {

using segfix::ssrow;

TEST(SegWindows, CountsNineResidueWindowsAndStopsAtAMissingFile)
{
    fragfix::scratchdir dir;
    segfix::writefasta("1aaaA.fasta", "ACDEFGHIKL");   // 2 windows
    segfix::writefasta("1bbbB.fasta", "ACDEFGHIK");    // 1
    segfix::writefasta("1cccC.fasta", "ACDEF");        // none (never negative)
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 10}, {"1bbbB", 9}, {"1cccC", 5}});
    ps.calcsegnum();
    EXPECT_EQ(ps.numseg, 3);

    segfix::setlist(ps, {{"1aaaA", 10}, {"1dddD", 9}, {"1bbbB", 9}});
    testing::internal::CaptureStdout();
    ps.calcsegnum();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.numseg, 2);
    EXPECT_NE(out.find("Wrong to load fasta file"), std::string::npos);
}

// Query: 12 residues, all profile values 0, pure coil. Template A (10
// residues): value 0 of row r is r / 8, coil; its windows score
// sum_k (t + k) / 8 = (9 t + 36) / 8: 4.5 and 5.625. Template B (9
// residues): zero profile, one helix row: 2.0. Template C is shorter than a
// window.
void writewindowfixture()
{
    segfix::writefreq("query.freq", 12, [](int, int) { return 0.0f; });
    segfix::writess2("query.ss2", 12, [](int) { return ssrow{'A', 'C', 1, 0, 0}; });
    segfix::writefreq("1aaaA.freq", 10, [](int r, int c) { return c == 0 ? r / 8.0f : 0.0f; });
    segfix::writess2("1aaaA.ss2", 10, [](int) { return ssrow{'G', 'C', 1, 0, 0}; });
    segfix::writefreq("1bbbB.freq", 9, [](int, int) { return 0.0f; });
    segfix::writess2("1bbbB.ss2", 9, [](int r) { return r == 4 ? ssrow{'L', 'H', 0, 1, 0} : ssrow{'L', 'C', 1, 0, 0}; });
    segfix::writefreq("1cccC.freq", 8, [](int, int) { return 0.0f; });
    segfix::writess2("1cccC.ss2", 8, [](int) { return ssrow{'L', 'C', 1, 0, 0}; });
}

TEST(SegWindows, ScoresEveryTemplateWindowAndRanksThem)
{
    fragfix::scratchdir dir;
    writewindowfixture();
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 10}, {"1bbbB", 9}, {"1cccC", 8}});
    ps.numseg = 3;
    ps.calcsegdist(2, "query");
    ASSERT_EQ(ps.numsegall, 3);
    ASSERT_EQ(ps.numsegorder, 3);
    struct {
        const char* name;
        int start;
        float score;
        int order;
    } want[] = {{"1bbbB", 0, 2.0f, 2}, {"1aaaA", 0, 4.5f, 0}, {"1aaaA", 1, 5.625f, 1}};
    for (int p = 0; p < 3; p++) {
        EXPECT_STREQ(ps.segall[p].name, want[p].name);
        EXPECT_EQ(ps.segall[p].start, want[p].start);
        EXPECT_FLOAT_EQ(ps.segall[p].score, want[p].score);
        EXPECT_EQ(ps.segorder[p], want[p].order);
    }

    // A count smaller than the windows found bounds the records written,
    // and segorder follows the new size.
    ps.numseg = 2;
    testing::internal::CaptureStdout();
    ps.calcsegdist(2, "query");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("more template windows"), std::string::npos);
    EXPECT_EQ(ps.numsegorder, 2);
    EXPECT_FLOAT_EQ(ps.segall[0].score, 4.5f);
    EXPECT_FLOAT_EQ(ps.segall[1].score, 5.625f);

    // A query window past the query's rows scores nothing.
    ps.numseg = 3;
    testing::internal::CaptureStdout();
    ps.calcsegdist(4, "query");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("outside"), std::string::npos);

    // A template with fewer SS rows than profile rows is skipped.
    segfix::writess2("1bbbB.ss2", 8, [](int) { return ssrow{'L', 'C', 1, 0, 0}; });
    testing::internal::CaptureStdout();
    ps.calcsegdist(2, "query");
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("template 1bbbB skipped"), std::string::npos) << out;
    EXPECT_STREQ(ps.segall[0].name, "1aaaA");
    EXPECT_FLOAT_EQ(ps.segall[0].score, 4.5f);
    EXPECT_FLOAT_EQ(ps.segall[1].score, 5.625f);
}

TEST(SegWindows, VotesRankTemplatesDescendingWithLaterTiesFirst)
{
    fragfix::scratchdir dir;
    // Window 0: B, A, an unknown chain, A; window 1: A, B.
    mkdir("v", 0755);
    segfix::writeheaders("v/seqfra0.topse", {"1bbbB", "1aaaA", "9zzzZ", "1aaaA"}, 9);
    segfix::writeheaders("v/seqfra1.topse", {"1aaaA", "1bbbB"}, 9);
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 50}, {"1bbbB", 50}, {"1cccC", 50}, {"1dddD", 50}});
    testing::internal::CaptureStdout();
    ps.calctmppdb("v/", 10);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("1 fragment headers name no chain"), std::string::npos);
    ASSERT_EQ(ps.numtmprank, 4);
    struct {
        const char* name;
        float votes;
    } want[] = {{"1aaaA", 200 + 199 + 197}, {"1bbbB", 200 + 199}, {"1dddD", 0}, {"1cccC", 0}};
    for (int p = 0; p < 4; p++) {
        EXPECT_STREQ(ps.tmprank[p].name, want[p].name);
        EXPECT_FLOAT_EQ(ps.tmprank[p].score, want[p].votes);
    }
    EXPECT_EQ(ps.tmprank[4].name[0], 0);

    // Fewer than 9 residues: no file read, every chain with 0 votes, later first.
    ps.calctmppdb("nowhere/", 8);
    ASSERT_EQ(ps.numtmprank, 4);
    EXPECT_STREQ(ps.tmprank[0].name, "1dddD");
    EXPECT_STREQ(ps.tmprank[3].name, "1aaaA");

    // A missing window file stops the ranking.
    testing::internal::CaptureStdout();
    ps.calctmppdb("v/", 11);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Not found topse v/seqfra2.topse"),
              std::string::npos);
    EXPECT_EQ(ps.numtmprank, 0);
    EXPECT_EQ(ps.tmprank[0].name[0], 0);
}

TEST(SegWindows, SpanVotesUseFiveLetterNames)
{
    fragfix::scratchdir dir;
    mkdir("v", 0755);
    // Segments [0,2] [3,5] [6,9]: spans (0, 6) and (3, 7).
    segfix::writeheaders("v/seqfra0_6.topse", {"1bbbBxx", "1aaaA"}, 6);
    segfix::writeheaders("v/seqfra3_7.topse", {"1bbbB", "1cccC"}, 7);
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 50}, {"1bbbB", 50}, {"1cccC", 50}});
    segfix::setsse(ps, {{0, 2}, {3, 5}, {6, 9}});
    ps.calctmppdb2("v/");
    ASSERT_EQ(ps.numtmprank, 3);
    EXPECT_STREQ(ps.tmprank[0].name, "1bbbB");
    EXPECT_FLOAT_EQ(ps.tmprank[0].score, 400.0f);
    EXPECT_STREQ(ps.tmprank[1].name, "1cccC");   // 199, later than A with 199
    EXPECT_STREQ(ps.tmprank[2].name, "1aaaA");
}

}  // namespace
