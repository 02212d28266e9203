// Numeric arguments of the command lines: whole numbers only.

#include <gtest/gtest.h>

#include <climits>

#include "pipelines/cmdargs.h"

namespace {

// Each case pairs an input with the expected result: signs and surrounding spaces are accepted,
// out-of-range values such as 99999999999999 are clamped to INT_MAX or INT_MIN, and trailing text,
// empty or blank input, decimals and hexadecimal are rejected.
TEST(CommandArguments, SeedIsAWholeNumberClampedToInt)
{
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"7", true, 7},          {"  -42", true, -42},   {"+9", true, 9},
        {"5 ", true, 5},         {"99999999999999", true, INT_MAX},
        {"-99999999999999", true, INT_MIN},
        {"12abc", false, 0},     {"abc", false, 0},      {"", false, 0},
        {" ", false, 0},         {"1.5", false, 0},      {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that a rejected input leaves the output untouched.
        int v = -1;
        EXPECT_EQ(argint(c.text, &v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -1) << c.text;
    }
}

// Decimals and exponents pass (" 1e2 " gives 100), while NaN, infinities and overflow such as
// 1e999 are rejected.
TEST(CommandArguments, StrengthIsAWholeFiniteNumber)
{
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"50", true, 50},   {"-1", true, -1},    {"100.5", true, 100.5}, {" 1e2 ", true, 100},
        {"50x", false, 0},  {"text", false, 0},  {"", false, 0},         {"nan", false, 0},
        {"inf", false, 0},  {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        // The -7 sentinel must survive every rejected input.
        double v = -7;
        EXPECT_EQ(argreal(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
}

}  // namespace
