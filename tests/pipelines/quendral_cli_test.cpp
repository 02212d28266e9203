// The quendral command line, run as a program, and the pieces of its run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pipelines/TestingFunc.h"
#include "pipelinetools.h"

namespace {

const std::string kProgram = std::string(REFINE_BINDIR) + "/quendral";
const std::string kUsage = "usage: ./quendral data_dir bin_dir ini_name ref_name str_val ran_num\n";
const char kPython[] = "/usr/bin/python3";

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void writetext(const std::string& path, const std::string& text)
{
    std::FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr) << path;
    std::fputs(text.c_str(), fp);
    std::fclose(fp);
}

// The ATOM lines of a model whose atom name (columns 13-16) is one of names.
std::string keepatoms(const std::string& text, const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& line : splitlines(text)) {
        if (line.compare(0, 4, "ATOM") != 0 || line.size() < 16) continue;
        for (const std::string& n : names)
            if (line.substr(12, 4) == n) out += line + "\n";
    }
    return out;
}

// The numbers of an energy line; empty when a field is not a finite number.
std::vector<double> energyfields(const std::string& line)
{
    std::vector<double> v;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        char* end = nullptr;
        double x = std::strtod(field.c_str(), &end);
        if (*end != '\0' || !std::isfinite(x)) return {};
        v.push_back(x);
    }
    return v;
}

// The last line of standard output, which a completed run ends with.
std::string lastline(const std::string& out)
{
    std::vector<std::string> lines = splitlines(out);
    return lines.empty() ? std::string() : lines.back();
}

class QuendralCommandLine : public testing::Test {
protected:
    void SetUp() override
    {
        if (!exists(kProgram)) GTEST_SKIP() << kProgram << " not built";
        scratch = maketempdir();
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override
    {
        for (const std::string& d : rundirs) cleardir(d);
        cleardir(scratch);
    }
    // A run directory holding start.pdb (text given) and native.pdb.
    std::string rundir(const std::string& start)
    {
        std::string d = maketempdir();
        rundirs.push_back(d);
        writetext(d + "/start.pdb", start);
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
        return d;
    }
    runresult quendral(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        return runprogram(argv, scratch);
    }
    std::string scratch;
    std::vector<std::string> rundirs;
};

TEST_F(QuendralCommandLine, WrongArgumentCountPrintsUsageAndTouchesNothing)
{
    std::string d = rundir(readfile(pipelinedata("2drp1_ca.pdb")));
    const std::vector<std::string> before = listdir(d);
    const std::vector<std::vector<std::string>> argsets = {
        {},
        {d, kbdir(), "start.pdb", "native.pdb", "50"},
        {d, kbdir(), "start.pdb", "native.pdb", "50", "5", "extra"},
    };
    for (const auto& args : argsets) {
        runresult r = quendral(args);
        EXPECT_EQ(r.status, 2) << args.size() << " arguments";
        EXPECT_EQ(r.err, kUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listdir(d), before);
    }
}

TEST_F(QuendralCommandLine, CompletesAndScoresFullMainChainAndCaInputs)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    // 2drp1 lacks the side chain of Ser 117; d1cih is complete.
    const std::string full = readfile(pipelinedata("d1cih_native.pdb"));
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string mainchain = keepatoms(native, {" N  ", " CA ", " C  ", " O  "});
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    const int L = 34;
    // d1cih with the CA of its tenth residue left out: that residue is dropped.
    std::string noca;
    int calines = 0;
    for (const std::string& line : splitlines(full))
        if (!(line.substr(12, 4) == " CA " && ++calines == 10)) noca += line + "\n";
    struct {
        const char* name;
        std::string text;
        bool rebuilt, completed;  // ncaco.pdb and fulinit.pdb written
    } cases[] = {
        {"full-atom", full, false, false},
        {"one side chain incomplete", native, false, true},
        {"residue without CA", noca, false, false},
        {"main chain only", mainchain, false, true},
        {"CA trace", catrace, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = rundir(c.text);
        // A file left by an earlier run is replaced, never read as the model.
        if (c.completed) copyfile(pipelinedata("short_native.pdb"), d + "/fulinit.pdb");
        const std::string startbytes = readfile(d + "/start.pdb");
        const std::string refbytes = readfile(d + "/native.pdb");
        runresult r = quendral({d, kbdir(), "start.pdb", "native.pdb", "50", "5"});
        ASSERT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out.find("only ca backbone, add main chain first") != std::string::npos, c.rebuilt);
        EXPECT_EQ(r.out.find("only main-chain, add initial side-chain first") != std::string::npos,
                  c.completed);
        EXPECT_NE(r.out.find("time   24.000 wt [2500.000,10000.000]"), std::string::npos) << r.out;

        std::vector<double> e = energyfields(lastline(r.out));
        ASSERT_EQ(e.size(), 21u) << lastline(r.out);
        double sum = 0;
        for (int k = 1; k <= 20; k++) sum += e[k];
        EXPECT_NEAR(e[0], sum, 0.0105);
        EXPECT_EQ(readfile(d + "/start.pdb"), startbytes);
        EXPECT_EQ(readfile(d + "/native.pdb"), refbytes);
        EXPECT_EQ(exists(d + "/ncaco.pdb"), c.rebuilt);
        EXPECT_EQ(exists(d + "/fulinit.pdb"), c.completed);
        EXPECT_FALSE(exists(d + "/emstart.pdb"));
        if (!c.completed) continue;

        // The completed model, read back by our reader and by Bio.PDB.
        const std::string done = d + "/fulinit.pdb";
        EXPECT_EQ(readcatrace(done).size(), 3u * L);
        if (!exists(kPython)) continue;
        const char* script =
            "import sys\n"
            "from Bio.PDB import PDBParser\n"
            "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
            "res = list(s[0].get_residues())\n"
            "lack = [r.id[1] for r in res if r.get_resname() != 'GLY' and 'CB' not in r]\n"
            "print(len(res), len(lack))\n";
        runresult py = runprogram({kPython, "-c", script, done}, scratch);
        if (py.status != 0) GTEST_SKIP() << "Bio.PDB unavailable: " << py.err;
        EXPECT_EQ(py.out, std::to_string(L) + " 0\n");
    }
}

TEST_F(QuendralCommandLine, SameSeedSameBytes)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    std::string a = rundir(catrace), b = rundir(catrace);
    runresult ra = quendral({a, kbdir(), "start.pdb", "native.pdb", "50", "300"});
    runresult rb = quendral({b, kbdir(), "start.pdb", "native.pdb", "50", "300"});
    ASSERT_EQ(ra.status, 1) << ra.err;
    ASSERT_EQ(rb.status, 1) << rb.err;
    EXPECT_EQ(lastline(ra.out), lastline(rb.out));
    EXPECT_EQ(readfile(a + "/fulinit.pdb"), readfile(b + "/fulinit.pdb"));
    EXPECT_EQ(readfile(a + "/ncaco.pdb"), readfile(b + "/ncaco.pdb"));
}

TEST_F(QuendralCommandLine, FailuresStopWithOneLineAndChangeNothing)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string mainchain = keepatoms(native, {" N  ", " CA ", " C  ", " O  "});
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    // Two residues, the second without its C: too short to rebuild.
    std::string twores;
    const std::vector<std::string> nca = splitlines(keepatoms(native, {" N  ", " CA ", " C  "}));
    for (size_t k = 0; k < 5 && k < nca.size(); k++) twores += nca[k] + "\n";
    // A library directory with every file but one.
    std::string partkb = maketempdir();
    rundirs.push_back(partkb);
    for (const std::string& f : listdir(kbdir()))
        if (f != "bnprobdof") {
            ASSERT_EQ(symlink((kbdir() + "/" + f).c_str(), (partkb + "/" + f).c_str()), 0);
        }

    struct {
        const char* name;
        std::string start;
        std::vector<std::string> args;  // after data_dir; "KB" is the knowledge base
        const char* blocker;            // a directory made in the run directory, or null
    } cases[] = {
        {"missing model", native, {"KB", "absent.pdb", "native.pdb", "50", "5"}, nullptr},
        {"missing knowledge-base file", mainchain, {partkb, "start.pdb", "native.pdb", "50", "5"}, nullptr},
        {"unwritable completed model", mainchain, {"KB", "start.pdb", "native.pdb", "50", "5"}, "fulinit.pdb"},
        {"unwritable rebuilt main chain", catrace, {"KB", "start.pdb", "native.pdb", "50", "5"}, "ncaco.pdb"},
        {"residue without C, too short to rebuild", twores, {"KB", "start.pdb", "native.pdb", "50", "5"}, nullptr},
        {"reference is an output", mainchain, {"KB", "start.pdb", "./fulinit.pdb", "50", "5"}, nullptr},
        {"model is an output", mainchain, {"KB", "ncaco.pdb", "native.pdb", "50", "5"}, nullptr},
        {"reference is the refined model", native, {"KB", "start.pdb", "emstart.pdb", "50", "5"}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = rundir(c.start);
        if (std::string(c.name) == "model is an output") copyfile(d + "/start.pdb", d + "/ncaco.pdb");
        if (std::string(c.name) == "reference is the refined model")
            copyfile(d + "/native.pdb", d + "/emstart.pdb");
        if (std::string(c.name) == "reference is an output")
            copyfile(d + "/native.pdb", d + "/fulinit.pdb");
        if (c.blocker) {
            ASSERT_EQ(mkdir((d + "/" + c.blocker).c_str(), 0755), 0);
        }
        const std::vector<std::string> before = listdir(d);
        std::vector<std::string> bytes;
        for (const std::string& f : before)
            if (f != (c.blocker ? c.blocker : "")) bytes.push_back(readfile(d + "/" + f));
        std::vector<std::string> args{d};
        for (const std::string& a : c.args) args.push_back(a == "KB" ? kbdir() : a);
        runresult r = quendral(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(energyfields(lastline(r.out)).size(), 0u) << r.out;
        EXPECT_EQ(listdir(d), before);
        std::vector<std::string> after;
        for (const std::string& f : before)
            if (f != (c.blocker ? c.blocker : "")) after.push_back(readfile(d + "/" + f));
        EXPECT_EQ(after, bytes);
    }
}

TEST(QuendralPipeline, RestraintWeightsFollowStrength)
{
    struct {
        double str_val, start, cap;
    } cases[] = {
        {-1, 0, 0}, {0, 0, 0}, {50, 2500, 10000}, {100, 5000, 20000}, {100.5, 5000, 20000}, {150, 5000, 20000},
    };
    for (const auto& c : cases) {
        weightplan w = TestingFunc::calcweights(c.str_val);
        EXPECT_EQ(w.start, c.start) << c.str_val;
        EXPECT_EQ(w.cap, c.cap) << c.str_val;
    }
    // Text converts as strtod does: no leading number is 0.
    weightplan w = TestingFunc::calcweights(std::strtod("text", nullptr));
    EXPECT_EQ(w.start, 0.0);
    EXPECT_EQ(w.cap, 0.0);
}

TEST(QuendralPipeline, UnwritableRefinedModelIsRefusedBeforeAnythingIsWritten)
{
    // The refined model's name is taken by a directory.
    std::string d = maketempdir();
    copyfile(pipelinedata("2drp1_native.pdb"), d + "/start.pdb");
    ASSERT_EQ(mkdir((d + "/emstart.pdb").c_str(), 0755), 0);
    const std::vector<std::string> before = listdir(d);
    TestingFunc tf;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool done = tf.quendral(d.c_str(), kbdir().c_str(), "start.pdb", "start.pdb", 50, 5, 0.01, 10);
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(done);
    EXPECT_EQ(splitlines(err).size(), 1u) << err;
    EXPECT_NE(err.find("emstart.pdb"), std::string::npos) << err;
    EXPECT_EQ(listdir(d), before);
    cleardir(d);
}

}  // namespace
