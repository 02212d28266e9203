// Multiple alignments written from structure hits.

#include <gtest/gtest.h>

#include <string>

#include "chain/ParseSeq.h"
#include "hitlist.h"
#include "proftest.h"

using namespace proftest;

TEST(ParseSeqMsa, InsertsArePaddedOnTheirLeft)
{
    tempdir d;
    ParseSeq ps;
    // Each hit row carries an aligned query string, an aligned hit string, two numbers and a
    // score; the cut used below is 0.5, so tA and tB pass, tB at exactly 0.5 included, while tC at
    // 0.4 is left out.
    sethits(ps, {{"ACDEFGHIKLMN", "ACDEFGHIKLMN", 1, 0, 1.0f, "self"},
                 {"ACDEFGHIKL--MN", "ACDEFGHIKLWWMN", 1, 0, 0.6f, "tA"},
                 {"ACDEFGHIKLMN", "ACDEFGHIKLYY", 1, 0, 0.5f, "tB"},
                 {"ACDEFGHIKLMN", "VVVVVVVVVVVV", 1, 0, 0.4f, "tC"}});
    std::string a = d.file("a.msa"), b = d.file("b.msa");
    // struali2msa widens the query with tA's two inserted columns and pads tB with two gaps before
    // its last two residues; the number after selfA counts every row written, query included, so
    // three rows give selfA3.
    ps.struali2msa(0.5f, a.c_str());
    EXPECT_EQ(readfile(a),
              "selfA3        ACDEFGHIKL--MN\n"
              "tA-0.600      ACDEFGHIKLWWMN\n"
              "tB-0.500      ACDEFGHIKL--YY\n");
    EXPECT_STREQ(ps.seqdata, "ACDEFGHIKLMN");
    EXPECT_EQ(ps.seqnum, 12);
    // struali2msa2 keeps only the query's own columns, so tA's WW insert drops out, and its header
    // number counts the hits alone, so two hits give selfA2.
    ps.struali2msa2(0.5f, b.c_str());
    EXPECT_EQ(readfile(b),
              "selfA2        ACDEFGHIKLMN\n"
              "tA-0.600      ACDEFGHIKLMN\n"
              "tB-0.500      ACDEFGHIKLYY\n");

    // Nothing above the cut but the query itself: the header alone.
    ps.struali2msa(0.7f, a.c_str());
    EXPECT_EQ(readfile(a), "selfA1        ACDEFGHIKLMN\n");
    ps.struali2msa2(0.7f, b.c_str());
    EXPECT_EQ(readfile(b), "selfA0        ACDEFGHIKLMN\n");

    // An object holding no hits at all writes no file.
    ParseSeq empty;
    empty.struali2msa(0.5f, d.file("none.msa").c_str());
    EXPECT_FALSE(exists(d.file("none.msa")));
}
