// Grid smoothing, Bessel function, colour ramps, angle bins, permutation,
// case conversion, path fix-up and the histogram statistic.

#include "core/BasicFunc.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

TEST(BasicFuncUtil, PeriodicSmoothing)
{
    BasicFunc bf;
    const int n = 5;
    // A constant grid must smooth back to that same constant.
    std::vector<double> cells(n * n, 2.5);
    std::vector<double*> rows(n);
    // calcsmooth takes row pointers; row i starts at offset i * n in the flat buffer.
    for (int i = 0; i < n; i++) rows[i] = cells.data() + i * n;
    EXPECT_NEAR(bf.calcsmooth(rows.data(), 2, 3, n), 2.5, 1e-12);

    // Cell (0, 0) draws on row n-1 and column n-1.
    std::fill(cells.begin(), cells.end(), 0.0);
    // 29 is the kernel's total weight (4 corners x 1 + 4 edges x 4 + centre 9), so a cell holding
    // 29 adds exactly its weight to the result.
    rows[n - 1][n - 1] = 29;  // corner weight 1
    rows[0][n - 1] = 29;      // edge weight 4
    rows[0][0] = 29;          // centre weight 9
    rows[2][2] = 1000;        // outside the kernel
    // Only the three cells in the wrapped 3 x 3 window around (0, 0) count, giving 1 + 4 + 9 = 14;
    // (2, 2) is two steps away.
    EXPECT_NEAR(bf.calcsmooth(rows.data(), 0, 0, n), 1 + 4 + 9, 1e-12);
    // Here (0, 0) becomes the diagonal corner and (n-1, n-1) the centre, so the sum is again 14.
    EXPECT_NEAR(bf.calcsmooth(rows.data(), n - 1, n - 1, n), 9 + 4 + 1, 1e-12); // wraps to row 0, column 0
}

TEST(BasicFuncUtil, ModifiedBessel)
{
    BasicFunc bf;
    // Reference values of I_n(x).
    struct {
        int n;
        double x, want;
    } cases[] = {
        {0, 0, 1.0},           {0, 1, 1.2660658777520082}, {0, 5, 27.239871823604442},
        {1, 1, 0.5651591039924851}, {1, 5, 24.335642142450524}, {2, 1, 0.13574766976703828},
        {3, 2.5, 0.47437040877803555}, {2, 10, 2281.518967726004},   {5, 0.5, 8.223171313109261e-06},
    };
    // The tolerance is relative, since the reference values run from about 8e-6 to about 2300.
    for (auto& c : cases) EXPECT_NEAR(bf.bsl3(c.n, c.x) / c.want, 1.0, 2e-6) << c.n << " " << c.x;
    // Parity is checked for exact equality: odd orders flip sign with x, even orders do not, and
    // order -2 equals order 2.
    EXPECT_EQ(bf.bsl3(1, -1), -bf.bsl3(1, 1));
    EXPECT_EQ(bf.bsl3(-2, 1.0), bf.bsl3(2, 1.0));
    EXPECT_EQ(bf.bsl3(3, -2.5), -bf.bsl3(3, 2.5));
    EXPECT_EQ(bf.bsl3(2, -2.5), bf.bsl3(2, 2.5));
    // Orders above zero vanish at x = 0.
    EXPECT_EQ(bf.bsl3(4, 0.0), 0.0);
}

TEST(BasicFuncUtil, ColourRamps)
{
    BasicFunc bf;
    using ramp = void (BasicFunc::*)(float, float*, float*, float*);
    struct {
        ramp f;
        float v, r, g, b;
    } cases[] = {
        {&BasicFunc::lutcolormap, 0, 0, 0, 128 / 255.f},   {&BasicFunc::lutcolormap, 1, 128 / 255.f, 0, 0},
        {&BasicFunc::lutcolormap, 0.125f, 0, 0, 1},        {&BasicFunc::lutcolormap, 0.5f, 0.5f, 1, 0.5f},
        {&BasicFunc::lutcolormap, 0.75f, 1, 0.5f, 0},      {&BasicFunc::lutcolormap, -3, 0, 0, 128 / 255.f},
        {&BasicFunc::lutcolormap2, 0, 0, 0, 1},            {&BasicFunc::lutcolormap2, 1, 1, 0, 0},
        {&BasicFunc::lutcolormap2, 0.25f, 0, 1, 1},        {&BasicFunc::lutcolormap2, 0.5f, 0, 1, 0},
        {&BasicFunc::lutcolormap2, 0.875f, 1, 0.5f, 0},    {&BasicFunc::lutcolormap3, 0, 0, 0, 1},
        {&BasicFunc::lutcolormap3, 1, 1, 0, 0},            {&BasicFunc::lutcolormap3, 0.5f, 0.5f, 1, 0.5f},
        {&BasicFunc::lutcolormap3, 2, 1, 0, 0},
    };
    // Out-of-range inputs (-3 and 2) are expected to give the endpoint colours for 0 and 1.
    for (auto& c : cases) {
        float r, g, b;
        (bf.*c.f)(c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-6) << c.v;
        EXPECT_NEAR(g, c.g, 1e-6) << c.v;
        EXPECT_NEAR(b, c.b, 1e-6) << c.v;
    }
}

TEST(BasicFuncUtil, AngleBins)
{
    BasicFunc bf;
    struct {
        double a;
        int bin;
    } cases[] = {{54.9, 0}, {55, 1}, {64.99, 1}, {65, 2}, {110, 6}, {164.9, 11}, {165, 12}, {-5, 0},
                 {400, 12}};
    // The cases fit floor((a - 45) / 10) clamped to 0..12: for example, 110 gives 6, and -5 and
    // 400 land in the end bins.
    for (auto& c : cases) EXPECT_EQ(bf.angle2bin(c.a), c.bin) << c.a;
}

TEST(BasicFuncUtil, RandomPermutationRepeatsForSeed)
{
    BasicFunc bf;
    const int n = 40;
    int p[n], q[n];
    // Selecting stream 0 and seeding it identically before each call must reproduce the same
    // order.
    SelectStream(0);
    PutSeed(4242);
    bf.randseq(p, n);
    SelectStream(0);
    PutSeed(4242);
    bf.randseq(q, n);
    // Each index 0..n-1 must occur exactly once.
    std::vector<int> seen(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(p[i], q[i]);
        ASSERT_GE(p[i], 0);
        ASSERT_LT(p[i], n);
        seen[p[i]]++;
    }
    for (int s : seen) EXPECT_EQ(s, 1);
    int one[1];
    // A single slot can only hold index 0.
    bf.randseq(one, 1);
    EXPECT_EQ(one[0], 0);
}

TEST(BasicFuncUtil, CaseConversionAndPaths)
{
    BasicFunc bf;
    char s[] = "abC-dEf9xyz";
    // The range is half-open, [1, 6): indices 1 to 5 change, 'f' at index 6 does not, and '-' is
    // left as it is.
    bf.low2high(s, 1, 6);
    EXPECT_STREQ(s, "aBC-DEf9xyz");
    bf.high2low(s, 0, 11);
    EXPECT_STREQ(s, "abc-def9xyz");
    bf.low2high(s, 5, 5);
    EXPECT_STREQ(s, "abc-def9xyz");

    struct {
        const char* in;
        const char* out;
    } paths[] = {{"/data/run", "/data/run/"}, {"/data/run/", "/data/run/"},
                 {"/data/run//", "/data/run/"}, {"/", "/"}, {"", ""}, {"lib", "lib/"}};
    for (auto& c : paths) {
        // The buffer has room for the slash that modpath may append.
        char buf[64];
        std::strcpy(buf, c.in);
        bf.modpath(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(BasicFuncUtil, HistogramSpread)
{
    BasicFunc bf;
    // mkstemp fills in XXXXXX in place, so path then names the created file for stdseg and unlink.
    char path[] = "/tmp/bf_stdseg_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* fp = fdopen(fd, "w");
    std::fprintf(fp, "header line\n");
    std::fprintf(fp, "%s\n", std::string(700, 'x').c_str()); // one long line is one line
    std::fprintf(fp, "0 0 0 1\n");  // k = 2
    std::fprintf(fp, "0 0 0 2\n");  // k = 3
    std::fprintf(fp, "0 0 0 1\n");  // k = 4
    std::fprintf(fp, "0 0 0 50\n"); // k = 5, past the range
    std::fclose(fp);

    // stdseg prints its summary on stdout, which is captured here to check the exact format.
    testing::internal::CaptureStdout();
    double sd = bf.stdseg(path, 2, 4);
    std::string out = testing::internal::GetCapturedStdout();
    // Weights 1, 2, 1 at 2, 3, 4: mean 3, variance (4 + 18 + 16) / 4 - 9 = 0.5.
    EXPECT_NEAR(sd, std::sqrt(0.5), 1e-12);
    // 0.71 is sqrt(0.5) = 0.7071 rounded to two places.
    EXPECT_EQ(out, "mean 3.00 std 0.71\n");
    unlink(path);

    char missing[] = "/nonexistent/dir/hist.txt";
    // A file that cannot be opened yields -1.
    EXPECT_EQ(bf.stdseg(missing, 0, 3), -1);
}
