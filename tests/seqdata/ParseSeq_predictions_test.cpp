// Solvent accessibility, exposure, torsion and turn predictions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "seqtest.h"

namespace {

using reader = int (*)(ParseSeq&, const char*);
// The lambda captures nothing, so it converts to the plain reader pointer; its parameter f is the
// file path handed to the wrapped member call.
#define R(call) [](ParseSeq& p, const char* f) { return p.call; }

// One reader case: the file text, the loader to run on it, a function reading back the count field
// the loader sets, and the count that field must hold.
struct tocase {
    const char* name;
    const char* text;
    reader load;
    int (*count)(const ParseSeq&);
    int expected;
};

const char* sasrows = "1 A 256.32\n2 C 100.0\n3 W 429.51\n";
// The same three rows as sasrows behind a comment header, given to the readers that take a header
// line.
const char* sashead = "# accessibility\n1 A 256.32\n2 C 100.0\n3 W 429.51\n";

// Every case except turn expects one value per data row; the turn text has four lines, but only
// the two numeric ones are counted.
const tocase tocases[] = {
    {"sas", sasrows, R(loadsas(f)), [](const ParseSeq& p) { return p.numsas; }, 3},
    {"sas2", sashead, R(loadsas2(f)), [](const ParseSeq& p) { return p.numsas; }, 3},
    {"sas3", sashead, R(loadsas3(f)), [](const ParseSeq& p) { return p.numsas; }, 3},
    {"sas4", sasrows, R(loadsas4(f)), [](const ParseSeq& p) { return p.numsas; }, 3},
    {"phi", "1 -60.0\n2 0.0\n3 120\n", R(loadphi(f)), [](const ParseSeq& p) { return p.numphi; },
     3},
    {"psi", "1 -60.0\n2 0.0\n3 120\n", R(loadpsi(f)), [](const ParseSeq& p) { return p.numpsi; },
     3},
    {"turn", "turns\nheader\n5\n9\n", R(loadturn(f, false)),
     [](const ParseSeq& p) { return p.numturn; }, 2},
};

// Builds one fixed-column row for loadspx: 17 blanks, the state letter at offset 17, phi and psi
// from offset 19, three probabilities from offset 35 and the accessibility from offset 84.
std::string spxrow(char ss, double phi, double psi, double pe, double pc, double ph, double acc)
{
    std::string l(17, ' ');
    l += ss;
    l += ' ';
    char buf[64];
    std::snprintf(buf, sizeof buf, "%7.1f %7.1f", phi, psi);   // columns 19..
    l += buf;
    // Each %7.1f field is seven characters, so phi, a space and psi end at offset 34; resizing to
    // 35 keeps the probabilities at offset 35 whatever width snprintf gave.
    l.resize(35, ' ');
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", pe, pc, ph);
    l += buf;
    // Padding to 84 places the accessibility at a fixed offset after the 17-character probability
    // text.
    l.resize(84, ' ');
    std::snprintf(buf, sizeof buf, "%.3f", acc);
    return l + buf + "\n";
}

}  // namespace

TEST(Predictions, ReadersToTheEndCountTheSameWhateverTheFileEnd)
{
    // Each reader is run on three variants of its text built by seqtest::variant; it must return 1
    // and set the same count every time.
    for (const tocase& c : tocases) {
        for (int v = 0; v < 3; v++) {
            SCOPED_TRACE(std::string(c.name) + " variant " + std::to_string(v));
            ParseSeq ps;
            EXPECT_EQ(c.load(ps, seqtest::scratch("pred", seqtest::variant(c.text, v)).c_str()), 1);
            EXPECT_EQ(c.count(ps), c.expected);
        }
    }
}

TEST(Predictions, AccessibilityScalesAndSteps)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadsas(seqtest::scratch("s", sasrows).c_str()), 1);
    EXPECT_DOUBLE_EQ(ps.predsas[0], 17 * 0.05);   // 1.4 quantised to the top step
    // loadsas4 keeps the area as a fraction: 300 is capped at 1.0 and 0 stays 0.0.
    ASSERT_EQ(ps.loadsas4(seqtest::scratch("s4", "1 A 300\n2 A 0\n").c_str()), 1);
    EXPECT_EQ(ps.predsas[0], 1.0);   // capped
    EXPECT_EQ(ps.predsas[1], 0.0);
    // Huge and non-numeric areas neither overflow nor index outside the tables.
    ASSERT_EQ(ps.loadsas(seqtest::scratch("s5", "1 A 1e30\n2 A -1e30\n3 # 5\n4 A nan\n").c_str()),
              1);
    // All four rows are counted, including the '#' row and the nan row, and 1e30 lands on the same
    // 0.85 step as 256.32.
    EXPECT_EQ(ps.numsas, 4);
    EXPECT_DOUBLE_EQ(ps.predsas[0], 0.85);
    double out[2];
    // loadsas3 accepts a caller array of length 2 for a three-row file, while loadsas2 refuses
    // length 4 with a return of 0; its stdout message is captured only to keep it off the test
    // output.
    ASSERT_EQ(ps.loadsas3(seqtest::scratch("s3", sashead).c_str(), out, 2), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadsas2(seqtest::scratch("s2", sashead).c_str(), out, 4), 0);
    testing::internal::GetCapturedStdout();
}

TEST(Predictions, BinaryAccessibilityChecksItsCount)
{
    std::string path = std::string(REFINE_BINDIR) + "/seqtest_sas.bin";
    // Writes a 4-byte count followed by `values` doubles 0.0, 0.1, 0.2 and so on; the count and
    // the number of values can be made to disagree.
    auto write = [&](int32_t n, int values) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(&n), 4);
        for (int k = 0; k < values; k++) {
            double v = 0.1 * k;
            f.write(reinterpret_cast<const char*>(&v), 8);
        }
    };
    ParseSeq ps;
    write(3, 3);
    ASSERT_EQ(ps.loadsas3b(path.c_str()), 1);
    EXPECT_EQ(ps.numsas, 3);
    EXPECT_DOUBLE_EQ(ps.predsas[2], 0.2);
    double out[3];
    ASSERT_EQ(ps.loadsas3b(path.c_str(), out, 3), 1);
    EXPECT_DOUBLE_EQ(out[1], 0.1);
    testing::internal::CaptureStderr();
    // A caller length of 4 against the file's count of 3 is refused, and the two lengths are
    // printed to stderr in that order.
    EXPECT_EQ(ps.loadsas3b(path.c_str(), out, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error sas length 4 3 " + path + "\n");
    // A count far beyond the two doubles present, or a negative one, is refused with a single
    // stdout line, and numsas keeps the 3 from the good load before it.
    for (int32_t bad : {1000000000, -5}) {
        write(bad, 2);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ps.loadsas3b(path.c_str()), 0);
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'), 1);
        EXPECT_EQ(ps.numsas, 3);
    }
}

TEST(Predictions, ExposureClassesAndSolventSequence)
{
    std::string row = "    1";
    // The row is the index "    1" followed by 17 six-wide fields, with 1 only at fields 3 and 7.
    for (int k = 0; k < 17; k++) row += (k == 3 || k == 7) ? "     1" : "     0";
    ParseSeq ps;
    // From the same row, loadexp stores 0.4 and loadexp2 stores 0.1 as the first accessibility.
    ASSERT_EQ(ps.loadexp(seqtest::scratch("e", "1\n" + row + "\n").c_str()), 1);
    EXPECT_DOUBLE_EQ(ps.predsas[0], 0.4);
    EXPECT_EQ(ps.numexp, 1);
    ASSERT_EQ(ps.loadexp2(seqtest::scratch("e2", "1\n" + row + "\n").c_str()), 1);
    EXPECT_DOUBLE_EQ(ps.predsas[0], 0.1);
    testing::internal::CaptureStdout();
    // The header promises five rows but only one follows, so the load returns 0.
    EXPECT_EQ(ps.loadexp(seqtest::scratch("e3", "5\n" + row + "\n").c_str()), 0);
    testing::internal::GetCapturedStdout();

    // The first line is the row count; the two rows give solvent values 0.9 and 0.0.
    ASSERT_EQ(ps.loadsolseq(seqtest::scratch("sol", "2\n1 0.1 0.8\n2 0.3 -1.0\n").c_str()), 1);
    ASSERT_EQ(ps.numsolseq, 2);
    EXPECT_DOUBLE_EQ(ps.solseq[0], 0.9);
    EXPECT_DOUBLE_EQ(ps.solseq[1], 0.0);
    // For the letter R the expected value is 0.9 times 0.91 times 1.19.
    ps.scalpredsolve("RA");
    EXPECT_NEAR(ps.solseq[0], 0.91 * 1.19 * 0.9, 1e-12);   // 0.97461
    // emptysolseq resizes the solvent sequence to four entries and the last reads 0.0.
    ps.emptysolseq(4);
    EXPECT_EQ(ps.numsolseq, 4);
    EXPECT_EQ(ps.solseq[3], 0.0);
    ps.scalpredsolve("R");   // a sequence shorter than the values stops at its end
}

// A solvent count that is missing, negative or beyond the rows is refused
// and leaves the values loaded before; so does a missing torsion file.
TEST(Predictions, BadSolventCountsAndMissingFilesKeepTheValues)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadsolseq(seqtest::scratch("sol", "1\n1 0.0 1.0\n").c_str()), 1);
    ASSERT_EQ(ps.loadphi(seqtest::scratch("t", "1 10.0\n2 36.0\n").c_str()), 1);
    // A count beyond the single row, a negative count, a non-numeric count and an empty file are
    // each refused with the same message.
    for (const char* text : {"5\n1 0 0\n", "-1\n", "x\n", ""}) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ps.loadsolseq(seqtest::scratch("bad", text).c_str()), 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("count does not fit"),
                  std::string::npos);
        ASSERT_EQ(ps.numsolseq, 1);
        EXPECT_EQ(ps.solseq[0], 1.0);
    }
    testing::internal::CaptureStdout();
    // A missing torsion file prints the path and keeps both phi values from before; the second is
    // 36 over 360, that is 0.1.
    EXPECT_EQ(ps.loadphi("/nonexistent/x.phi"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when load phi file /nonexistent/x.phi\n");
    ASSERT_EQ(ps.numphi, 2);
    EXPECT_DOUBLE_EQ(ps.predphi[1], 0.1);
}

TEST(Predictions, TorsionsAndTurns)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadpsi(seqtest::scratch("t", "1 -60.0\n2 0.0\n3 120\n").c_str()), 1);
    // loadpsi turns -60 into 300/360 and 0 into 0.0; these expectations fix the scaling of each
    // input.
    EXPECT_DOUBLE_EQ(ps.predpsi[0], 300.0 / 360);
    EXPECT_EQ(ps.predpsi[1], 0.0);
    EXPECT_EQ(ps.predpsi[2], 0.875);
    ASSERT_EQ(ps.loadphi(seqtest::scratch("t", "1 -60.0\n2 0.0\n").c_str()), 1);
    // loadphi scales -60 to 0.825, not to the 300/360 that loadpsi gives.
    EXPECT_EQ(ps.predphi[0], 0.825);
    EXPECT_EQ(ps.predphi[1], 0.0);
    // An empty file still succeeds, leaving a count of zero and a null array.
    ASSERT_EQ(ps.loadphi(seqtest::scratch("t0", "").c_str()), 1);
    EXPECT_EQ(ps.numphi, 0);
    EXPECT_EQ(ps.predphi, nullptr);
    double out[2];
    ASSERT_EQ(ps.loadpsi(seqtest::scratch("t2", "1 -60\n2 30\n").c_str(), out, 2), 1);
    EXPECT_EQ(out[1], 0.875);

    // The first line is the row count; the three rows come back as turn flags 1, -1 and 1.
    ASSERT_EQ(ps.loadturnp(seqtest::scratch("tp", "3\n1 0.5 0.0\n2 0.5 -0.1\n3 0.1 2\n").c_str()),
              1);
    ASSERT_EQ(ps.numturn, 3);
    EXPECT_EQ(ps.turnlist[0], 1);
    EXPECT_EQ(ps.turnlist[1], -1);
    EXPECT_EQ(ps.turnlist[2], 1);
    std::string wide = std::string(81, ' ') + "12\n";
    // With the flag set, loadturn skips the two header lines and reads column 81; "12" there
    // becomes 11.
    ASSERT_EQ(ps.loadturn(seqtest::scratch("tw", "a\nb\n" + wide + "7\n").c_str(), true), 1);
    ASSERT_EQ(ps.numturn, 1);   // the short line has no column 81
    EXPECT_EQ(ps.turnlist[0], 11);
    testing::internal::CaptureStdout();
    // Unlike the missing phi file above, a missing turn file clears the list, leaving a count of
    // zero and a null pointer.
    EXPECT_EQ(ps.loadturn("/nonexistent/turn", false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when load turn file /nonexistent/turn\n");
    EXPECT_EQ(ps.numturn, 0);
    EXPECT_EQ(ps.turnlist, nullptr);
}

// One loadspx call fills the state, phi, psi and accessibility arrays, and the first line is taken
// as a header.
TEST(Predictions, SpxFillsFourArrays)
{
    std::string text = "header\n" + spxrow('H', -60, -45, 0.1, 0.2, 0.7, 0.35) +
                       spxrow('E', -120, 130, 0.8, 0.1, 0.1, 0.05);
    for (int v = 0; v < 3; v++) {
        ParseSeq ps;
        ASSERT_EQ(ps.loadspx(seqtest::scratch("spx", seqtest::variant(text, v)).c_str()), 1);
        ASSERT_EQ(ps.numsspred, 2);
        EXPECT_EQ(ps.numphi, 2);
        EXPECT_EQ(ps.numpsi, 2);
        EXPECT_EQ(ps.numsas, 2);
        EXPECT_EQ(seqtest::letters(ps), "--/HE");
        // The row was built with probabilities 0.1, 0.2 and 0.7, and seqtest::probs gives them
        // back in the order 0.200 0.700 0.100.
        EXPECT_EQ(seqtest::probs(ps, 0), "0.200 0.700 0.100");
        // Here phi -60 becomes 300/360, unlike loadphi's 0.825 for the same angle.
        EXPECT_DOUBLE_EQ(ps.predphi[0], 300.0 / 360);
        EXPECT_DOUBLE_EQ(ps.predpsi[1], 130.0 / 360);
        EXPECT_DOUBLE_EQ(ps.predsas[0], 0.35);
    }
}

TEST(Predictions, DatTableReadsBackAsStates)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadhoriz(seqtest::fixture("horiz.txt").c_str()), 1);
    std::string dat = std::string(REFINE_BINDIR) + "/seqtest_h.dat";
    // The states loaded from horiz.txt are written as a dat table and read back by loadss23;
    // letters, residues and the first pc of 0.9 must survive the round trip.
    ASSERT_EQ(ps.horiz2dat(dat.c_str()), 1);
    EXPECT_EQ(seqtest::readfile(dat).substr(0, 22), "    1   MET    1    9\n");
    ParseSeq back;
    ASSERT_EQ(back.loadss23(dat.c_str()), 1);
    ASSERT_EQ(back.numsspred, ps.numsspred);
    for (int i = 0; i < ps.numsspred; i++) {
        EXPECT_EQ(back.sspred[i].ss, ps.sspred[i].ss);
        EXPECT_EQ(back.sspred[i].aa, ps.sspred[i].aa);
    }
    EXPECT_FLOAT_EQ(back.sspred[0].pc, 0.9f);
}

TEST(Predictions, Estalpha)
{
    ParseSeq ps;
    // The cases give 1.8 when the third argument equals the first and 1.6 when it equals the
    // second or lies beyond it; halfway between 0 and 1 gives 0.5 * 0.2 / 1.0 + 1.6, that is 1.7.
    EXPECT_EQ(ps.estalpha(1.0, 3.0, 3.0), 1.6);
    EXPECT_DOUBLE_EQ(ps.estalpha(1.0, 3.0, 1.0), 1.8);
    EXPECT_EQ(ps.estalpha(2.0, 2.0, 5.0), 1.6);
    EXPECT_EQ(ps.estalpha(0.0, 1.0, 0.5), 0.5 * (1.8 - 1.6) / 1.0 + 1.6);
}
