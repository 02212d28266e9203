// Seeding of a run from its seed number.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "core/Random.h"
#include "pipelines/SubFunction.h"
#include "pipelines/seedrun.h"

namespace {

const seedplan& plan() { return SubFunction::seeds; }

// The first draws of a run seeded with ran_num.
std::vector<double> firstdraws(int ran_num, int count = 4)
{
    seedrun(ran_num, plan());
    std::vector<double> v;
    for (int k = 0; k < count; k++) v.push_back(Random());
    return v;
}

TEST(SeedRun, StreamSeedAndStreamFollowTheSeedNumber)
{
    struct { int ran_num; int32_t seed; int stream; } cases[] = {
        {5, 43, 5},            // q 0
        {300, 1064, 44},       // q 1: 1021 + 43
        {256, 1064, 0},
        {-1, 43, 255},         // remainder -1 keeps its low eight bits
        {-255, 43, 1},
        {INT_MAX, static_cast<int32_t>((8388607LL * 1021 + 43) % 2147483647), 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seedstreamvalue(c.ran_num, plan()), c.seed) << c.ran_num;
        EXPECT_EQ(seedstreamindex(c.ran_num), c.stream) << c.ran_num;
    }
    // Below -255 the stream seed is negative: the generator takes the clock.
    EXPECT_LT(seedstreamvalue(-300, plan()), 0);
    EXPECT_EQ(seedstreamindex(-300), 212);
    EXPECT_LT(seedstreamvalue(INT_MIN, plan()), 0);
}

TEST(SeedRun, StreamSeedIsNeverZeroForAnyPositiveQuotient)
{
    // A stream seed of 0 would leave the stream on the generator's default.
    for (int q = 0; q <= INT_MAX / 256; q++) {
        int32_t v = seedstreamvalue(q * 256, plan());
        ASSERT_GT(v, 0) << q;
    }
}

TEST(SeedRun, StreamZeroRunsAsTheUnplantedStreamWould)
{
    // Seeds that are multiples of 256 draw from stream 0 seeded with v,
    // exactly as PutSeed(v) on stream 0 does.
    for (int ran_num : {0, 256, 512 * 1000}) {
        std::vector<double> ours = firstdraws(ran_num);
        SelectStream(0);
        PutSeed(seedstreamvalue(ran_num, plan()));
        for (double d : ours) EXPECT_EQ(Random(), d) << ran_num;
    }
}

TEST(SeedRun, SameSeedRepeatsDistinctSeedsDiffer)
{
    std::set<std::vector<double>> seen;
    for (int ran_num = 0; ran_num < 600; ran_num++) {
        std::vector<double> d = firstdraws(ran_num);
        EXPECT_EQ(d, firstdraws(ran_num)) << ran_num;
        EXPECT_TRUE(seen.insert(d).second) << "seed " << ran_num << " repeats another seed";
    }
    // Negative seeds down to -255 repeat too; -k shares its stream with 256 - k.
    for (int ran_num = -255; ran_num < 0; ran_num++) {
        EXPECT_EQ(firstdraws(ran_num), firstdraws(ran_num)) << ran_num;
        EXPECT_EQ(firstdraws(ran_num), firstdraws(256 + ran_num)) << ran_num;
    }
}

}  // namespace
