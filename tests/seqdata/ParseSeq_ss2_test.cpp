// ss2 files, their operations, and segments from predictions and from DSSP.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "seqtest.h"

namespace {

// An ss2 file of the given letters; coil probability `pc` for every residue
// unless a per-residue confidence list is given.
std::string ss2text(const std::string& ss, const std::vector<float>& conf = {})
{
    std::string t = "# PSIPRED VFORMAT (DSSP2ss by Penvik)\n\n";
    char buf[80];
    for (size_t i = 0; i < ss.size(); i++) {
        float p = i < conf.size() ? conf[i] : 0.8f;
        float q = (1 - p) / 2;
        float pc = ss[i] == 'C' ? p : q, ph = ss[i] == 'H' ? p : q, pe = ss[i] == 'E' ? p : q;
        std::snprintf(buf, sizeof buf, "%4d A %c %7.3f%7.3f%7.3f\n", (int)i + 1, ss[i], pc, ph, pe);
        t += buf;
    }
    return t;
}

std::string segments(const ParseSeq& ps)
{
    std::string s;
    for (int k = 0; k < ps.numsse; k++)
        s += std::to_string(ps.sselist[k].start) + "-" + std::to_string(ps.sselist[k].end) +
             ps.sselist[k].ss + " ";
    return s;
}

// Segments are in order, contiguous, cover 0..n-1 and hold at least 3 residues.
void expectcover(const ParseSeq& ps, int n)
{
    ASSERT_GT(ps.numsse, 0);
    EXPECT_EQ(ps.sselist[0].start, 0);
    EXPECT_EQ(ps.sselist[ps.numsse - 1].end, n - 1);
    for (int k = 0; k < ps.numsse; k++) {
        EXPECT_GE(ps.sselist[k].end - ps.sselist[k].start + 1, 3) << segments(ps);
        if (k > 0) {
            EXPECT_EQ(ps.sselist[k].start, ps.sselist[k - 1].end + 1) << segments(ps);
        }
    }
}

}  // namespace

TEST(Ss2, WrittenFileReadsBackByteForByte)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadss2(seqtest::fixture("pred.ss2").c_str()), 1);
    ASSERT_EQ(ps.numsspred, 10);
    std::string a = std::string(REFINE_BINDIR) + "/seqtest_a.ss2";
    std::string b = std::string(REFINE_BINDIR) + "/seqtest_b.ss2";
    ASSERT_EQ(ps.writess2(a.c_str()), 1);
    ParseSeq back;
    ASSERT_EQ(back.loadss22(a.c_str()), 1);
    ASSERT_EQ(back.writess2(b.c_str()), 1);
    EXPECT_EQ(seqtest::readfile(a), seqtest::readfile(b));
    EXPECT_EQ(seqtest::letters(back), seqtest::letters(ps));
    EXPECT_EQ(seqtest::readfile(a).substr(0, 44),
              "# PSIPRED VFORMAT (DSSP2ss by Penvik)\n\n   1 ");
    // A NUL letter is written as X so that the row reads back.
    ps.sspred[3].aa = 0;
    ASSERT_EQ(ps.writess2(a.c_str()), 1);
    ASSERT_EQ(back.loadss22(a.c_str()), 1);
    EXPECT_EQ(back.numsspred, 10);
    EXPECT_EQ(back.sspred[3].aa, 'X');
}

TEST(Ss2, RowsAndCoilWeightsWhateverTheFileEnd)
{
    const std::string text = seqtest::readfile(seqtest::fixture("pred.ss2"));
    for (int v = 0; v < 3; v++) {
        SCOPED_TRACE(v);
        ParseSeq ps;
        ASSERT_EQ(ps.loadss2(seqtest::scratch("v.ss2", seqtest::variant(text, v)).c_str()), 1);
        ASSERT_EQ(ps.numsspred, 10);
        EXPECT_EQ(seqtest::letters(ps), "MKVLAAGIVG/CHHHHEEECC");
        ASSERT_EQ(ps.numcoilwt, 10);
        EXPECT_DOUBLE_EQ(ps.coilwt[0], (double)0.9f + (double)0.1f);
        EXPECT_EQ(ps.coilwt[9], 0.0);
        for (int i = 0; i < 10; i++) EXPECT_EQ(ps.coilwtini[i], ps.coilwt[i]);
    }
}

TEST(Ss2, HeaderOnlyFileHasNoRowsAndNoWeights)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadss2(seqtest::scratch("h.ss2", "# PSIPRED\n\n").c_str()), 1);
    EXPECT_EQ(ps.numsspred, 0);
    EXPECT_EQ(ps.sspred, nullptr);
    EXPECT_EQ(ps.numcoilwt, 0);
    testing::internal::CaptureStdout();
    ps.ss2ratio();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "H 0.000 E 0.000 C 0.000 tot 1\n");
}

TEST(Ss2, CountedReadersWantTheirRows)
{
    const std::string path = seqtest::fixture("pred.ss2");
    ParseSeq ps;
    ps.seqnum = 6;
    ASSERT_EQ(ps.loadss2(8, path.c_str()), 1);
    EXPECT_EQ(ps.numsspred, 8);
    EXPECT_EQ(ps.numcoilwt, 6);   // over min(n, seqnum)
    EXPECT_EQ(ps.coilwt[5], 0.0);
    ssef out[10];
    EXPECT_EQ(ps.loadss22(path.c_str(), out, 10), 1);
    EXPECT_EQ(out[9].aa, 'G');
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadss2(11, path.c_str()), 0);
    EXPECT_EQ(ps.loadss22(path.c_str(), out, 11), 0);
    EXPECT_EQ(ps.genesse(11, path.c_str()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.numsspred, 8);
}

// A row that does not parse with rows after it would move every later
// residue up by one: each reader stops there with one line naming the file
// and the line, returns 0 and keeps its members. Rows before it still serve a
// counted reader that needs no more, and a short row at the end of the file
// ends the rows. A missing file is one message.
TEST(Ss2, ABrokenRowStopsTheReaderInsteadOfShiftingTheRest)
{
    const std::string good = ss2text("CHHE");
    const std::string path =
        seqtest::scratch("broken.ss2", good.substr(0, good.rfind("   4")) + "   4 M C\n" +
                                           good.substr(good.rfind("   4")) + "   6\n");
    const std::string msg = "ss2 file " + path + ": line 6 is not a row, the residues after it would shift\n";
    ParseSeq ps;
    ps.seqnum = 5;
    ASSERT_EQ(ps.loadss2(seqtest::fixture("pred.ss2").c_str()), 1);
    ASSERT_EQ(ps.genesse(10, seqtest::fixture("pred.ss2").c_str()), 1);
    const std::string before = seqtest::letters(ps);
    const int sse = ps.numsse;
    ssef out[5] = {};
    struct tcase {
        const char* name;
        int result;
        std::function<int()> call;
    } cases[] = {
        {"loadss2", 0, [&] { return ps.loadss2(path.c_str()); }},
        {"loadss22", 0, [&] { return ps.loadss22(path.c_str()); }},
        {"loadss2 counted", 0, [&] { return ps.loadss2(5, path.c_str()); }},
        {"loadss22 counted", 0, [&] { return ps.loadss22(path.c_str(), out, 5); }},
        {"loadss22 reaching the broken row", 0, [&] { return ps.loadss22(path.c_str(), out, 4); }},
        {"genesse", 0, [&] { return ps.genesse(5, path.c_str()); }},
        {"genesse2", 0, [&] { return ps.genesse2(5, path.c_str()); }},
        {"loadss22 before the broken row", 1, [&] { return ps.loadss22(path.c_str(), out, 3); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.result ? "" : msg);
        EXPECT_EQ(seqtest::letters(ps), before);
        EXPECT_EQ(ps.numcoilwt, 10);
        EXPECT_EQ(ps.numsse, sse);
    }
    EXPECT_EQ(out[2].ss, 'H');
    EXPECT_FLOAT_EQ(out[2].ph, 0.8f);

    // The same rows without the broken one: the short row at the end is no
    // row, the others are read in order.
    const std::string tail = seqtest::scratch("tail.ss2", good + "   5\n");
    ASSERT_EQ(ps.loadss22(tail.c_str()), 1);
    EXPECT_EQ(seqtest::letters(ps), "AAAA/CHHE");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadss22(tail.c_str(), out, 5), 0);
    EXPECT_EQ(ps.loadss22("/nonexistent/m.ss2"), 0);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "ss2 file " + tail + " holds 4 rows, 5 expected\nError when load ss2 file /nonexistent/m.ss2\n");
    EXPECT_EQ(seqtest::letters(ps), "AAAA/CHHE");
}

TEST(Ss2, SegmentRules)
{
    struct {
        const char* name;
        std::string ss;
        std::vector<float> conf;
        const char* expected;
    } cases[] = {
        {"long coil 120", std::string(3, 'H') + std::string(120, 'C') + "HHH", {},
         "0-2H 3-52C 53-122C 123-125H "},
        {"long coil 150", "HHH" + std::string(150, 'C'), {}, "0-2H 3-52C 53-102C 103-152C "},
        // A helix pair between coil runs: it takes the residue before when the
        // residue after is more confident and the previous segment has four.
        {"pair takes residue before", "CCCCHHCCC", {0.8f, 0.8f, 0.8f, 0.5f, 0.8f, 0.8f, 0.9f},
         "0-2C 3-5H 6-8C "},
        // The pair keeps its own residues and takes the one after; the
        // closing pair then joins that three-residue segment.
        {"pair takes residue after", "CCCCHHCCC", {0.8f, 0.8f, 0.8f, 0.9f, 0.8f, 0.8f, 0.5f},
         "0-3C 4-8H "},
        {"short previous keeps its residue", "CCCHHCCCC", {0.8f, 0.8f, 0.5f, 0.8f, 0.8f, 0.9f},
         "0-2C 3-5H 6-8C "},
        {"lone first residue joins the run after", "HCCCEEE", {}, "0-3C 4-6E "},
        {"lone residue joins the previous segment", "CCCHEEE", {}, "0-3C 4-6E "},
        {"pair at the start", "HHCCCEEE", {}, "0-2H 3-7C "},
        {"pair at the end, previous of three", "CCCHH", {}, "0-4C "},
        {"pair at the end, longer previous", "CCCCHH", {}, "0-2C 3-5H "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParseSeq ps;
        std::string path = seqtest::scratch("seg.ss2", ss2text(c.ss, c.conf));
        ASSERT_EQ(ps.genesse((int)c.ss.size(), path.c_str()), 1);
        EXPECT_EQ(segments(ps), c.expected);
        expectcover(ps, (int)c.ss.size());
        // The same rules from the loaded prediction.
        ParseSeq p2;
        ASSERT_EQ(p2.loadss22(path.c_str()), 1);
        ASSERT_EQ(p2.genesse(), 1);
        EXPECT_EQ(segments(p2), c.expected);
        // Coil weights: +2 at the end of every segment but the last, last 0.
        ASSERT_EQ(ps.numcoilwt, (int)c.ss.size());
        for (int k = 0; k + 1 < ps.numsse; k++) EXPECT_GE(ps.coilwt[ps.sselist[k].end], 2.0);
        EXPECT_EQ(ps.coilwt[c.ss.size() - 1], 0.0);
    }
}

TEST(Ss2, PlainSegmentsAndShortInput)
{
    ParseSeq ps;
    std::string path = seqtest::scratch("plain.ss2", ss2text("CCHHHHC" + std::string(100, 'C')));
    ASSERT_EQ(ps.genesse2(107, path.c_str()), 1);
    EXPECT_EQ(segments(ps), "0-1C 2-5H 6-55C 56-106C ");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.genesse(2, path.c_str()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("at least 3 residues"), std::string::npos);
    EXPECT_EQ(ps.numsse, 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.genesse(5, "/nonexistent/x.ss2"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cannot open ss2 file /nonexistent/x.ss2\n");
}

TEST(Ss2, ModifyNormaliseAndRatio)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadss22(seqtest::scratch("m.ss2", ss2text("EHEHHCHHHE")).c_str()), 1);
    ps.sspred[1].pe = ps.sspred[1].pc;   // tie: coil
    ps.modifyss2();
    std::string s;
    for (int i = 0; i < ps.numsspred; i++) s += ps.sspred[i].ss;
    EXPECT_EQ(s, "ECECCCHHHE");
    ps.sspred[0].pc = 2;
    ps.sspred[0].ph = 1;
    ps.sspred[0].pe = 1;
    ps.sspred[1].pc = ps.sspred[1].ph = ps.sspred[1].pe = 0;
    ps.normpss2();
    EXPECT_FLOAT_EQ(ps.sspred[0].pc, 0.5f);
    EXPECT_EQ(ps.sspred[1].pc, 0.0f);
    testing::internal::CaptureStdout();
    ps.ss2ratio();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "H 0.300 E 0.300 C 0.400 tot 10\n");
}

TEST(Ss2, HeadTailAndLongestHelix)
{
    ParseSeq ps;
    int s = 0, e = 0, head = 0, tail = 0;
    EXPECT_EQ(ps.getlongestH(&s, &e), 0);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(ps.getlongestH(), 0);
    ps.getheadtail(40, &head, &tail);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(tail, 40);
    std::string ss = "HHHHCCCCEEEEEEEEHHHHHHHHHHCCCCEEEEEEECCC";   // 40 residues
    ASSERT_EQ(ps.genesse(40, seqtest::scratch("ht.ss2", ss2text(ss)).c_str()), 1);
    EXPECT_EQ(ps.getlongestH(&s, &e), 10);
    EXPECT_EQ(s, 16);
    EXPECT_EQ(e, 25);
    // q = 8: segment 0 is H, segment 1 C (4..7): end(1) + 1 = 8 <= 8.
    // Back: last is C (37..39), so start(last) = 37 >= 32.
    ps.getheadtail(40, &head, &tail);
    EXPECT_EQ(head, 8);
    EXPECT_EQ(tail, 37);
}

// DSSP letters of a real chain (stored mkdssp output of eng_1gv0_A.pdb; see
// the file's header for the command): segments contiguous, covering the
// chain, at least three residues each.
TEST(Ss2, DsspSegmentsOfARealChain)
{
    std::ifstream f(seqtest::datapath("eng_1gv0_A.dssp.txt"));
    std::string line, letters;
    while (std::getline(f, line))
        if (!line.empty() && line[0] != '#') letters = line;
    ASSERT_GT(letters.size(), 200u);
    std::vector<sseinfo> d(letters.size());
    for (size_t i = 0; i < letters.size(); i++) d[i].ss = letters[i] == '-' ? ' ' : letters[i];
    ParseSeq ps;
    ps.dssp2sse((int)d.size(), d.data());
    expectcover(ps, (int)d.size());
    // Every helix residue of DSSP (H) lies in an H segment unless it is in a
    // run shorter than three.
    int inH = 0, totH = 0;
    for (int k = 0; k < ps.numsse; k++)
        for (int i = ps.sselist[k].start; i <= ps.sselist[k].end; i++)
            if (letters[i] == 'H') {
                totH++;
                inH += ps.sselist[k].ss == 'H';
            }
    EXPECT_GT(inH, totH * 9 / 10);
    // Gap filling: E blank E becomes one strand run; the closing helix pair
    // takes the strand's last residue.
    std::vector<sseinfo> g(7);
    const char* gl = "EE EEGG";
    for (int i = 0; i < 7; i++) g[i].ss = gl[i];
    ps.dssp2sse(7, g.data());
    EXPECT_EQ(segments(ps), "0-3E 4-6H ");
}
