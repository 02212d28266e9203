// Checkpoint, blapro and HMM profiles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "proftest.h"

using namespace proftest;

namespace {

// Appends the raw bytes of v in host layout, so the files written here match the native binary
// formats the loaders read.
template <typename T>
void put(std::string& s, const T& v)
{
    s.append((const char*)&v, sizeof v);
}

// Checkpoint of n residues: row i holds (i + 1) * 0.001 * (j + 1) in column
// j, except rows listed in `empty` (all zeros).
std::string checkpoint(const std::string& letters, const std::vector<int>& empty)
{
    // Layout: a 32-bit residue count, the one-letter sequence, then 20 doubles for each residue,
    // row after row.
    std::string s;
    put(s, (int32_t)letters.size());
    s += letters;
    for (size_t i = 0; i < letters.size(); i++)
        for (int j = 0; j < 20; j++) {
            bool zero = false;
            // A row is written as zeros only if its index appears in empty; duplicates in the list
            // change nothing.
            for (int e : empty) zero = zero || e == (int)i;
            // For example row 2 (third residue), column 0 holds 3 * 0.001 * 1 = 0.003.
            put(s, zero ? 0.0 : (i + 1) * 0.001 * (j + 1));
        }
    return s;
}

// Index of the letter in BasicFunc's amino-acid numbering, used to pick the blosumn row.
int aaindex(char c)
{
    BasicFunc bf;
    return bf.aminoid(c);
}

}  // namespace

TEST(ParseSeqChkHmm, CheckpointColumnsAndEmptyRows)
{
    tempdir d;
    std::string path = d.file("p.chk");
    // The W and X rows are empty, so only A carries file values.
    writefile(path, checkpoint("WXA", {0, 1}));
    ParseSeq ps;
    ASSERT_TRUE(ps.loadchk(path.c_str()));
    EXPECT_EQ(ps.numchk, 3);
    ASSERT_EQ(ps.profnum, 3);
    for (int k = 0; k < 20; k++) {
        // An all-zero row is replaced by the blosumn row of its residue; X takes blosumn row 20.
        EXPECT_FLOAT_EQ(ps.prof[0].val[k], (float)blosumn[aaindex('W')][k]);  // empty W row
        EXPECT_FLOAT_EQ(ps.prof[1].val[k], (float)blosumn[20][k]);  // empty X row: 1/26 each
        // File column k lands at val[chkind[k]]; for A and k = 0 that is 3 * 0.001 * 1.
        EXPECT_FLOAT_EQ(ps.prof[2].val[chkind[k]], (float)(3 * 0.001 * (k + 1)));
    }
    EXPECT_EQ(ps.prof[2].aa, 'A');
    EXPECT_FLOAT_EQ(ps.prof[2].val[20], 0.0f);

    // A count the file cannot hold changes nothing.
    std::string bad = d.file("bad.chk");
    // The count field is overwritten with 1000 while the file still holds only two rows.
    std::string text = checkpoint("AC", {});
    int32_t big = 1000;
    std::memcpy(&text[0], &big, 4);
    writefile(bad, text);
    testing::internal::CaptureStdout();
    // Both the oversized count and the missing file fail, and profnum keeps the 3 from the earlier
    // load.
    EXPECT_FALSE(ps.loadchk(bad.c_str()));
    EXPECT_FALSE(ps.loadchk(d.file("none").c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not find chk file"), std::string::npos);
    EXPECT_EQ(ps.profnum, 3);
}

TEST(ParseSeqChkHmm, CheckpointIntoACallersArrayStaysInsideIt)
{
    tempdir d;
    std::string path = d.file("p.chk");
    writefile(path, checkpoint(std::string(120, 'L'), {}));
    ParseSeq ps;
    struct tcase {
        int n;
        bool ok;
        const char* msg;
    } cases[] = {{118, false, "lengths are not equal 120 118\n"},
                 {122, false, "lengths are not equal 120 122\n"},
                 {120, true, ""}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.n);
        // Exactly n rows, so writing past them would be seen under AddressSanitizer.
        std::vector<spdf> rows((size_t)c.n);  // exactly n rows: ASan sees any overrun
        testing::internal::CaptureStdout();
        // A length mismatch returns false with its message, yet the rows are still filled up to
        // the shorter length.
        EXPECT_EQ(ps.loadchk(path.c_str(), rows.data(), c.n), c.ok);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.msg);
        // For n = 118 the last filled row is 117, whose column 19 holds 118 * 0.001 * 20 = 2.36.
        int filled = c.n < 120 ? c.n : 120;
        EXPECT_FLOAT_EQ(rows[(size_t)filled - 1].val[chkind[19]], (float)(filled * 0.001 * 20));
        EXPECT_EQ(rows[(size_t)filled - 1].aa, 'L');
    }
    // The caller's-array form never allocates the object's own profile.
    EXPECT_EQ(ps.prof, nullptr);  // members untouched
}

TEST(ParseSeqChkHmm, BlaproDerivesTheMatchWeightAndWritesItsDump)
{
    tempdir d;
    std::string s;
    // Layout: a 32-bit count, then the count's spdf rows, then as many blastpdf rows.
    put(s, (int32_t)2);
    spdf p[2] = {};
    blastpdf b[2] = {};
    p[0].aa = 'M';
    p[1].aa = 'K';
    for (int i = 0; i < 2; i++) {
        // The profile rows carry val[6] = 0.125 while the transition rows leave val[6] at zero, so
        // each expected val[6] below shows which block it came from.
        p[i].val[0] = 0.5f;
        p[i].val[1] = 0.25f;
        p[i].val[3] = 0.2f;
        p[i].val[5] = 0.1f;
        p[i].val[6] = 0.125f;
        b[i].val[0] = 0.5f;
        b[i].val[3] = 0.2f;
        b[i].val[5] = 0.1f;
    }
    s.append((const char*)p, sizeof p);
    s.append((const char*)b, sizeof b);
    std::string path = d.file("p.blapro");
    writefile(path, s);

    ParseSeq ps;
    {
        // loadblapro writes cc.pro into the current directory; the guard runs it inside the
        // temporary directory and restores the old one when the block ends.
        cwdguard cwd(d.path);
        ASSERT_TRUE(ps.loadblapro(path.c_str()));
    }
    ASSERT_EQ(ps.profnum, 2);
    // Row 0's val[0] becomes 1, so its val[6] is 1 + 0.2 + 0.1 = 1.3; row 1 keeps 0.5 and gets 0.5
    // + 0.2 + 0.1 = 0.8.
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[0], 1.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[6], 1.3f);
    EXPECT_FLOAT_EQ(ps.blapdf[1].val[6], 0.8f);
    std::string dump = readfile(d.file("cc.pro"));
    // The dump begins with the row count and then one line per residue.
    EXPECT_EQ(dump.substr(0, 14), "2\n  1 M   1 0.");
    EXPECT_NE(dump.find("|  1.000000"), std::string::npos);

    // The object form derives the weight on the transition rows only.
    EXPECT_EQ(std::memcmp(ps.prof, p, sizeof p), 0);

    // The caller's form reads the profile block and derives the weight on it:
    // row 0's val[0] becomes 1, val[6] = val[0] + val[3] + val[5] on each row.
    spdf rows[2];
    // Here the profile block itself is changed: its stored val[6] of 0.125 is replaced by the
    // derived weight.
    ASSERT_TRUE(ps.loadblapro(path.c_str(), rows, 2));
    EXPECT_FLOAT_EQ(rows[0].val[0], 1.0f);
    EXPECT_FLOAT_EQ(rows[0].val[6], 1.3f);
    EXPECT_FLOAT_EQ(rows[1].val[0], 0.5f);
    EXPECT_FLOAT_EQ(rows[1].val[6], 0.8f);
    for (int i = 0; i < 2; i++) {
        spdf want = p[i];
        want.val[0] = rows[i].val[0];
        want.val[6] = rows[i].val[6];
        EXPECT_EQ(std::memcmp(&rows[i], &want, sizeof want), 0) << i;  // nothing else changes
    }
    // The file holds 2 rows but 3 are asked for; the refusal is reported on standard error.
    spdf three[3] = {};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ps.loadblapro(path.c_str(), three, 3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "blapro not equal 2 3\n");
}

TEST(ParseSeqChkHmm, HhmTextFieldsAndNormalisation)
{
    // Joins the fields with tabs, as the HHM rows are separated.
    auto fields = [](const std::vector<std::string>& v) {
        std::string t;
        for (size_t k = 0; k < v.size(); k++) t += (k ? "\t" : "") + v[k];
        return t;
    };
    // "*" marks a missing value; em1 has A = 1000, D = 0 and the rest starred.
    std::vector<std::string> em1(20, "*"), em2(20, "2000"), tr1(10, "*"), tr2(10, "0");
    em1[0] = "1000";  // A
    em1[2] = "0";     // D
    tr1[0] = "5000";
    // A minimal HHM text: header with NEFF, the NULL row, the HMM header lines, then two match
    // states each with an emission line and a transition line.
    std::string text = "HHsearch 1.5\nNAME  test\nLENG  2 match states\nFILT  x\nNEFF  3.5\nSEQ\n>x\nAC\n#\n";
    text += "NULL   " + fields(std::vector<std::string>(20, "4000")) + "\n";
    text += "HMM    A\tC\n       M->M\tM->I\n       0\t*\t*\n";
    text += "A 1    " + fields(em1) + "\t1\n       " + fields(tr1) + "\n\n";
    text += "C 2    " + fields(em2) + "\t2\n       " + fields(tr2) + "\n\n//\n";
    tempdir d;
    std::string path = d.file("p.hhm");
    writefile(path, text);

    ParseSeq ps;
    ASSERT_TRUE(ps.loadhhm(path.c_str()));
    ASSERT_EQ(ps.profnum, 2);
    EXPECT_DOUBLE_EQ(ps.hhmneff, 3.5);
    EXPECT_EQ(ps.prof[0].aa, 0);
    // Each emission is scaled by a per-column divisor; row 1's column 19 shows it is hhmnull for
    // that column.
    EXPECT_FLOAT_EQ(ps.prof[0].val[0], 1000.0f / 3706);
    // A "*" emission is kept as -1 and a "0" stays 0.
    EXPECT_FLOAT_EQ(ps.prof[0].val[1], -1.0f);
    EXPECT_FLOAT_EQ(ps.prof[0].val[2], 0.0f);
    EXPECT_FLOAT_EQ(ps.prof[1].val[19], (float)(2000.0 / hhmnull[19]));
    // The transition fields go to blapdf, with "*" again read as -1 and "0" as 0.
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[0], 1.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[1], -1.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[1].val[9], 0.0f);

    // The dump's first line holds the state count and NEFF with three decimals.
    ps.hhm2bin(d.file("dump.txt").c_str());
    EXPECT_EQ(readfile(d.file("dump.txt")).substr(0, 8), "2 3.500\n");
    {
        // normhhm writes hhh.txt into the current directory, so it runs inside the temporary
        // directory.
        cwdguard cwd(d.path);
        ps.normhhm();
    }
    // The expected values match 2 to the power of minus the file value over 1000: 1000 gives 0.5,
    // 2000 gives 0.25, 5000 gives 1/32 and 0 gives 1, while "*" becomes 0.
    EXPECT_NEAR(ps.prof[0].val[0], 0.5, 1e-6);
    EXPECT_FLOAT_EQ(ps.prof[0].val[1], 0.0f);
    EXPECT_FLOAT_EQ(ps.prof[0].val[2], 1.0f);
    EXPECT_NEAR(ps.prof[1].val[0], 0.25, 1e-6);
    EXPECT_NEAR(ps.blapdf[0].val[0], 1.0 / 32, 1e-7);
    EXPECT_FLOAT_EQ(ps.blapdf[0].val[1], 0.0f);
    EXPECT_FLOAT_EQ(ps.blapdf[1].val[0], 1.0f);
    std::string hhh = readfile(d.file("hhh.txt"));
    EXPECT_EQ(hhh.substr(0, 10), "  1  0.500");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ps.loadhhm(d.file("none").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when load hhm file " + d.file("none") + "\n");
}

TEST(ParseSeqChkHmm, BinaryHmmRoundTripAndMismatchedRowsAreRefused)
{
    tempdir d;
    std::string s;
    // Layout: a 32-bit count, a double NEFF, then the spdf rows and the blastpdf rows.
    put(s, (int32_t)2);
    put(s, 7.25);
    spdf p[2] = {};
    blastpdf b[2] = {};
    for (int i = 0; i < 2; i++)
        for (int k = 0; k < 20; k++) {
            p[i].val[k] = 0.01f * (i + k);
            b[i].val[k] = 0.02f * (i + k);
        }
    p[1].aa = 'Q';
    s.append((const char*)p, sizeof p);
    s.append((const char*)b, sizeof b);
    std::string path = d.file("p.hhmb");
    writefile(path, s);
    ParseSeq ps;
    ASSERT_TRUE(ps.loadhhmb(path.c_str()));
    EXPECT_EQ(ps.profnum, 2);
    EXPECT_DOUBLE_EQ(ps.hhmneff, 7.25);
    // Both blocks are read back byte for byte.
    EXPECT_EQ(std::memcmp(ps.prof, p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(ps.blapdf, b, sizeof b), 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ps.loadhhmb(d.file("none").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error when load hhm bfile"), std::string::npos);

    // A longer profile read afterwards leaves the two-row transitions
    // behind: the users of both arrays refuse rather than read past them.
    std::string mtx = "3\nACD\n";
    // The matrix file: count and sequence, 12 lines the reader passes over, then three rows of 28
    // numbers.
    for (int k = 0; k < 12; k++) mtx += "x\n";
    for (int i = 0; i < 3; i++) {
        for (int c = 0; c < 28; c++) mtx += "1 ";
        mtx += "\n";
    }
    writefile(d.file("p.mtx"), mtx);
    // This replaces the profile with three rows, while the transitions still have two.
    ASSERT_TRUE(ps.loadmtx(d.file("p.mtx").c_str()));
    testing::internal::CaptureStdout();
    {
        cwdguard cwd(d.path);
        // normhhm reports the differing row counts and writes no hhh.txt; calcneffblapro returns
        // -1 for the same mismatch.
        ps.normhhm();
    }
    EXPECT_EQ(ps.calcneffblapro(), -1.0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("differ"), std::string::npos);
    EXPECT_FALSE(exists(d.file("hhh.txt")));
}
