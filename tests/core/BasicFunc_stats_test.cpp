// Contact energy, Gaussian scores, selections and statistics.

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(BasicFuncStats, ContactEnergyPieces)
{
    BasicFunc bf;
    // Classes 0 and 1: contact distance (2.56 + 3.36) / 2, depth sqrt(0.17 * 0.1094).
    double d0 = scwrldis[0][1];
    double e = ambereps[0][1];
    struct {
        double r, want;
    } cases[] = {
        {0.5, 0.7}, {0.8, 0.7}, {0.9, 0.35}, {1.0, 0.0}, {1.1, -6.666666666666667 * e * 0.1},
        {1.15, -e}, {1.3, e * (0.6 * 0.6 - 1)}, {1.4, 0.0}, {2.0, 0.0},
    };
    for (auto& c : cases) {
        EXPECT_NEAR(bf.enelj(0, 1, c.r * d0), c.want, 1e-12) << c.r;
        // The overload with an explicit contact distance of 2.5 must give the same curve.
        EXPECT_NEAR(bf.enelj(0, 1, c.r * 2.5, 2.5), c.want, 1e-12) << c.r;
    }
    // Continuous where the pieces meet.
    for (double r : {0.8, 1.0, 1.15, 1.4}) {
        // Sampling 1e-9 on either side of each joint checks that the pieces meet.
        double lo = bf.enelj(0, 1, (r - 1e-9) * d0);
        double hi = bf.enelj(0, 1, (r + 1e-9) * d0);
        EXPECT_NEAR(lo, hi, 1e-7) << r;
    }
}

TEST(BasicFuncStats, GaussianShapes)
{
    BasicFunc bf;
    // Arguments are (x, width, centre): (3 - 1) / 2 = 1, which gives -1/2 here and exp(-1/2) in
    // the next line.
    EXPECT_DOUBLE_EQ(bf.squgaussian(3, 2, 1), -0.5);
    EXPECT_DOUBLE_EQ(bf.expgaussian(3, 2, 1), std::exp(-0.5));
    EXPECT_DOUBLE_EQ(bf.expgaussianq(2, 4), std::exp(0.5));
    EXPECT_DOUBLE_EQ(bf.expfabs(-1, 2, 1), std::exp(-1.0));
    EXPECT_DOUBLE_EQ(bf.fungaussian(3, 5, 2, 1), 5 * std::exp(-0.5));
    EXPECT_NEAR(bf.pdfgaussian(0, 1, 0), 0.3989422804014327, 1e-15);

    double p[11];
    // probnorm fills 11 bins that sum to 1 and are symmetric about bin 4. One bin from the centre
    // with width 2, the ratio is exp(-0.25).
    bf.probnorm(p, 11, 4.0, 2.0);
    double sum = 0;
    for (double v : p) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(p[3] / p[4], std::exp(-0.25), 1e-12);
    EXPECT_DOUBLE_EQ(p[3], p[5]);
}

TEST(BasicFuncStats, TableGaussianFollowsFormula)
{
    // expgaussian2 is exp(-q) with q truncated to the table step 0.01: at
    // most one step above the exact value, and the table floor only from
    // q = 9.99 on (about 4.47 widths).
    BasicFunc bf;
    for (double k = 0; k <= 4.4; k += 0.05) {
        double exact = bf.expgaussian(1.0 + k * 0.7, 0.7, 1.0);
        double tab = bf.expgaussian2(1.0 + k * 0.7, 0.7, 1.0);
        EXPECT_GE(tab, exact * (1 - 1e-6)) << k;
        EXPECT_LE(tab, exact * std::exp(0.01) * (1 + 1e-6)) << k;
    }
    // expgaussian2 uses q = ((x - centre) / width)^2 / 2. At 3.3, q is 5.445 and stays above the
    // floor. At 4.5, q is 10.125, past 9.99, so it reads the last table entry, as do huge x and
    // NaN.
    EXPECT_GT(bf.expgaussian2(3.3, 1.0, 0.0), expval[999]);
    EXPECT_EQ(bf.expgaussian2(4.5, 1.0, 0.0), expval[999]);
    EXPECT_EQ(bf.expgaussian2(1e200, 1.0, 0.0), expval[999]);
    EXPECT_EQ(bf.expgaussian2(2.0, 0.0, 2.0), expval[0]); // zero width, on the centre
    EXPECT_EQ(bf.expgaussian2(2.5, 0.0, 2.0), expval[999]);
    EXPECT_EQ(bf.expgaussian2(NAN, 1.0, 0.0), expval[999]);
}

TEST(BasicFuncStats, SmallSelections)
{
    BasicFunc bf;
    double m;
    // Equal pairs return 1.
    EXPECT_EQ(bf.maxintwo(1, 1, &m), 1);
    EXPECT_EQ(bf.maxintwo(1, 2, &m), 2);
    EXPECT_EQ(m, 2);
    struct {
        double a, b, c;
        int want;
        double max;
    } three[] = {{1, 1, 1, 3, 1}, {3, 1, 2, 1, 3}, {1, 3, 2, 2, 3}, {1, 3, 3, 3, 3},
                 {3, 3, 1, 2, 3}};
    for (auto& c : three) {
        EXPECT_EQ(bf.maxinthree(c.a, c.b, c.c, &m), c.want);
        EXPECT_EQ(m, c.max);
    }
    EXPECT_EQ(bf.maxinfive(2, 2, 2, 2, 2, &m), 1);
    EXPECT_EQ(bf.maxinfive(1, 5, 5, 2, 0, &m), 2);
    EXPECT_EQ(bf.maxinfive(1, 2, 3, 4, 9, &m), 5);
    EXPECT_EQ(m, 9);
    EXPECT_EQ(bf.maxinthree(1.0f, 7.0f, 3.0f), 7.0f);

    EXPECT_EQ(bf.mini1d(0, 1, 2, 3.5f), 1.0);
    EXPECT_EQ(bf.mini1d(2, 3, 0, 1.5f), 0.5);
    EXPECT_EQ(bf.mini1d(0, 2, 1, 3), 0.0);
    EXPECT_EQ(bf.mini1d(0, 1, 1, 3), 0.0);

    char a[] = "ABCDEF", b[] = "ABCxyz";
    // mstrcmp returns 1 when the first n characters agree and 0 otherwise; n = 0 compares nothing
    // and returns 1.
    EXPECT_EQ(bf.mstrcmp(a, b, 3), 1);
    EXPECT_EQ(bf.mstrcmp(a, b, 4), 0);
    EXPECT_EQ(bf.mstrcmp(a, b, 0), 1);

    double e1[3] = {1, 1, 3}, e2[3] = {1, -1, 1}, xy[2];
    // The two equations are x + y = 3 and x - y = 1, which give (2, 1). p2's coefficients are
    // twice p1's, so no unique solution exists and solve21 returns false.
    ASSERT_TRUE(bf.solve21(e1, e2, xy));
    EXPECT_DOUBLE_EQ(xy[0], 2);
    EXPECT_DOUBLE_EQ(xy[1], 1);
    double p1[3] = {1, 2, 3}, p2[3] = {2, 4, 5};
    EXPECT_FALSE(bf.solve21(p1, p2, xy));
}

TEST(BasicFuncStats, CorrelationCoefficients)
{
    BasicFunc bf;
    double x[5] = {1, 2, 3, 4, 5};
    double lin[5] = {3, 5, 7, 9, 11};
    double cst[5] = {2, 2, 2, 2, 2};
    EXPECT_NEAR(bf.Pearsoncorcoef(x, lin, 5), 1.0, 1e-12);
    // A constant y has zero variance; the result is 0.
    EXPECT_EQ(bf.Pearsoncorcoef(x, cst, 5), 0.0);

    // Spearman with a tie in y: ranks 1, 2, 3.5, 5, 3.5.
    double y[5] = {5, 6, 7, 8, 7};
    double ycopy[5] = {5, 6, 7, 8, 7};
    double xs[5] = {5, 3, 1, 4, 2}; // unsorted, must stay as given
    double yx[5] = {50, 30, 10, 40, 20};
    // x ranks are 1 to 5 and y ranks are 1, 2, 3.5, 5, 3.5. Rank deviations from 3 give a cross
    // sum of 8 and squared sums of 10 and 9.5, so the result is 8/sqrt(95).
    EXPECT_NEAR(bf.Spearmancoef(x, y, 5), 8 / std::sqrt(95.0), 1e-12);
    for (int i = 0; i < 5; i++) EXPECT_EQ(y[i], ycopy[i]);
    double cube[5] = {125, 27, 1, 64, 8};
    // Monotone transforms give 1. xs and y must come back unchanged, so the ranking is done on
    // copies.
    EXPECT_NEAR(bf.Spearmancoef(xs, cube, 5), 1.0, 1e-12);
    EXPECT_NEAR(bf.Spearmancoef(xs, yx, 5), 1.0, 1e-12);
    EXPECT_EQ(xs[0], 5);
    EXPECT_EQ(xs[4], 2);

    // Kendall: 6 concordant, 4 discordant pairs; with ties, tau-b.
    double k1[5] = {3, 4, 1, 2, 5};
    EXPECT_NEAR(bf.Kendalltaucoef(x, k1, 5), 0.2, 1e-12);
    double tx[4] = {1, 2, 2, 3}, ty[4] = {1, 2, 3, 3};
    // Of the 6 pairs, 4 are concordant, 0 are discordant, one is tied in x and one is tied in y.
    // tau-b is 4/sqrt(5 * 5) = 0.8. A single point gives 0.
    EXPECT_NEAR(bf.Kendalltaucoef(tx, ty, 4), 0.8, 1e-12);
    EXPECT_EQ(bf.Kendalltaucoef(tx, ty, 1), 0.0);

    // Paired t: differences 1, 2, 2, 3.
    double a[4] = {1, 2, 3, 4}, b[4] = {0, 0, 1, 1};
    // The differences have mean 2 and sample variance 2/3, so t = 2 / sqrt((2/3) / 4).
    EXPECT_NEAR(bf.studentttest(a, b, 4), 2 / std::sqrt(1.0 / 6.0), 1e-12);
    EXPECT_EQ(a[0], 1);
}

TEST(BasicFuncStats, LinearRegression)
{
    BasicFunc bf;
    double x[4] = {0, 1, 2, 3}, y[4] = {1, 3, 2, 5};
    double a, b, sd;
    // Sxy is 5.5 and Sxx is 5, so the slope is 1.1 and the intercept is 2.75 - 1.65 = 1.1. The
    // squared residuals sum to 2.7, and dividing by n = 4 gives 0.675.
    bf.linearregression(x, y, 4, &a, &b, &sd);
    EXPECT_NEAR(a, 1.1, 1e-12);
    EXPECT_NEAR(b, 1.1, 1e-12);
    EXPECT_NEAR(sd, std::sqrt(0.675), 1e-12);
    double yl[4] = {2, 5, 8, 11};
    // On an exact line y = 2 + 3x, a is the intercept and b the slope.
    bf.linearregression(x, yl, 4, &a, &b, &sd);
    EXPECT_NEAR(a, 2, 1e-12);
    EXPECT_NEAR(b, 3, 1e-12);
    EXPECT_NEAR(sd, 0, 1e-6);
}

TEST(BasicFuncStats, ClassificationMeasures)
{
    BasicFunc bf;
    double p[6] = {0.9, 0.8, 0.2, 0.7, 0.1, 0.3};
    double t[6] = {1, 1, 1, 0, 0, 0};
    double fpr, fnr;
    // Predictions and labels are both cut at 0.5. The positive 0.2 is missed, so fnr is 1/3, and
    // the negative 0.7 is accepted, so fpr is 1/3. With n = 0 both rates are 0/0, which is NaN.
    bf.calcfpfn(p, t, 0.5, 0.5, 6, &fpr, &fnr);
    EXPECT_NEAR(fpr, 1.0 / 3, 1e-12);
    EXPECT_NEAR(fnr, 1.0 / 3, 1e-12);
    bf.calcfpfn(p, t, 0.5, 0.5, 0, &fpr, &fnr);
    EXPECT_TRUE(std::isnan(fpr));
    EXPECT_TRUE(std::isnan(fnr));

    // The arguments are tp, tn, fp, fn: 5*3 - 1*2 = 13 over sqrt(6 * 7 * 4 * 5) = sqrt(840). A
    // zero factor in the product gives 0.
    EXPECT_NEAR(bf.calcmcc(5, 3, 1, 2), 13 / std::sqrt(840.0), 1e-12);
    EXPECT_EQ(bf.calcmcc(0, 5, 0, 0), 0.0);
    // Counts whose product overflows 32 bits.
    EXPECT_NEAR(bf.calcmcc(100000, 100000, 0, 0), 1.0, 1e-12);
    EXPECT_NEAR(bf.calcmcc(60000, 50000, 70000, 40000),
                (60000.0 * 50000 - 70000.0 * 40000) /
                    std::sqrt(120000.0 * 130000.0 * 100000.0 * 90000.0),
                1e-12);

    double score[4] = {0.1, 0.4, 0.35, 0.8}, label[4] = {0, 0, 1, 1};
    double best = -7;
    // Thresholds of 0.35 and 0.8 both give tp 2 or 1 with MCC 2/sqrt(12). The lower threshold,
    // which is tried first from the sorted copy, is reported.
    EXPECT_NEAR(bf.findmccbest(score, label, 0.5, 4, &best), 2 / std::sqrt(12.0), 1e-12);
    EXPECT_EQ(best, 0.35); // the first of two equal maxima
    EXPECT_EQ(score[1], 0.4); // scores are sorted on a copy
}
