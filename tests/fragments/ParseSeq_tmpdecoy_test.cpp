// Template decoys from generated fragment files cut from a real CA trace:
// where the ranked template supplies windows its trace is copied in place,
// other windows take their first fragment, and links between different
// source pieces longer than 4.1 A are shortened to 3.79 A.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"

namespace {

using fragfix::trace;

// Fragment of `len` residues of the trace from residue `from`, in the
// trace's own frame (moved = false) or moved by a motion of its own.
void fragment(FILE* fp, const trace& t, int from, int len, const char* name, bool moved,
              fragfix::lcg& g)
{
    fragfix::motion m(g);
    std::fprintf(fp, "%s %d\n", name, from + 1);
    for (int k = 0; k < len; k++) {
        std::array<double, 3> x = t.ca[(size_t)(from + k)];
        if (moved) x = m.apply(x);
        std::fprintf(fp, "%c %.3f %.3f %.3f %c\n", t.seq[(size_t)(from + k)], x[0], x[1], x[2],
                     t.ss[(size_t)(from + k)]);
    }
}

void settemplate(ParseSeq& ps, const char* name)
{
    delete[] ps.tmprank;
    ps.tmprank = new seginfo[200]();
    std::strcpy(ps.tmprank[0].name, name);
    ps.tmprank[0].score = 100;
    ps.numtmprank = 1;
}

// Window files: rank 1 a piece of another chain (unmoved for window 0 so
// the start of the decoy is the trace too, moved elsewhere), rank 2 a moved
// piece, rank 3 the template's window for windows tfrom..tto.
void writewindows(const trace& t, int tfrom, int tto, const char* tname)
{
    fragfix::lcg g(5);
    for (int p = 0; p + 9 <= t.n(); p++) {
        std::string path = "1F5TA/1F5Tseqfra" + std::to_string(p) + ".topse";
        FILE* fp = std::fopen(path.c_str(), "w");
        fragment(fp, t, p, 9, "OTHRB", p != 0, g);
        fragment(fp, t, (p + 7) % (t.n() - 9), 9, "OTHRC", true, g);
        if (p >= tfrom && p <= tto) fragment(fp, t, p, 9, tname, false, g);
        std::fclose(fp);
    }
}

double dist(const point3f& a, const std::array<double, 3>& b)
{
    double s = 0;
    for (int d = 0; d < 3; d++) s += (a.ptca[d] - b[d]) * (a.ptca[d] - b[d]);
    return std::sqrt(s);
}

TEST(TemplateDecoy, RankedTemplateWindowsGiveTheTemplateTrace)
{
    trace t = fragfix::loadtrace(fragfix::datapath("1ard.pdb"));
    ASSERT_EQ(t.n(), 29);
    fragfix::scratchdir dir;
    writewindows(t, 5, 14, "TMPLA");   // template residues 5..22
    ParseSeq ps;
    ps.seqnum = t.n();
    settemplate(ps, "TMPLA");
    ASSERT_TRUE(ps.genetmpdecoy(0));
    ASSERT_EQ(ps.numdecoy, 29);
    ASSERT_EQ(ps.numcoilwt, 29);
    // Residues 0..4 (first fragment of window 0, unmoved) and 5..22 (the
    // template) are the trace itself: the 3.8 A link 4-5 joins different
    // pieces and is not moved.
    for (int i = 0; i <= 22; i++) EXPECT_LT(dist(ps.decoy[i], t.ca[(size_t)i]), 0.002) << i;
    for (int i = 5; i <= 22; i++) {
        EXPECT_STREQ(ps.decoy[i].name, "TMPLA");
        EXPECT_EQ(ps.decoy[i].resind, i + 1);
    }
    EXPECT_DOUBLE_EQ(ps.coilwt[4], 2.0);
    for (int i = 5; i < 22; i++) EXPECT_DOUBLE_EQ(ps.coilwt[i], 0.0) << i;
    // The tail comes from a moved fragment: its link is repaired to 3.79 A.
    EXPECT_DOUBLE_EQ(ps.coilwt[22], 2.0);
    EXPECT_NEAR(fragfix::cadist(ps.decoy[22], ps.decoy[23]), 3.79, 1e-3);
    for (int i = 23; i + 1 < 29; i++) {
        EXPECT_DOUBLE_EQ(ps.coilwt[i], 0.0);
        EXPECT_NEAR(fragfix::cadist(ps.decoy[i], ps.decoy[i + 1]),
                    std::sqrt(std::pow(t.ca[(size_t)i][0] - t.ca[(size_t)i + 1][0], 2) +
                              std::pow(t.ca[(size_t)i][1] - t.ca[(size_t)i + 1][1], 2) +
                              std::pow(t.ca[(size_t)i][2] - t.ca[(size_t)i + 1][2], 2)),
                    0.01);
    }
    EXPECT_DOUBLE_EQ(ps.coilwt[28], 0.0);
}

TEST(TemplateDecoy, LongSourceNamesNeverJoinWindows)
{
    trace t = fragfix::loadtrace(fragfix::datapath("1ard.pdb"));
    fragfix::scratchdir dir;
    writewindows(t, 5, 14, "TMPLAXY");
    ParseSeq ps;
    ps.seqnum = t.n();
    settemplate(ps, "TMPLAXY");
    ASSERT_TRUE(ps.genetmpdecoy(0));
    // Only five letters are stored, so each window's new residue counts as
    // a new piece; the links stay 3.8 A long and are not moved.
    for (int i = 13; i <= 21; i++) EXPECT_DOUBLE_EQ(ps.coilwt[i], 2.0) << i;
    for (int i = 0; i <= 22; i++) EXPECT_LT(dist(ps.decoy[i], t.ca[(size_t)i]), 0.002) << i;
}

TEST(TemplateDecoy, RefusesAMissingRankingOrTemplate)
{
    fragfix::scratchdir dir;
    ParseSeq ps;
    ps.seqnum = 20;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ps.genetmpdecoy(0));
    settemplate(ps, "TMPLA");
    EXPECT_FALSE(ps.genetmpdecoy(200));
    EXPECT_FALSE(ps.genetmpdecoy(-1));
    EXPECT_FALSE(ps.genetmpdecoy(1));     // not ranked
    EXPECT_FALSE(ps.genetmpdecoy2(3));
    EXPECT_FALSE(ps.genetmpdecoy(0));     // window files missing
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no template ranking"), std::string::npos);
    EXPECT_NE(out.find("cannot open fragment file 1F5TA/1F5Tseqfra0.topse"), std::string::npos);
}

TEST(TemplateDecoy, SpanDecoyCopiesTheTemplateSpan)
{
    trace t = fragfix::loadtrace(fragfix::datapath("1ard.pdb"));
    fragfix::scratchdir dir;
    ParseSeq ps;
    ps.seqnum = t.n();
    // Segments [0,6] [7,12] [13,20] [21,28]: spans (0,13), (7,14), (13,16).
    delete[] ps.sselist;
    ps.sselist = new sseseg[4]();
    int seg[4][2] = {{0, 6}, {7, 12}, {13, 20}, {21, 28}};
    for (int k = 0; k < 4; k++) {
        ps.sselist[k].start = seg[k][0];
        ps.sselist[k].end = seg[k][1];
    }
    ps.numsse = 4;
    fragfix::lcg g(9);
    struct {
        int s, len;
        bool tmpl;
    } spans[] = {{0, 13, true}, {7, 14, true}, {13, 16, false}};
    for (auto& sp : spans) {
        std::string path = "1F5TA/1F5Tseqfra" + std::to_string(sp.s) + "_" + std::to_string(sp.len) + ".topse";
        FILE* fp = std::fopen(path.c_str(), "w");
        fragment(fp, t, sp.s, sp.len, "OTHRB", true, g);
        if (sp.tmpl) fragment(fp, t, sp.s, sp.len, "TMPLA", false, g);
        std::fclose(fp);
    }
    settemplate(ps, "TMPLA");
    ASSERT_TRUE(ps.genetmpdecoy2(0));
    for (int i = 0; i <= 20; i++) EXPECT_LT(dist(ps.decoy[i], t.ca[(size_t)i]), 0.002) << i;
    for (int i = 0; i < 20; i++) EXPECT_DOUBLE_EQ(ps.coilwt[i], 0.0) << i;
    // Span 2 starts on a placed residue and has no template fragment, and
    // spans have no tail step: residues 21..28 stay as allocated. Link 20-21
    // joins different pieces and is repaired to 3.79 A.
    EXPECT_DOUBLE_EQ(ps.coilwt[20], 2.0);
    EXPECT_NEAR(fragfix::cadist(ps.decoy[20], ps.decoy[21]), 3.79, 1e-3);
}

}  // namespace
