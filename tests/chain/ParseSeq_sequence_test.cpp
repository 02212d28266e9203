// Sequence of the current chain from sequence files and from PDB residues.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"
#include "chaintest.h"
#include "structure/ParsePDB.h"

namespace {

// Writes the text byte for byte in binary mode, so "\r\n" pairs reach the readers unchanged, to a
// file under REFINE_BINDIR named chain_seq_ plus the case name, and returns its path; each caller
// removes the file itself.
std::string writetemp(const std::string& name, const std::string& text)
{
    std::string path = std::string(REFINE_BINDIR) + "/chain_seq_" + name;
    FILE* fp = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
    return path;
}

}  // namespace

TEST(ParseSeqSequence, ReadersFollowTheByteRule)
{
    // One case per fixture: its bytes, which of the two readers reads it, the letters expected in
    // seqdata and, when not empty, the title line loadseq must keep in seqhead.
    struct tcase {
        const char* name;
        const char* text;
        bool fasta;        // read with loadseq (else loadseq2)
        const char* seq;
        const char* head;  // title line of loadseq, "" none
    } cases[] = {
        {"fasta", ">t1 title\nACDE\r\nFG\n", true, "ACDEFG", ">t1 title\n"},
        {"fasta2", ">t1\nAC\n>t2\nDE\n", true, "ACAAADE", ">t1\n"},
        {"raw", "ACDE\nFGH\n", true, "ACDEFGH", ""},
        {"lower", "acd\r\nEF 1\n", false, "AAAEFAA", ""},
        {"empty", "", true, "", ""},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseSeq ps;
        std::string path = writetemp(c.name, c.text);
        // The expected letters in the cases show the byte rule: in "fasta2" the second record's
        // title ">t2" becomes the three letters "AAA" between AC and DE. In "lower", loadseq2
        // turns the lower-case letters, the space and the digit each into 'A' and drops the line
        // ends: "acd\r\nEF 1\n" gives "AAAEFAA".
        EXPECT_TRUE(c.fasta ? ps.loadseq(path.c_str()) : ps.loadseq2(path.c_str()));
        EXPECT_STREQ(ps.seqdata, c.seq);
        // seqnum must equal the length of the null-terminated string, so the count and the
        // terminator agree for every case, including the empty file (0).
        EXPECT_EQ(ps.seqnum, (int)std::string(c.seq).size());
        // An empty head in the case sets no expectation on seqhead, so raw and empty files are not
        // checked there.
        if (c.head[0]) {
            ASSERT_NE(ps.seqhead, nullptr);
            EXPECT_STREQ(ps.seqhead, c.head);
        }
        std::remove(path.c_str());
    }
}

TEST(ParseSeqSequence, MissingAndOverlongFilesAreRefused)
{
    ParseSeq ps;
    testing::internal::CaptureStderr();
    // Both readers must return false for a path that cannot be opened; the message checked below
    // is written to stderr, not stdout.
    EXPECT_FALSE(ps.loadseq("/nonexistent/seq.fasta"));
    EXPECT_FALSE(ps.loadseq2("/nonexistent/seq.fasta"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error when loading sequence file /nonexistent/seq.fasta\n"), std::string::npos);

    // The buffer holds seqcap - 1 letters: one more is refused.
    std::string fits(ParseSeq::seqcap - 1, 'A'), over(ParseSeq::seqcap, 'A');
    std::string p1 = writetemp("fits", ">x\n" + fits + "\n");
    std::string p2 = writetemp("over", ">x\n" + over + "\n");
    EXPECT_TRUE(ps.loadseq(p1.c_str()));
    EXPECT_EQ(ps.seqnum, ParseSeq::seqcap - 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ps.loadseq(p2.c_str()));
    // A refused file resets seqnum to 0; it does not keep the seqcap - 1 letters of the file that
    // fit just before.
    EXPECT_EQ(ps.seqnum, 0);
    EXPECT_FALSE(ps.loadseq2(p2.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 65524 letters"), std::string::npos);
    std::remove(p1.c_str());
    std::remove(p2.c_str());
}

TEST(ParseSeqSequence, Pdb2seqMapsNonStandardToGlycine)
{
    ParsePDB pdb;
    ASSERT_TRUE(pdb.loadpdb(chaintest::datapath("1s40_model1.pdb").c_str()));
    pdb.extractbb(0, -1, 3);  // protein and DNA segments
    ParseSeq ps;
    // pdb2seq writes one letter per backbone record, so its count must equal numbb, nucleotide
    // segments included.
    ps.pdb2seq(pdb.bb, pdb.numbb);
    ASSERT_EQ(ps.seqnum, pdb.numbb);
    BasicFunc bf;
    int nuc = 0;
    for (int i = 0; i < pdb.numbb; i++) {
        int aa = bf.aminoid(pdb.bb[i].aaa);
        // Any residue whose aminoid is above 19 must come out as 'G'; every other residue keeps
        // its own one-letter code.
        char want = aa > 19 ? 'G' : pdb.bb[i].aaa;
        EXPECT_EQ(ps.seqdata[i], want);
        if (pdb.bb[i].aaa == '0') nuc++;
    }
    // Ensures the fixture really contained nucleotide records, so the mapping above was exercised
    // on them.
    EXPECT_GT(nuc, 0);
    // A one-record array built by hand with letter 'X' checks the same mapping without a file: the
    // result is the one-letter string "G".
    boneinfo x[1];
    x[0].aaa = 'X';
    ps.pdb2seq(x, 1);
    EXPECT_STREQ(ps.seqdata, "G");
}
