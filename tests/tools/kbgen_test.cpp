// The generated knowledge base: sizes of every file (the side-chain plane
// tables only on request), every file loads with its loader, the invariants the engine relies on (sums, symmetry, finite and
// positive values), the two Ramachandran forms give identical tables, and the
// generator writes the same bytes on every run.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"

namespace {

std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }

long countlines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    return (long)std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

long filesize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? (long)in.tellg() : -1;
}

struct kbentry {
    const char* name;
    long lines;  // text files: line count; binary files: -1
    long bytes;  // binary files: size; text files: -1
};

const kbentry kbfiles[] = {
    {"bnnewallbinsra", -1, 42336000},   {"bnramaprob", -1, 6220800},
    {"prob-phipsi-360.txt", 129600, -1}, {"phipsiaass.txt", 57600, -1},
    {"phipsilogss.txt", 1944000, -1},   {"sgpolarity5.txt", 122000, -1},
    {"sgsolve.txt", 2020, -1},          {"newsgdistriaanew72.txt", 103680, -1},
    {"data.dat", 4800, -1},             {"rama500-1.data", 32406, -1},
    {"rama500-2.data", 32406, -1},      {"rama500-3.data", 32406, -1},
    {"rama500-4.data", 32406, -1},      {"sgpos72.txt", 103680, -1},
    {"sgpos3-72.txt", 1440, -1},        {"sgpos4.txt", 104000, -1},
    {"helixpair.txt", 8000, -1},        {"helixpairsg.txt", 12000, -1},
    {"helixhelix.txt", 1080, -1},       {"betapair.txt", 400, -1},
    {"rotamerliballf", -1, 205710848},  {"bnprobdof", -1, 768000},
};

}  // namespace

TEST(KnowledgeBase, EveryFileHasItsSize)
{
    for (const kbentry& e : kbfiles) {
        SCOPED_TRACE(e.name);
        if (e.bytes >= 0) {
            EXPECT_EQ(filesize(kbfile(e.name)), e.bytes);
        }
        if (e.lines >= 0) {
            EXPECT_EQ(countlines(kbfile(e.name)), e.lines);
        }
    }
}

TEST(KnowledgeBase, EveryChainTableLoads)
{
    ParseSeq ps;
    EXPECT_TRUE(ps.loadca2ncbins2(kbfile("bnnewallbinsra").c_str()));
    EXPECT_TRUE(ps.loadphipsidisss(kbfile("phipsilogss.txt").c_str()));
    EXPECT_TRUE(ps.loadphipsiprob(kbfile("phipsiaass.txt").c_str()));
    EXPECT_TRUE(ps.loadpola2(kbfile("sgpolarity5.txt").c_str()));
    EXPECT_TRUE(ps.loadsolve(kbfile("sgsolve.txt").c_str()));
    EXPECT_TRUE(ps.loaddfire(kbfile("data.dat").c_str()));
    EXPECT_TRUE(ps.loadsgpos2(kbfile("newsgdistriaanew72.txt").c_str(), 72));
    EXPECT_TRUE(ps.loadsgpos(kbfile("sgpos72.txt").c_str()));
    EXPECT_TRUE(ps.loadsgpos3(kbfile("sgpos3-72.txt").c_str(), 72));
    EXPECT_TRUE(ps.loadsgpos4(kbfile("sgpos4.txt").c_str()));
    EXPECT_TRUE(ps.loadhelixpair(kbfile("helixpair.txt").c_str()));
    EXPECT_TRUE(ps.loadhelixpairsg(kbfile("helixpairsg.txt").c_str()));
    EXPECT_TRUE(ps.loadhelixpair2(kbfile("helixpairsg.txt").c_str()));
    EXPECT_TRUE(ps.loadhelixhelix(kbfile("helixhelix.txt").c_str()));
    EXPECT_TRUE(ps.loadbetapair(kbfile("betapair.txt").c_str()));

    // Atom-pair counts: symmetric, a positive reference count wherever a
    // pair has any count, finite symmetric energies.
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++) {
            bool any = false;
            for (int b = 0; b < 30; b++) {
                ASSERT_EQ(ps.dfirenum[i][j][b], ps.dfirenum[j][i][b]);
                ASSERT_TRUE(std::isfinite(ps.dfireene[i][j][b]));
                any = any || ps.dfirenum[i][j][b] > 0;
            }
            if (any) {
                ASSERT_GT(ps.dfirenum[i][j][29], 0) << i << " " << j;
            }
        }

    // Centroid tables: positive lengths, angles within (0, pi), torsions in [0, 2 pi).
    for (int aa = 0; aa < 20; aa++)
        for (int i = 0; i < 72; i++)
            for (int j = 0; j < 72; j++) {
                ASSERT_GT(ps.sgpos2[0][aa][i][j], 0.5);
                ASSERT_LT(ps.sgpos2[0][aa][i][j], 6.0);
                ASSERT_GT(ps.sgpos2[1][aa][i][j], 0.0);
                ASSERT_LT(ps.sgpos2[1][aa][i][j], 3.1416);
                ASSERT_GE(ps.sgpos2[2][aa][i][j], 0.0);
                ASSERT_LT(ps.sgpos2[2][aa][i][j], 6.2832);
            }

    // CA-trace cells reachable by a lookup: near-ideal bond lengths.
    for (int a = 0; a < 103; a++)
        for (int b = 0; b < 103; b++)
            for (int c = 0; c < 158; c++) {
                ASSERT_NEAR(ps.ca2ncbin[1][a][b][c], 1.525, 0.1);
                ASSERT_NEAR(ps.ca2ncbin[7][a][b][c], 1.458, 0.1);
                ASSERT_GE(ps.ca2ncbin[5][a][b][c], 0.0f);
                ASSERT_LT(ps.ca2ncbin[5][a][b][c], 360.0f);
            }
}

TEST(KnowledgeBase, TorsionDistributionHasNoEmptyRow)
{
    MCSimulation mc;
    ASSERT_EQ(mc.loadtordis(kbfile("prob-phipsi-360.txt").c_str()), 1);
    double total = 0;
    for (int i = 0; i < 360; i++) {
        double row = 0;
        for (int j = 0; j < 360; j++) {
            ASSERT_GT(mc.tordis[i][j], 0.0);
            row += mc.tordis[i][j];
        }
        EXPECT_GT(row, 1e-7) << i;
        total += row;
    }
    EXPECT_NEAR(total, 1.0, 1e-4);
}

TEST(KnowledgeBase, RamachandranBinaryAndTextGiveIdenticalTables)
{
    Quendral bin, text;
    ASSERT_TRUE(bin.loadramadukebn(kbfile("bnramaprob").c_str()));
    ASSERT_TRUE(text.loadramaduke(REFINE_KBDIR));
    for (int c = 0; c < 4; c++) {
        int favoured = 0;
        for (int p = 0; p < 360; p++)
            for (int s = 0; s < 360; s++) {
                ASSERT_EQ(bin.ramaflag[c][p][s], text.ramaflag[c][p][s]) << c << " " << p << " " << s;
                ASSERT_EQ(bin.ramaene[c][p][s], text.ramaene[c][p][s]) << c << " " << p << " " << s;
                ASSERT_LE(bin.ramaene[c][p][s], 0.0);
                favoured += bin.ramaflag[c][p][s] == -1;
            }
        // Favoured regions cover a part of the map, not all of it.
        EXPECT_GT(favoured, 360 * 360 / 100) << c;
        EXPECT_LT(favoured, 360 * 360 / 2) << c;
    }
    // The alpha-helix region is favoured, a clash region an outlier (class 0):
    // phi -63, psi -43 and phi 120, psi -60 (indices of whole degrees in [0, 360)).
    EXPECT_EQ(bin.ramaflag[0][297][317], -1);
    EXPECT_EQ(bin.ramaflag[0][120][300], 1);
}

TEST(KnowledgeBase, ProlineWithPositivePhiIsAnOutlier)
{
    // A proline's phi stays near -65; every cell of positive phi (whole
    // degrees 1..179) is an outlier with the highest energy of the table,
    // while the proline's own region is favoured.
    Quendral q;
    ASSERT_TRUE(q.loadramadukebn(kbfile("bnramaprob").c_str()));
    for (int p = 1; p < 180; p++)
        for (int s = 0; s < 360; s++) {
            ASSERT_EQ(q.ramaflag[2][p][s], 1) << "phi " << p << " psi " << s;
            ASSERT_EQ(q.ramaene[2][p][s], 0.0) << "phi " << p << " psi " << s;
        }
    EXPECT_EQ(q.ramaflag[2][295][145], -1);  // phi -65, psi 145 (polyproline)
}

TEST(KnowledgeBase, GeneratorIsDeterministic)
{
    const std::string gen = std::string(REFINE_BINDIR) + "/tools/kbgen";
    const std::string stats = std::string(REFINE_TESTDATA) + "/../../tools/data/kbstats.txt";
    const std::string chi = std::string(REFINE_TESTDATA) + "/../../tools/data/kbchi.txt";
    const std::string out = std::string(REFINE_BINDIR) + "/kbgen_test_out";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(gen.c_str(), gen.c_str(), stats.c_str(), chi.c_str(), out.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const kbentry& e : kbfiles) {
        SCOPED_TRACE(e.name);
        std::ifstream a(kbfile(e.name), std::ios::binary), b(out + "/" + e.name, std::ios::binary);
        ASSERT_TRUE(a && b);
        // Compared in pieces: the rotamer library alone is about 206 MB.
        std::vector<char> da(1 << 20), db(1 << 20);
        bool same = true;
        while (same && a && b) {
            a.read(da.data(), static_cast<std::streamsize>(da.size()));
            b.read(db.data(), static_cast<std::streamsize>(db.size()));
            same = a.gcount() == b.gcount() && std::equal(da.begin(), da.begin() + a.gcount(), db.begin());
        }
        EXPECT_TRUE(same && a.eof() && b.eof());
        std::remove((out + "/" + e.name).c_str());
    }
    // Only what is listed above is written by default: no plane tables.
    EXPECT_LT(filesize(out + "/sgplane.txt"), 0);
    std::remove((out + "/.stamp").c_str());
    rmdir(out.c_str());
}
