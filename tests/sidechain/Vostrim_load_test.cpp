// Loaders of the side-chain library files on synthetic files of the exact
// formats: full, short, wrong-sized and missing files in one table, a
// library with fewer bins, the block order (enedof from the library), and
// construction and destruction without loading.
//
// The right-sized files are sparse (ftruncate) with a few marked values
// written at known offsets, so they cost nothing to make.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"
#include "structure/structtesthelp.h"

namespace {

// Byte offsets of the blocks of rotamerliballf.
constexpr int64_t offpairpot = 0;
constexpr int64_t offsgic = offpairpot + 158LL * 158 * 30 * 8;
constexpr int64_t offpairdist = offsgic + 6LL * 20 * 72 * 72 * 8;
constexpr int64_t offdofpair = offpairdist + 160LL * 160 * 4;
constexpr int64_t offenedof = offdofpair + 21LL * 36 * 36 * 4;
constexpr int64_t offrotlib = offenedof + 160LL * 400 * 4;

// Index of ARG's k = 3 table among the 21 dofpair tables of the file.
int dofpairtable(int aa, int k)
{
    int t = 0;
    for (int a = 0; a < 20; a++)
        for (int j = 1; j < sgline[a][0]; j++) {
            if (j == 4) continue;
            if (a == aa && j == k) return t;
            t++;
        }
    return -1;
}

// Offset of record r of cell (p, q) of type aa in a library of N bins.
int64_t rotoffset(int aa, int p, int q, int r, int N)
{
    int64_t off = offrotlib;
    for (int a = 0; a < aa; a++)
        if (a != 0 && a != 5) off += (int64_t)numaa[a] * N * N * 108;
    return off + (((int64_t)p * N + q) * numaa[aa] + r) * 108;
}

void putat(int fd, int64_t off, const void* v, size_t n)
{
    ASSERT_EQ(pwrite(fd, v, n, (off_t)off), (ssize_t)n);
}
template <class T>
void put(int fd, int64_t off, T v)
{
    putat(fd, off, &v, sizeof v);
}

// A sparse file of `size` bytes with marked values; `size` below the format's
// size makes a short file.
void makeprobdof(const std::string& path, int64_t size)
{
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t)size), 0);
    int64_t block = 160LL * 400 * 4;
    if (size >= 3 * block) {
        put<float>(fd, (152LL * 400 + 30) * 4, 0.25f);              // probdof[152][30]
        put<float>(fd, block + (153LL * 400 + 30) * 4, 3.5f);       // enedof[153][30]
        put<float>(fd, 2 * block + (159LL * 400 + 399) * 4, 1.0f);  // cumdof[159][399]
    }
    close(fd);
}

void makelibrary(const std::string& path, int N, int64_t size)
{
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t)size), 0);
    if (size == Vostrim::librarybytes(N)) {
        put<double>(fd, offpairpot, 1.5);                                          // [1][1][0]
        put<double>(fd, offpairpot + ((157LL * 158 + 157) * 30 + 29) * 8, -2.5);   // [158][158][29]
        put<double>(fd, offsgic + ((((5LL * 20 + 19) * 72 + 71) * 72) + 71) * 8, 7.0);
        put<float>(fd, offpairdist + (159LL * 160 + 159) * 4, 9.0f);
        put<float>(fd, offdofpair + ((int64_t)dofpairtable(14, 3) * 36 * 36 + 35 * 36 + 35) * 4, 4.0f);
        put<float>(fd, offenedof + (153LL * 400 + 30) * 4, 8.5f);
        put<float>(fd, rotoffset(1, 0, 0, 0, N), 61.0f);                           // CYS dof[0]
        put<float>(fd, rotoffset(19, N - 1, N - 1, 8, N) + 76, 1.0f);              // TYR cumprob
    }
    close(fd);
}

}  // namespace

// Both loaders over full, short, wrong-sized and missing files: a good file
// loads every marked value; any other prints one line naming the file and
// returns false, leaving no partly filled table (null or zero, flag false).
TEST(VostrimLoaders, FullShortWrongSizedAndMissingFiles)
{
    structtest::scratchdir d;
    struct loadcase {
        const char* what;
        bool library;
        int64_t size;      // -1: no file
        bool ok;
        const char* message;
    };
    const int64_t pd = Vostrim::probdofbytes(), lib = Vostrim::librarybytes(4);
    const loadcase cases[] = {
        {"probdof full", false, pd, true, "probdof 0.250000 0.000000 0.000000 3.500000"},
        {"probdof short", false, pd - 4, false, "has 767996 bytes, expected 768000"},
        {"probdof long", false, pd + 108, false, "has 768108 bytes"},
        {"probdof empty", false, 0, false, "has 0 bytes"},
        {"probdof missing", false, -1, false, "no binary probdof "},
        {"library full", true, lib, true, ""},
        {"library short", true, lib - 1, false, "rotamer library"},
        {"library of 72 bins read as 4", true, Vostrim::librarybytes(72) / 2, false, "expected"},
        {"library missing", true, -1, false, "no rotamer library "},
    };
    for (const loadcase& c : cases) {
        std::string path = d.file(c.library ? "rotamerliballf" : "bnprobdof");
        unlink(path.c_str());
        if (c.size >= 0) {
            if (c.library) makelibrary(path, 4, c.size);
            else makeprobdof(path, c.size);
        }
        Vostrim v;
        bool r = false;
        std::string out = structtest::capture([&]() {
            r = c.library ? v.loadalldata(path.c_str(), 4) : v.loadprobdofbn(path.c_str());
        });
        EXPECT_EQ(r, c.ok) << c.what;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        if (!c.ok) {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
            EXPECT_NE(out.find(path), std::string::npos) << c.what << ": " << out;
            EXPECT_FALSE(v.probdofload || v.libload) << c.what;
            EXPECT_EQ(v.probdof, nullptr) << c.what;
            EXPECT_EQ(v.pairpot, nullptr) << c.what;
            EXPECT_EQ(v.rotlib[1][0][0], nullptr) << c.what;
            continue;
        }
        if (!c.library) {
            EXPECT_TRUE(v.probdofload);
            EXPECT_EQ(v.probdof[152][30], 0.25f);
            EXPECT_EQ(v.enedof[153][30], 3.5f);
            EXPECT_EQ(v.cumdof[159][399], 1.0f);
            EXPECT_EQ(v.pairpot, nullptr);
        } else {
            EXPECT_TRUE(v.libload);
            EXPECT_EQ(v.pairpot[1][1][0], 1.5);
            EXPECT_EQ(v.pairpot[158][158][29], -2.5);
            EXPECT_EQ(v.pairpot[0][0][0], 0.0);
            EXPECT_EQ(v.sgic[5][19][71][71], 7.0);
            EXPECT_EQ(v.pairdist[159][159], 9.0f);
            EXPECT_EQ(v.dofpair[14 * 8 + 3][35][35], 4.0f);
            EXPECT_EQ(v.enedof[153][30], 8.5f);
            EXPECT_EQ(v.probdof, nullptr);
            EXPECT_EQ(v.rotlib[1][0][0][0].dof[0], 61.0f);
            EXPECT_EQ(v.rotlib[19][3][3][8].cumprob, 1.0f);
            // ALA and GLY have no cells; cells beyond the first 4 x 4 stay
            // allocated and zero.
            for (int aa : {0, 5}) EXPECT_EQ(v.rotlib[aa][0][0], nullptr);
            ASSERT_NE(v.rotlib[19][71][71], nullptr);
            EXPECT_EQ(v.rotlib[19][71][71][8].cumprob, 0.0f);
            EXPECT_EQ(v.rotlib[19][4][0][0].cumprob, 0.0f);
        }
    }
}

// A failed load after a good one zeroes what the loader writes and clears
// its flag; the tables stay allocated (lent pointers remain valid).
TEST(VostrimLoaders, FailedReloadZeroesTablesAndClearsFlag)
{
    structtest::scratchdir d;
    std::string pd = d.file("bnprobdof"), lib = d.file("rotamerliballf");
    makeprobdof(pd, Vostrim::probdofbytes());
    makelibrary(lib, 2, Vostrim::librarybytes(2));
    Vostrim v;
    structtest::capture([&]() {
        ASSERT_TRUE(v.loadprobdofbn(pd.c_str()));
        ASSERT_TRUE(v.loadalldata(lib.c_str(), 2));
    });
    float** rows = v.probdof;
    ttdoflist* cell = v.rotlib[1][0][0];
    makeprobdof(pd, 1000);
    makelibrary(lib, 2, 1000);
    structtest::capture([&]() {
        EXPECT_FALSE(v.loadprobdofbn(pd.c_str()));
        EXPECT_FALSE(v.loadalldata(lib.c_str(), 2));
    });
    EXPECT_FALSE(v.probdofload);
    EXPECT_FALSE(v.libload);
    EXPECT_EQ(v.probdof, rows);
    EXPECT_EQ(v.probdof[152][30], 0.0f);
    EXPECT_EQ(v.rotlib[1][0][0], cell);
    EXPECT_EQ(cell[0].dof[0], 0.0f);
    EXPECT_EQ(v.pairpot[1][1][0], 0.0);
    // A missing file changes nothing.
    structtest::capture([&]() { EXPECT_FALSE(v.loadalldata(d.file("none").c_str(), 2)); });
    EXPECT_EQ(v.rotlib[1][0][0], cell);
}

// bnprobdof first, then the library (the full-atom pipeline's order): enedof
// ends equal to the library's block 5; the library with all 72 bins fills
// the last cell of the last type. Bins outside 1..72 are refused.
TEST(VostrimLoaders, EnedofComesFromLibraryAndFullGridLoads)
{
    structtest::scratchdir d;
    std::string pd = d.file("bnprobdof"), lib = d.file("rotamerliballf");
    makeprobdof(pd, Vostrim::probdofbytes());
    makelibrary(lib, 72, Vostrim::librarybytes(72));
    EXPECT_EQ(Vostrim::librarybytes(72), 205710848LL);
    EXPECT_EQ(Vostrim::probdofbytes(), 768000LL);
    Vostrim v;
    std::string out = structtest::capture([&]() {
        ASSERT_TRUE(v.loadprobdofbn(pd.c_str()));
        EXPECT_EQ(v.enedof[153][30], 3.5f);
        ASSERT_TRUE(v.loadalldata(lib.c_str(), 72));
    });
    EXPECT_EQ(v.enedof[153][30], 8.5f);
    EXPECT_EQ(v.probdof[152][30], 0.25f);
    EXPECT_EQ(v.rotlib[19][71][71][8].cumprob, 1.0f);
    EXPECT_EQ(v.rotlib[1][0][0][0].dof[0], 61.0f);
    // ARG's chi 4-5 table is not in the file: it stays zero.
    EXPECT_EQ(v.dofpair[14 * 8 + 4][0][0], 0.0f);
    EXPECT_EQ(v.dofpair[14 * 8 + 3][35][35], 4.0f);
    for (int bad : {0, 73, -1}) {
        std::string msg = structtest::capture([&]() { EXPECT_FALSE(v.loadalldata(lib.c_str(), bad)); });
        EXPECT_NE(msg.find("outside 1..72"), std::string::npos) << msg;
    }
    EXPECT_TRUE(v.libload);
}

// A fresh object holds no table; destroying it frees nothing it did not allocate.
TEST(VostrimLoaders, ConstructedEmpty)
{
    Vostrim v;
    EXPECT_EQ(v.probdof, nullptr);
    EXPECT_EQ(v.enedof, nullptr);
    EXPECT_EQ(v.cumdof, nullptr);
    EXPECT_EQ(v.pairpot, nullptr);
    EXPECT_EQ(v.dofpair, nullptr);
    EXPECT_EQ(v.sgic, nullptr);
    EXPECT_EQ(v.numpair, 0);
    EXPECT_FALSE(v.libload);
    for (int a = 0; a < 160; a++) EXPECT_EQ(v.pairdist[a], nullptr);
    for (int aa = 0; aa < 20; aa++) EXPECT_EQ(v.rotlib[aa][71][71], nullptr);
}
