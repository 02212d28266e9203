// Sequence files and chain lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "seqtest.h"

namespace {

using reader = int (*)(ParseSeq&, const char*);
// Wraps a ParseSeq member call in a captureless lambda. Readers with different signatures, or with
// a fixed extra argument, then all convert to the one reader pointer type stored in the case
// tables.
#define R(call) [](ParseSeq& p, const char* f) { return p.call; }

// A header line followed by three chain rows. loadPISCES must skip the header and give numlist 3.
// The second row's resolution goes to r2, its R-factor to r1 and its free R value to r3.
const char* pisces =
    "IDs         length Exptl.  resolution  R-factor FreeRvalue\n"
    "1A62A          130  XRAY     1.50     0.18     0.21\n"
    "1B8OA          280  XRAY     2.00     0.20     0.25\n"
    "2SDFA           67  NMR     99.90     0.00     0.00\n";

// One row of the table that drives the file-end test: the reader to call, the member that counts
// what it read, and the count that every file-end variant must give.
struct listcase {
    const char* name;
    const char* text;
    reader load;
    // Each reader keeps its count in a different member: the pdb list readers use numlist, the
    // chain list readers numpclist.
    int (*count)(const ParseSeq&);
    int expected;
};

int pdbcount(const ParseSeq& p) { return p.numlist; }
int pccount(const ParseSeq& p) { return p.numpclist; }

const listcase tolists[] = {
    {"PISCES", pisces, R(loadPISCES(f)), pdbcount, 3},
    {"pdblist", "1abcA prot diffraction\n2defB nuc NMR\n3ghiC carb other\n", R(readpdblist(f)),
     pdbcount, 3},
    {"pdblist2", "   1abc\n   2def\n", R(readpdblist2(f)), pdbcount, 2},
    {"pdblist3", "1abcA\n2defB\n3ghiC\n4jklD\n", R(readpdblist3(f)), pdbcount, 4},
    {"pclist",
     "1abc A 12 3 1999 1 2 3 4 1 2.50 0 1 150 120 130\n"
     "2def B 1 11 2005 0 0 0 2 3 1.80 300 2 90 88 90\n",
     R(readpdbchainlist(f)), pccount, 2},
    {"pclist2", "1abc\n2def\n3ghi\n", R(readpdbchainlist2(f)), pccount, 3},
    {"pclist3", "1abc 4\n2def 7\n", R(readpdbchainlist3(f)), pccount, 2},
};

}  // namespace

// seqtest::variant(text, v) for v = 0..2 gives the same text with a different ending. Every reader
// must return 1 and the same count for all three, so a missing final newline neither drops nor
// repeats the last entry.
TEST(SeqLists, ReadersToTheEndCountTheSameWhateverTheFileEnd)
{
    for (const listcase& c : tolists) {
        for (int v = 0; v < 3; v++) {
            SCOPED_TRACE(std::string(c.name) + " variant " + std::to_string(v));
            ParseSeq ps;
            // Stdout is captured only to keep the readers' progress lines out of the log; its
            // content is not checked here.
            testing::internal::CaptureStdout();
            // The scratch path is a temporary string that lives to the end of the full expression,
            // so its c_str() stays valid for the whole load call.
            EXPECT_EQ(c.load(ps, seqtest::scratch("list", seqtest::variant(c.text, v)).c_str()), 1);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(c.count(ps), c.expected);
        }
    }
}

TEST(SeqLists, PiscesAndPdbListFields)
{
    ParseSeq ps;
    ASSERT_EQ(ps.loadPISCES(seqtest::scratch("p", pisces).c_str()), 1);
    ASSERT_EQ(ps.numlist, 3);
    EXPECT_STREQ(ps.pdblist[1].name, "1B8OA");
    EXPECT_EQ(ps.pdblist[1].length, 280);
    EXPECT_FLOAT_EQ(ps.pdblist[1].r2, 2.0f);
    EXPECT_FLOAT_EQ(ps.pdblist[1].r1, 0.20f);
    EXPECT_FLOAT_EQ(ps.pdblist[1].r3, 0.25f);
    // A header-only file gives an empty list: numlist drops from 3 to 0 and pdblist becomes null.
    // A reload therefore replaces the earlier entries and does not append to them.
    ASSERT_EQ(ps.loadPISCES(seqtest::scratch("p0", "IDs length\n").c_str()), 1);
    EXPECT_EQ(ps.numlist, 0);
    EXPECT_EQ(ps.pdblist, nullptr);

    testing::internal::CaptureStdout();
    // readpdblist fills pdblist but keeps its count in numpdblist. It prints the total and the
    // last name on one line.
    ASSERT_EQ(ps.readpdblist(seqtest::scratch("t", tolists[1].text).c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "totnum 3 last 3ghiC\n");
    EXPECT_EQ(ps.numpdblist, 3);
    // The molecule words map to prot 0, nuc 1 and carb 3, and the method words to diffraction 0
    // and NMR 1. An unknown method word such as "other" gives -1.
    EXPECT_EQ(ps.pdblist[0].moltype, 0);
    EXPECT_EQ(ps.pdblist[0].method, 0);
    EXPECT_EQ(ps.pdblist[1].moltype, 1);
    EXPECT_EQ(ps.pdblist[1].method, 1);
    EXPECT_EQ(ps.pdblist[2].moltype, 3);
    EXPECT_EQ(ps.pdblist[2].method, -1);
}

TEST(SeqLists, PcListFieldsAndPrintOut)
{
    ParseSeq ps;
    testing::internal::CaptureStdout();
    // The summary line describes the last entry: name and chain run together, resolution, the date
    // as day-month-year, the three length columns and then the type fields.
    ASSERT_EQ(ps.readpdbchainlist(seqtest::scratch("pc", tolists[4].text).c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "total      2 last 2defB  1.80  2 date  1-11-2005 length [88 90] 90 type 3 44 2\n");
    // The second row, "2def B 1 11 2005 ... 300 2 90 88 90", is checked field by field through a
    // reference into pclist.
    const pcentry& e = ps.pclist[1];
    EXPECT_EQ(e.type1, 44);   // low byte of 300
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.size, 90);
}

TEST(SeqLists, OverlongNamesAreCutAndKept)
{
    ParseSeq ps;
    testing::internal::CaptureStdout();
    // A 12-character name is cut to its first 7 characters and reported. The entry is kept, so the
    // names after it stay at their own indices.
    ASSERT_EQ(ps.readpdblist3(seqtest::scratch("n", "1abcA\n123456789012\n2defB\n").c_str()), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("123456789012 cut to 7"), std::string::npos);
    ASSERT_EQ(ps.numlist, 3);
    EXPECT_STREQ(ps.pdblist[1].name, "1234567");
    EXPECT_STREQ(ps.pdblist[2].name, "2defB");
}

// Some readers take an entry count from the first line of their file. A count larger than the rows
// that follow, or a negative one, must make the reader return 0, print one line and keep no
// entries.
TEST(SeqLists, CountedReadersTrustNoCount)
{
    struct {
        const char* text;
        reader load;
        int expected;   // entries, or -1 for refused
    } cases[] = {
        {"2\n1abcA\n2defB\n", R(loadlist(f)), 2},
        {"3\n1abcA\n2defB\n", R(loadlist(f)), -1},
        {"-1\n", R(loadlist(f)), -1},
        {"2\n1abc_1\n2def_2\n", R(readbiolist(f)), 2},
        {"5\n1abc_1\n", R(readbiolist(f)), -1},
        {"1\n1abc\n", R(readpdbchainlist22(f)), 1},
        {"9\n1abc\n", R(readpdbchainlist22(f)), -1},
        {"xxxxxxxxxxxxxxxxxxx2 chains with 10 residues\nx\nx\n"
         "        1abcA 5 1.5 0.2\n        2defB 5 1.8 0.3\n",
         R(loadpdbselect(f)), 2},
        {"xxxxxxxxxxxxxxxxxxx9 chains with 10 residues\nx\nx\n        1abcA 5 1.5 0.2\n",
         R(loadpdbselect(f)), -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParseSeq ps;
        testing::internal::CaptureStdout();
        int r = c.load(ps, seqtest::scratch("cnt", c.text).c_str());
        std::string out = testing::internal::GetCapturedStdout();
        // Each reader fills only its own counter, and the other two stay 0 on a fresh ParseSeq.
        // The largest of the three is therefore the count of whichever reader ran.
        int n = std::max(ps.numlist, std::max(ps.numbiolist, ps.numpclist));
        if (c.expected < 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(n, 0);
            // Exactly one output line on refusal, so a reader that prints per-row output before it
            // notices the shortfall also fails.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(n, c.expected);
        }
    }
    ParseSeq ps;
    // The accepted pdbselect input is read again to check its fields: the third column goes to r2
    // and the fourth to r1, the same members loadPISCES uses for resolution and R-factor.
    ASSERT_EQ(ps.loadpdbselect(seqtest::scratch("sel", cases[7].text).c_str()), 1);
    EXPECT_STREQ(ps.pdblist[1].name, "2defB");
    EXPECT_EQ(ps.pdblist[1].length, 5);
    EXPECT_FLOAT_EQ(ps.pdblist[1].r2, 1.8f);
    EXPECT_FLOAT_EQ(ps.pdblist[1].r1, 0.3f);
}

TEST(SeqLists, BioListSelectionAndDifference)
{
    // Output files go under REFINE_BINDIR with a seqtest_ prefix.
    const std::string dir = std::string(REFINE_BINDIR) + "/seqtest_";
    ParseSeq ps;
    std::string bio = seqtest::scratch("bio", "3\n1abc_1\n2defg_1\n3ghi_2\n");
    std::string pc = seqtest::scratch("pc22", "3\n1abc\n2defg\n3ghi\n");
    testing::internal::CaptureStdout();
    // selectbiolist keeps the bio units whose code before the underscore equals an entry of the
    // chain list. It writes them as a counted list in their original order.
    ASSERT_EQ(ps.selectbiolist(bio.c_str(), pc.c_str(), (dir + "selected").c_str()), 1);
    testing::internal::GetCapturedStdout();
    // 2defg_1 -> "2def" never equals the five-character code 2defg.
    EXPECT_EQ(seqtest::readfile(dir + "selected"), "2\n1abc_1\n3ghi_2\n");

    std::string same = seqtest::scratch("same", "2\nb_1\na_1\n");
    std::string empty = seqtest::scratch("empty", "0\n");
    testing::internal::CaptureStdout();
    // biounitdiff writes the units of the second list that are missing from the first as "added",
    // and those of the first missing from the second as "removed", each block headed by its count.
    // Names come out sorted: a_1 precedes b_1 although the file gives b_1 first.
    ASSERT_EQ(ps.biounitdiff(same.c_str(), same.c_str(), (dir + "diff").c_str()), 1);
    EXPECT_EQ(seqtest::readfile(dir + "diff"), "0 added\n0 removed\n");
    ASSERT_EQ(ps.biounitdiff(empty.c_str(), same.c_str(), (dir + "diff").c_str()), 1);
    EXPECT_EQ(seqtest::readfile(dir + "diff"), "2 added\na_1\nb_1\n0 removed\n");
    std::string other = seqtest::scratch("other", "2\nc_1\na_1\n");
    ASSERT_EQ(ps.biounitdiff(same.c_str(), other.c_str(), (dir + "diff").c_str()), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(seqtest::readfile(dir + "diff"), "1 added\nc_1\n1 removed\nb_1\n");
}

TEST(SeqLists, CountedSequenceFileAndBareLetters)
{
    std::string letters;
    // 75 letters cycle through the 20 amino acid codes and are split 70 + 5 over two lines under a
    // "query 75" header. loadsse must join the lines and reach the announced count.
    for (int i = 0; i < 75; i++) letters += "ACDEFGHIKLMNPQRSTVWY"[i % 20];
    std::string text = "query 75\n" + letters.substr(0, 70) + "\n" + letters.substr(70) + "\n";
    for (int v = 0; v < 3; v++) {
        ParseSeq ps;
        ASSERT_EQ(ps.loadsse(seqtest::scratch("sse", seqtest::variant(text, v)).c_str()), 1);
        EXPECT_EQ(ps.seqnum, 75);
        EXPECT_EQ(std::string(ps.seqdata), letters);
        std::string out = std::string(REFINE_BINDIR) + "/seqtest_bare";
        // fasta2seq writes seqdata as bare letters, with no header and no trailing newline.
        ASSERT_EQ(ps.fasta2seq(out.c_str()), 1);
        EXPECT_EQ(seqtest::readfile(out), letters);
    }
    ParseSeq ps;
    testing::internal::CaptureStderr();
    // A count beyond the letters present and a huge count are both refused with 0 and a message on
    // stderr; seqnum stays 0.
    EXPECT_EQ(ps.loadsse(seqtest::scratch("sse2", "query 700\nACD\n").c_str()), 0);
    EXPECT_EQ(ps.loadsse(seqtest::scratch("sse3", "query 99999999\nACD\n").c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ps.seqnum, 0);
    testing::internal::CaptureStdout();
    // An output path that cannot be created gives 0 and the single line "No fasta file".
    EXPECT_EQ(ps.fasta2seq("/nonexistent/x"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No fasta file\n");
}

// For each name in pdblist, writefasta finds the record whose header id, with the underscore
// dropped, matches the name regardless of case. It writes that record to name.fasta in the working
// directory, with the sequence wrapped at 80 letters and no final newline.
TEST(SeqLists, FastaFilesPerListEntryStayInTheWorkingDirectory)
{
    std::string seq;
    for (int i = 0; i < 160; i++) seq += "ACDEFGHIKLMNPQRSTVWY"[i % 20];
    std::string combined = ">1abc_A mol:protein length:160  KINASE\n" + seq + "\n" +
                           ">2DEF_B mol:protein length:4  X\nMKVL\n" +
                           ">.a/b_Z mol:protein length:4  X\nMKVL\n";
    std::string src = seqtest::scratch("combined.txt", combined);
    std::string dir = std::string(REFINE_BINDIR) + "/seqtest_fasta";
    // The result of mkdir is ignored because the directory can remain from an earlier run.
    mkdir(dir.c_str(), 0755);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // writefasta writes into the working directory, so the test moves there. It moves back before
    // the EXPECTs, so a failing check does not leave later tests running in the wrong directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    // The list holds one exact match, one match that differs only in case, one name with a slash
    // and one name with no record. The reader's return value is not checked.
    ps.readpdblist3(seqtest::scratch("names", "1ABCA\n2DEFB\n.a/bZ\n9zzzQ\n").c_str());
    int r = ps.writefasta(src.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(seqtest::readfile(dir + "/1ABCA.fasta"),
              ">1abc_A mol:protein length:160  KINASE\n" + seq.substr(0, 80) + "\n" +
                  seq.substr(80));
    EXPECT_EQ(seqtest::readfile(dir + "/2DEFB.fasta"), ">2DEF_B mol:protein length:4  X\nMKVL");
    EXPECT_NE(out.find("Not find the file: 9zzzQ"), std::string::npos);
    // A name that would leave the directory is skipped with a message.
    EXPECT_NE(out.find(".a/bZ is no file name"), std::string::npos);
    struct stat st;
    // No .a entry may appear: the name with a slash is refused before any file or directory is
    // created.
    EXPECT_NE(stat((dir + "/.a").c_str(), &st), 0);
}

// loadlinecomm reads one integer per line into the caller's array, up to the given size. A line
// that is not a number gives 0, and lines past the size (the 7) are not stored.
TEST(SeqLists, LineCommands)
{
    int v[3] = {9, 9, 9};
    ParseSeq ps;
    ASSERT_EQ(ps.loadlinecomm(seqtest::scratch("comm", "4\n-2\nx\n7\n").c_str(), v, 3), 1);
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], -2);
    EXPECT_EQ(v[2], 0);
    testing::internal::CaptureStdout();
    // A file with fewer lines than requested and a missing file both return 0. Afterwards the
    // array must hold none of its starting value 9.
    EXPECT_EQ(ps.loadlinecomm(seqtest::scratch("comm", "4\n").c_str(), v, 3), 0);
    EXPECT_EQ(ps.loadlinecomm("/nonexistent/comm", v, 1), 0);
    EXPECT_EQ(std::count(v, v + 3, 9), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no comm file /nonexistent/comm"), std::string::npos);
}
