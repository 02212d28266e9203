// Backbone statistics loaders: full-length files from the generated knowledge
// base, short, malformed and missing files, and the transforms on load.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "chain/ParseSeq.h"

namespace {

std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }
std::string tmpfile(const std::string& name) { return std::string(REFINE_BINDIR) + "/bbtab_test_" + name; }

// Writes `lines` lines, line k holding value(k).
void writevalues(const std::string& path, long lines, const std::function<double(long)>& value)
{
    FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    for (long k = 0; k < lines; k++) std::fprintf(fp, "%.10g\n", value(k));
    std::fclose(fp);
}

// First `lines` lines of src, then an optional replacement line.
void copylines(const std::string& src, const std::string& dst, long lines, const char* extra = nullptr)
{
    std::ifstream in(src);
    std::ofstream out(dst);
    std::string line;
    for (long k = 0; k < lines && std::getline(in, line); k++) out << line << "\n";
    if (extra) out << extra << "\n";
}

struct loader {
    const char* name;      // file of the knowledge base
    long lines;
    std::function<bool(ParseSeq&, const char*)> load;
    std::function<bool(const ParseSeq&)> ready;
};

const loader loaders[] = {
    {"phipsilogss.txt", 1944000, [](ParseSeq& p, const char* f) { return p.loadphipsidisss(f); },
     [](const ParseSeq& p) { return p.phipsissready; }},
    {"phipsiaass.txt", 57600, [](ParseSeq& p, const char* f) { return p.loadphipsiprob(f); },
     [](const ParseSeq& p) { return p.phipsiprobready; }},
    {"sgpolarity5.txt", 122000, [](ParseSeq& p, const char* f) { return p.loadpola2(f); },
     [](const ParseSeq& p) { return p.polacells == 100; }},
    {"sgsolve.txt", 2020, [](ParseSeq& p, const char* f) { return p.loadsolve(f); },
     [](const ParseSeq& p) { return p.solveready; }},
};

}  // namespace

TEST(ParseSeqBackboneTables, LoadersAcceptFullFilesAndRejectShortMalformedMissing)
{
    for (const loader& l : loaders) {
        SCOPED_TRACE(l.name);
        const std::string full = kbfile(l.name);
        const std::string shortf = tmpfile("short.txt");
        const std::string badf = tmpfile("bad.txt");
        copylines(full, shortf, l.lines - 1);
        copylines(full, badf, l.lines / 2, "not-a-number");
        struct {
            std::string path;
            bool ok;
        } cases[] = {{full, true}, {shortf, false}, {badf, false}, {tmpfile("missing.txt"), false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            ParseSeq ps;
            EXPECT_EQ(l.load(ps, c.path.c_str()), c.ok);
            EXPECT_EQ(l.ready(ps), c.ok);
        }
        std::remove(shortf.c_str());
        std::remove(badf.c_str());
    }
}

TEST(ParseSeqBackboneTables, FailedLoadLeavesZeroedTables)
{
    const std::string shortf = tmpfile("short1000.txt");
    writevalues(shortf, 1000, [](long) { return 0.5; });
    ParseSeq ps;
    EXPECT_FALSE(ps.loadphipsiprob(shortf.c_str()));
    ASSERT_NE(ps.phipsiprob[0][0], nullptr);
    EXPECT_EQ(ps.phipsiprob[0][0][0], 0.0);
    EXPECT_EQ(ps.phipsiprob[7][19][359], 0.0);
    EXPECT_FALSE(ps.loadsolve(tmpfile("missing.txt").c_str()));
    EXPECT_EQ(ps.solvetab[0], nullptr);  // missing file: nothing allocated
    std::remove(shortf.c_str());
}

TEST(ParseSeqBackboneTables, MissingFileAfterALoadKeepsTableAndFlag)
{
    // A file that cannot be opened changes nothing: the table read before
    // and its flag stay.
    ParseSeq ps;
    ASSERT_TRUE(ps.loadpola2(kbfile("sgpolarity5.txt").c_str()));
    double kept = ps.polatab[3][40][45];
    EXPECT_FALSE(ps.loadpola2(tmpfile("missing.txt").c_str()));
    EXPECT_EQ(ps.polacells, 100);
    EXPECT_EQ(ps.polatab[3][40][45], kept);
    ASSERT_TRUE(ps.loadphipsidisss(kbfile("phipsilogss.txt").c_str()));
    EXPECT_FALSE(ps.loadphipsidisss(tmpfile("missing.txt").c_str()));
    EXPECT_TRUE(ps.phipsissready);
}

TEST(ParseSeqBackboneTables, TransformsOnLoad)
{
    const std::string f = tmpfile("values.txt");
    // Runs of 1 in the first bin: cumulative runs of 1.0 everywhere.
    writevalues(f, 57600, [](long k) { return k % 360 == 0 ? 1.0 : 0.0; });
    ParseSeq ps;
    ASSERT_TRUE(ps.loadphipsiprob(f.c_str()));
    EXPECT_EQ(ps.phipsiprob[3][7][0], 1.0);
    EXPECT_EQ(ps.phipsiprob[7][19][359], 1.0);

    // A polarity cell of zeros: 0 up to the reference entry 30, 3.65 after it.
    writevalues(f, 122000, [](long) { return 0.0; });
    ASSERT_TRUE(ps.loadpola2(f.c_str()));
    EXPECT_EQ(ps.polatab[4][50][0], 0.0);
    EXPECT_EQ(ps.polatab[4][50][30], 0.0);
    EXPECT_DOUBLE_EQ(ps.polatab[4][50][31], 3.65);
    EXPECT_EQ(ps.polatab[4][100], nullptr);  // only 100 cells per type

    // Entries before the reference are relative to it.
    writevalues(f, 146400, [](long k) { return (double)(k % 61); });
    ASSERT_TRUE(ps.loadpola3(f.c_str()));
    EXPECT_DOUBLE_EQ(ps.polatab[0][119][0], -30.0);
    EXPECT_DOUBLE_EQ(ps.polatab[0][119][60], 63.65);
    EXPECT_EQ(ps.polacells, 120);

    // Log tables lose the floor 11.51293; a second load reuses the tables.
    writevalues(f, 648000, [](long k) { return 11.51293 + (k % 7); });
    ASSERT_TRUE(ps.loadphipsidis(f.c_str()));
    double** first = ps.phipsidis[0];
    EXPECT_NEAR(ps.phipsidis[0][0][1], 1.0, 1e-12);
    ASSERT_TRUE(ps.loadphipsidis(f.c_str()));
    EXPECT_EQ(ps.phipsidis[0], first);
    std::remove(f.c_str());
}

TEST(ParseSeqBackboneTables, GeneratedSamplingTablesEndAtOne)
{
    ParseSeq ps;
    ASSERT_TRUE(ps.loadphipsiprob(kbfile("phipsiaass.txt").c_str()));
    for (int g = 0; g < 8; g++)
        for (int aa = 0; aa < 20; aa++) {
            EXPECT_EQ(ps.phipsiprob[g][aa][359], 1.0) << g << " " << aa;
            for (int k = 1; k < 360; k++) ASSERT_GE(ps.phipsiprob[g][aa][k], ps.phipsiprob[g][aa][k - 1]);
        }
}
