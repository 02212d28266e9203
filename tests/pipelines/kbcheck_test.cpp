// Damaged knowledge-base tables of the right size: each table the full-atom
// run reads, zero-filled or holding a block of 1e300 or NaN (also a NaN where
// no term looks but the loader reads), stops the run before it writes
// anything, with one line on standard error naming the file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/kbcheck.h"
#include "pipelinetools.h"

namespace {

// The tables of the full-atom run.
const char* const kTables[] = {"bnnewallbinsra", "bnramaprob",     "sgsolve.txt",   "prob-phipsi-360.txt",
                               "phipsiaass.txt", "bnprobdof",      "rotamerliballf"};

long long filesize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Overwrites length bytes of path from offset with unit repeated (the last
// copy cut at the end of the range).
bool fillrange(const std::string& path, long long offset, long long length, const std::string& unit)
{
    std::FILE* fp = std::fopen(path.c_str(), "r+b");
    if (!fp) return false;
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += unit;
    bool ok = std::fseek(fp, offset, SEEK_SET) == 0;
    for (long long left = length; ok && left > 0;) {
        // Whole units per chunk, so that the pattern runs on across chunks.
        size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(chunk.size())));
        ok = std::fwrite(chunk.data(), 1, n, fp) == n;
        left -= static_cast<long long>(n);
    }
    return std::fclose(fp) == 0 && ok;
}

// Copies length bytes at offset from src into dst at the same offset.
bool copyrange(const std::string& src, const std::string& dst, long long offset, long long length)
{
    std::FILE* in = std::fopen(src.c_str(), "rb");
    std::FILE* out = std::fopen(dst.c_str(), "r+b");
    bool ok = in && out && std::fseek(in, offset, SEEK_SET) == 0 && std::fseek(out, offset, SEEK_SET) == 0;
    std::vector<char> buf(1 << 20);
    for (long long left = length; ok && left > 0;) {
        size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(buf.size())));
        ok = std::fread(buf.data(), 1, n, in) == n && std::fwrite(buf.data(), 1, n, out) == n;
        left -= static_cast<long long>(n);
    }
    if (in) std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

std::string bytesof(double v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string bytesof(float v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

struct runoutput {
    bool done = false;
    std::string out, err;
};

runoutput runquendral(const std::string& dir, const std::string& bin)
{
    TestingFunc tf;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    runoutput r;
    r.done = tf.quendral(dir.c_str(), bin.c_str(), "start.pdb", "native.pdb", 50, 5, 0);
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// A knowledge base in a temporary directory: the generated files linked,
// the full-atom run's tables copied once for the suite, damaged in place
// and restored from the generated files.
class DamagedTables : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!haveknowledgebase()) return;
        kbroot = maketempdir();
        ASSERT_FALSE(kbroot.empty());
        bin = kbroot + "/kb";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        for (const std::string& f : listdir(kbdir())) {
            bool table = false;
            for (const char* t : kTables) table = table || f == t;
            if (table)
                copyfile(kbdir() + "/" + f, bin + "/" + f);
            else
                ASSERT_EQ(symlink((kbdir() + "/" + f).c_str(), (bin + "/" + f).c_str()), 0);
        }
    }
    static void TearDownTestSuite() { cleardir(kbroot); }
    void SetUp() override
    {
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    }
    static std::string kbroot, bin;
};

std::string DamagedTables::kbroot;
std::string DamagedTables::bin;

TEST_F(DamagedTables, EachDamagedTableStopsTheRunNamingItBeforeAnythingIsWritten)
{
    const std::string nan4 = bytesof(std::nanf(""));
    const std::string nan8 = bytesof(std::nan(""));
    const std::string big8 = bytesof(1e300);
    // Byte offsets: bnramaprob holds 4 x 360 x 360 int32 flags, then the
    // float64 energies.
    const long long ramaene = 4LL * 360 * 360 * 4;
    // bnnewallbinsra: six slots of 105 x 105 cells of 160 float32 torsion
    // bins; angle bins 103, 104 and torsion bins 158, 159 are never looked up.
    const long long ca2nccell = 160LL * 4, ca2ncslot = 105LL * 105 * ca2nccell;
    // bnprobdof: blocks of 160 rows of 400 float32 (probabilities, energies,
    // cumulative); row aa x 8 + k holds chi k + 1 of type aa: GLU (type 3,
    // three chi) has rows 24..26, GLY (type 5) none. Degrees 360..399 are
    // never looked up.
    const long long dofrow = 400LL * 4, dofblock = 160 * dofrow;
    auto dofat = [&](long long block, long long row, long long degree) {
        return block * dofblock + row * dofrow + degree * 4;
    };
    // rotamerliballf: pair potential (158 x 158 x 30 float64) at byte 0,
    // centroid tables (6 x 20 x 72 x 72 float64, 3..5 read by nothing),
    // contact distances (160 x 160 float32), joint chi tables (21 x 36 x 36
    // float32), chi energies (a block as in bnprobdof), then the 108-byte
    // library records from byte 11,435,264, those of CYS (one chi) first.
    const long long sgic = 158LL * 158 * 30 * 8, sgictable = 20LL * 72 * 72 * 8;
    const long long libene = sgic + 6 * sgictable + 160LL * 160 * 4 + 21LL * 36 * 36 * 4;
    const long long records = libene + dofblock;
    ASSERT_EQ(records, 11435264);
    struct damage {
        const char* what;
        const char* file;
        const char* model;  // starting model from the test data
        long long offset;
        long long length;   // -1: to the end of the file
        std::string unit;   // bytes repeated over the range
    } cases[] = {
        {"CA-trace tables zero-filled", "bnnewallbinsra", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"CA-trace tables with NaN", "bnnewallbinsra", "2drp1_ca.pdb", 4000, 4096, nan4},
        {"CA-trace tables zero-filled, model complete", "bnnewallbinsra", "2drp1_native.pdb", 0, -1,
         std::string(1, '\0')},
        {"CA-trace length with NaN in torsion bin 159", "bnnewallbinsra", "2drp1_ca.pdb", 159 * 4, 4, nan4},
        {"CA-trace N length with NaN in angle bin 104", "bnnewallbinsra", "2drp1_ca.pdb",
         3 * ca2ncslot + 104 * 105 * ca2nccell, 4, nan4},
        {"Ramachandran tables zero-filled", "bnramaprob", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"Ramachandran energies of 1e300", "bnramaprob", "2drp1_ca.pdb", ramaene + 8000, 8000, big8},
        {"solvation table of zeros", "sgsolve.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"solvation table with 1e300", "sgsolve.txt", "2drp1_ca.pdb", 5000, 600, "1e300\n"},
        {"torsion distribution of zeros", "prob-phipsi-360.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"torsion distribution with NaN", "prob-phipsi-360.txt", "2drp1_ca.pdb", 900000, 400, "nan\n"},
        {"phi/psi sampling tables of zeros", "phipsiaass.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"phi/psi sampling tables with 1e300", "phipsiaass.txt", "2drp1_ca.pdb", 600000, 600, "1e300\n"},
        {"chi tables zero-filled", "bnprobdof", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"chi probabilities of 1e300", "bnprobdof", "2drp1_ca.pdb", dofat(0, 24, 0), 8000, big8},
        {"chi probabilities with NaN at degree 360", "bnprobdof", "2drp1_ca.pdb", dofat(0, 24, 360), 4, nan4},
        {"chi probabilities with NaN in a row of no chi", "bnprobdof", "2drp1_ca.pdb", dofat(0, 40, 100), 4,
         nan4},
        {"chi energies with NaN in a row of no chi", "bnprobdof", "2drp1_ca.pdb", dofat(1, 27, 0), 4, nan4},
        {"chi energies with NaN at degree 399", "bnprobdof", "2drp1_ca.pdb", dofat(1, 25, 399), 4, nan4},
        {"cumulative chi with NaN at degree 399", "bnprobdof", "2drp1_ca.pdb", dofat(2, 24, 399), 4, nan4},
        {"rotamer library zero-filled", "rotamerliballf", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"pair potential of 1e300", "rotamerliballf", "2drp1_ca.pdb", 0, 8000, big8},
        {"library records of 1e300", "rotamerliballf", "2drp1_ca.pdb", 100000000, 32768, big8},
        {"library records with NaN", "rotamerliballf", "2drp1_ca.pdb", 150000000, 4096, nan4},
        {"carried centroid table with NaN", "rotamerliballf", "2drp1_ca.pdb", sgic + 3 * sgictable + 8000, 8,
         nan8},
        {"library chi energies with NaN in a row of no chi", "rotamerliballf", "2drp1_ca.pdb",
         libene + dofat(0, 40, 100), 4, nan4},
        {"library chi energies with NaN at degree 360", "rotamerliballf", "2drp1_ca.pdb",
         libene + dofat(0, 24, 360), 4, nan4},
        {"library record with NaN past its type's chi", "rotamerliballf", "2drp1_ca.pdb", records + 4, 4, nan4},
        {"library record with NaN in a carried field", "rotamerliballf", "2drp1_ca.pdb", records + 5 * 108 + 84,
         4, nan4},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = bin + "/" + c.file;
        const long long size = filesize(path);
        ASSERT_GT(size, 0);
        const long long length = c.length < 0 ? size : c.length;
        ASSERT_LE(c.offset + length, size);
        ASSERT_TRUE(fillrange(path, c.offset, length, c.unit));

        std::string d = maketempdir();
        copyfile(pipelinedata(c.model), d + "/start.pdb");
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
        const std::string start = readfile(d + "/start.pdb"), native = readfile(d + "/native.pdb");
        runoutput r = runquendral(d, bin);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_EQ(listdir(d), (std::vector<std::string>{"native.pdb", "start.pdb"}));
        EXPECT_EQ(readfile(d + "/start.pdb"), start);
        EXPECT_EQ(readfile(d + "/native.pdb"), native);
        // vostrim judges the tables it shares the same way, the CA-trace
        // tables also when its model needs no rebuild.
        const std::string file = c.file;
        if (file == "bnnewallbinsra" || file == "bnramaprob" || file == "prob-phipsi-360.txt" ||
            file == "phipsiaass.txt") {
            runresult v = runrefine(d, bin, "start.pdb", "native.pdb", 7, 10);
            EXPECT_EQ(v.status, 2);
            EXPECT_EQ(splitlines(v.err).size(), 1u) << v.err;
            EXPECT_NE(v.err.find(path), std::string::npos) << v.err;
            EXPECT_EQ(listdir(d), (std::vector<std::string>{"native.pdb", "start.pdb"}));
        }
        cleardir(d);

        ASSERT_TRUE(copyrange(kbdir() + "/" + c.file, path, c.offset, length));
    }

    // The restored copy is the untouched knowledge base: it passes every
    // check and scores as the generated one does.
    auto score = [](const std::string& kb) {
        std::string d = maketempdir();
        copyfile(pipelinedata("2drp1_ca.pdb"), d + "/start.pdb");
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
        runoutput r = runquendral(d, kb);
        cleardir(d);
        return r;
    };
    runoutput copy = score(bin);
    runoutput generated = score(kbdir());
    ASSERT_TRUE(copy.done) << copy.err;
    ASSERT_TRUE(generated.done) << generated.err;
    EXPECT_EQ(energyfields(lastline(copy.out)).size(), 21u) << copy.out;
    EXPECT_EQ(energyfields(lastline(copy.out)), energyfields(lastline(generated.out)));
}

// A table the loader cannot take: the loader's reason is on the run's one
// line on standard error, not only on standard output.
TEST_F(DamagedTables, ShortTableGivesTheLoadersReasonOnItsOneLine)
{
    struct cut {
        const char* file;
        long long keep;      // bytes kept
        const char* reason;  // the loader's words
    } cases[] = {
        {"bnprobdof", 4096, "has 4096 bytes, expected"},
        {"bnramaprob", 4096, "short file"},
        {"sgsolve.txt", 1000, "short file"},
    };
    for (const cut& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = bin + "/" + c.file;
        const std::string whole = readfile(path);
        ASSERT_GT(static_cast<long long>(whole.size()), c.keep);
        ASSERT_EQ(truncate(path.c_str(), c.keep), 0);

        std::string d = maketempdir();
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/start.pdb");
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
        runoutput r = runquendral(d, bin);
        EXPECT_FALSE(r.done);
        ASSERT_EQ(splitlines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(path + " cannot be loaded ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        cleardir(d);

        std::FILE* fp = std::fopen(path.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(std::fwrite(whole.data(), 1, whole.size(), fp), whole.size());
        ASSERT_EQ(std::fclose(fp), 0);
    }
}

// The CA-trace rebuild angles are stored as float: 180 degrees is float(pi),
// just above the double pi, and is a sound angle; the next float up is not.
TEST_F(DamagedTables, CaTraceAngleOf180DegreesIsSound)
{
    const std::string path = bin + "/bnnewallbinsra";
    // Blocks of 105 x 105 x 160 floats for the slots 1, 3, 5, 7, 9, 11; the
    // angles are the blocks of slots 3 and 9. Cell (0, 0, 0) is reachable.
    const long long block = 105LL * 105 * 160 * 4;
    const float pi = std::acos(-1.0f);
    struct {
        float angle;
        bool sound;
    } cases[] = {{pi, true}, {std::nextafter(pi, 4.0f), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        for (long long at : {1 * block, 4 * block}) ASSERT_TRUE(fillrange(path, at, 4, bytesof(c.angle)));
        ParseSeq ps;
        ASSERT_TRUE(ps.loadca2ncbins2(path.c_str()));
        EXPECT_EQ(checkca2nctables(ps), c.sound);
        for (long long at : {1 * block, 4 * block}) ASSERT_TRUE(copyrange(kbdir() + "/bnnewallbinsra", path, at, 4));
    }
}

// A table that is no regular file (a pipe, a link to /dev/zero) once hung
// both programs: each now stops at once with one line naming it, before it
// writes anything.
TEST(TableFiles, TableThatIsNoRegularFileStopsEitherProgramNamingIt)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    struct {
        const char* program;
        std::vector<std::string> args;  // after data_dir and bin_dir
        std::vector<std::string> tables;
    } programs[] = {
        {"quendral", {"start.pdb", "native.pdb", "50", "5"}, {std::begin(kTables), std::end(kTables)}},
        {"vostrim",
         {"start.pdb", "native.pdb", "5"},
         {"bnnewallbinsra", "newsgdistriaanew72.txt", "bnramaprob", "phipsilogss.txt", "data.dat",
          "sgpolarity5.txt", "prob-phipsi-360.txt", "phipsiaass.txt"}},
    };
    const std::string scratch = maketempdir();
    for (const auto& prog : programs)
        for (const std::string& table : prog.tables)
            for (bool fifo : {true, false}) {
                SCOPED_TRACE(std::string(prog.program) + " " + table + (fifo ? " as a FIFO" : " linked to /dev/zero"));
                const std::string kb = maketempdir(), d = maketempdir();
                for (const std::string& f : listdir(kbdir()))
                    if (f != table) {
                        ASSERT_EQ(symlink((kbdir() + "/" + f).c_str(), (kb + "/" + f).c_str()), 0);
                    }
                const std::string path = kb + "/" + table;
                ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : symlink("/dev/zero", path.c_str()), 0);
                // A CA trace: the run needs every table, the CA-trace ones too.
                copyfile(pipelinedata("2drp1_ca.pdb"), d + "/start.pdb");
                copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
                std::vector<std::string> argv{std::string(REFINE_BINDIR) + "/" + prog.program, d, kb};
                argv.insert(argv.end(), prog.args.begin(), prog.args.end());
                runresult r = runprogram(argv, scratch, stdoutto::capture, 60);
                EXPECT_FALSE(r.timedout);
                EXPECT_EQ(r.status, 2);
                const std::vector<std::string> err = splitlines(r.err);
                ASSERT_EQ(err.size(), 1u) << r.err;
                EXPECT_NE(err[0].find(path + " is not a regular file"), std::string::npos) << r.err;
                EXPECT_EQ(listdir(d), (std::vector<std::string>{"native.pdb", "start.pdb"}));
                cleardir(kb);
                cleardir(d);
            }
    cleardir(scratch);
}

}  // namespace
