/*
 * Checks the warning limiter: limitedwarning prints each format at most ten times, and
 * reportwarnings then prints one "warning repeated N more times" line per format that was cut off,
 * quoting the format itself. Counts persist between calls, so the test calls resetwarnings first
 * and finally checks that both the report and a reset start counting afresh.
 */
#include "core/warnlimit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int countof(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search moves on by one character, so overlapping matches are counted too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

TEST(WarnLimit, EachKindShowsTenTimesThenOneCount)
{
    resetwarnings();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 25; i++) limitedwarning("wrong front coordinates c %d\n", i);
    for (int i = 0; i < 3; i++) limitedwarning("wrong front coordinates n %d\n", i);
    reportwarnings();
    std::string out = testing::internal::GetCapturedStdout();
    // Ten printed warnings plus the summary line, which contains the same text.
    EXPECT_EQ(countof(out, "wrong front coordinates c "), 10 + 1);
    EXPECT_NE(out.find("wrong front coordinates c 9\n"), std::string::npos);
    EXPECT_EQ(out.find("wrong front coordinates c 10\n"), std::string::npos);
    EXPECT_NE(out.find("warning repeated 15 more times: wrong front coordinates c %d\n"),
              std::string::npos);
    EXPECT_EQ(countof(out, "wrong front coordinates n "), 3);
    EXPECT_EQ(countof(out, "warning repeated"), 1);

    // Counting starts afresh after the report and after a reset.
    testing::internal::CaptureStdout();
    limitedwarning("wrong front coordinates c %d\n", 99);
    resetwarnings();
    reportwarnings();
    // Only the warning shows: it was printed because the report restarted the count, and the
    // report after the reset has nothing to say.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrong front coordinates c 99\n");
}

}  // namespace
