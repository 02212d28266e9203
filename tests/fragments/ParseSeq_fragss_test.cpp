// Secondary structure from the fragment library in slot 0, written as ss2.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "chain/ParseSeq.h"
#include "fragfixture.h"

using fragfix::makeslot;

TEST(ParseSeqFragss, VotesWrittenAsSs2)
{
    fragfix::scratchdir dir;
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ps.fragtoss2(3, 200, "out.ss2");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no input topse\n");
    const int n = 6, L = 3;
    // Window p's rank f: H for odd f, C for even f at window 0; E elsewhere.
    makeslot(ps, 0, L, 4, n, [](int f, int, int p) { return p == 0 ? (f % 2 ? 'H' : 'C') : 'E'; });
    testing::internal::CaptureStdout();
    ps.fragtoss2(L, 200, "out.ss2");
    std::string msg = testing::internal::GetCapturedStdout();
    EXPECT_EQ(msg, "no seq\n");
    {
        std::ofstream f("q.fasta");
        f << ">q\nACDEFG\n";
    }
    ASSERT_TRUE(ps.loadseq("q.fasta"));
    testing::internal::CaptureStdout();
    ps.fragtoss2(L, 200, "out.ss2");   // more fragments than the slot holds
    EXPECT_NE(testing::internal::GetCapturedStdout().find("fragtoss2: fragment slot 0"), std::string::npos);
    ps.fragtoss2(L, 4, "out.ss2");
    ASSERT_EQ(ps.numsspred, n);
    // Residue 0: 2 H, 2 C -> C; residue 5: only E.
    EXPECT_EQ(ps.sspred[0].ss, 'C');
    EXPECT_FLOAT_EQ(ps.sspred[0].ph, 0.5f);
    EXPECT_EQ(ps.sspred[5].ss, 'E');
    std::ifstream in("out.ss2");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    EXPECT_EQ(text.substr(0, 40), "# PSIPRED VFORMAT (FRAG2ss2 by Penvik)\n\n");
    EXPECT_NE(text.find("   1 A C   0.500  0.500  0.000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   6 G E   0.000  0.000  1.000\n"), std::string::npos) << text;
}
