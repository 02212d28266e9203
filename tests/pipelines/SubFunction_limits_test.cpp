// Limits and restraint schedule of the main-chain run.

#include <gtest/gtest.h>

#include "pipelines/SubFunction.h"

namespace {

// Hours of -1, 0, 24 and 30 all fall back to 86400 seconds shown as 24 hours; inside that range
// the limit is hours x 3600, so 0.5 gives 1800.
TEST(RunLimits, HoursOutsideZeroToTwentyFourSelectTwentyFourHours)
{
    struct { double hours; double limit; double shown; } cases[] = {
        {-1.0, 86400, 24}, {0.0, 86400, 24}, {24.0, 86400, 24}, {30.0, 86400, 24},
        {0.5, 1800, 0.5}, {23.5, 84600, 23.5}, {0.001, 3.6, 0.001},
    };
    for (const auto& c : cases) {
        runlimits lim = SubFunction::calcrunlimits(34, c.hours);
        EXPECT_DOUBLE_EQ(lim.timelimit, c.limit) << c.hours;
        EXPECT_DOUBLE_EQ(lim.timeshown, c.shown) << c.hours;
    }
}

TEST(RunLimits, CyclesAndRejectionLimitFollowTheLength)
{
    // Cycles are 30,000,000 divided by the length and truncated, so 7 gives 4285714, while length
    // 0 keeps the full count; the rejection limit is 1000 per residue.
    struct { int L; int cycles; int cutnum; } cases[] = {
        {0, 30000000, 0}, {1, 30000000, 1000}, {7, 4285714, 7000},
        {108, 277777, 108000}, {312, 96153, 312000},
    };
    for (const auto& c : cases) {
        runlimits lim = SubFunction::calcrunlimits(c.L, -1.0);
        EXPECT_EQ(lim.cycles, c.cycles) << c.L;
        EXPECT_EQ(lim.cutnum, c.cutnum) << c.L;
    }
}

TEST(RunLimits, WeightGrowsByEightPercentUpToTwentyThousand)
{
    EXPECT_DOUBLE_EQ(SubFunction::raiseweight(5000), 5400);
    double wt = 5000;
    int snapshots = 0;
    // Each raise multiplies by 1.08 and caps at 20,000, so the last of the 19 steps is clipped to
    // exactly 20,000.
    while (wt < 20000) {
        double next = SubFunction::raiseweight(wt);
        ASSERT_GT(next, wt);
        wt = next;
        snapshots++;
    }
    EXPECT_EQ(wt, 20000);
    EXPECT_EQ(snapshots, 19);  // 5000 x 1.08^18 < 20,000 < 5000 x 1.08^19
    EXPECT_EQ(SubFunction::raiseweight(20000), 20000);
}

}  // namespace
