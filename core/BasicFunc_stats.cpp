// Contact energy, Gaussian-shaped scores, small selections and statistics.

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

double BasicFunc::enelj(int t1, int t2, double d) { return enelj(t1, t2, d, scwrldis[t1][t2]); }

double BasicFunc::enelj(int t1, int t2, double d, double d0)
{
    // Piecewise contact curve in r = d / d0: a flat wall below 0.8, a linear
    // ramp to 0 at contact distance, a well of depth e at r = 1.15 and 0 from
    // r = 1.4 on. The pieces meet continuously.
    double r = d / d0;
    double e = ambereps[t1][t2];
    if (r < 0.8) return 0.7;
    if (r <= 1.0) return 3.5 * (1.0 - r);
    if (r < 1.15) return 6.666666666666667 * e * (1.0 - r);
    if (r < 1.4) {
        double q = 4.0 * r - 4.6;
        return e * (q * q - 1.0);
    }
    return 0.0;
}

double BasicFunc::squgaussian(double x, double s, double mu)
{
    return -(x - mu) * (x - mu) / (2.0 * s * s);
}

double BasicFunc::expgaussian(double x, double s, double mu)
{
    return std::exp(-(x - mu) * (x - mu) / (2.0 * s * s));
}

double BasicFunc::expgaussian2(double x, double s, double mu)
{
    // Table form of expgaussian: exp(-q) looked up at q truncated to 0.01.
    // A zero width gives the peak at x = mu and the table's floor elsewhere;
    // exponents past the table (or NaN) take its last entry.
    if (s == 0.0) return (x == mu) ? expval[0] : expval[999];
    double q = 100.0 * (x - mu) * (x - mu) / (2.0 * s * s);
    int k = (q < 999.0) ? static_cast<int>(q) : 999;
    return expval[k];
}

double BasicFunc::expgaussianq(double x, double s) { return std::exp(x / s); }

double BasicFunc::expfabs(double x, double s, double mu) { return std::exp(-std::fabs(x - mu) / s); }

double BasicFunc::fungaussian(double x, double h, double s, double mu)
{
    return h * std::exp(-0.5 * (x - mu) * (x - mu) / (s * s));
}

double BasicFunc::pdfgaussian(double x, double s, double mu)
{
    return std::exp(-(x - mu) * (x - mu) / (2.0 * s * s)) / 2.5066282746310002 / s;
}

void BasicFunc::probnorm(double* p, int n, double mu, double s)
{
    double sum = 0;
    for (int i = 0; i < n; i++) {
        double z = (i - mu) / s;
        p[i] = std::exp(-z * z);
        sum += p[i];
    }
    for (int i = 0; i < n; i++) p[i] /= sum;
}

int BasicFunc::maxintwo(double a, double b, double* m)
{
    if (b > a) {
        *m = b;
        return 2;
    }
    *m = a;
    return 1;
}

int BasicFunc::maxinthree(double a, double b, double c, double* m)
{
    if (a > b && a > c) {
        *m = a;
        return 1;
    }
    if (b > c) {
        *m = b;
        return 2;
    }
    *m = c;
    return 3;
}

int BasicFunc::maxinfive(double a, double b, double c, double d, double e, double* m)
{
    double v[5] = {a, b, c, d, e};
    int k = 0;
    for (int i = 1; i < 5; i++)
        if (v[i] > v[k]) k = i;
    *m = v[k];
    return k + 1;
}

float BasicFunc::maxinthree(float a, float b, float c)
{
    float m = a;
    if (b > m) m = b;
    if (c > m) m = c;
    return m;
}

double BasicFunc::mini1d(float a, float b, float c, float d)
{
    // Gap between the intervals [a, b] and [c, d]; 0 when they overlap or touch.
    if (b < c) return c - b;
    if (d < a) return a - d;
    return 0.0;
}

int BasicFunc::mstrcmp(const char* a, const char* b, int n)
{
    if (n < 1) return 1;
    return std::strncmp(a, b, n) == 0 ? 1 : 0;
}

bool BasicFunc::solve21(const double* e1, const double* e2, double* xy)
{
    // a1 x + b1 y = c1, a2 x + b2 y = c2 by Cramer's rule.
    double det = e1[0] * e2[1] - e2[0] * e1[1];
    if (std::fabs(det) < 1e-7) return false;
    xy[0] = (e1[2] * e2[1] - e2[2] * e1[1]) / det;
    xy[1] = (e1[0] * e2[2] - e2[0] * e1[2]) / det;
    return true;
}

double BasicFunc::Pearsoncorcoef(const double* x, const double* y, int n)
{
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; i++) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
    }
    double rx = n * sxx - sx * sx;
    double ry = n * syy - sy * sy;
    rx = rx > 0 ? std::sqrt(rx) : 0.0;
    ry = ry > 0 ? std::sqrt(ry) : 0.0;
    if (rx == 0.0 || ry == 0.0) return 0.0;
    return (n * sxy - sx * sy) / rx / ry;
}

namespace {

// Ranks 1..n of the values, tied values sharing the mean of their ranks.
std::vector<double> averageranks(BasicFunc& bf, const double* v, int n)
{
    std::vector<double> sorted(v, v + n);
    std::vector<int> idx(n);
    for (int i = 0; i < n; i++) idx[i] = i;
    bf.rqck(sorted.data(), n, idx.data());
    std::vector<double> rank(n);
    int i = 0;
    while (i < n) {
        int j = i;
        while (j + 1 < n && sorted[j + 1] == sorted[i]) j++;
        double r = (i + j) / 2.0 + 1.0;
        for (int k = i; k <= j; k++) rank[idx[k]] = r;
        i = j + 1;
    }
    return rank;
}

} // namespace

double BasicFunc::Spearmancoef(const double* x, const double* y, int n)
{
    // Pearson's coefficient of the ranks; works on copies, so the caller's
    // arrays keep their order. Equals 1 - 6 D / (n (n^2 - 1)) without ties.
    if (n < 2) return 0.0;
    std::vector<double> rx = averageranks(*this, x, n);
    std::vector<double> ry = averageranks(*this, y, n);
    return Pearsoncorcoef(rx.data(), ry.data(), n);
}

double BasicFunc::Kendalltaucoef(const double* x, const double* y, int n)
{
    // Kendall's tau-b: (concordant - discordant) pairs over the geometric mean
    // of the pair counts untied in x and untied in y.
    if (n < 2) return 0.0;
    double conc = 0, disc = 0, tx = 0, ty = 0;
    for (int i = 0; i < n - 1; i++)
        for (int j = i + 1; j < n; j++) {
            double dx = x[j] - x[i];
            double dy = y[j] - y[i];
            if (dx == 0) tx += 1;
            if (dy == 0) ty += 1;
            if (dx == 0 || dy == 0) continue;
            if ((dx > 0) == (dy > 0)) conc += 1;
            else disc += 1;
        }
    double n0 = n * (n - 1) / 2.0;
    double den = std::sqrt((n0 - tx) * (n0 - ty));
    if (den == 0.0) return 0.0;
    return (conc - disc) / den;
}

double BasicFunc::studentttest(const double* a, const double* b, int n)
{
    // Paired t statistic: mean difference over its standard error.
    if (n < 2) return 0.0;
    double ma = 0, mb = 0;
    for (int i = 0; i < n; i++) {
        ma += a[i];
        mb += b[i];
    }
    ma /= n;
    mb /= n;
    double s = 0;
    for (int i = 0; i < n; i++) {
        double d = (a[i] - ma) - (b[i] - mb);
        s += d * d;
    }
    double dm = ma - mb;
    if (s == 0.0) {
        if (dm == 0.0) return 0.0;
        return dm > 0 ? std::numeric_limits<double>::infinity()
                      : -std::numeric_limits<double>::infinity();
    }
    return dm / std::sqrt(s / (n * (n - 1.0)));
}

void BasicFunc::linearregression(const double* x, const double* y, int n, double* a, double* b, double* sd)
{
    // Normal equations of y = a + b x.
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int i = 0; i < n; i++) {
        sx += x[i];
        sxx += x[i] * x[i];
        sy += y[i];
        sxy += x[i] * y[i];
    }
    double m[4] = {static_cast<double>(n), sx, sx, sxx};
    if (!rinv(m, 2)) {
        *a = 0;
        *b = 0;
        *sd = 0;
        return;
    }
    *a = m[0] * sy + m[1] * sxy;
    *b = m[2] * sy + m[3] * sxy;
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; i++) {
        double r = *b * x[i] + *a - y[i];
        s1 += r;
        s2 += r * r;
    }
    s1 /= n;
    s2 /= n;
    double v = s2 - s1 * s1;
    *sd = v > 0 ? std::sqrt(v) : 0.0;
}

void BasicFunc::calcfpfn(const double* p, const double* t, double pcut, double tcut, int n, double* fpr,
                         double* fnr)
{
    double tp = 0, tn = 0, fp = 0, fn = 0;
    for (int i = 0; i < n; i++) {
        bool pos = t[i] >= tcut;
        bool pred = p[i] >= pcut;
        if (pos && pred) tp += 1;
        else if (pos) fn += 1;
        else if (pred) fp += 1;
        else tn += 1;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *fpr = (fp + tn > 0) ? fp / (fp + tn) : nan;
    *fnr = (fn + tp > 0) ? fn / (fn + tp) : nan;
}

namespace {

// Matthews correlation; all products in double so large counts cannot
// overflow. A zero denominator counts as 1.
double mcc(double tp, double tn, double fp, double fn)
{
    double den = (fp + tn) * (fp + tp) * (fn + tp) * (fn + tn);
    if (den == 0.0) den = 1.0;
    return (tp * tn - fp * fn) / std::sqrt(den);
}

} // namespace

double BasicFunc::calcmcc(int tp, int tn, int fp, int fn) { return mcc(tp, tn, fp, fn); }

double BasicFunc::findmccbest(const double* score, const double* label, double cut, int n, double* best)
{
    // Best Matthews coefficient over every score taken as threshold (predicted
    // positive: score >= threshold; positive: label >= cut). The first
    // threshold with the strictly highest coefficient is written to best.
    if (n < 1) return -1.0;
    std::vector<double> sorted(score, score + n);
    std::vector<int> idx(n);
    for (int i = 0; i < n; i++) idx[i] = i;
    rqck(sorted.data(), n, idx.data());
    double top = -1.0;
    for (int k = 0; k < n; k++) {
        double cutoff = sorted[k];
        double tp = 0, tn = 0, fp = 0, fn = 0;
        for (int i = 0; i < n; i++) {
            bool pos = label[i] >= cut;
            bool pred = score[i] >= cutoff;
            if (pos && pred) tp += 1;
            else if (pos) fn += 1;
            else if (pred) fp += 1;
            else tn += 1;
        }
        double c = mcc(tp, tn, fp, fn);
        if (c > top) {
            top = c;
            *best = cutoff;
        }
    }
    return top;
}
