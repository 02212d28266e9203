// Side-chain position and packing tables from small fixture files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"

namespace {

// Temporary file under REFINE_BINDIR with the prefix chain_tab_; the destructor removes it even
// when a failed ASSERT ends the test early. open() returns a text-mode write handle that the test
// closes itself.
struct tempfile {
    std::string path;
    explicit tempfile(const std::string& name) : path(std::string(REFINE_BINDIR) + "/chain_tab_" + name) {}
    ~tempfile() { std::remove(path.c_str()); }
    FILE* open() { return std::fopen(path.c_str(), "w"); }
};

}  // namespace

TEST(ParseSeqSgpos, CentroidTableOfGivenGrid)
{
    tempfile f("sgpos2");
    FILE* fp = f.open();
    const int n = 3;
    // Writes an n x n grid for each of the 20 residue types, one line per cell: aa, i, j, the code
    // 100*aa + 10*i + j, 0 and 5. The last line, for aa 19 and cell (2, 2), carries 1922, and the
    // loader echoes it to stdout.
    for (int aa = 0; aa < 20; aa++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                std::fprintf(fp, "%d %d %d %d %d %d\n", aa, i, j, 100 * aa + 10 * i + j, 0, 5);
    std::fclose(fp);

    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadsgpos2(f.path.c_str(), n));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("sgposition 19 19.000000 2.000000 2.000000 1922.000000 0.000000 5.000000"), std::string::npos);
    // The index order is [column][aa][i][j]. Column 3 of the line for aa 7, cell (2, 1) is 100*7 +
    // 10*2 + 1 = 721; column 0 holds the aa itself (7) and column 5 the constant 5.
    EXPECT_EQ(ps.sgpos2[3][7][2][1], 721.0);
    EXPECT_EQ(ps.sgpos2[0][7][2][1], 7.0);
    EXPECT_EQ(ps.sgpos2[5][19][2][2], 5.0);
    EXPECT_EQ(ps.sgpos2[3][7][3][0], 0.0);    // outside the grid: never filled
    EXPECT_EQ(ps.sgpos2[3][7][179][179], 0.0);

    // A second load refills the same table in place.
    double**** root = ps.sgpos2;
    double* cell = ps.sgpos2[3][7][2];
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadsgpos2(f.path.c_str(), n));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.sgpos2, root);
    EXPECT_EQ(ps.sgpos2[3][7][2], cell);

    testing::internal::CaptureStdout();
    // n = 181 must be refused, while index 179 was readable above; a missing file must also fail,
    // with its own message on stdout.
    EXPECT_FALSE(ps.loadsgpos2(f.path.c_str(), 181));
    EXPECT_FALSE(ps.loadsgpos2("/nonexistent/sg.txt", 72));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no sgpos2 file /nonexistent/sg.txt\n"), std::string::npos);
}

TEST(ParseSeqSgpos, ShortFileRepeatsItsLastLine)
{
    tempfile f("sgpos3");
    FILE* fp = f.open();
    // Two lines of six values, read with n = 4. The index order is [column][aa][i]: entry
    // [0][0][0] is 1 from line one and [0][0][1] is 7 from line two. [0][19][3] is still 7, so
    // every entry after the end of the file repeats the last line read.
    std::fprintf(fp, "1 2 3 4 5 6\n7 8 9 10 11 12\n");
    std::fclose(fp);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadsgpos3(f.path.c_str(), 4));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.sgpos3[0][0][0], 1.0);
    EXPECT_EQ(ps.sgpos3[0][0][1], 7.0);
    EXPECT_EQ(ps.sgpos3[0][19][3], 7.0);
}

TEST(ParseSeqSgpos, HelixPairRecords)
{
    tempfile f("helixpair");
    FILE* fp = f.open();
    // 8000 records land in helixpair[r / 20][r % 20], so the last one is [399][19]. Each line
    // holds three zeros, a kind, two distances and 20 integers, of which the last five (written as
    // 9) are not stored.
    for (int r = 0; r < 8000; r++) {
        int kind = r == 0 ? 0 : 1;
        int h[20] = {0};
        if (r == 1) h[3] = 1;           // peak 1 at index 3: marked
        if (r == 2) h[14] = 1;          // peak at the last used index: not marked
        for (int k = 15; k < 20; k++) h[k] = 9;  // dropped fields
        std::fprintf(fp, "0 0 0 %d 1.5 2.5", kind);
        for (int k = 0; k < 20; k++) std::fprintf(fp, " %d", h[k]);
        std::fprintf(fp, "\n");
    }
    std::fclose(fp);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadhelixpair(f.path.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    // Record 0 has kind 0 and must stay unmarked, and its hist[15..19] read 0 even though the file
    // held 9 there.
    const helixpairrec& r0 = ps.helixpair[0][0];
    EXPECT_EQ(r0.marked, 0);
    for (int k = 15; k < 20; k++) EXPECT_EQ(r0.hist[k], 0.0);
    const helixpairrec& r1 = ps.helixpair[0][1];
    EXPECT_EQ(r1.marked, 1);
    EXPECT_EQ(r1.bestbin, 3);
    // 1.75 is the mean of the two distance fields, 1.5 and 2.5.
    EXPECT_EQ(r1.distance, 1.75);
    EXPECT_EQ(r1.hist[19], 1.0);
    const helixpairrec& r2 = ps.helixpair[0][2];
    EXPECT_EQ(r2.marked, 0);
    EXPECT_EQ(r2.bestbin, 14);
    // The other records of kind 1 have no entry above -1: first maximum is index 0.
    EXPECT_EQ(ps.helixpair[399][19].bestbin, 0);
    // The stdout line echoes the fields of a kind-1 record.
    EXPECT_NE(out.find("helix pair 1 1 1.500000 2.500000 0"), std::string::npos);
}

TEST(ParseSeqSgpos, PackingEnergies)
{
    ParseSeq ps;
    tempfile fb("beta");
    FILE* fp = fb.open();
    // 400 lines, one per residue pair (i / 20, i % 20), each with two probabilities. The index
    // order is [column][a][b]: the pair (3, 4) has 0.5 in column 0 and 0.000001 in column 1.
    for (int i = 0; i < 400; i++) std::fprintf(fp, "%d %d %.8f %.8f\n", i / 20, i % 20, i == 0 ? 0.00001 : 0.5, 0.000001);
    std::fclose(fp);
    EXPECT_TRUE(ps.loadbetapair(fb.path.c_str()));
    // Energies are log(0.00001) - log(p): for p = 0.5 this gives log(0.00001) - log(0.5). A p
    // equal to the 0.00001 floor gives exactly 0, and a p below the floor is also set to 0.
    EXPECT_EQ(ps.betapair[0][0][0], 0.0);  // exactly the floor: energy 0
    EXPECT_NEAR(ps.betapair[0][3][4], std::log(0.00001) - std::log(0.5), 1e-12);
    EXPECT_EQ(ps.betapair[1][3][4], 0.0);  // below the floor

    tempfile fh("helixhelix");
    fp = fh.open();
    for (int i = 0; i < 30; i++)
        for (int j = 0; j < 36; j++) std::fprintf(fp, "%d %d %d\n", i, j, (i == 29 && j == 33) ? 7 : 1);
    std::fclose(fp);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadhelixhelix(fh.path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("helixhelix 7\n"), std::string::npos);
    // 1079 cells of count 1 plus the one cell of 7 give a total of 1086, so cell (0, 0) has
    // probability 1/1086 and energy log(0.00001) - log(1/1086).
    double total = 1079 + 7;
    EXPECT_NEAR(ps.helixhelix[0][0], std::log(0.00001) - std::log(1 / total), 1e-12);

    tempfile fs("helixpairsg");
    fp = fs.open();
    // 12000 = 400 * 30 lines: each of 400 pairs gets bins 0..29, with count 1 except bin 29, which
    // holds 4.
    for (int i = 0; i < 12000; i++) std::fprintf(fp, "0 0 %d %d\n", i % 30, i % 30 == 29 ? 4 : 1);
    std::fclose(fp);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadhelixpair2(fs.path.c_str()));
    testing::internal::GetCapturedStdout();
    for (int k = 0; k < 30; k++) {
        double f = (0.5 * k + 0.25) * (0.5 * k + 0.25);
        double f29 = (0.5 * 29 + 0.25) * (0.5 * 29 + 0.25);
        double count = k == 29 ? 4 : 1;
        // Each count is divided by the square of its bin centre 0.5*k + 0.25, then taken relative
        // to bin 29. For k = 29 the result is -log(4/f29) + log(4/f29) = 0.
        double want = -std::log(count / f) + std::log(4 / f29);
        EXPECT_NEAR(ps.helixpairsg[5][6][k], want, 1e-9) << k;
    }
    testing::internal::CaptureStdout();
    // loadhelixpairsg reads the same file into the same helixpairsg member but normalises by the
    // file total, 400 * (29 + 4) = 13200 counts; bin [0][0][0] therefore has energy log(0.00001) -
    // log(1/13200).
    EXPECT_TRUE(ps.loadhelixpairsg(fs.path.c_str()));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(ps.helixpairsg[0][0][0], std::log(0.00001) - std::log(1 / (400.0 * 33)), 1e-9);
}

TEST(ParseSeqSgpos, PlaneTablesOfTwoShapes)
{
    // Empty files: short files are not detected, every value is 0 (energy 0).
    tempfile f("plane");
    std::fclose(f.open());
    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ps.loadsgplane(f.path.c_str()));
    EXPECT_EQ(ps.sgplanedim, 20);
    // After a 60-per-side load, the far corner [59][59][59][11] must be readable; loading the 20
    // shape again must switch the dimension back.
    EXPECT_TRUE(ps.loadsgplane2(f.path.c_str()));  // other shape: reallocated
    EXPECT_EQ(ps.sgplanedim, 60);
    EXPECT_EQ(ps.sgplane[59][59][59][11], 0.0);
    EXPECT_TRUE(ps.loadsgplane(f.path.c_str()));
    EXPECT_EQ(ps.sgplanedim, 20);
    EXPECT_FALSE(ps.loadsgplane("/nonexistent/plane"));
    std::string out = testing::internal::GetCapturedStdout();
    // Both plane loaders share the "no ca2nc file" message.
    EXPECT_NE(out.find("no ca2nc file /nonexistent/plane\n"), std::string::npos);
}

TEST(ParseSeqSgpos, MissingFilesPrintTheirMessages)
{
    struct tcase {
        // Pointer to a one-argument loader member, paired with the exact stdout line it prints for
        // a missing file.
        bool (ParseSeq::*load)(const char*);
        const char* msg;
    } cases[] = {
        {&ParseSeq::loadsgpos, "no sgpos file"},       {&ParseSeq::loadsgpos4, "no sgpos4 file"},
        {&ParseSeq::loadhelixpair, "no helixpair file"}, {&ParseSeq::loadhelixpairsg, "no helixpairsg file"},
        {&ParseSeq::loadhelixpair2, "no helixpair2 file"}, {&ParseSeq::loadhelixhelix, "no helixhelix file"},
        {&ParseSeq::loadbetapair, "no betaaa file"},    {&ParseSeq::loadsgplane2, "no ca2nc file"},
    };
    ParseSeq ps;
    for (const tcase& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE((ps.*c.load)("/nonexistent/t"));
        // The whole captured stdout must equal the message, so a failed load prints nothing else.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.msg) + " /nonexistent/t\n");
    }
    // Failed loads leave the table pointers null; nothing is allocated for a file that cannot be
    // opened.
    EXPECT_EQ(ps.sgpos, nullptr);
    EXPECT_EQ(ps.helixpair, nullptr);
}
