// Feature-file readers of the segment searches: the same records whether
// the file ends with a newline, without one, or with trailing blank lines;
// short lines and missing files.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fragfixture.h"
#include "fragments/segfeatures.h"

namespace {

void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The three endings of one text whose last line is `body`'s last line.
std::vector<std::string> endings(const std::string& body)
{
    return {body + "\n", body, body + "\n\n  \n"};
}

TEST(SegFeatures, LineEndingsGiveTheSameRecords)
{
    fragfix::scratchdir dir;
    std::string ss2 = "# PSIPRED\n\n   1 M C   0.900  0.050  0.050\n   2 K H   0.100  0.800  0.100\n   3 L E   0.100  0.100  0.800";
    std::string sas = "header\n1 A 50.0\n2 G 300.0\n3 X 20.0";
    std::string tor = "1 -60.0\n2 120.0\n3 180.0";
    for (const std::string& text : endings(ss2)) {
        write("f.ss2", text);
        std::vector<ssef> rows;
        ASSERT_TRUE(segfeatures::readss2("f.ss2", rows));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1].aa, 'K');
        EXPECT_EQ(rows[1].ss, 'H');
        EXPECT_FLOAT_EQ(rows[2].pe, 0.8f);
    }
    for (const std::string& text : endings(sas)) {
        write("f.sas", text);
        std::vector<double> v;
        ASSERT_TRUE(segfeatures::readsas("f.sas", v));
        ASSERT_EQ(v.size(), 3u);
        EXPECT_DOUBLE_EQ(v[1], 1.0);   // capped
    }
    for (const std::string& text : endings(tor)) {
        write("f.tor", text);
        std::vector<double> phi, psi;
        ASSERT_TRUE(segfeatures::readphi("f.tor", phi));
        ASSERT_TRUE(segfeatures::readpsi("f.tor", psi));
        ASSERT_EQ(phi.size(), 3u);
        ASSERT_EQ(psi.size(), 3u);
        EXPECT_DOUBLE_EQ(phi[0], 0.825);
        EXPECT_DOUBLE_EQ(phi[1], 120.0 / 360);
        EXPECT_DOUBLE_EQ(psi[0], 300.0 / 360);   // -60 as a fraction of a turn
        EXPECT_DOUBLE_EQ(psi[2], 0.875);
    }
    for (const std::string& text : endings("2\n1 0.0 0.0\n2 0.0 1.0")) {
        write("f.sol", text);
        std::vector<double> v;
        ASSERT_TRUE(segfeatures::readsolseq("f.sol", v));
        ASSERT_EQ(v.size(), 2u);
        EXPECT_DOUBLE_EQ(v[1], 1.0);
    }
}

TEST(SegFeatures, ShortLinesAndBadCountsAreNoRecords)
{
    fragfix::scratchdir dir;
    // ss2 rows that end before their probabilities are not rows.
    write("f.ss2", "#\n\n   1 M C\n   2 K H   0.1 0.8 0.1\n   3\n");
    std::vector<ssef> rows;
    ASSERT_TRUE(segfeatures::readss2("f.ss2", rows));
    EXPECT_EQ(rows.size(), 1u);
    std::vector<double> v;
    for (const char* text : {"5\n1 0 0\n", "-1\n", "x\n", ""}) {
        write("f.sol", text);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(segfeatures::readsolseq("f.sol", v)) << text;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("count does not fit"), std::string::npos);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(segfeatures::readphi("missing.phi", v));
    EXPECT_FALSE(segfeatures::readss2("missing.ss2", rows));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error when load phi file missing.phi"), std::string::npos);
}

}  // namespace
