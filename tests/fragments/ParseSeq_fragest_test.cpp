// Estimates from fragment libraries and pair records: secondary-structure
// votes, fragment weights from scores, the pair filter, CA clashes.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "chain/ParseSeq.h"
#include "fragfixture.h"

using fragfix::makeslot;

TEST(ParseSeqFragest, VotesPerModeAndChainEnds)
{
    const int n = 20, l = 9;
    ParseSeq ps;
    makeslot(ps, l - 1, l, 200, n, [](int, int, int) { return 'H'; });
    // Mode 2: one vote per rank from the centre, the ends from the end windows.
    ps.calcestpara3(n, l, 2);
    ASSERT_EQ(ps.numestpara, n);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(ps.estpara[i].votes[1], 200) << i;
        EXPECT_EQ(ps.estpara[i].ss, 'H');
        EXPECT_FLOAT_EQ(ps.estpara[i].prob[1], 1.0f);
    }
    // Mode 1: rank weights 200 - r over every covering window.
    ps.calcestpara3(n, l, 1);
    EXPECT_EQ(ps.estpara[0].votes[1], 20100);
    EXPECT_EQ(ps.estpara[8].votes[1], 9 * 20100);
    testing::internal::CaptureStdout();
    ps.calcestpara3(n, l, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "calcestpara3: mode 4 outside 0..3\n");
}

TEST(ParseSeqFragest, TiesAndResiduesWithoutVotes)
{
    const int n = 12, l = 3;
    struct tiecase {
        const char* name;
        std::function<char(int, int, int)> ss;
        char expect;
    } cases[] = {
        {"coil = helix", [](int f, int, int) { return f % 2 ? 'H' : 'C'; }, 'C'},
        {"helix = strand", [](int f, int, int) { return f % 2 ? 'H' : 'E'; }, 'H'},
        {"strand", [](int, int, int) { return 'E'; }, 'E'},
    };
    for (auto& c : cases) {
        ParseSeq ps;
        makeslot(ps, l - 1, l, 200, n, c.ss);
        ps.calcestpara3(n, l, 0);
        EXPECT_EQ(ps.estpara[5].ss, c.expect) << c.name;
    }
    // Fewer residues than the fragment length: no votes.
    ParseSeq ps;
    makeslot(ps, 8, 9, 200, 5, [](int, int, int) { return 'H'; });
    ps.calcestpara3(5, 9, 0);
    EXPECT_EQ(ps.estpara[2].ss, 'C');
    EXPECT_FLOAT_EQ(ps.estpara[2].prob[0], 0.9999f);
}

TEST(ParseSeqFragest, FragmentWeightsFromScores)
{
    const int n = 10, l = 4, nf = 5;
    ParseSeq ps;
    makeslot(ps, l - 1, l, nf, n, [](int, int, int) { return 'C'; }, [](int) { return 7.0f; });
    ps.calcfragwt(n, l, nf);
    for (int f = 0; f < nf; f++) {
        EXPECT_EQ(ps.fraglib[l - 1][f * l][2].ptsg[1], 0.0f);
        EXPECT_EQ(ps.fraglib[l - 1][f * l][2].hbpart[0], 0);
    }
    ParseSeq ps2;
    makeslot(ps2, l - 1, l, nf, n, [](int, int, int) { return 'C'; }, [](int f) { return (float)f; });
    ps2.calcfragwt(n, l, nf);
    // d = 4 - f: 4 3 2 1 0, mean 2, sd sqrt(2).
    for (int f = 0; f < nf; f++) {
        EXPECT_EQ(ps2.fraglib[l - 1][f * l][0].ptsg[1], 4.0f - f);
        EXPECT_EQ(ps2.fraglib[l - 1][f * l][0].hbpart[0], (int)((4.0 - f) / std::sqrt(2.0)));
    }
    // Asking for more fragments than the slot holds changes nothing.
    testing::internal::CaptureStdout();
    ps2.calcfragwt(n, l, nf + 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("calcfragwt: fragment slot 3"), std::string::npos);
}

TEST(ParseSeqFragest, PairFilter)
{
    const int n = 8;
    ParseSeq ps;
    ps.emptypaa(n);
    auto set = [&](int i, int j, int count, double mean) {
        paainfo& r = ps.paa[i * n + j];
        r.flag = 1;
        r.count = count;
        r.mean = mean;
        r.hist[16] = 1;
        r.hist[17] = 2;
    };
    set(0, 1, 1, 5.0);    // count below 2
    set(0, 3, 10, 12.0);  // mean above dmax
    set(0, 5, 10, 6.0);   // kept, separation 5
    set(2, 3, 10, 6.0);   // kept, separation 1
    EXPECT_EQ(ps.filtpaa(n, 10.0, 0, 2, 7), 1);
    EXPECT_EQ(ps.paa[0 * n + 1].flag, 0);
    EXPECT_EQ(ps.paa[0 * n + 3].flag, 0);
    EXPECT_EQ(ps.paa[0 * n + 5].mode, 7.0);
    EXPECT_EQ(ps.filtpaa(n, 10.0, 1, 0, 7), 2);
    EXPECT_EQ(ps.paa[2 * n + 3].mode, 10.0);
    EXPECT_EQ(ps.filtpaa(n, 1.0, 0, 0, 7), 0);
    ParseSeq none;
    EXPECT_EQ(none.filtpaa(n, 10.0, 0, 0, 7), 0);
}

TEST(ParseSeqFragest, CaClashes)
{
    ParseSeq ps;
    point3f line[30] = {};
    for (int i = 0; i < 30; i++) line[i].ptca[0] = 3.8f * i;
    EXPECT_EQ(ps.calcaclash(line, 30), 0);
    // Residues 0 and 2 at 3.0 A: one close pair, and the midpoint of the
    // bond 1-2 lies 2.85 A from residue 0.
    point3f bent[3] = {};
    bent[1].ptca[0] = 3.8f;
    bent[2].ptca[0] = 9.0f / 7.6f;
    bent[2].ptca[1] = (float)std::sqrt(9.0 - (9.0 / 7.6) * (9.0 / 7.6));
    EXPECT_EQ(ps.calcaclash(bent, 3), 2);
}
