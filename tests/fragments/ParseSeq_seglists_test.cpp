// Ranked template-segment lists: binary search, partial sort and the two
// insertion rules, checked against stable sorts of random score streams
// with many ties.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragments/segtools.h"

namespace {

// Each record gets its input index as start, so a test can tell after sorting or inserting which
// input record ended up in each place.
std::vector<seginfo> recs(const std::vector<float>& scores)
{
    std::vector<seginfo> v(scores.size());
    for (size_t i = 0; i < v.size(); i++) {
        v[i] = seginfo();
        v[i].score = scores[i];
        v[i].start = (int)i;   // identity of the record
    }
    return v;
}

// Random scores drawn from a few values, so that ties are frequent.
std::vector<float> stream(std::mt19937& g, int n, int values)
{
    // Scores are multiples of 0.5 from 0 to (values - 1) x 0.5; values 4 gives only 0, 0.5, 1.0
    // and 1.5, so long streams repeat scores often.
    std::uniform_int_distribution<int> d(0, values - 1);
    std::vector<float> s((size_t)n);
    for (float& x : s) x = 0.5f * (float)d(g);
    return s;
}

// A range of one record, [0, 0], returns place 0 whichever side x falls on, but an x above its
// only score also prints "Wrong order".
TEST(SegLists, FindposEdgeCases)
{
    ParseSeq ps;
    std::vector<seginfo> one = recs({2.0f});
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.findpos(one.data(), 0, 0, 3.0f), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Wrong order"), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.findpos(one.data(), 0, 0, 1.0f), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // For 2.0 any of places 1 to 3 is accepted, since all three hold 2; 2.5 must land at 4, the
    // first score above it, and 7.9 at 6, the place of 8.
    std::vector<seginfo> l = recs({1, 2, 2, 2, 3, 5, 8});
    struct {
        float x;
        int lo, hi;   // any place in [lo, hi] keeps the list ascending and holds x when present
    } cases[] = {{0.5f, 0, 0}, {1.0f, 0, 0}, {2.0f, 1, 3}, {2.5f, 4, 4}, {4.0f, 5, 5}, {7.9f, 6, 6}};
    for (auto& c : cases) {
        int p = ps.findpos(l.data(), 0, 6, c.x);
        EXPECT_GE(p, c.lo) << c.x;
        EXPECT_LE(p, c.hi) << c.x;
    }
}

// Each case compares the first min(k, n) records with a stable sort of the scores; in {7, 12, 3} k
// exceeds n, so all 7 records are checked, and {201, 200, 1000} leaves one record out.
TEST(SegLists, PartialSortKeepsTheKLowestInOrder)
{
    ParseSeq ps;
    std::mt19937 g(12345);
    struct {
        int n, k, values;
    } cases[] = {{1, 1, 3}, {5, 1, 2}, {10, 3, 2}, {50, 10, 4}, {300, 200, 7}, {1000, 200, 20},
                 {7, 12, 3}, {201, 200, 1000}};
    for (auto& c : cases)
        for (int rep = 0; rep < 20; rep++) {
            std::vector<float> s = stream(g, c.n, c.values);
            std::vector<seginfo> r = recs(s);
            std::vector<int> order((size_t)c.n);
            std::iota(order.begin(), order.end(), 0);
            testing::internal::CaptureStdout();
            // order starts as the identity, so after sorting each entry must name the input record
            // now in the same place.
            ps.partbub2(r.data(), c.n, order.data(), c.k);
            EXPECT_EQ(testing::internal::GetCapturedStdout().find("Wrong order"), std::string::npos);
            std::vector<float> sorted = s;
            std::stable_sort(sorted.begin(), sorted.end());
            int front = std::min(c.k, c.n);
            std::vector<int> seen;
            for (int p = 0; p < front; p++) {
                ASSERT_EQ(r[(size_t)p].score, sorted[(size_t)p]) << "n " << c.n << " k " << c.k;
                // the record and its order entry moved together
                EXPECT_EQ(r[(size_t)p].start, order[(size_t)p]);
                seen.push_back(order[(size_t)p]);
            }
            // Sorted, the kept order entries must hold no repeat, so no input record was copied
            // into two kept places.
            std::sort(seen.begin(), seen.end());
            EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
        }
}

TEST(SegLists, PartialSortDropsTheLastKeptForABetterLateRecord)
{
    ParseSeq ps;
    // With k 3, records 3, 1 and 2 fill the kept part; the late 0.5 beats the worst kept score 3,
    // goes to the front and pushes 3 out, leaving 0.5, 1, 2.
    std::vector<seginfo> r = recs({3, 1, 2, 0.5f});
    std::vector<int> order = {0, 1, 2, 3};
    ps.partbub2(r.data(), 4, order.data(), 3);
    EXPECT_EQ(r[0].start, 3);
    EXPECT_EQ(r[1].start, 1);
    EXPECT_EQ(r[2].start, 2);
    EXPECT_EQ(order[0], 3);
    // the later record itself stays where it was
    EXPECT_EQ(r[3].start, 3);
}

// Each inserted record takes the name and list index passed in and the ss and aa letters of the
// three rows; equal scores keep their arrival order, which is what the stable sort of indices
// reproduces.
TEST(SegLists, AscendingInsertionEqualsStableSortPrefix)
{
    std::mt19937 g(777);
    ssef rows[3] = {};
    for (int k = 0; k < 3; k++) {
        rows[k].ss = "HEC"[k];
        rows[k].aa = "ACD"[k];
    }
    for (int K : {1, 2, 5, 30})
        for (int rep = 0; rep < 30; rep++) {
            // Stream lengths run from 1 to 88, so most lists overflow K while the first few do not
            // fill it.
            std::vector<float> s = stream(g, 1 + rep * 3, 4);
            std::vector<seginfo> list((size_t)K);
            for (auto& x : list) {
                x = seginfo();
                x.start = -7;   // caller's contents
            }
            int c = 0;
            for (size_t i = 0; i < s.size(); i++)
                segtools::insertasc(list.data(), c, K, "1abcA", (int)i, s[i], rows, 3, 9);
            std::vector<int> idx(s.size());
            std::iota(idx.begin(), idx.end(), 0);
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return s[(size_t)a] < s[(size_t)b]; });
            int want = std::min(K, (int)s.size());
            ASSERT_EQ(c, want);
            for (int p = 0; p < want; p++) {
                EXPECT_EQ(list[(size_t)p].start, idx[(size_t)p]);
                EXPECT_STREQ(list[(size_t)p].name, "1abcA");
                EXPECT_EQ(list[(size_t)p].listind, 9);
                EXPECT_EQ(std::string(list[(size_t)p].ss, 3), "HEC");
                EXPECT_EQ(std::string(list[(size_t)p].seq, 3), "ACD");
            }
            // Places past the fill count are never written, so the -7 set before the inserts must
            // survive.
            for (int p = want; p < K; p++) EXPECT_EQ(list[(size_t)p].start, -7);
        }
}

TEST(SegLists, FullListRejectsAnEqualScore)
{
    std::vector<seginfo> list(2);
    int c = 0;
    segtools::insertasc(list.data(), c, 2, "a", 0, 1.0f, nullptr, 0, -1);
    segtools::insertasc(list.data(), c, 2, "b", 1, 2.0f, nullptr, 0, -1);
    // A full list returns -1 for a score equal to its last one and leaves "b" in place; 0.0 then
    // goes to place 0, shifting "a" to place 1 and dropping "b".
    EXPECT_EQ(segtools::insertasc(list.data(), c, 2, "c", 2, 2.0f, nullptr, 0, -1), -1);
    EXPECT_STREQ(list[1].name, "b");
    EXPECT_EQ(segtools::insertasc(list.data(), c, 2, "d", 3, 0.0f, nullptr, 0, -1), 0);
    EXPECT_STREQ(list[0].name, "d");
    EXPECT_STREQ(list[1].name, "a");
}

TEST(SegLists, VoteListIsDescendingWithLaterTiesFirst)
{
    std::mt19937 g(99);
    for (int cap : {1, 3, 200})
        for (int rep = 0; rep < 20; rep++) {
            std::vector<float> s = stream(g, 1 + rep * 15, 5);
            std::vector<seginfo> list((size_t)cap);
            int c = 0;
            for (size_t i = 0; i < s.size(); i++) {
                std::string name = std::to_string(i);
                segtools::insertdesc(list.data(), c, cap, name.c_str(), s[i]);
            }
            // Expected: descending, and among equal scores the later first.
            std::vector<int> idx(s.size());
            std::iota(idx.begin(), idx.end(), 0);
            // Reversing the indices before the descending stable sort puts later records ahead of
            // earlier ones among equal scores, the order insertdesc is expected to give.
            std::reverse(idx.begin(), idx.end());
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return s[(size_t)a] > s[(size_t)b]; });
            int want = std::min(cap, (int)s.size());
            ASSERT_EQ(c, want);
            for (int p = 0; p < want; p++)
                EXPECT_EQ(std::string(list[(size_t)p].name), std::to_string(idx[(size_t)p]));
        }
}

}  // namespace
