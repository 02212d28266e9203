// Matrix, dependency, PSSM and frequency profiles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "proftest.h"

using namespace proftest;

namespace {

// A matrix file of the given rows of 28 integers; sequence `seq`.
std::string mtxtext(const std::string& seq, const std::vector<std::vector<int>>& rows)
{
    // The file is the row count, the sequence line, twelve filler lines the reader must pass over,
    // and then one line of 28 integers per row.
    std::string t = std::to_string(rows.size()) + "\n" + seq + "\n";
    for (int k = 0; k < 12; k++) t += "skip\n";
    for (const auto& r : rows) {
        for (int c = 0; c < 28; c++) t += (c ? " " : "") + std::to_string(r[(size_t)c]);
        t += "\n";
    }
    return t;
}

// Column c holds base + c, so any value read back shows which file column it came from.
std::vector<int> rowof(int base)
{
    std::vector<int> r(28);
    for (int c = 0; c < 28; c++) r[(size_t)c] = base + c;
    return r;
}

}  // namespace

TEST(ParseSeqProfiles, MatrixReadersScaleAndMapColumns)
{
    tempdir d;
    std::vector<int> r0 = rowof(0);
    // mtxind gives the file column of each profile entry; the A column gets -1500 and the C column
    // gets 0.
    r0[mtxind[0]] = -1500;  // A
    r0[mtxind[1]] = 0;      // C
    std::string path = d.file("p.mtx");
    writefile(path, mtxtext("AW", {r0, rowof(0)}));

    ParseSeq ps;
    ASSERT_TRUE(ps.loadmtx(path.c_str()));
    EXPECT_EQ(ps.profnum, 2);
    EXPECT_EQ(ps.nummtx, 2);
    // loadmtx maps -1500 to 0.0 and 0 to 0.05, while loadmtx2 below keeps the score divided by
    // 100, giving -15.0 and 0.0.
    EXPECT_FLOAT_EQ(ps.prof[0].val[0], 0.0f);
    EXPECT_FLOAT_EQ(ps.prof[0].val[1], 0.05f);
    EXPECT_EQ(ps.prof[0].aa, 'A');
    EXPECT_EQ(ps.prof[1].aa, 'W');

    ASSERT_TRUE(ps.loadmtx2(path.c_str()));
    EXPECT_FLOAT_EQ(ps.prof[0].val[0], -15.0f);
    EXPECT_FLOAT_EQ(ps.prof[0].val[1], 0.0f);
    // J B Z X O U come from columns 27, 2, 23, 21, 26, 24.
    const int cols[6] = {27, 2, 23, 21, 26, 24};
    // Because row 1 has base 0, each extra letter reads as its source column times 0.01.
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(ps.prof[1].val[20 + k], cols[k] * 0.01f) << k;

    // Caller's array: the count must match; a mismatch leaves it untouched.
    spdf rows[3];
    // The 0x5a byte pattern makes any write by a refused call visible to the memcmp below.
    std::memset(rows, 0x5a, sizeof rows);
    spdf before[3];
    std::memcpy(before, rows, sizeof rows);
    // A caller count of 3 against the file's 2 rows is refused, and a matching count of 2 fills
    // the array.
    EXPECT_FALSE(ps.loadmtx3(path.c_str(), rows, 3));
    EXPECT_EQ(std::memcmp(rows, before, sizeof rows), 0);
    EXPECT_TRUE(ps.loadmtx3(path.c_str(), rows, 2));
    EXPECT_FLOAT_EQ(rows[0].val[0], -15.0f);

    testing::internal::CaptureStdout();
    // A missing file prints a message naming it and returns false.
    EXPECT_FALSE(ps.loadmtx(d.file("none.mtx").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not find mtx file"), std::string::npos);
    EXPECT_EQ(ps.profnum, 2);  // a missing file changes nothing
}

TEST(ParseSeqProfiles, Loadmtx3KeepsItsRoomAndGrowsForALongerFile)
{
    tempdir d;
    std::string small = d.file("s.mtx"), big = d.file("b.mtx");
    writefile(small, mtxtext("AC", {rowof(1), rowof(2)}));
    std::vector<std::vector<int>> many(3500, rowof(3));
    writefile(big, mtxtext(std::string(3500, 'G'), many));

    ParseSeq ps;
    // The first loadmtx3 call allocates room for 3000 rows and a second short file reuses that
    // same block; only the 3500-row file makes it grow.
    ASSERT_TRUE(ps.loadmtx3(small.c_str()));
    EXPECT_EQ(ps.profcap, 3000);
    spdf* first = ps.prof;
    ASSERT_TRUE(ps.loadmtx3(small.c_str()));
    EXPECT_EQ(ps.prof, first);  // reused
    ASSERT_TRUE(ps.loadmtx3(big.c_str()));
    EXPECT_GE(ps.profcap, 3500);
    EXPECT_EQ(ps.profnum, 3500);
    // The last of the 3500 rows still carries the A column's value, (3 + mtxind[0]) * 0.01.
    EXPECT_FLOAT_EQ(ps.prof[3499].val[0], (3 + mtxind[0]) * 0.01f);
}

TEST(ParseSeqProfiles, DependencyRowsSpanLines)
{
    tempdir d;
    // The header line gives the row count first; each row is an index, a letter and a number,
    // followed by 20 values that may run on over later lines.
    std::string t = "3 7\n";
    t += "1 A 0";
    // std::to_string writes six decimals, such as 0.010000, hence the 1e-6 tolerance below; row 1
    // puts 14 values on its first line and 6 on the next.
    for (int k = 0; k < 14; k++) t += " " + std::to_string(0.01 * (k + 1));
    t += "\n";
    for (int k = 14; k < 20; k++) t += " " + std::to_string(0.01 * (k + 1));
    t += "\n2 C 5";
    for (int k = 0; k < 20; k++) t += " 0.5";
    // Row 3 gives 0.1 and 0.2, then -1, and the next line holds the remaining 18 values of 0.3,
    // making 20 in all.
    t += "\n3 D 0 0.1 0.2 -1\n";
    for (int k = 0; k < 18; k++) t += " 0.3";
    t += "\n";
    std::string path = d.file("p.dep");
    writefile(path, t);

    ParseSeq ps;
    ASSERT_TRUE(ps.loaddep(path.c_str()));
    EXPECT_EQ(ps.numdep, 3);
    EXPECT_EQ(ps.profnum, 3);
    for (int k = 0; k < 20; k++) EXPECT_NEAR(ps.prof[0].val[k], 0.01 * (k + 1), 1e-6) << k;
    EXPECT_EQ(ps.prof[1].aa, 'C');
    EXPECT_FLOAT_EQ(ps.prof[1].val[19], 0.5f);
    EXPECT_FLOAT_EQ(ps.prof[2].val[0], 0.1f);
    EXPECT_FLOAT_EQ(ps.prof[2].val[1], 0.2f);
    EXPECT_FLOAT_EQ(ps.prof[2].val[2], 0.3f);  // the -1 ended the first line
    EXPECT_FLOAT_EQ(ps.prof[2].val[19], 0.3f);
    // Entries past the 20 read values stay zero.
    EXPECT_FLOAT_EQ(ps.prof[2].val[20], 0.0f);
}

// The real ASCII PSSM of psiblast, read by both readers and checked against
// its own words (score columns, then percentage columns).
TEST(ParseSeqProfiles, RealPsiblastPssmMatchesItsWords)
{
    std::string path = datapath("blast_query.pssm");
    ParseSeq ps;
    ASSERT_TRUE(ps.loadpssm2(path.c_str()));
    ParseSeq pc;
    ASSERT_TRUE(pc.loadpssm(path.c_str()));
    ASSERT_EQ(ps.profnum, 29);
    ASSERT_EQ(pc.profnum, 29);
    // getpssmlen agrees with the 29 rows both readers loaded.
    EXPECT_EQ(ps.getpssmlen(path.c_str()), 29);

    std::istringstream in(readfile(path));
    std::string line;
    // The first three lines of the psiblast file come before the first row.
    for (int k = 0; k < 3; k++) std::getline(in, line);
    // This is the column order of the psiblast file; strchr into aad1 turns each letter into its
    // profile index.
    const char* order = "ARNDCQEGHILKMFPSTWYV";
    for (int i = 0; i < 29; i++) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream w(line);
        int num;
        char aa;
        w >> num >> aa;
        EXPECT_EQ(ps.prof[i].aa, aa);
        int v[40];
        for (int& x : v) w >> x;
        for (int j = 0; j < 20; j++) {
            int k = (int)(std::strchr(aad1, order[j]) - aad1);
            // loadpssm2 keeps the raw scores, while loadpssm keeps the percentage columns divided
            // by 100.
            EXPECT_FLOAT_EQ(ps.prof[i].val[k], (float)v[j]) << i << " " << order[j];
            EXPECT_FLOAT_EQ(pc.prof[i].val[k], (float)(v[20 + j] / 100.0)) << i << " " << order[j];
        }
    }
}

TEST(ParseSeqProfiles, PssmRoomGrowsAndEndingsGiveTheSameRows)
{
    tempdir d;
    // Builds a three-line header, then for each row the row number, the letter, 20 three-wide
    // scores, 20 percentages and two trailing numbers.
    auto pssm = [](int rows, int first) {
        std::string t = "\nheader\n           A  R\n";
        for (int i = 0; i < rows; i++) {
            char buf[300];
            int n = std::snprintf(buf, sizeof buf, "%5d %c  ", first + i, "ACDEFGHIKLMNPQRSTVWY"[i % 20]);
            for (int j = 0; j < 20; j++) n += std::snprintf(buf + n, sizeof buf - n, "%3d", (i + j) % 7 - 3);
            for (int j = 0; j < 20; j++) n += std::snprintf(buf + n, sizeof buf - n, " %3d", (i * j) % 100);
            std::snprintf(buf + n, sizeof buf - n, "  0.50 0.10\n");
            t += buf;
        }
        return t;
    };
    std::string body = pssm(150, 1);
    std::vector<float> ref;
    // Each line ending from proftest rewrites the same body; all 26 values of all 150 rows must
    // equal those read from the first ending.
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        std::string path = d.file("p.pssm");
        writefile(path, e.apply(body));
        ParseSeq ps;
        ASSERT_TRUE(ps.loadpssm(path.c_str()));
        ASSERT_EQ(ps.profnum, 150);
        EXPECT_EQ(ps.prof[149].aa, "ACDEFGHIKLMNPQRSTVWY"[149 % 20]);
        std::vector<float> vals;
        for (int i = 0; i < 150; i++) vals.insert(vals.end(), ps.prof[i].val, ps.prof[i].val + 26);
        if (ref.empty()) ref = vals;
        EXPECT_EQ(vals, ref);
        EXPECT_EQ(ps.getpssmlen(path.c_str()), 150);
    }
    std::string p250 = d.file("p250.pssm");
    // The three rows are numbered 248 to 250 and followed by a footer, and getpssmlen returns 250,
    // the last row number, not the row count of 3.
    writefile(p250, pssm(3, 248) + "\n                      K         Lambda\n");
    ParseSeq ps;
    EXPECT_EQ(ps.getpssmlen(p250.c_str()), 250);

    std::string header = d.file("h.pssm");
    // A header-only file measures 0 and loadpssm refuses it, while a missing file measures -1;
    // both print messages, and the profile stays null with a count of zero.
    writefile(header, "\nheader\n           A  R\n\n");
    EXPECT_EQ(ps.getpssmlen(header.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ps.loadpssm(header.c_str()));
    EXPECT_EQ(ps.getpssmlen(d.file("none").c_str()), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pssm length is zero\n"), std::string::npos);
    EXPECT_NE(out.find("not find pssm file"), std::string::npos);
    EXPECT_EQ(ps.prof, nullptr);
    EXPECT_EQ(ps.profnum, 0);
}

TEST(ParseSeqProfiles, FrequencyFilesRoundTrip)
{
    tempdir d;
    ParseSeq ps;
    ps.profnum = 3;
    ps.prof = new spdf[3]();
    ps.profcap = 3;
    // A zero letter is written out and comes back as 'X'.
    const char letters[3] = {'M', 0, 'W'};
    for (int i = 0; i < 3; i++) {
        ps.prof[i].aa = letters[i];
        for (int k = 0; k < 26; k++) ps.prof[i].val[k] = (float)((i * 26 + k) % 17) / 17.0f - 0.25f;
    }
    std::string text = d.file("p.freq"), bin = d.file("p.freqb");
    // The values run from -0.25 up to about 0.69, and the text form keeps them within 5e-7.
    ASSERT_TRUE(ps.savefreq(text.c_str()));

    ParseSeq back;
    ASSERT_TRUE(back.loadfreq(text.c_str()));
    ASSERT_EQ(back.profnum, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(back.prof[i].aa, letters[i] ? letters[i] : 'X');
        for (int k = 0; k < 26; k++) EXPECT_NEAR(back.prof[i].val[k], ps.prof[i].val[k], 5e-7) << i << k;
    }
    spdf rows[2];
    // A caller count of 2 for a three-row file is accepted and fills the array with the first two
    // rows exactly as loadfreq held them.
    ASSERT_TRUE(back.loadfreq(text.c_str(), rows, 2));
    EXPECT_EQ(std::memcmp(rows, back.prof, sizeof rows), 0);

    // writefreqb turns the text file into the binary form, which loadfreqb reads back byte for
    // byte.
    ASSERT_TRUE(back.writefreqb(text.c_str(), bin.c_str()));
    ParseSeq b2;
    ASSERT_TRUE(b2.loadfreqb(bin.c_str()));
    ASSERT_EQ(b2.profnum, 3);
    EXPECT_EQ(std::memcmp(b2.prof, back.prof, sizeof(spdf) * 3), 0);

    // A binary file whose count promises more rows than it holds.
    std::string bad = d.file("bad.freqb");
    int32_t n = 1000;
    // The count claims 1000 rows but only 108 bytes follow, so the load fails and the three rows
    // held before stay.
    writefile(bad, std::string((const char*)&n, 4) + std::string(108, '\0'));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(b2.loadfreqb(bad.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(b2.profnum, 3);

    // An empty profile writes an empty file and fails.
    ParseSeq empty;
    testing::internal::CaptureStdout();
    // savefreq still creates the file, leaves it empty and returns false.
    EXPECT_FALSE(empty.savefreq(d.file("e.freq").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("freq length equals to zero\n"), std::string::npos);
    EXPECT_TRUE(exists(d.file("e.freq")));
    EXPECT_EQ(readfile(d.file("e.freq")), "");
}

// freq2prof smooths whatever profile is held after its read: the file's,
// or, when the input is missing, the one held before (one line says so).
TEST(ParseSeqProfiles, Freq2profSmoothsTheHeldProfileAlsoWhenTheInputIsMissing)
{
    tempdir d;
    ParseSeq ps;
    ps.profnum = ps.profcap = 2;
    ps.prof = new spdf[2]();
    ps.prof[0].aa = 'A';
    ps.prof[0].val[0] = 1.0f;
    ps.prof[0].val[22] = 0.5f;
    ps.prof[1].aa = 'W';
    ps.prof[1].val[18] = 0.5f;
    ps.prof[1].val[4] = 0.25f;
    std::string in = d.file("in.freq"), none = d.file("none.freq");
    ASSERT_TRUE(ps.savefreq(in.c_str()));
    // Each smoothed value j is the sum of the row's values weighted by blosumn[j][k]; row 0 has
    // only 1.0 at entry 0, and its 0.5 at entry 22 takes no part in entries 0..19, while entries
    // 20..25 come back zero.
    auto expectsmoothed = [](const std::string& path) {
        ParseSeq back;
        ASSERT_TRUE(back.loadfreq(path.c_str()));
        ASSERT_EQ(back.profnum, 2);
        EXPECT_EQ(back.prof[0].aa, 'A');
        EXPECT_EQ(back.prof[1].aa, 'W');
        for (int j = 0; j < 20; j++) {
            EXPECT_NEAR(back.prof[0].val[j], blosumn[j][0], 1e-6) << j;
            EXPECT_NEAR(back.prof[1].val[j], 0.5 * blosumn[j][18] + 0.25 * blosumn[j][4], 1e-6) << j;
        }
        for (int j = 20; j < 26; j++) EXPECT_FLOAT_EQ(back.prof[0].val[j], 0.0f) << j;
    };

    struct tcase {
        const char* name;
        std::string input;
        std::string message;
    } cases[] = {{"present", in, ""}, {"missing", none, "not find freq file " + none + "\n"}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseSeq held;
        // Loading the same file first makes the held profile equal the input, so both cases must
        // write the same smoothed output.
        ASSERT_TRUE(held.loadfreq(in.c_str()));
        std::string out = d.file(std::string(c.name) + ".out");
        testing::internal::CaptureStdout();
        held.freq2prof(c.input.c_str(), out.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        expectsmoothed(out);
    }
}
