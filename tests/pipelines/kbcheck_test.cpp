// Damaged knowledge-base tables of the right size: each table the full-atom
// run reads, zero-filled or holding a block of 1e300 or NaN, stops the run
// before it writes anything, with one line on standard error naming the file.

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
    const std::string big8 = bytesof(1e300);
    // Byte offsets: bnramaprob holds 4 x 360 x 360 int32 flags, then the
    // float64 energies; the library records of rotamerliballf start at byte
    // 11,435,264 (after the pair potential at byte 0); bnprobdof's
    // probabilities of GLU chi 1 start at byte 38,400.
    const long long ramaene = 4LL * 360 * 360 * 4;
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
        {"Ramachandran tables zero-filled", "bnramaprob", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"Ramachandran energies of 1e300", "bnramaprob", "2drp1_ca.pdb", ramaene + 8000, 8000, big8},
        {"solvation table of zeros", "sgsolve.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"solvation table with 1e300", "sgsolve.txt", "2drp1_ca.pdb", 5000, 600, "1e300\n"},
        {"torsion distribution of zeros", "prob-phipsi-360.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"torsion distribution with NaN", "prob-phipsi-360.txt", "2drp1_ca.pdb", 900000, 400, "nan\n"},
        {"phi/psi sampling tables of zeros", "phipsiaass.txt", "2drp1_ca.pdb", 0, -1, "0\n"},
        {"phi/psi sampling tables with 1e300", "phipsiaass.txt", "2drp1_ca.pdb", 600000, 600, "1e300\n"},
        {"chi tables zero-filled", "bnprobdof", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"chi probabilities of 1e300", "bnprobdof", "2drp1_ca.pdb", 38400, 8000, big8},
        {"rotamer library zero-filled", "rotamerliballf", "2drp1_ca.pdb", 0, -1, std::string(1, '\0')},
        {"pair potential of 1e300", "rotamerliballf", "2drp1_ca.pdb", 0, 8000, big8},
        {"library records of 1e300", "rotamerliballf", "2drp1_ca.pdb", 100000000, 32768, big8},
        {"library records with NaN", "rotamerliballf", "2drp1_ca.pdb", 150000000, 4096, nan4},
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
