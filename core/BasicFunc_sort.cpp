// Lookup in cumulative and sorted tables, and sorting with a parallel index
// array. The Monte Carlo moves call the lookups once per step, so they
// allocate nothing.

#include "core/BasicFunc.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

int BasicFunc::getmovetype(const double* cum, int n, double x)
{
    // First interval [cum[i], cum[i+1]) holding x; reads cum[0..n].
    for (int i = 0; i < n; i++)
        if (cum[i] <= x && x < cum[i + 1]) return i;
    return 0;
}

namespace {

// First slot of the ascending range a[lo..hi] holding a value >= x; a[hi]
// itself is never read, so hi answers for any x above a[hi-1].
template <class T>
int bisectascending(const T* a, int lo, int hi, T x)
{
    while (true) {
        if (lo >= hi) return hi;
        if (lo == hi - 1) return (a[lo] >= x) ? lo : hi;
        int mid = (lo + hi) / 2;
        if (a[mid] == x) return mid;
        if (a[mid] < x) lo = mid + 1;
        else hi = mid;
    }
}

} // namespace

int BasicFunc::findpos2(const double* a, int lo, int hi, double x) { return bisectascending(a, lo, hi, x); }

int BasicFunc::findpos2(const float* a, int lo, int hi, float x) { return bisectascending(a, lo, hi, x); }

int BasicFunc::posinarray(const double* a, int n, double x)
{
    // Index of the last entry not above x in an ascending array: -1 below the
    // first entry, n-1 above the last.
    if (n <= 0) return 0;
    if (n == 1) return (a[0] <= x) ? 0 : -1;
    if (n == 2) {
        if (a[0] > x) return -1;
        if (a[1] < x) return 1;
        return 0;
    }
    int h = n / 2;
    if (a[h] <= x) return h + posinarray(a + h, n - h, x);
    return posinarray(a, h + 1, x);
}

int BasicFunc::findpos(const double* a, int lo, int hi, double x)
{
    // Bisection over a range sorted in descending order: the slot where x
    // belongs (first entry not above x).
    while (true) {
        if (lo >= hi) {
            if (a[lo] > x) std::printf("some wrong order\n");
            return lo;
        }
        if (hi == lo + 1) return (x >= a[lo]) ? lo : hi;
        int mid = (lo + hi) / 2;
        if (a[mid] == x) return mid;
        if (x < a[mid]) lo = mid + 1;
        else hi = mid;
    }
}

void BasicFunc::rbub(double* a, int n, int* idx)
{
    // Cocktail-shaker sort, ascending; equal values are never exchanged.
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        int j = hi - 1;
        hi = 0;
        for (int i = lo; i <= j; i++)
            if (a[i] > a[i + 1]) {
                std::swap(a[i], a[i + 1]);
                std::swap(idx[i], idx[i + 1]);
                hi = i;
            }
        j = lo + 1;
        lo = 0;
        for (int i = hi; i >= j; i--)
            if (a[i - 1] > a[i]) {
                std::swap(a[i - 1], a[i]);
                std::swap(idx[i - 1], idx[i]);
                lo = i;
            }
    }
}

namespace {

// Pivot slot: the median of first, middle and last when last <= first,
// otherwise the first.
template <class Less>
int pivotslot(int n, Less le)
{
    int f = 0, l = n - 1, c = (n - 1) / 2;
    if (le(l, f) && le(c, l)) return l;
    if (!le(c, f) || !le(l, c)) return f;
    return c;
}

} // namespace

void BasicFunc::rsplit(double* a, int n, int* m, int* idx)
{
    int ps = pivotslot(n, [a](int i, int j) { return a[i] <= a[j]; });
    double t = a[ps];
    int ti = idx[ps];
    a[ps] = a[0];
    idx[ps] = idx[0];
    int i = 0, j = n - 1;
    while (i != j) {
        while (i < j && a[j] >= t) j--;
        if (i < j) {
            a[i] = a[j];
            idx[i] = idx[j];
            i++;
            while (i < j && a[i] <= t) i++;
            if (i < j) {
                a[j] = a[i];
                idx[j] = idx[i];
                j--;
            }
        }
    }
    a[i] = t;
    idx[i] = ti;
    *m = i;
}

void BasicFunc::rqck(double* a, int n, int* idx)
{
    if (n > 10) {
        int m;
        rsplit(a, n, &m, idx);
        rqck(a, m, idx);
        rqck(a + m + 1, n - m - 1, idx + m + 1);
    } else {
        rbub(a, n, idx);
    }
}

// String forms: the contents move (each string shorter than 26 bytes, every
// buffer large enough for any other string of the array); the pointers stay.
namespace {

// Copies a string's contents into another slot; a slot onto itself is a no-op.
void copystr(char* dst, const char* src)
{
    if (dst != src) std::memmove(dst, src, std::strlen(src) + 1);
}

void swapstr(char* a, char* b)
{
    std::string t(a);
    copystr(a, b);
    copystr(b, t.c_str());
}

} // namespace

void BasicFunc::rbub(char** a, int n, int* idx)
{
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        int j = hi - 1;
        hi = 0;
        for (int i = lo; i <= j; i++)
            if (std::strcmp(a[i], a[i + 1]) > 0) {
                swapstr(a[i], a[i + 1]);
                std::swap(idx[i], idx[i + 1]);
                hi = i;
            }
        j = lo + 1;
        lo = 0;
        for (int i = hi; i >= j; i--)
            if (std::strcmp(a[i - 1], a[i]) > 0) {
                swapstr(a[i - 1], a[i]);
                std::swap(idx[i - 1], idx[i]);
                lo = i;
            }
    }
}

void BasicFunc::rsplit(char** a, int n, int* m, int* idx)
{
    int ps = pivotslot(n, [a](int i, int j) { return std::strcmp(a[i], a[j]) <= 0; });
    std::string t(a[ps]);
    int ti = idx[ps];
    copystr(a[ps], a[0]);
    idx[ps] = idx[0];
    int i = 0, j = n - 1;
    while (i != j) {
        while (i < j && std::strcmp(a[j], t.c_str()) >= 0) j--;
        if (i < j) {
            copystr(a[i], a[j]);
            idx[i] = idx[j];
            i++;
            while (i < j && std::strcmp(a[i], t.c_str()) <= 0) i++;
            if (i < j) {
                copystr(a[j], a[i]);
                idx[j] = idx[i];
                j--;
            }
        }
    }
    copystr(a[i], t.c_str());
    idx[i] = ti;
    *m = i;
}

void BasicFunc::rqck(char** a, int n, int* idx)
{
    if (n > 10) {
        int m;
        rsplit(a, n, &m, idx);
        if (m == 0) {
            rbub(a, n, idx);
            return;
        }
        rqck(a, m, idx);
        rqck(a + m + 1, n - m - 1, idx + m + 1);
    } else {
        rbub(a, n, idx);
    }
}

void BasicFunc::arrinv(double* a, int n, int* idx)
{
    for (int i = 0, j = n - 1; i < j; i++, j--) {
        std::swap(a[i], a[j]);
        std::swap(idx[i], idx[j]);
    }
}

void BasicFunc::partbub2(double* a, int n, int* idx, int k)
{
    // The k largest values into a[0..k-1], descending.
    if (k > n) k = n;
    if (k < 1) return;
    for (int i = 1; i < k; i++)
        for (int j = i; j < k; j++)
            if (a[j] > a[i - 1]) {
                std::swap(a[j], a[i - 1]);
                std::swap(idx[j], idx[i - 1]);
            }
    for (int m = k; m < n; m++) {
        if (!(a[m] > a[k - 1])) continue;
        int pos = findpos(a, 0, k - 1, a[m]);
        for (int j = k - 1; j > pos; j--) {
            a[j] = a[j - 1];
            idx[j] = idx[j - 1];
        }
        a[pos] = a[m];
        idx[pos] = idx[m];
    }
}

void BasicFunc::partbub3(double* a, int n, int* idx, int k)
{
    if (n < 1) return;
    if (k >= n) {
        rbub(a, n, idx);
        return;
    }
    int lim = (2 * k > 200) ? 2 * k : 200;
    if (lim > n) {
        partbub2(a, n, idx, k);
        return;
    }
    int m;
    rsplit(a, n, &m, idx);
    if (k > m + 1) {
        rqck(a, m, idx);
        partbub3(a + m + 1, n - m - 1, idx + m + 1, k - m - 1);
    } else {
        partbub3(a, m, idx, k);
    }
}
