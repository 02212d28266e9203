// Atom-pair statistics: the pair-count file of the knowledge base, short,
// malformed and missing files, the energy rules, finite energies for zero
// reference counts, symmetry, and the raw-table normalisations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"

namespace {

std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }
std::string tmpfile(const std::string& name) { return std::string(REFINE_BINDIR) + "/pairstats_test_" + name; }

// Block file: `bins` blocks of a header line, 158 lines of `fields` fields
// formatted by field(b, i, j), and a trailer line.
void writeblocks(const std::string& path, int bins, int fields,
                 const std::function<std::string(int, int, int)>& field)
{
    std::ofstream out(path);
    for (int b = 0; b < bins; b++) {
        out << "bin " << b << "\n";
        for (int i = 1; i <= 158; i++) {
            for (int j = 1; j <= fields; j++) out << field(b, i, j);
            out << "\n";
        }
        out << "end\n";
    }
}

std::string int10(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%10d", v);
    return buf;
}

bool symmetricfinite(double*** e, int bins)
{
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++)
            for (int b = 0; b < bins; b++)
                if (!std::isfinite(e[i][j][b]) || e[i][j][b] != e[j][i][b]) return false;
    return true;
}

}  // namespace

TEST(ParseSeqPairStats, CountFilesLoadOrFailCleanly)
{
    const std::string full = kbfile("data.dat");
    const std::string shortf = tmpfile("short.dat");
    const std::string shortline = tmpfile("shortline.dat");
    {
        std::ifstream in(full);
        std::ofstream out(shortf), outl(shortline);
        std::string line;
        for (int k = 0; std::getline(in, line); k++) {
            if (k < 4000) out << line << "\n";
            outl << (k == 2000 ? line.substr(0, 700) : line) << "\n";  // one line cut mid-field
        }
    }
    struct {
        std::string path;
        bool ok;
    } cases[] = {{full, true}, {shortf, false}, {shortline, false}, {tmpfile("missing.dat"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ParseSeq ps;
        EXPECT_EQ(ps.loaddfire(c.path.c_str()), c.ok);
        EXPECT_EQ(ps.dfireready, c.ok);
        if (c.ok) {
            EXPECT_TRUE(symmetricfinite(ps.dfireene, 30));
        } else if (ps.dfireene) {
            EXPECT_EQ(ps.dfireene[5][5][10], 0.0);
            EXPECT_EQ(ps.dfirenum[5][5][29], 0);
        }
    }
    ParseSeq ps6;
    ASSERT_TRUE(ps6.loaddfire6(full.c_str()));
    EXPECT_TRUE(symmetricfinite(ps6.dfireene, 30));
    std::remove(shortf.c_str());
    std::remove(shortline.c_str());
}

TEST(ParseSeqPairStats, EnergyRules)
{
    const std::string f = tmpfile("counts.dat");
    // Pair (10, 20): counts only in one order, equal to the reference count
    // times the reference shape in bin 12, so its energy there is 0. Pair
    // (30, 40): counts but an empty reference bin. Pair (7, 7) never seen.
    writeblocks(f, 30, 158, [](int b, int i, int j) {
        if (j == 10 && i == 20) {
            double shape = std::pow((b + 0.5) / 29.5, 1.61);
            return int10(b == 29 ? 1000 : (int)std::lround(1000 * shape));
        }
        if (j == 30 && i == 40) return int10(b == 29 ? 0 : 5);
        return int10(0);
    });
    ParseSeq ps;
    ASSERT_TRUE(ps.loaddfire(f.c_str()));
    double shape12 = std::pow(12.5 / 29.5, 1.61);
    double expect12 = -0.009999290388000001 * std::log(std::lround(1000 * shape12) / shape12 / 1000.0);
    EXPECT_NEAR(ps.dfireene[10][20][12], expect12, 1e-15);
    EXPECT_NEAR(ps.dfireene[10][20][12], 0.0, 1e-5);
    EXPECT_EQ(ps.dfireene[20][10][12], ps.dfireene[10][20][12]);
    EXPECT_EQ(ps.dfireene[7][7][3], 0.1);
    EXPECT_TRUE(std::isfinite(ps.dfireene[30][40][3]));
    EXPECT_TRUE(symmetricfinite(ps.dfireene, 30));
    std::remove(f.c_str());
}

TEST(ParseSeqPairStats, PartnerClassTable)
{
    const std::string f = tmpfile("hha.dat");
    writeblocks(f, 30, 40, [](int b, int i, int k) { return int10(i == 3 && k == 5 ? (b == 29 ? 0 : 4) : 0); });
    ParseSeq ps;
    ASSERT_TRUE(ps.loaddfirehha(f.c_str()));
    EXPECT_TRUE(ps.dfirehhaready);
    EXPECT_EQ(ps.dfirehha[1][0][0], 0.1);
    EXPECT_TRUE(std::isfinite(ps.dfirehha[3][4][2]));  // zero reference stays finite
    EXPECT_FALSE(ps.loaddfirehha(tmpfile("missing.dat").c_str()));
    std::remove(f.c_str());
}

TEST(ParseSeqPairStats, RawTablesAndNormalisations)
{
    ParseSeq ps;
    ps.normalizerw(10);  // nothing loaded: message only
    EXPECT_EQ(ps.dfireene, nullptr);

    const std::string f30 = tmpfile("raw30.dat");
    writeblocks(f30, 30, 158, [](int b, int i, int j) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%15.6f", (i + j) % 9 == 0 ? 10.0 : 0.01 * (b + i + j));
        return std::string(buf);
    });
    ASSERT_TRUE(ps.loadrwdata(f30.c_str()));
    EXPECT_EQ(ps.rwbins, 30);
    for (int nref : {1, 2, 50}) {
        ps.normalizerw(nref);  // one reference length is raised to two: finite
        EXPECT_TRUE(symmetricfinite(ps.dfireene, 30)) << nref;
    }
    EXPECT_DOUBLE_EQ(ps.dfireene[4][5][3], 0.075);  // the 10-marked cells

    const std::string f31 = tmpfile("raw31.dat");
    writeblocks(f31, 31, 158, [](int b, int i, int j) { return int10(i == 2 && j == 3 ? 0 : b + 1); });
    ASSERT_TRUE(ps.loadrwdatan(f31.c_str()));
    EXPECT_EQ(ps.rwbins, 31);
    EXPECT_EQ(ps.dfirebins, 31);
    ps.normalizerw2(100);
    EXPECT_TRUE(symmetricfinite(ps.dfireene, 31));
    EXPECT_NEAR(ps.dfireene[5][5][30], 0.0, 1e-12);  // reference bin against itself

    EXPECT_FALSE(ps.loadrwdata(tmpfile("missing.dat").c_str()));
    std::remove(f30.c_str());
    std::remove(f31.c_str());
}

TEST(ParseSeqPairStats, NormalisationTakesLineIFieldJForPairIBelowJ)
{
    // Raw values differ by triangle: field j of line i is 0.5 above the
    // diagonal (j > i), 0.25 below it and 0 on it. The pair (i <= j) takes
    // line i, field j, so it sits 0.0075 x 0.5 above the diagonal energy.
    const std::string f = tmpfile("rawtri.dat");
    writeblocks(f, 30, 158, [](int, int i, int j) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%15.6f", j > i ? 0.5 : (j < i ? 0.25 : 0.0));
        return std::string(buf);
    });
    ParseSeq ps;
    ASSERT_TRUE(ps.loadrwdata(f.c_str()));
    ps.normalizerw(50);
    for (int b : {0, 12, 28}) {
        EXPECT_NEAR(ps.dfireene[3][7][b] - ps.dfireene[3][3][b], 0.0075 * 0.5, 1e-12) << b;
        EXPECT_EQ(ps.dfireene[7][3][b], ps.dfireene[3][7][b]);
    }
    std::remove(f.c_str());
}

TEST(ParseSeqPairStats, EnergyTableIsNeverReallocated)
{
    // The energy table lent after the pair-count file stays in place, with
    // its energies, when the 31-bin raw counts are loaded and normalised
    // after it (which writes bin 30), and again when the counts come first.
    const std::string f31 = tmpfile("keep31.dat");
    writeblocks(f31, 31, 158, [](int b, int, int) { return int10(b + 1); });
    ParseSeq ps;
    ASSERT_TRUE(ps.loaddfire(kbfile("data.dat").c_str()));
    double*** lent = ps.dfireene;
    const double e = ps.dfireene[5][9][3];
    ASSERT_TRUE(ps.loadrwdatan(f31.c_str()));
    EXPECT_EQ(ps.dfireene, lent);
    EXPECT_EQ(ps.dfireene[5][9][3], e);
    ps.normalizerw2(100);
    EXPECT_FALSE(ps.dfireready);  // energies now from the raw counts
    EXPECT_EQ(ps.dfireene, lent);
    EXPECT_TRUE(symmetricfinite(ps.dfireene, 31));
    ASSERT_TRUE(ps.loaddfire(kbfile("data.dat").c_str()));
    EXPECT_EQ(ps.dfireene, lent);
    EXPECT_EQ(ps.dfireene[5][9][3], e);
    std::remove(f31.c_str());
}
