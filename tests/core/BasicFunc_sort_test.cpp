// Cumulative-table lookups and sorting with a parallel index array.

#include "core/BasicFunc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// getmovetype returns the i with cum[i] <= x < cum[i+1]: 0.6 lies in [0.5, 0.75) and gives 3. x at
// 1.0 or above, x below 0, and n = 0 all return 0.
TEST(BasicFuncSort, CumulativeLookups)
{
    BasicFunc bf;
    double cum[7] = {0, 0.1, 0.25, 0.5, 0.75, 1, 1};
    struct {
        double x;
        int want;
    } cases[] = {{0.1, 1}, {1.0, 0}, {0.0, 0}, {0.6, 3}, {0.99, 4}, {-0.5, 0}};
    for (auto& c : cases) EXPECT_EQ(bf.getmovetype(cum, 6, c.x), c.want) << c.x;
    EXPECT_EQ(bf.getmovetype(cum, 0, 0.05), 0);

    // findpos2 searches an ascending array between two indices and returns the first index whose
    // value is at least x: 0.3 gives 1, 0.31 gives 2. An x above every value is clamped to the
    // upper index 3. The double and float overloads must agree.
    double a[4] = {0.1, 0.3, 0.6, 1.0};
    float af[4] = {0.1f, 0.3f, 0.6f, 1.0f};
    struct {
        double x;
        int want;
    } pos2[] = {{0.3, 1}, {0.95, 3}, {2, 3}, {0.05, 0}, {0.31, 2}, {0.6, 2}};
    for (auto& c : pos2) {
        EXPECT_EQ(bf.findpos2(a, 0, 3, c.x), c.want) << c.x;
        EXPECT_EQ(bf.findpos2(af, 0, 3, (float)c.x), c.want) << c.x;
    }
    // A range of a single index returns that index.
    EXPECT_EQ(bf.findpos2(a, 2, 2, 0.0), 2);

    double p[3] = {1, 2, 3};
    // posinarray returns the last index whose value is not above x, and -1 when x is below the
    // first value.
    EXPECT_EQ(bf.posinarray(p, 3, 0.5), -1);
    EXPECT_EQ(bf.posinarray(p, 3, 2.5), 1);
    EXPECT_EQ(bf.posinarray(p, 3, 7), 2);
    // With n = 0 the result is 0.
    EXPECT_EQ(bf.posinarray(p, 0, 7), 0);
    // Long tables: the last entry not above x.
    std::mt19937 g(1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> t(257);
    for (double& v : t) v = u(g);
    std::sort(t.begin(), t.end());
    for (int i = 0; i < 500; i++) {
        double x = u(g);
        // The reference is upper_bound minus one, which is the last position with t[i] <= x, or -1
        // below the table.
        int want = int(std::upper_bound(t.begin(), t.end(), x) - t.begin()) - 1;
        EXPECT_EQ(bf.posinarray(t.data(), (int)t.size(), x), want);
    }
}

// findpos on a descending array returns the first index whose value is at most x: 6 gives 2 (value
// 5), and 7 gives 1 because equality counts.
TEST(BasicFuncSort, DescendingBisection)
{
    BasicFunc bf;
    double a[5] = {9, 7, 5, 3, 1};
    EXPECT_EQ(bf.findpos(a, 0, 4, 6), 2);
    EXPECT_EQ(bf.findpos(a, 0, 4, 10), 0);
    EXPECT_EQ(bf.findpos(a, 0, 4, 7), 1);
    EXPECT_EQ(bf.findpos(a, 0, 4, 2), 4);
    // x = 0 is below 5, the smallest value in a[0..2], so the call prints "some wrong order" and
    // returns the upper index 2.
    testing::internal::CaptureStdout();
    EXPECT_EQ(bf.findpos(a, 0, 2, 0), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "some wrong order\n");
}

namespace {

// Checks three things: a is ascending, each value equals orig at its carried index, and idx is a
// permutation of 0 to n-1.
void expectsorted(const std::vector<double>& orig, const std::vector<double>& a,
                  const std::vector<int>& idx)
{
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i], orig[idx[i]]);
        if (i > 0) {
            EXPECT_LE(a[i - 1], a[i]);
        }
    }
    std::vector<int> s = idx;
    std::sort(s.begin(), s.end());
    for (size_t i = 0; i < s.size(); i++) EXPECT_EQ(s[i], (int)i);
}

} // namespace

TEST(BasicFuncSort, QuickSortKeepsIndexInStep)
{
    BasicFunc bf;
    std::mt19937 g(2);
    // Halving draws from 0 to 20 gives only 21 distinct values between 0 and 10, so ties are
    // frequent.
    std::uniform_int_distribution<int> u(0, 20); // many ties
    // The sizes cover empty and one-element arrays, both sides of 10, and a large odd size.
    for (int n : {0, 1, 2, 10, 11, 12, 50, 333}) {
        std::vector<double> a(n);
        for (double& v : a) v = u(g) * 0.5;
        std::vector<double> orig = a;
        std::vector<int> idx(n);
        for (int i = 0; i < n; i++) idx[i] = i;
        bf.rqck(a.data(), n, idx.data());
        expectsorted(orig, a, idx);
        if (n <= 10) { // bubble sort only: ties keep their order
            for (int i = 1; i < n; i++) {
                if (a[i] == a[i - 1]) {
                    EXPECT_LT(idx[i - 1], idx[i]) << i;
                }
            }
        }

        // arrinv reverses the array and its index together, so the ascending result becomes
        // descending and each value keeps its index.
        bf.arrinv(a.data(), n, idx.data());
        for (int i = 1; i < n; i++) EXPECT_GE(a[i - 1], a[i]);
        for (int i = 0; i < n; i++) EXPECT_EQ(a[i], orig[idx[i]]);
    }
}

// rsplit picks a pivot from the first, middle and last values. It moves the pivot to position m,
// returned through the pointer, with values not above it to the left and not below it to the
// right, and keeps idx in step.
TEST(BasicFuncSort, SplitPivotRule)
{
    BasicFunc bf;
    struct {
        std::vector<double> a;
        double pivot;
    } cases[] = {
        {{5, 1, 9, 3, 7}, 5}, // last above first: the first
        {{9, 1, 3, 8, 4}, 4}, // middle <= last <= first: the last
        {{9, 1, 6, 8, 4}, 6}, // last <= middle <= first: the middle
        {{2, 2, 2, 2}, 2},
    };
    for (auto& c : cases) {
        int n = (int)c.a.size(), m;
        std::vector<int> idx(n);
        for (int i = 0; i < n; i++) idx[i] = i;
        std::vector<double> orig = c.a;
        bf.rsplit(c.a.data(), n, &m, idx.data());
        EXPECT_EQ(c.a[m], c.pivot);
        for (int i = 0; i < m; i++) EXPECT_LE(c.a[i], c.pivot);
        for (int i = m + 1; i < n; i++) EXPECT_GE(c.a[i], c.pivot);
        for (int i = 0; i < n; i++) EXPECT_EQ(c.a[i], orig[idx[i]]);
    }
}

// The char* overload orders by strcmp but swaps the characters between the buffers rather than the
// pointers.
TEST(BasicFuncSort, StringSortMovesContents)
{
    BasicFunc bf;
    std::mt19937 g(3);
    std::uniform_int_distribution<int> len(0, 10), ch('a', 'e');
    for (int n : {5, 11, 40}) {
        // Each buffer is 26 zero bytes, so a string of at most 10 letters always stays terminated.
        std::vector<std::vector<char>> buf(n, std::vector<char>(26, 0));
        std::vector<char*> ptr(n);
        std::vector<std::string> orig(n);
        for (int i = 0; i < n; i++) {
            int l = len(g);
            for (int k = 0; k < l; k++) buf[i][k] = (char)ch(g);
            ptr[i] = buf[i].data();
            orig[i] = ptr[i];
        }
        std::vector<char*> keep = ptr;
        std::vector<int> idx(n);
        for (int i = 0; i < n; i++) idx[i] = i;
        bf.rqck(ptr.data(), n, idx.data());
        EXPECT_EQ(ptr, keep); // the pointers stay, the contents move
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(std::string(ptr[i]), orig[idx[i]]);
            if (i > 0) {
                EXPECT_LE(std::strcmp(ptr[i - 1], ptr[i]), 0);
            }
        }
    }
}

// partbub2 fills the first k slots with the k largest values in descending order, with their
// indices.
TEST(BasicFuncSort, PartialSortKeepsLargest)
{
    BasicFunc bf;
    std::mt19937 g(4);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int k : {1, 3, 7, 20}) {
        int n = 50;
        std::vector<double> a(n);
        for (double& v : a) v = u(g);
        std::vector<double> orig = a;
        std::vector<int> idx(n);
        for (int i = 0; i < n; i++) idx[i] = i;
        bf.partbub2(a.data(), n, idx.data(), k);
        std::vector<double> desc = orig;
        std::sort(desc.rbegin(), desc.rend());
        for (int i = 0; i < k; i++) {
            EXPECT_EQ(a[i], desc[i]);
            EXPECT_EQ(a[i], orig[idx[i]]);
        }
        for (int i = k; i < n; i++) EXPECT_EQ(a[i], orig[i]); // the tail is left alone
    }
    // partbub3 with k >= n sorts everything ascending.
    std::vector<double> a = {3, 1, 2, 5, 4};
    std::vector<int> idx = {0, 1, 2, 3, 4};
    bf.partbub3(a.data(), 5, idx.data(), 5);
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 0, 4, 3}));
}
