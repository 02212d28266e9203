// Tests of the random-number streams.
//
// The generator state is global, so tests that need the state of a fresh
// program run in a re-executed child process (EXPECT_EXIT with the
// "threadsafe" death-test style); the child exits 0 when every check holds.

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kM = 2147483647;

std::int32_t seedof(int s)
{
    std::int32_t x;
    SelectStream(s);
    GetSeed(&x);
    return x;
}

// Runs body in a fresh process; the test passes when body returns true.
template <class F>
void infreshprocess(F body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(Random, SelfTestValues)
{
    ::testing::internal::CaptureStdout();
    bool ok = TestRandom();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "\n The implementation of rngs is correct.\n\n");

    // TestRandom leaves stream 1 selected and every stream planted from 1.
    std::int32_t x;
    GetSeed(&x);
    EXPECT_EQ(x, 22925);
    EXPECT_EQ(seedof(2), static_cast<std::int32_t>(22925LL * 22925 % kM));
    EXPECT_EQ(seedof(0), 1);

    // The check value on its own: stream 0 seeded with 1 after 10,000 draws.
    SelectStream(0);
    PutSeed(1);
    for (int i = 0; i < 10000; i++)
        Random();
    EXPECT_EQ(seedof(0), 399268537);
}

TEST(Random, FirstDrawFromStartState)
{
    infreshprocess([] {
        double expected = static_cast<double>(48271LL * 123456789 % kM) / 2147483647.0;
        return Random() == expected;
    });
}

TEST(Random, StreamZeroSelectionNeverPlants)
{
    // SelectStream(256) is stream 0 and must not plant: the later selection
    // of stream 1 then plants from the default seed, overwriting stream 0.
    infreshprocess([] {
        SelectStream(256);
        PutSeed(7);
        std::int32_t x0;
        GetSeed(&x0);
        bool ok = (x0 == 7);
        SelectStream(1);
        std::int32_t x1;
        GetSeed(&x1);
        ok = ok && (x1 == static_cast<std::int32_t>(22925LL * 123456789 % kM));
        ok = ok && (seedof(0) == 123456789);
        return ok;
    });
}

TEST(Random, FirstNonzeroSelectionPlantsOnce)
{
    infreshprocess([] {
        SelectStream(257);  // stream 1
        std::int32_t x;
        GetSeed(&x);
        bool ok = (x == static_cast<std::int32_t>(22925LL * 123456789 % kM));
        // Streams are planted now: later selections keep what was seeded.
        SelectStream(0);
        PutSeed(5);
        SelectStream(2);
        ok = ok && (seedof(0) == 5);
        return ok;
    });
}

TEST(Random, NegativeIndexKeepsLowByte)
{
    SelectStream(5);
    PutSeed(11);
    SelectStream(-251);  // low byte 5
    std::int32_t x;
    GetSeed(&x);
    EXPECT_EQ(x, 11);
    SelectStream(-1);  // stream 255
    PutSeed(99);
    EXPECT_EQ(seedof(255), 99);
}

TEST(Random, PlantSeedsJumpsBetweenStreamsAndKeepsCurrent)
{
    SelectStream(7);
    PlantSeeds(1);
    std::int32_t x;
    GetSeed(&x);
    // Stream 7 holds 22925^7 mod m and is still current.
    std::int64_t want = 1;
    for (int j = 0; j < 7; j++)
        want = want * 22925 % kM;
    EXPECT_EQ(x, want);
    // Every stream is the previous one times the jump multiplier.
    std::int32_t prev = seedof(0);
    for (int j = 1; j < 256; j++) {
        std::int32_t cur = seedof(j);
        ASSERT_EQ(cur, prev * 22925LL % kM) << "stream " << j;
        prev = cur;
    }
}

TEST(Random, PutSeedRules)
{
    struct Case {
        std::int32_t in;
        std::int32_t want;
        bool message;
    };
    const Case cases[] = {
        {5, 5, false},
        {2147483646, 2147483646, false},
        {0, 123456789, true},           // would block on a prompt: default instead
        {2147483647, 123456789, true},  // m reduces to 0
    };
    SelectStream(3);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        PutSeed(c.in);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::int32_t x;
        GetSeed(&x);
        EXPECT_EQ(x, c.want) << "PutSeed(" << c.in << ")";
        EXPECT_EQ(!out.empty(), c.message) << "PutSeed(" << c.in << ") printed: " << out;
        if (c.message) {
            EXPECT_NE(out.find("123456789"), std::string::npos);
            EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
        }
    }
}

TEST(Random, NegativeSeedComesFromClock)
{
    SelectStream(4);
    std::int64_t t0 = static_cast<std::int64_t>(std::time(nullptr)) % kM;
    PutSeed(-5);
    std::int64_t t1 = static_cast<std::int64_t>(std::time(nullptr)) % kM;
    std::int32_t x;
    GetSeed(&x);
    EXPECT_GE(x, t0);
    EXPECT_LE(x, t1);
}

TEST(Random, PutSeedChangesOnlyCurrentStream)
{
    SelectStream(9);
    PutSeed(1000);
    SelectStream(10);
    PutSeed(2000);
    EXPECT_EQ(seedof(9), 1000);
    EXPECT_EQ(seedof(10), 2000);
}

TEST(Random, SameSeedSameSequence)
{
    auto draw = [](int s, std::int32_t x) {
        SelectStream(s);
        PutSeed(x);
        std::vector<double> v;
        for (int i = 0; i < 100; i++)
            v.push_back(Random());
        return v;
    };
    std::vector<double> a = draw(17, 43);
    std::vector<double> b = draw(200, 1234);  // another stream in between
    std::vector<double> c = draw(17, 43);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
}

TEST(Random, NeverZeroOrOne)
{
    // The extreme states 1 and m-1 and their neighbourhoods, then a long run.
    SelectStream(6);
    const std::int32_t starts[] = {1, 2, 44488, 2147483646, 2147483645};
    for (std::int32_t s : starts) {
        PutSeed(s);
        for (int i = 0; i < 1000; i++) {
            double u = Random();
            ASSERT_GT(u, 0.0);
            ASSERT_LT(u, 1.0);
        }
    }
    PutSeed(987654321);
    double lo = 1.0, hi = 0.0;
    for (int i = 0; i < 200000; i++) {
        double u = Random();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        lo = u < lo ? u : lo;
        hi = u > hi ? u : hi;
    }
    EXPECT_LT(lo, 1e-4);
    EXPECT_GT(hi, 1 - 1e-4);
}

// Expected MT19937 outputs from an independent implementation (numpy's
// MT19937 bit generator loaded with the same seeded state):
//   /usr/bin/python3 -c "import numpy as np
//   mt=[s]; [mt.append((69069*mt[-1]) & 0xffffffff) for i in range(623)]
//   bg=np.random.MT19937(); bg.state={'bit_generator':'MT19937',
//     'state':{'key':np.array(mt,dtype=np.uint32),'pos':624}}
//   print(bg.random_raw(1000))"
TEST(Random, MersenneTwisterMatchesReference)
{
    struct Case {
        std::uint32_t seed;
        std::uint32_t first[3];
        std::uint32_t at623, at624, at999;  // across the state regeneration
    };
    const Case cases[] = {
        {4357, {3510405877u, 4290933890u, 2191955339u}, 730882493u, 2222118351u, 1309179303u},
        {13, {2577356109u, 1961929279u, 2697087698u}, 2379457025u, 422229168u, 2744789752u},
    };
    for (const Case& c : cases) {
        sgenrand(c.seed);
        std::vector<std::uint32_t> v;
        for (int i = 0; i < 1000; i++)
            v.push_back(genrand());
        EXPECT_EQ(v[0], c.first[0]);
        EXPECT_EQ(v[1], c.first[1]);
        EXPECT_EQ(v[2], c.first[2]);
        EXPECT_EQ(v[623], c.at623);
        EXPECT_EQ(v[624], c.at624);
        EXPECT_EQ(v[999], c.at999);
    }
}

TEST(Random, MersenneTwisterUnseededUses4357)
{
    infreshprocess([] { return genrand() == 3510405877u; });
}

TEST(Random, ShuffleGeneratorRepeatsAndStaysInRange)
{
    auto run = [](int s) {
        yzsetinit(s);
        std::vector<double> v;
        for (int i = 0; i < 500; i++)
            v.push_back(yzrandom());
        return v;
    };
    std::vector<double> a = run(12345);
    EXPECT_EQ(a, run(12345));
    EXPECT_EQ(a, run(-12345));  // seeded by |s|
    EXPECT_NE(a, run(54321));
    for (double u : a) {
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

TEST(Random, ByteOrder)
{
    EXPECT_EQ(lowhigh(static_cast<std::int32_t>(0x12345678)), static_cast<std::int32_t>(0x78563412));
    EXPECT_EQ(lowhigh(static_cast<std::int32_t>(0x80000001)), static_cast<std::int32_t>(0x01000080));
    EXPECT_EQ(lowhigh(static_cast<std::int16_t>(0x1234)), static_cast<std::int16_t>(0x3412));
    EXPECT_EQ(lowhigh(static_cast<std::int16_t>(0x00ff)), static_cast<std::int16_t>(0xff00));
    EXPECT_EQ(lowhigh(1.5f), 1.5f);
}

}  // namespace
