// Decoys from fragment files: exact windows of a real trace, each fragment in
// a frame of its own, must give back the real trace; every step of the
// result lies in range; the same seed gives the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "fragfixture.h"

using namespace fragfix;

namespace {

void seed(int s)
{
    SelectStream(3);
    PutSeed(s);
}

void expectstepsinrange(const point3f* d, int n)
{
    for (int i = 0; i + 1 < n; i++) {
        double x = cadist(d[i], d[i + 1]);
        bool inside = x > 3.6 && x < 4.1;
        bool rescaled = std::fabs(x - 3.79) < 1e-4;
        EXPECT_TRUE(inside || rescaled) << "step " << i << " is " << x;
    }
}

}  // namespace

TEST(ParseSeqDecoy, ExactFragmentsGiveBackTheRealTrace)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    ASSERT_EQ(t.n(), 108);
    scratchdir dir;
    writewindowfiles(t, 50, 0.0, 11);
    for (int s : {1, 2, 3}) {
        ParseSeq ps;
        ps.seqnum = t.n();
        seed(s);
        ASSERT_TRUE(ps.genedecoy());
        ASSERT_EQ(ps.numdecoy, t.n());
        EXPECT_LT(carmsd(ps.decoy, t, t.n()), 0.05) << "seed " << s;
        expectstepsinrange(ps.decoy, t.n());
        // Every join adds 2.0 to the coil weight before it; none below 0.
        double extra = 0;
        for (int i = 0; i < t.n(); i++) extra += ps.coilwt[i];
        EXPECT_GT(extra, 0.0);
        EXPECT_EQ(std::fmod(extra, 2.0), 0.0);
    }
}

TEST(ParseSeqDecoy, SameSeedSameBytesAndStepsInRange)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    writewindowfiles(t, 50, 0.6, 5);   // noisy fragments: ranks differ
    std::vector<point3f> first;
    for (int run = 0; run < 3; run++) {
        ParseSeq ps;
        ps.seqnum = t.n();
        seed(run < 2 ? 77 : 78);
        ASSERT_TRUE(ps.genedecoy());
        expectstepsinrange(ps.decoy, t.n());
        if (run == 0) first.assign(ps.decoy, ps.decoy + t.n());
        bool same = std::memcmp(first.data(), ps.decoy, t.n() * sizeof(point3f)) == 0;
        if (run == 1) {
            EXPECT_TRUE(same) << "same seed, other bytes";
        } else if (run == 2) {
            EXPECT_FALSE(same) << "other seed, same decoy";
        }
    }
}

TEST(ParseSeqDecoy, ShortChainsAndMissingFiles)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    ASSERT_GE(t.n(), 20);
    scratchdir dir;
    {
        ParseSeq ps;
        ps.seqnum = 8;
        EXPECT_FALSE(ps.genedecoy());
        ps.seqnum = 0;
        EXPECT_FALSE(ps.genedecoy());
    }
    // Nine residues: one fragment covers the chain.
    trace t9 = t;
    t9.ca.resize(9);
    t9.seq.resize(9);
    t9.ss.resize(9);
    writewindowfiles(t9, 50, 0.0, 3);
    {
        ParseSeq ps;
        ps.seqnum = 9;
        seed(4);
        ASSERT_TRUE(ps.genedecoy());
        EXPECT_LT(carmsd(ps.decoy, t9, 9), 0.05);
        EXPECT_STREQ(ps.decoy[0].name, "REALA");
        for (int i = 0; i < 9; i++) EXPECT_EQ(ps.decoy[i].resind, i + 1);
    }
    // Window files of a shorter chain: a longer query stops with a message.
    {
        ParseSeq ps;
        ps.seqnum = 20;
        seed(4);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ps.genedecoy());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("cannot open fragment file 1F5TA/1F5Tseqfra"), std::string::npos) << out;
    }
    // A file with fewer fragments than the drawn rank is reported, not read past.
    {
        writewindowfiles(t9, 1, 0.0, 3);
        ParseSeq ps;
        ps.seqnum = 9;
        bool failed = false;
        for (int s = 1; s < 40 && !failed; s++) {
            seed(s);
            testing::internal::CaptureStdout();
            failed = !ps.genedecoy();
            std::string out = testing::internal::GetCapturedStdout();
            if (failed) {
                EXPECT_NE(out.find("short fragment file"), std::string::npos) << out;
            }
        }
        EXPECT_TRUE(failed);
    }
}

namespace {

// A real trace with the residues from `cut` on moved by a rigid motion, as
// two pieces of a decoy in their own frames.
void brokenstate(ParseSeq& ps, const trace& t, int cut, unsigned seed)
{
    ps.geneemptydecoy(t.n());
    lcg g(seed);
    motion m(g);
    for (int i = 0; i < t.n(); i++) {
        std::array<double, 3> x = i >= cut ? m.apply(t.ca[i]) : t.ca[i];
        for (int d = 0; d < 3; d++) ps.decoy[i].ptca[d] = (float)x[d];
    }
}

}  // namespace

TEST(ParseSeqDecoy, GapsCloseOnBrokenStates)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    writewindowfiles(t, 50, 0.0, 21);
    struct gapcase {
        int s, g;   // first unplaced residue, gap length
    } cases[] = {{20, 1}, {30, 2}, {40, 3}, {2, 3}, {100, 3}, {50, 6}};
    for (const gapcase& c : cases) {
        ParseSeq ps;
        brokenstate(ps, t, c.s + c.g, 100 + c.s);
        int n = t.n();
        std::unique_ptr<bool[]> placed(new bool[n]), links(new bool[n]);
        for (int i = 0; i < n; i++) {
            placed[i] = i < c.s || i >= c.s + c.g;
            links[i] = i < c.s - 1 || i >= c.s + c.g;
        }
        links[n - 1] = false;
        std::vector<point3f> before(ps.decoy, ps.decoy + c.s);
        SCOPED_TRACE(testing::Message() << "gap " << c.s << " length " << c.g);
        seed(c.s);
        EXPECT_EQ(ps.fraggap123(placed.get(), links.get()), 1);
        for (int i = 0; i < n; i++) EXPECT_TRUE(placed[i]);
        for (int i = 0; i + 1 < n; i++) EXPECT_TRUE(links[i]) << i;
        // Gaps of up to 3 keep at least 3 anchors on each side; a longer gap
        // (left only when run extension had to stop) is closed, not fitted.
        if (c.g <= 3) {
            EXPECT_LT(carmsd(ps.decoy, t, n), 0.05);
        }
        for (int i = 0; i + 1 < n; i++) {
            double x = cadist(ps.decoy[i], ps.decoy[i + 1]);
            EXPECT_TRUE((x >= 3.6 && x <= 4.1) || std::fabs(x - 3.79) < 1e-4) << i << " " << x;
        }
        EXPECT_EQ(std::memcmp(before.data(), ps.decoy, c.s * sizeof(point3f)), 0)
            << "the piece before the gap moved";
        EXPECT_EQ(ps.coilwt[c.s - 1], 4.0);
        EXPECT_EQ(ps.coilwt[c.s + c.g - 1], 4.0);
    }
}

TEST(ParseSeqDecoy, LinksCloseOnBrokenStates)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    writewindowfiles(t, 50, 0.0, 31);
    int n = t.n();
    // Breaks in the middle and at both chain ends (b = 1 and b = n - 1).
    for (int b : {50, 1, 3, n - 3, n - 1}) {
        ParseSeq ps;
        brokenstate(ps, t, b, 200 + b);
        std::unique_ptr<bool[]> placed(new bool[n]), links(new bool[n]);
        for (int i = 0; i < n; i++) {
            placed[i] = true;
            links[i] = i != b - 1;
        }
        links[n - 1] = false;
        std::vector<point3f> before(ps.decoy, ps.decoy + b);
        SCOPED_TRACE(testing::Message() << "break before " << b);
        seed(b);
        EXPECT_EQ(ps.fraggap0(placed.get(), links.get()), 1);
        EXPECT_LT(carmsd(ps.decoy, t, n), 0.05);
        EXPECT_EQ(std::memcmp(before.data(), ps.decoy, b * sizeof(point3f)), 0);
        EXPECT_EQ(ps.coilwt[b - 1], 4.0);
    }
}

TEST(ParseSeqDecoy, EmptyDecoyIsAStraightLine)
{
    ParseSeq ps;
    ps.geneemptydecoy(5);
    ASSERT_EQ(ps.numdecoy, 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_FLOAT_EQ(ps.decoy[i].ptca[0], 3.813f * i);
        EXPECT_STREQ(ps.decoy[i].name, "UNKNO");
        EXPECT_EQ(ps.decoy[i].cator, -360.0f);
        EXPECT_EQ(ps.decoy[i].stype, 'C');
        EXPECT_EQ(ps.coilwt[i], 2.0);
    }
    EXPECT_EQ(ps.numcoilwt, 5);
}

TEST(ParseSeqDecoy, SegmentPairsGiveBackTheRealTrace)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    int n = t.n();
    // Four segments covering the chain.
    int bounds[5] = {0, 25, 51, 80, n};
    ParseSeq ps;
    ps.seqnum = n;
    ps.numsse = 4;
    ps.sselist = new sseseg[4];
    for (int k = 0; k < 4; k++) ps.sselist[k] = {bounds[k], bounds[k + 1] - 1, 'H'};
    for (int k = 0; k + 1 < 4; k++)
        writespanfile(t, bounds[k], bounds[k + 2] - bounds[k], 50, 40 + k);
    seed(9);
    ASSERT_TRUE(ps.consegment());
    EXPECT_LT(carmsd(ps.decoy, t, n), 0.05);
    expectstepsinrange(ps.decoy, n);

    // A missing span file after the first stops the assembly with one line.
    std::remove("1F5TA/1F5Tseqfra25_55.topse");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ps.consegment());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wrong to open seqfra25_55.topse\n");
}

// Run extension draws first and tests afterwards. With free runs of 3 and 1
// only it takes one draw: on the first residue of the run of 3 (a
// qualifying window before a placed run of 6 or more) it extends that run,
// anywhere else it changes nothing; then it stops, as no run of 4 is left.
TEST(ParseSeqDecoy, RunExtensionDrawsOnceWithoutRunsOfFour)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    writewindowfiles(t, 50, 0.0, 41);
    const int n = 30;
    std::unique_ptr<bool[]> placed(new bool[n]);
    for (int i = 0; i < n; i++) placed[i] = !(i >= 10 && i <= 12) && i != 20;
    // A seed whose first draw is residue 10 and one whose first draw is not,
    // among seeds spread over the whole range (small seeds draw small first).
    auto firstdraw = [n](int s) {
        seed(s);
        return (int)(Random() * n);
    };
    int hit = 0, miss = 0;
    for (int k = 1; k < 2000 && (!hit || !miss); k++) {
        int s = k * 1000003;
        if (firstdraw(s) == 10) {
            if (!hit) hit = s;
        } else if (!miss) {
            miss = s;
        }
    }
    ASSERT_TRUE(hit && miss);
    struct tcase {
        int seed;
        bool extends;
        int draws;   // values taken from the random stream
    } cases[] = {{hit, true, 2}, {miss, false, 1}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.seed);
        ParseSeq ps;
        ps.geneemptydecoy(n);
        for (int i = 0; i < n; i++)
            for (int d = 0; d < 3; d++) ps.decoy[i].ptca[d] = (float)t.ca[i][d];
        std::unique_ptr<bool[]> p(new bool[n]), l(new bool[n]());
        for (int i = 0; i < n; i++) p[i] = placed[i];
        seed(c.seed);
        std::vector<double> stream;
        for (int k = 0; k <= c.draws; k++) stream.push_back(Random());
        seed(c.seed);
        EXPECT_EQ(ps.fraglarge3(p.get(), l.get()), 1);
        EXPECT_EQ(Random(), stream[(size_t)c.draws]);
        for (int i = 10; i <= 12; i++) {
            EXPECT_EQ(p[i], c.extends) << i;
            EXPECT_EQ(l[i], c.extends) << i;
        }
        EXPECT_FALSE(p[20]);
        EXPECT_EQ(ps.coilwt[12], c.extends ? 4.0 : 2.0);
        if (c.extends) {
            EXPECT_LT(carmsd(ps.decoy, t, n), 0.05);
        }
    }

    // A run of 4 between placed runs: extended until no run of 4 is left.
    placed[13] = false;
    for (int s : {6, 7, 8, 9}) {
        ParseSeq ps;
        ps.geneemptydecoy(n);
        std::unique_ptr<bool[]> p2(new bool[n]), l2(new bool[n]());
        for (int i = 0; i < n; i++) p2[i] = placed[i];
        seed(s);
        EXPECT_EQ(ps.fraglarge3(p2.get(), l2.get()), 1);
        int run = 0, longest = 0;
        for (int i = 0; i < n; i++) {
            run = p2[i] ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 4) << "seed " << s;
    }
}

TEST(ParseSeqDecoy, ChainEndsWithAndWithoutTheRmsdTest)
{
    trace t = loadtrace(datapath("eng_d1crj.pdb"));
    scratchdir dir;
    writewindowfiles(t, 50, 12.0, 51);   // every rank far from the real window
    const int n = 30;
    ParseSeq ps;
    ps.geneemptydecoy(n);
    for (int i = 0; i < n; i++)
        for (int d = 0; d < 3; d++) ps.decoy[i].ptca[d] = (float)t.ca[i][d];
    std::unique_ptr<bool[]> placed(new bool[n]), links(new bool[n]());
    for (int i = 0; i < n; i++) placed[i] = i >= 3 && i < n - 2;
    seed(8);
    for (int k = 0; k < 30; k++) ASSERT_FALSE(ps.fraght(placed.get(), links.get(), true));
    EXPECT_FALSE(placed[0]);
    EXPECT_FALSE(ps.decoyfailed);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.fraght(placed.get(), links.get(), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");   // overlaps of 6 and 7: no short join
    for (int i = 0; i < n; i++) EXPECT_TRUE(placed[i]);
    for (int i : {0, 1, 2, n - 2, n - 1}) EXPECT_TRUE(links[i == n - 1 ? n - 2 : i]);
    EXPECT_EQ(ps.coilwt[2], 4.0);
    EXPECT_EQ(ps.coilwt[n - 3], 4.0);
    for (int i : {2, n - 3}) {
        double x = cadist(ps.decoy[i], ps.decoy[i + 1]);
        EXPECT_TRUE((x >= 3.6 && x <= 4.1) || std::fabs(x - 3.79) < 1e-4) << i << " " << x;
    }
}
