// Profile arithmetic and statistics.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "hitlist.h"
#include "proftest.h"

using namespace proftest;

TEST(ParseSeqProfStats, EvalueWeightsAndHarmonicIndex)
{
    ParseSeq ps;
    struct {
        double e, w;
    } weights[] = {{0.0, 1.0}, {1e-10, 0.95}, {5e-5, 0.7}, {0.05, 0.55}, {0.999, 0.5}, {1.0, 0.0}, {2.0, 0.0}};
    // expvalshift gives weight 1 at E-value 0 and falls through 0.95, 0.7 and 0.55 to 0.5 just
    // below 1; at 1 and above the weight is 0.
    for (auto& c : weights) EXPECT_DOUBLE_EQ(ps.expvalshift(c.e), c.w) << c.e;
    struct {
        double x;
        int k;
    } inds[] = {{1.0, 0}, {1.5, 1}, {2.0, 3}, {10.0, 199}};
    // findind gives 0 at 1.0, 1 at 1.5, 3 at 2.0 and 199 at 10.0.
    for (auto& c : inds) EXPECT_EQ(ps.findind(c.x), c.k) << c.x;
}

TEST(ParseSeqProfStats, MergesRoundTheFirstProductToFloat)
{
    ParseSeq ps;
    spdf a[2] = {}, b[2] = {};
    for (int i = 0; i < 2; i++) {
        a[i].aa = 'A';
        b[i].aa = 'C';
        for (int k = 0; k < 26; k++) {
            a[i].val[k] = 0.2f;
            b[i].val[k] = 0.6f;
        }
    }
    // Entries 0..19 become 0.25 * a + 0.75 * b, with the first product rounded to float; for
    // example 0.05 + 0.45 gives 0.5, while entries from 20 onward and the letter stay as they
    // were.
    ps.mergeprof(a, b, 2, 0.25);
    for (int i = 0; i < 2; i++) {
        EXPECT_FLOAT_EQ(a[i].val[0], (float)((float)(0.25 * 0.2f) + 0.75 * 0.6f));
        EXPECT_NEAR(a[i].val[19], 0.5, 1e-7);
        EXPECT_FLOAT_EQ(a[i].val[20], 0.2f);  // untouched
        EXPECT_EQ(a[i].aa, 'A');
    }
    // With two weights, row 0 gives 2.0 * 0.5 + 1.0 * 0.6, that is 1.6.
    ps.mergeprof(a, b, 1, 2.0, 1.0);
    EXPECT_NEAR(a[0].val[0], 1.6, 1e-6);
    blastpdf x[1] = {}, y[1] = {};
    x[0].val[19] = 1.0f;
    y[0].val[19] = 3.0f;
    // mergeprob with 0.5 gives 0.5 * 1 + 0.5 * 3 = 2; with weights 1 and -1 it gives 2 - 3 = -1.
    ps.mergeprob(x, y, 1, 0.5);
    EXPECT_FLOAT_EQ(x[0].val[19], 2.0f);
    ps.mergeprob(x, y, 1, 1.0, -1.0);
    EXPECT_FLOAT_EQ(x[0].val[19], -1.0f);
    ps.profnum = 2;
    // avgprof covers profnum rows; row 1 still holds 0.5 and b's 0.6, and their average is 0.55.
    ps.avgprof(a, b, 1.0);
    EXPECT_NEAR(a[1].val[0], 0.55, 1e-6);
    ps.profnum = 0;
}

TEST(ParseSeqProfStats, NeffAndEntropyOfAHitList)
{
    ParseSeq ps;
    // Three used hits cover residues 5..8 (one type each, hit 2 puts W at 5);
    // a fourth used hit covers residue 0 only; the fifth fails the E-value cut.
    sethits(ps, {{"ACDE", "ACDE", 6, 1e-5, 0.5f, "h1"},
                 {"ACDE", "ACDE", 6, 1e-5, 0.5f, "h2"},
                 {"ACDE", "WCDE", 6, 1e-5, 0.5f, "h3"},
                 {"A", "A", 1, 1e-5, 0.5f, "h4"},
                 {"ACDE", "YYYY", 6, 0.01, 0.5f, "h5"}});
    testing::internal::CaptureStdout();
    double neff = ps.calcneff(10);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(neff, 5.0 / 4);  // residue 5 holds two types, 6..8 one
    // The printed line gives neff, the used and total hit counts, the counted columns and the
    // sequence length, and the call sets profnum to that length.
    EXPECT_EQ(out, "neff  1.250 numuse      4 numhit      5 effcol      4 seqlen     10\n");
    EXPECT_EQ(ps.profnum, 10);

    testing::internal::CaptureStdout();
    double entro = ps.calcentro(10);
    testing::internal::GetCapturedStdout();
    // At residue 5 two hits have A and one has W, so its entropy uses 2/3 and 1/3; the other
    // columns add nothing, and the result is exp of that entropy over the 4 columns.
    double h5 = -(2.0 / 3 * std::log(2.0 / 3) + 1.0 / 3 * std::log(1.0 / 3));
    EXPECT_NEAR(entro, std::exp(h5 / 4), 1e-6);
    EXPECT_EQ(ps.profnum, 10);

    ParseSeq none;
    testing::internal::CaptureStdout();
    // With no hits, neff is 0 and the entropy measure is 1, and each prints a zero line.
    EXPECT_EQ(none.calcneff(5), 0.0);
    EXPECT_EQ(none.calcentro(5), 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "neff  0.000\nentro  0.000\n");
}

TEST(ParseSeqProfStats, NeffAndEntropyOfABlaproProfile)
{
    ParseSeq ps;
    // Without a profile both calls return -1.
    EXPECT_EQ(ps.calcneffblapro(), -1.0);
    EXPECT_EQ(ps.calcentroblapro(), -1.0);
    ps.prof = new spdf[2]();
    ps.profnum = ps.profcap = 2;
    ps.blapdf = new blastpdf[2]();
    ps.blapdfnum = 2;
    ps.prof[0].val[0] = ps.prof[0].val[1] = 0.5f;
    ps.blapdf[0].val[6] = 1.0f;  // match-dominated, no other way in
    ps.prof[1].val[3] = 1.0f;
    ps.blapdf[1].val[6] = 0.3f;  // not used
    // Row 0 splits evenly over two types, giving neff 2.0, which is also written into entry 25 of
    // every row; the entropy is log 2.
    EXPECT_DOUBLE_EQ(ps.calcneffblapro(), 2.0);
    EXPECT_FLOAT_EQ(ps.prof[0].val[25], 2.0f);
    EXPECT_FLOAT_EQ(ps.prof[1].val[25], 2.0f);
    EXPECT_NEAR(ps.calcentroblapro(), std::log(2.0), 1e-6);
}

TEST(ParseSeqProfStats, FilterpaaKeepsOnlyDistantCountedPairs)
{
    ParseSeq ps;
    const int n = 8;
    paainfo* p = ps.emptypaa(n);
    for (int k = 0; k < n * n; k++) {
        p[k].flag = 1;
        p[k].count = 10;
    }
    p[1 * n + 7].count = 2;
    // With a distance of 5 in an 8 by 8 grid only pairs (0,6), (0,7) and (1,7) are far enough
    // apart, and (1,7) also drops out because its count is 2, not 10.
    ps.filterpaa(n, 5);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            bool keep = j - i > 5 && !(i == 1 && j == 7);
            EXPECT_EQ(p[i * n + j].flag, keep ? 1 : 0) << i << " " << j;
        }
}
