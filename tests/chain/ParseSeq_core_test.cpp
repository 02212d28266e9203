// Construction and destruction of the chain object.

#include <gtest/gtest.h>

#include <type_traits>

#include "chain/ParseSeq.h"

static_assert(!std::is_copy_constructible<ParseSeq>::value, "ParseSeq owns raw tables");
static_assert(!std::is_copy_assignable<ParseSeq>::value, "ParseSeq owns raw tables");

TEST(ParseSeqCore, FreshObjectIsEmpty)
{
    ParseSeq ps;
    EXPECT_EQ(ps.seqnum, 0);
    EXPECT_EQ(ps.seqdata, nullptr);
    EXPECT_EQ(ps.hitlist, nullptr);
    EXPECT_FLOAT_EQ(ps.evalcut, 0.001f);
    EXPECT_FLOAT_EQ(ps.identcut, 0.98f);
    EXPECT_NE(ps.workbuf, nullptr);
    EXPECT_EQ(ps.sgpos2, nullptr);
    EXPECT_EQ(ps.ca2ncbin[12], nullptr);
    EXPECT_EQ(ps.phipsiprob[7][19], nullptr);
    EXPECT_EQ(ps.frag9lib[1799], nullptr);
    EXPECT_EQ(ps.fraglib[19], nullptr);
}

// The destructor frees what other code set, in every member family; the
// sanitizer build turns a miss into a leak report and a wrong free into an error.
TEST(ParseSeqCore, DestructorFreesSetMembers)
{
    ParseSeq ps;
    ps.numhit = 2;
    ps.hitlist = new hitinfo[2];
    for (int i = 0; i < 2; i++) {
        ps.hitlist[i].qali = new char[4];
        ps.hitlist[i].mali = new char[4];
        ps.hitlist[i].sali = new char[4];
    }
    ps.prof = new spdf[3];
    ps.blapdf = new blastpdf[3];
    ps.pdblist = new pdbentry[2];
    ps.decoy = new point3f[3];
    ps.predphi = new double[3];
    ps.homolist = new int[3];
    ps.frag3lib[5] = new point3f[3];
    ps.fraglib[2] = new point3f*[600]();
    ps.fraglibnum[2] = 600;
    ps.fraglib[2][7] = new point3f[3];
    ps.solseq = new double[3];
    ps.distinfo = new distrec[2];
    ps.numdistinfo = 2;
    ps.emptyss2("AAA", 3);
    ps.emptypaa(3);
}
