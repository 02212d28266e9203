// Contact, restraint, pair, hydrogen-bond, homolog and best-fragment lists:
// the same records whatever the file's ending, rows outside the chain
// skipped, counts checked, and the edge cases of each format.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "chain/ParseSeq.h"

namespace {

// mkstemp creates a uniquely named file, the text is written through it, and the destructor
// removes the file.
struct tempfile {
    std::string path;
    explicit tempfile(const std::string& text)
    {
        char tmpl[] = "/tmp/conttestXXXXXX";
        int fd = mkstemp(tmpl);
        path = tmpl;
        FILE* fp = fdopen(fd, "w");
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
    }
    ~tempfile() { std::remove(path.c_str()); }
};

// A pair row between residue i of chain A and j of chain C: mean, deviation text and count, then
// 20 bins with count in bin mbin, mbin in bin 18 and count in bin 19, then the mode (mbin + 0.5) *
// 0.5, for example 6.25 for mbin 12.
std::string pairline(int i, int j, double mean, const char* sd, int count, int mbin)
{
    char buf[300];
    int n = std::snprintf(buf, sizeof buf, "%4d%c%4d%c%8.3f %8s %5d ", i, 'A', j, 'C', mean, sd, count);
    for (int b = 0; b < 20; b++) {
        int v = b == 18 ? mbin : (b == 19 ? count : (b == mbin ? count : 0));
        n += std::snprintf(buf + n, sizeof buf - n, "%4d ", v);
    }
    std::snprintf(buf + n, sizeof buf - n, "%8.3f\n", (mbin + 0.5) * 0.5);
    return buf;
}

// A bond record: donor and acceptor residues and atoms, distance 2.9, a two-letter category word,
// the integer 3 and five values.
std::string hbline(int dres, const char* datom, int ares, const char* aatom, const char* word)
{
    char buf[300];
    std::snprintf(buf, sizeof buf, "A%4d GLY%5sA%4d ALA%5s %.2f %s %d %.1f %.1f %.1f %.1f %.1f\n", dres,
                  datom, ares, aatom, 2.9, word, 3, 1.0, 2.0, 3.0, 4.0, 5.0);
    return buf;
}

// The eight lines that come before the records in each bond file.
std::string hbheader()
{
    std::string h;
    for (int k = 0; k < 8; k++) h += "header line " + std::to_string(k) + "\n";
    return h;
}

// Text without its final newline, and with a trailing blank line.
std::string cutnewline(const std::string& s) { return s.substr(0, s.size() - 1); }
// Appends a line of spaces after the final newline.
std::string addblank(const std::string& s) { return s + "\n   \n"; }

}  // namespace

TEST(ParseSeqContacts, FileEndingsGiveTheSameRecords)
{
    struct readercase {
        const char* name;
        std::string text;
        // Loads the file and returns a text signature of what was read.
        std::function<std::string(ParseSeq&, const char*)> load;
        std::string expect;
    };
    // Lists each flagged entry of the n by n table as index:count:mode.
    auto paasig = [](ParseSeq& ps, int n) {
        std::string s;
        for (int k = 0; k < n * n; k++)
            if (ps.paa[k].flag)
                s += std::to_string(k) + ":" + std::to_string(ps.paa[k].count) + ":" +
                     std::to_string(ps.paa[k].mode) + " ";
        return s;
    };
    readercase cases[] = {
        {"loadhomo", "5\n7\n9\n",
         [](ParseSeq& ps, const char* p) {
             ps.loadhomo(p);
             std::string s;
             for (int k = 0; k < ps.numhomo; k++) s += std::to_string(ps.homolist[k]) + " ";
             return s;
         },
         "5 7 9 "},
        {"loadhb", hbheader() + hbline(12, "N", 15, "O", "MM") + hbline(20, "OG", 3, "O", "SM"),
         [](ParseSeq& ps, const char* p) {
             ps.loadhb(p);
             std::string s;
             for (int k = 0; k < ps.numhb; k++)
                 s += std::to_string(ps.hblist[k].dres) + ps.hblist[k].datom + "/" +
                      std::to_string(ps.hblist[k].ares) + ps.hblist[k].aatom + " ";
             return s;
         },
         "12N/15O 20OG/3O "},
        {"loadpaa", pairline(0, 5, 6.1, "0.500", 7, 12) + pairline(2, 9, 7.25, "1.000", 3, 14),
         [&](ParseSeq& ps, const char* p) {
             // The entry index is i * n + j: rows (0, 5) and (2, 9) give 5 and 29.
             ps.loadpaa(p, 10);
             return paasig(ps, 10);
         },
         "5:7:6.250000 29:3:7.250000 "},
        {"loadpaa2", pairline(0, 5, 6.1, "0.500", 7, 12) + pairline(2, 9, 7.25, "1.000", 3, 14),
         [&](ParseSeq& ps, const char* p) {
             testing::internal::CaptureStdout();
             // With 4 only the first row is stored; the second row is printed instead.
             ps.loadpaa2(p, 10, 4);
             std::string out = testing::internal::GetCapturedStdout();
             return paasig(ps, 10) + out;
         },
         "5:7:6.250000 paa 1 [2 9] 7.250 14 3 7.250\n"},
        {"loadcont rows from line 1", "1 6 0.9\n2 9 0.3\n",
         [&](ParseSeq& ps, const char* p) {
             // Residue numbers are 1-based: "1 6" lands at 0 * 10 + 5 and "2 9" at 1 * 10 + 8,
             // with the probability kept in mode; the return value is the number of rows stored.
             int r = ps.loadcont(p, 10, 5, 10);
             return std::to_string(r) + " " + paasig(ps, 10);
         },
         "2 5:0:0.900000 18:0:0.300000 "},
        {"loadcont list", "2\n1 6 0.9\n2 9 0.3\n",
         [](ParseSeq& ps, const char* p) {
             // The list form reads a leading count and stores 0-based pairs.
             ps.loadcont(p);
             std::string s;
             for (int k = 0; k < ps.numcont; k++)
                 s += std::to_string(ps.contlist[k].resi) + "-" + std::to_string(ps.contlist[k].resj) + " ";
             return s;
         },
         "0-5 1-8 "},
    };
    for (auto& c : cases) {
        // Each case is read as written, without its last newline, and with a trailing blank line.
        for (const std::string& text : {c.text, cutnewline(c.text), addblank(c.text)}) {
            SCOPED_TRACE(testing::Message() << c.name << " [" << text << "]");
            tempfile f(text);
            ParseSeq ps;
            EXPECT_EQ(c.load(ps, f.path.c_str()), c.expect);
        }
    }
}

TEST(ParseSeqContacts, FormatEdges)
{
    // Contacts: every row kept with p >= 0.4; below it at most trunc(0.6 n).
    {
        // The header claims 12 rows; eight rows of 0.1, two rows at or above 0.4, and two rows
        // containing nan.
        std::string text = "12\n";
        for (int k = 1; k <= 8; k++) text += "1 " + std::to_string(k + 1) + " 0.1\n";
        text += "3 9 0.5\n4 9 0.7\nnan row\n5 9 nan\n";
        tempfile f(text);
        ParseSeq ps;
        testing::internal::CaptureStdout();
        // trunc(0.6 × 10) = 6 low rows are kept, from (1, 2) to (1, 7), plus the two high rows: 8;
        // the nan rows are not stored.
        EXPECT_EQ(ps.loadcont2(f.path.c_str(), 10), 8);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ps.paa[0 * 10 + 6].flag, 1);
        EXPECT_EQ(ps.paa[0 * 10 + 7].flag, 0);
        EXPECT_EQ(ps.paa[2 * 10 + 8].flag, 1);
        EXPECT_EQ(ps.paa[4 * 10 + 8].flag, 0);
    }
    // Pair rows: "nan" deviation stored as 0.
    {
        // A nan deviation is stored as 0, and the mode follows the bin: (9 + 0.5) * 0.5 = 4.75.
        tempfile f(pairline(1, 7, 5.0, "nan", 4, 9));
        ParseSeq ps;
        ASSERT_EQ(ps.loadpaa(f.path.c_str(), 10), 1);
        const paainfo& r = ps.paa[1 * 10 + 7];
        EXPECT_EQ(r.flag, 1);
        EXPECT_EQ(r.sd, 0.0);
        EXPECT_EQ(r.mbin, 9);
        EXPECT_EQ(r.mode, 4.75);
    }
    // Hydrogen bonds: M then H gives categories 0 and 2, only the donor's id.
    {
        // MH gives donor category 0 and acceptor 2; the unknown word X gives 3 for both. Only N
        // resolves to an atom id, HE2 staying -1.
        tempfile f(hbheader() + hbline(12, "N", 15, "HE2", "MH") + hbline(1, "CA", 2, "O", "X"));
        ParseSeq ps;
        ASSERT_EQ(ps.loadhb(f.path.c_str()), 1);
        ASSERT_EQ(ps.numhb, 2);
        const hbrec& h = ps.hblist[0];
        EXPECT_EQ(h.dtype, 0);
        EXPECT_EQ(h.atype, 2);
        EXPECT_EQ(h.datomid, 17);   // N
        EXPECT_EQ(h.aatomid, -1);
        EXPECT_STREQ(h.aatom, "HE2");
        EXPECT_EQ(h.dchain, 'A');
        // The values are stored with the third and fourth swapped: 3.0 goes to val[2] and 2.0 to
        // val[3].
        EXPECT_FLOAT_EQ(h.val[0], 2.9f);
        EXPECT_FLOAT_EQ(h.val[1], 1.0f);
        EXPECT_FLOAT_EQ(h.val[3], 2.0f);
        EXPECT_FLOAT_EQ(h.val[2], 3.0f);
        EXPECT_EQ(ps.hblist[1].dtype, 3);
        EXPECT_EQ(ps.hblist[1].atype, 3);
    }
    // Restraints: kind 6 allocates and reads no row; kind 1 columns.
    {
        // Kind 6 reads only the count and leaves the allocated rows zero; kind 1 reads the third
        // column into ival and the last two into fval in reverse order.
        tempfile f("2\n3 8 1 4.5 6.5\n4 9 2 5.5 7.5\n");
        ParseSeq ps;
        ASSERT_EQ(ps.loaddistinfo(f.path.c_str(), 6), 1);
        EXPECT_EQ(ps.numdistinfo, 2);
        EXPECT_EQ(ps.distinfo[1].resi, 0);   // as allocated
        ASSERT_EQ(ps.loaddistinfo(f.path.c_str(), 1), 1);
        EXPECT_EQ(ps.distinfo[1].resi, 3);
        EXPECT_EQ(ps.distinfo[1].ival, 2);
        EXPECT_FLOAT_EQ(ps.distinfo[1].fval[1], 5.5f);
        EXPECT_FLOAT_EQ(ps.distinfo[1].fval[0], 7.5f);
    }
    // Best fragments: names cut to five characters.
    {
        // A name longer than five characters is cut to five, with a message on standard output.
        tempfile f("1 3 2 0.5 ABCDEFGH\n2 4 1 0.25 XYZ\n");
        ParseSeq ps;
        testing::internal::CaptureStdout();
        ASSERT_EQ(ps.loadfragbest(10, f.path.c_str()), 1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("cut to 5 characters"), std::string::npos);
        EXPECT_STREQ(ps.fragbest[0].name, "ABCDE");
        EXPECT_EQ(ps.fragbest[0].start, 2);
        EXPECT_EQ(ps.fragbest[1].ival, 1);
        EXPECT_FLOAT_EQ(ps.fragbest[1].score, 0.25f);
    }
}

TEST(ParseSeqContacts, OutsideRowsCountsAndMissingFiles)
{
    // Residue numbers outside the chain are skipped and counted, not stored.
    {
        // Of four rows, 0, 11 and -3 fall outside 1..10; only "2 7" is stored and the skipped rows
        // are counted in one message.
        tempfile f("4\n0 5 0.9\n1 11 0.9\n-3 2 0.9\n2 7 0.9\n");
        ParseSeq ps;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ps.loadcont(f.path.c_str(), 10, 0, 10), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "3 contact rows outside 1..10 skipped in " + f.path + "\n");
        int flagged = 0;
        for (int k = 0; k < 100; k++) flagged += ps.paa[k].flag;
        EXPECT_EQ(flagged, 1);
    }
    {
        // Pair residue numbers are 0-based, so j = 12 and i = -1 are both outside 0..9.
        tempfile f(pairline(3, 12, 5.0, "1.000", 4, 9) + pairline(-1, 2, 5.0, "1.000", 4, 9));
        ParseSeq ps;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ps.loadpaa(f.path.c_str(), 10), 1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("2 pair rows outside 0..9"), std::string::npos);
    }
    // Negative and over-large counts are refused.
    for (const char* text : {"-2\n1 2 0.5\n", "5\n1 2 0.5\n"}) {
        tempfile f(text);
        ParseSeq ps;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ps.loaddistinfo(f.path.c_str(), 2), 0);
        EXPECT_EQ(ps.loadcont(f.path.c_str()), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ps.distinfo, nullptr);
    }
    // Missing files: the messages of each reader; loadcont and loadpaa2 clear.
    ParseSeq ps;
    // A flag set in a four-residue table shows which readers clear the table when their file is
    // missing.
    ps.emptypaa(4);
    ps.paa[1].flag = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loaddistinfo("/nonexistent/d", 1), 0);
    EXPECT_EQ(ps.loadcont("/nonexistent/c"), 0);
    EXPECT_EQ(ps.loadcont("/nonexistent/c", 4, 0, 4), 0);
    EXPECT_EQ(ps.paa[1].flag, 1);
    EXPECT_EQ(ps.loadpaa("/nonexistent/p", 4), 0);
    EXPECT_EQ(ps.paa[1].flag, 1);
    EXPECT_EQ(ps.loadpaa2("/nonexistent/p", 4, 1), 0);
    // loadpaa2 clears the flag even though its file is missing, where loadcont and loadpaa left it
    // set.
    EXPECT_EQ(ps.paa[1].flag, 0);
    EXPECT_EQ(ps.loadhb("/nonexistent/h"), 0);
    EXPECT_EQ(ps.loadhomo("/nonexistent/o"), 0);
    EXPECT_EQ(ps.loadfragbest(10, "/nonexistent/b"), 0);
    // Only one of the two loadcont forms prints for a missing file, and loadhb prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "no /nonexistent/d\nno svmcon /nonexistent/c\nno contact file /nonexistent/p\n"
              "no contact file /nonexistent/p\ncannot load homolist /nonexistent/o\n"
              "not found best frag file /nonexistent/b\n");
    EXPECT_EQ(ps.contlist, nullptr);
}
