// Alignment hits from search outputs and structure-alignment files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "proftest.h"
#include "seqdata/spawnprogram.h"

using namespace proftest;

namespace {

// Reads field f of identifier slot `slot`: the slot's first three bytes hold the lengths of its
// three fields, and the text of each field starts at a fixed offset; for example "1abcA" has
// length 5 at byte 0 and text at bytes 3 to 7.
std::string idfield(const hitinfo& h, int slot, int f)
{
    // Field 0 has room for 5 characters (offsets 3 to 7) and field 1 has room for 15 (offsets 8 to
    // 22); field 2 takes the rest, so a longer field 0 is cut to five.
    static const int at[3] = {3, 8, 23};
    return std::string(h.ids[slot] + at[f], (size_t)h.ids[slot][f]);
}

// The 27-letter block that q1 repeats to build the query of the first hit in the search file.
const std::string base = "MKVLAAGIVGLLLAAQAQAAKTEFRHW";

// Five copies of base make 135 letters, and cutting to 125 matches the first hit's alignment
// length: blocks of 60, 60 and 5 columns covering query residues 3 to 127.
std::string q1()
{
    std::string s;
    for (int k = 0; k < 5; k++) s += base;
    return s.substr(0, 125);
}

// Every hit's strings are alen characters long (checked under ASan).
void checkstrings(const ParseSeq& ps)
{
    for (int i = 0; i < ps.numhit; i++) {
        const hitinfo& h = ps.hitlist[i];
        ASSERT_GE(h.alen, 1);
        EXPECT_EQ((int)std::strlen(h.qali), h.alen);
        EXPECT_EQ((int)std::strlen(h.mali), h.alen);
        EXPECT_EQ((int)std::strlen(h.sali), h.alen);
        // The three strings of a hit must be separate buffers, so writing one cannot change
        // another.
        EXPECT_NE(h.qali, h.sali);
        EXPECT_NE(h.qali, h.mali);
    }
}

}  // namespace

TEST(ParseSeqHits, LastRoundOfAThreeRoundSearch)
{
    ParseSeq ps;
    // loadblast keeps only the hits after the last "Results from round" header, so the two earlier
    // rounds in the file contribute nothing.
    ASSERT_TRUE(ps.loadblast(datapath("blast_rounds.txt").c_str()));
    ASSERT_EQ(ps.numhit, 2);  // round 3 only; the unfinished last hit is dropped
    checkstrings(ps);

    const hitinfo& a = ps.hitlist[0];
    EXPECT_STREQ(a.name, "1abcA");
    EXPECT_EQ(a.numid, 1);
    EXPECT_EQ(idfield(a, 0, 0), "1abcA");
    EXPECT_EQ(idfield(a, 0, 1), "mol:protein");
    EXPECT_EQ(idfield(a, 0, 2), "length:129");
    EXPECT_EQ(a.slen, 129);
    EXPECT_FLOAT_EQ(a.score, 250.5f);
    EXPECT_DOUBLE_EQ(a.expect, 1e-100);  // printed as e-100
    EXPECT_EQ(a.ident, 124);
    EXPECT_EQ(a.alen, 125);
    EXPECT_EQ(a.posit, 125);
    EXPECT_EQ(a.gaps, 0);
    EXPECT_FLOAT_EQ(a.gapfrac, 0.0f);
    // identfrac is ident / alen, here 124 / 125.
    EXPECT_FLOAT_EQ(a.identfrac, 124.0f / 125);
    // Three blocks of 60, 60 and 5 columns; the ends come from the third.
    EXPECT_EQ(a.qstart, 3);
    EXPECT_EQ(a.qend, 127);
    EXPECT_EQ(a.sstart, 5);
    EXPECT_EQ(a.send, 129);
    // Column 50 is the only mismatch: the subject has W there and the match line has a blank,
    // while the query row is q1 unchanged.
    std::string s1 = q1();
    s1[50] = 'W';
    std::string m1 = q1();
    m1[50] = ' ';
    EXPECT_EQ(std::string(a.qali), q1());
    EXPECT_EQ(std::string(a.sali), s1);
    EXPECT_EQ(std::string(a.mali), m1);

    const hitinfo& b = ps.hitlist[1];
    // This hit's title carries three identifiers, each split into up to three fields at '|' as the
    // slot checks below show.
    EXPECT_EQ(b.numid, 3);
    EXPECT_EQ(idfield(b, 1, 0), "pdb");
    EXPECT_EQ(idfield(b, 1, 1), "3ghi");
    EXPECT_EQ(idfield(b, 1, 2), "C");
    EXPECT_EQ(idfield(b, 2, 0), "abcde");  // cut to its room of 5
    EXPECT_EQ(idfield(b, 2, 1), "7xyz");
    EXPECT_DOUBLE_EQ(b.expect, 2e-10);
    EXPECT_EQ(b.gaps, 3);
    // gapfrac and positfrac divide by the alignment length of 24 columns: 3 / 24 gaps and 21 / 24
    // positives.
    EXPECT_FLOAT_EQ(b.gapfrac, 3.0f / 24);
    EXPECT_FLOAT_EQ(b.positfrac, 21.0f / 24);
    EXPECT_EQ(b.qend, 22);
    EXPECT_EQ(b.sstart, 2);
    EXPECT_EQ(b.send, 24);
    EXPECT_STREQ(b.qali, "ACDEFGHIKL--MNPQRSTVWYAC");
    EXPECT_STREQ(b.sali, "ACDEFGHIKLWWMNPQ-STVWYAC");

    // Without the round search every hit is read, and "e-100" does not parse:
    // that hit fails every E-value cut.
    ParseSeq all;
    // loadblastres reads every round, so the first hit comes from round 1 and the unfinished last
    // hit is counted as well.
    ASSERT_TRUE(all.loadblastres(datapath("blast_rounds.txt").c_str()));
    ASSERT_EQ(all.numhit, 3);
    EXPECT_STREQ(all.hitlist[0].name, "9zzzZ");
    EXPECT_FALSE(all.hitlist[1].expect < 1e300);
    // expvalshift maps the unparsed E-value to 0, so this hit adds no weight to any profile.
    EXPECT_EQ(all.expvalshift(all.hitlist[1].expect), 0.0);
}

TEST(ParseSeqHits, EndingsGiveTheSameHits)
{
    std::string text = readfile(datapath("blast_rounds.txt"));
    // The cut stops the text at the last complete hit, so every line-ending variant should give
    // the same two hits as the full file.
    text = text.substr(0, text.find(">3trcT"));
    text = text.substr(0, text.size() - 1);  // one final newline
    tempdir d;
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        std::string path = d.file("b.txt");
        writefile(path, e.apply(text));
        ParseSeq ps;
        ASSERT_TRUE(ps.loadblast(path.c_str()));
        ASSERT_EQ(ps.numhit, 2);
        EXPECT_EQ(ps.hitlist[1].send, 24);
        EXPECT_STREQ(ps.hitlist[1].sali, "ACDEFGHIKLWWMNPQ-STVWYAC");
    }
}

TEST(ParseSeqHits, ManyHitsAndManyIdentifiers)
{
    tempdir d;
    std::string t = "Results from round 1\n\n";
    auto addhit = [&](int i, int extraids) {
        t += ">h" + std::to_string(i) + " x\n";
        for (int k = 0; k < extraids; k++) t += "xpdb|1abc|A\n";
        // These are the Length, Score/Expect and Identities/Positives lines in the layout the
        // reader parses for each hit.
        t += "          Length = 10\n\n Score = 20.0 bits (92), Expect = 0.001\n";
        t += " Identities = 4/4 (100%), Positives = 4/4 (100%)\n\n";
        t += "Query: 1   ACDE 4\n           ACDE\nSbjct: 1   ACDE 4\n\n";
    };
    // The first hit has its title identifier plus 1,299 extra lines, which makes 1,300
    // identifiers, and 500 further hits follow. The list must grow to keep all 501.
    for (int i = 0; i < 501; i++) addhit(i, i == 0 ? 1299 : 0);
    std::string path = d.file("many.txt");
    writefile(path, t);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(ps.loadblast(path.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ps.numhit, 501);
    EXPECT_STREQ(ps.hitlist[500].name, "h500");
    EXPECT_EQ(ps.hitlist[0].numid, 1199);
    size_t count = 0;
    for (size_t p = out.find("too many identical sequences\n"); p != std::string::npos;
         p = out.find("too many identical sequences\n", p + 1))
        count++;
    // 1,300 identifiers minus the 1,199 that are kept gives 101 messages.
    EXPECT_EQ(count, 101u);  // one per identifier beyond the 1,199th
    checkstrings(ps);
}

TEST(ParseSeqHits, MissingFileKeepsTheHits)
{
    ParseSeq ps;
    ASSERT_TRUE(ps.loadblast(datapath("blast_rounds.txt").c_str()));
    testing::internal::CaptureStdout();
    // A failed load reports the error and returns false, but leaves the hits loaded earlier in
    // place.
    EXPECT_FALSE(ps.loadblast("/nonexistent/blast.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when load blast file\n");
    EXPECT_EQ(ps.numhit, 2);
}

// Output of the installed BLAST+ (another layout) is read to its end
// without hanging; whatever hits come out are whole.
TEST(ParseSeqHits, RealBlastPlusOutputIsReadSafely)
{
    std::vector<std::string> files = {datapath("blast_psiblast.txt")};
    tempdir d;
    // The live run needs both BLAST+ tools. Without them, only the stored output file is read.
    if (access("/usr/bin/psiblast", X_OK) == 0 && access("/usr/bin/makeblastdb", X_OK) == 0) {
        std::string db = d.file("tiny");
        testing::internal::CaptureStdout();
        // Both tools run under timeout(1): a stuck tool fails the test instead of hanging it.
        int st = spawnprogram({"timeout", "60", "makeblastdb", "-in", datapath("blast_db.fa"), "-dbtype", "prot", "-out", db},
                            d.file("mk.log"));
        // psiblast runs only when the database was built; its output then joins the files to read.
        if (st == 0) {
            spawnprogram({"timeout", "60", "psiblast", "-query", datapath("blast_query.fa"), "-db", db, "-num_iterations", "3",
                        "-evalue", "10", "-inclusion_ethresh", "10", "-out", d.file("live.txt")},
                       d.file("ps.log"));
            EXPECT_TRUE(exists(d.file("live.txt")));
            files.push_back(d.file("live.txt"));
        }
        // The tools' messages are captured only to keep them off the test output, so they are
        // discarded.
        testing::internal::GetCapturedStdout();
    }
    // Both readers must finish every file and return true; the only check on content is that each
    // hit's strings are whole.
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        ParseSeq a, b;
        EXPECT_TRUE(a.loadblast(f.c_str()));
        EXPECT_TRUE(b.loadblastres(f.c_str()));
        checkstrings(a);
        checkstrings(b);
    }
}

TEST(ParseSeqHits, StructureAlignmentFiles)
{
    // Each hit is a title line with name, value and length, then an "Aligned length" line, then
    // three rows: subject, match line and query.
    std::string text =
        "header line\n"
        "*   *  1abcA 0.500 120\n"
        "Aligned length=  100, RMSD=  1.50, TM-score=0.75000, ID=0.300\n"
        "AC-DEF\n"
        ":: .::\n"
        "ACWD-F\n"
        "*   *  2defB_long 0.400 80\n"
        "Aligned length=   90, RMSD=  2.25, TM-score=0.45000, ID=0.200\n"
        "ACDEFG\n"
        "::::::\n"
        "ACDEFG\n";
    tempdir d;
    for (const ending& e : endings) {
        SCOPED_TRACE(e.name);
        std::string path = d.file("s.txt");
        writefile(path, e.apply(text));
        ParseSeq ps;
        ASSERT_TRUE(ps.loadstruprof(path.c_str()));
        ASSERT_EQ(ps.numhit, 2);
        checkstrings(ps);
        const hitinfo& a = ps.hitlist[0];
        EXPECT_STREQ(a.name, "1abcA");
        EXPECT_EQ(a.slen, 120);
        // The numbers on the "Aligned length" line fill posit (100), positfrac (RMSD 1.50),
        // identfrac (TM-score) and gapfrac (ID 0.300).
        EXPECT_EQ(a.posit, 100);
        EXPECT_FLOAT_EQ(a.positfrac, 1.5f);
        EXPECT_FLOAT_EQ(a.identfrac, 0.75f);  // the TM-score replaces the title's value
        EXPECT_FLOAT_EQ(a.gapfrac, 0.3f);
        EXPECT_EQ(a.alen, 6);
        EXPECT_STREQ(a.sali, "AC-DEF");
        EXPECT_STREQ(a.mali, ":: .::");
        EXPECT_STREQ(a.qali, "ACWD-F");
        EXPECT_STREQ(ps.hitlist[1].name, "2defB_long");
    }
    std::string nohits = d.file("n.txt");
    writefile(nohits, "header\nno hit here\n");
    ParseSeq ps;
    ASSERT_TRUE(ps.loadstruprof(d.file("s.txt").c_str()));
    // A file without any hit returns false and empties the list, even though the earlier load had
    // filled it.
    EXPECT_FALSE(ps.loadstruprof(nohits.c_str()));
    EXPECT_EQ(ps.numhit, 0);
    EXPECT_EQ(ps.hitlist, nullptr);
    EXPECT_FALSE(ps.loadstruprof(d.file("missing").c_str()));

    std::string rows = d.file("r.txt");
    // The first row is the query: it gives every hit's qali and is itself a hit with identfrac 1.
    // Here "-0.750" after the name gives 0.75, and "X0.500" gives -1.
    writefile(rows,
              "selfA2        AC-DEFG\n"
              "abcde-0.750   ACWDEF-\n"
              "abcdeX0.500   AC\n");
    ASSERT_TRUE(ps.loadstruprof2(rows.c_str()));
    ASSERT_EQ(ps.numhit, 3);
    checkstrings(ps);
    EXPECT_FLOAT_EQ(ps.hitlist[0].identfrac, 1.0f);
    EXPECT_STREQ(ps.hitlist[0].sali, "AC-DEFG");
    EXPECT_FLOAT_EQ(ps.hitlist[1].identfrac, 0.75f);
    EXPECT_STREQ(ps.hitlist[1].sali, "ACWDEF-");
    EXPECT_STREQ(ps.hitlist[1].qali, "AC-DEFG");
    EXPECT_FLOAT_EQ(ps.hitlist[2].identfrac, -1.0f);
    // A row shorter than the first is padded with '-' up to the first row's width of 7.
    EXPECT_STREQ(ps.hitlist[2].sali, "AC-----");  // short row padded to the width
}
