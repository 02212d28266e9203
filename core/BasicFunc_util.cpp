// Small numeric and text utilities: grid smoothing, a modified Bessel
// function, colour ramps, angle bins, a random permutation, case conversion,
// directory-path fix-up and a statistic over a histogram file.

#include "core/BasicFunc.h"
#include "core/Random.h"
#include "core/fileio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

double BasicFunc::calcsmooth(double** g, int i, int j, int n)
{
    // 3 x 3 kernel (1 4 1 / 4 9 4 / 1 4 1) / 29 on a periodic n x n grid.
    static const double w[3][3] = {{1, 4, 1}, {4, 9, 4}, {1, 4, 1}};
    double sum = 0;
    for (int di = -1; di <= 1; di++)
        for (int dj = -1; dj <= 1; dj++) {
            int r = ((i + di) % n + n) % n;
            int c = ((j + dj) % n + n) % n;
            sum += w[di + 1][dj + 1] * g[r][c];
        }
    return sum / 29.0;
}

namespace {

// Polynomial approximations of I0 and I1 (Abramowitz and Stegun 9.8.1-9.8.4).
double besseli0(double x)
{
    double ax = std::fabs(x);
    if (ax < 3.75) {
        double t = (x / 3.75) * (x / 3.75);
        return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 +
               t * (0.0360768 + t * 0.0045813)))));
    }
    double t = 3.75 / ax;
    return (std::exp(ax) / std::sqrt(ax)) *
           (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 +
            t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

double besseli1(double x)
{
    double ax = std::fabs(x);
    double r;
    if (ax < 3.75) {
        double t = (x / 3.75) * (x / 3.75);
        r = ax * (0.5 + t * (0.87890594 + t * (0.51498869 + t * (0.15084934 + t * (0.02658733 +
             t * (0.00301532 + t * 0.00032411))))));
    } else {
        double t = 3.75 / ax;
        r = 0.02282967 + t * (-0.02895312 + t * (0.01787654 - t * 0.00420059));
        r = 0.39894228 + t * (-0.03988024 + t * (-0.00362018 + t * (0.00163801 +
            t * (-0.01031555 + t * r))));
        r *= std::exp(ax) / std::sqrt(ax);
    }
    return x < 0.0 ? -r : r;
}

} // namespace

double BasicFunc::bsl3(int n, double x)
{
    // Modified Bessel function of the first kind I_|n|(x).
    if (n < 0) n = -n;
    if (n == 0) return besseli0(x);
    if (n == 1) return besseli1(x);
    if (x == 0.0) return 0.0;
    // Miller's downward recurrence, normalised by I0.
    double tox = 2.0 / std::fabs(x);
    double bip = 0.0, bi = 1.0, ans = 0.0;
    int start = 2 * (n + static_cast<int>(std::lround(std::sqrt(40.0 * n))));
    for (int j = start; j > 0; j--) {
        double bim = bip + j * tox * bi;
        bip = bi;
        bi = bim;
        if (std::fabs(bi) > 1e10) {
            ans *= 1e-10;
            bi *= 1e-10;
            bip *= 1e-10;
        }
        if (j == n) ans = bip;
    }
    ans *= besseli0(x) / bi;
    return (x < 0.0 && (n & 1)) ? -ans : ans;
}

void BasicFunc::lutcolormap(float v, float* r, float* g, float* b)
{
    // Dark blue through cyan, yellow and red to dark red.
    if (v <= 0) {
        *r = 0, *g = 0, *b = 128.0f / 255.0f;
    } else if (v <= 0.125f) {
        *r = 0, *g = 0, *b = (128.0f + 1016.0f * v) / 255.0f;
    } else if (v <= 0.375f) {
        *r = 0, *g = 4.0f * (v - 0.125f), *b = 1;
    } else if (v <= 0.625f) {
        *r = 4.0f * (v - 0.375f), *g = 1, *b = 1 - *r;
    } else if (v <= 0.875f) {
        *r = 1, *g = 1 - 4.0f * (v - 0.625f), *b = 0;
    } else if (v < 1) {
        *r = (255.0f - 1016.0f * (v - 0.875f)) / 255.0f, *g = 0, *b = 0;
    } else {
        *r = 128.0f / 255.0f, *g = 0, *b = 0;
    }
}

void BasicFunc::lutcolormap2(float v, float* r, float* g, float* b)
{
    // Blue, cyan, green, yellow, red in four equal steps.
    if (v <= 0) {
        *r = 0, *g = 0, *b = 1;
    } else if (v <= 0.25f) {
        *r = 0, *g = 4 * v, *b = 1;
    } else if (v <= 0.5f) {
        *r = 0, *g = 1, *b = 2 - 4 * v;
    } else if (v <= 0.75f) {
        *r = 4 * v - 2, *g = 1, *b = 0;
    } else if (v < 1) {
        *r = 1, *g = 4 - 4 * v, *b = 0;
    } else {
        *r = 1, *g = 0, *b = 0;
    }
}

void BasicFunc::lutcolormap3(float v, float* r, float* g, float* b)
{
    // Blue, cyan, yellow, red in three equal steps.
    const float third = 1.0f / 3.0f;
    if (v <= 0) {
        *r = 0, *g = 0, *b = 1;
    } else if (v <= third) {
        *r = 0, *g = 3 * v, *b = 1;
    } else if (v <= 2 * third) {
        *r = 3 * (v - third), *g = 1, *b = 1 - *r;
    } else if (v < 1) {
        *r = 1, *g = 1 - 3 * (v - 2 * third), *b = 0;
    } else {
        *r = 1, *g = 0, *b = 0;
    }
}

int BasicFunc::angle2bin(double a)
{
    // Bond angles in degrees: one bin below 55, ten-degree bins up to 165,
    // one bin from 165 on.
    if (a < 55) return 0;
    if (a >= 165) return 12;
    return static_cast<int>((a - 45) / 10);
}

void BasicFunc::randseq(int* p, int n)
{
    for (int k = 0; k < n; k++) p[k] = k;
    for (int k = 0; k < n; k++) {
        int j = k + static_cast<int>(Random() * (n - k));
        int t = p[k];
        p[k] = p[j];
        p[j] = t;
    }
}

void BasicFunc::low2high(char* s, int from, int to)
{
    for (int i = from; i < to; i++)
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
}

void BasicFunc::high2low(char* s, int from, int to)
{
    for (int i = from; i < to; i++)
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
}

void BasicFunc::modpath(char* path)
{
    // A directory path ends in exactly one '/' (the buffer must have room for
    // one more character).
    size_t len = std::strlen(path);
    if (len == 0) return;
    if (path[len - 1] != '/') {
        path[len] = '/';
        path[len + 1] = '\0';
    } else if (len >= 2 && path[len - 2] == '/') {
        path[len - 1] = '\0';
    }
}

double BasicFunc::stdseg(const char* file, int from, int to)
{
    // Lines from..to of a histogram file hold "%d %d %d %d"; the fourth number
    // weighs position k (the line number). Prints and returns the weighted
    // spread of k.
    fileptr fp = openfile(file, "r");
    if (!fp) return -1;
    char line[300];
    for (int k = 0; k < from; k++)
        if (!readline(fp.get(), line, sizeof line)) break;
    double sw = 0, sk = 0, skk = 0;
    for (int k = from; k <= to; k++) {
        if (!readline(fp.get(), line, sizeof line)) break;
        int v1, v2, v3, w;
        if (std::sscanf(line, "%d %d %d %d", &v1, &v2, &v3, &w) != 4) continue;
        sw += w;
        sk += static_cast<double>(w) * k;
        skk += static_cast<double>(w) * k * k;
    }
    // Without any weight both values are undefined (NaN).
    double mean = (sw != 0) ? sk / sw : std::nan("");
    double var = skk / sw - mean * mean;
    double sd = (sw == 0) ? mean : (var > 0 ? std::sqrt(var) : 0.0);
    std::printf("mean %.2f std %.2f\n", mean, sd);
    return sd;
}
