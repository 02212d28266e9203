// The quendral command line, run as a program, and the pieces of its run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pipelines/TestingFunc.h"
#include "pipelinetools.h"

namespace {

const std::string kProgram = std::string(REFINE_BINDIR) + "/quendral";
const std::string kUsage = "usage: ./quendral data_dir bin_dir ini_name ref_name str_val ran_num\n";
const char kPython[] = "/usr/bin/python3";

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

class QuendralCommandLine : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fileexists(kProgram)) GTEST_SKIP() << kProgram << " not built";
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
        writefile(d + "/start.pdb", start);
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

TEST_F(QuendralCommandLine, WrongArgumentsPrintUsageAndTouchNothing)
{
    std::string d = rundir(readfile(pipelinedata("2drp1_ca.pdb")));
    const std::vector<std::string> before = listdir(d);
    const std::vector<std::vector<std::string>> argsets = {
        {},
        {d, kbdir(), "start.pdb", "native.pdb", "50"},
        {d, kbdir(), "start.pdb", "native.pdb", "50", "5", "extra"},
        // str_val or ran_num that is no number would run as 0.
        {d, kbdir(), "start.pdb", "native.pdb", "strong", "5"},
        {d, kbdir(), "start.pdb", "native.pdb", "50", "5x"},
        {d, kbdir(), "start.pdb", "native.pdb", "nan", "5"},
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
    // d1cih is restrained to itself: it pairs with no residue of 2drp1.
    struct {
        const char* name;
        std::string text;
        const char* ref;
        bool rebuilt, completed;  // ncaco.pdb and fulinit.pdb written
    } cases[] = {
        {"full-atom", full, "start.pdb", false, false},
        {"one side chain incomplete", native, "native.pdb", false, true},
        {"residue without CA", noca, "start.pdb", false, false},
        {"main chain only", mainchain, "native.pdb", false, true},
        {"CA trace", catrace, "native.pdb", true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = rundir(c.text);
        // A file left by an earlier run is replaced, never read as the model.
        if (c.completed) copyfile(pipelinedata("short_native.pdb"), d + "/fulinit.pdb");
        const std::string startbytes = readfile(d + "/start.pdb");
        const std::string refbytes = readfile(d + "/native.pdb");
        runresult r = quendral({d, kbdir(), "start.pdb", c.ref, "50", "5"});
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
        EXPECT_EQ(fileexists(d + "/ncaco.pdb"), c.rebuilt);
        EXPECT_EQ(fileexists(d + "/fulinit.pdb"), c.completed);
        EXPECT_FALSE(fileexists(d + "/emstart.pdb"));
        if (!c.completed) continue;

        // The completed model, read back by our reader and by Bio.PDB.
        const std::string done = d + "/fulinit.pdb";
        EXPECT_EQ(readcatrace(done).size(), 3u * L);
        if (!fileexists(kPython)) continue;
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
        {"model is an output", catrace, {"KB", "ncaco.pdb", "native.pdb", "50", "5"}, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = rundir(c.start);
        if (std::string(c.name) == "model is an output") copyfile(d + "/start.pdb", d + "/ncaco.pdb");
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

// The fixed output names as inputs: read when the run will not write them
// (a completed model rescored, a main chain that needs no rebuild, a
// reference beside a model the run does not complete); refused in
// FailuresStopWithOneLineAndChangeNothing when the run would overwrite them.
TEST_F(QuendralCommandLine, OutputNamesAreReadWhenTheRunWillNotWriteThem)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    const std::string mainchain = keepatoms(native, {" N  ", " CA ", " C  ", " O  "});
    std::string glycines;
    for (const std::string& line : splitlines(catrace))
        glycines += line.substr(0, 17) + "GLY" + line.substr(20) + "\n";
    // A model quendral completed, and its energy line under the usual name.
    // The completed model is numbered from 1 and pairs with no residue of
    // native.pdb: these runs ask for no restraint (str_val 0).
    const std::string made = rundir(catrace);
    ASSERT_EQ(quendral({made, kbdir(), "start.pdb", "native.pdb", "50", "5"}).status, 1);
    const std::string completed = readfile(made + "/fulinit.pdb");
    runresult usual = quendral({rundir(completed), kbdir(), "start.pdb", "native.pdb", "0", "5"});
    ASSERT_EQ(usual.status, 1) << usual.err;

    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // the run directory
        const char *ini, *ref;
        std::vector<std::string> written;  // names the run adds
        bool usualenergy;                  // prints the energy line of the usual names
    } cases[] = {
        {"completed model rescored as fulinit.pdb", {{"fulinit.pdb", completed}, {"native.pdb", native}},
         "fulinit.pdb", "native.pdb", {}, true},
        {"reference named fulinit.pdb beside a complete model",
         {{"start.pdb", completed}, {"fulinit.pdb", native}}, "start.pdb", "fulinit.pdb", {}, true},
        {"main chain named ncaco.pdb", {{"ncaco.pdb", mainchain}, {"native.pdb", native}}, "ncaco.pdb",
         "native.pdb", {"fulinit.pdb"}, false},
        {"CA trace of glycines, reference named fulinit.pdb",
         {{"start.pdb", glycines}, {"fulinit.pdb", native}}, "start.pdb", "fulinit.pdb", {"ncaco.pdb"},
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string d = maketempdir();
        rundirs.push_back(d);
        for (const auto& [name, text] : c.files) writefile(d + "/" + name, text);
        std::vector<std::string> expected = listdir(d);
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        std::sort(expected.begin(), expected.end());
        runresult r = quendral({d, kbdir(), c.ini, c.ref, "0", "5"});
        ASSERT_EQ(r.status, 1) << r.err;
        ASSERT_EQ(energyfields(lastline(r.out)).size(), 21u) << r.out;
        if (c.usualenergy) {
            EXPECT_EQ(lastline(r.out), lastline(usual.out));
        }
        EXPECT_EQ(listdir(d), expected);
        for (const auto& [name, text] : c.files) EXPECT_EQ(readfile(d + "/" + name), text) << name;
    }
}

// The energy line is the run's only result: a run that could not write it
// fails, whatever else it did.
TEST_F(QuendralCommandLine, LostStandardOutputFailsTheRun)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    for (const lostoutput& c : lostoutputs()) {
        SCOPED_TRACE(c.errline);
        std::string d = rundir(readfile(pipelinedata("2drp1_ca.pdb")));
        runresult r = runprogram({kProgram, d, kbdir(), "start.pdb", "native.pdb", "50", "5"}, scratch, c.out);
        EXPECT_EQ(r.status, 2);
        const std::vector<std::string> err = splitlines(r.err);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.back(), c.errline);
        // Closed, standard output was no file's number: the messages went
        // nowhere, never into the models written.
        EXPECT_EQ(readfile(d + "/native.pdb"), native);
        EXPECT_EQ(readcatrace(d + "/fulinit.pdb").size(), 3u * 34);
        EXPECT_EQ(readfile(d + "/fulinit.pdb").find("loading"), std::string::npos);
    }
}

// A stop signal (as a batch scheduler sends at its time limit) while the
// run writes ncaco.pdb or fulinit.pdb under its private name: the run ends
// by the signal and leaves no hidden file behind. The program is frozen the
// moment the private file appears, so the signal lands while it exists.
TEST_F(QuendralCommandLine, StopSignalWhileWritingAFixedOutputLeavesNoPrivateFile)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    auto hidden = [](const std::vector<std::string>& names, const std::string& prefix) {
        for (const std::string& n : names)
            if (n.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    };
    struct {
        const char* prefix;  // start of the private name
        int sig;
    } cases[] = {{".ncaco.pdb.run", SIGTERM}, {".fulinit.pdb.run", SIGTERM}, {".ncaco.pdb.run", SIGINT},
                 {".fulinit.pdb.run", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.sig));
        bool caught = false;
        // A run can pass the moment between two looks; it is tried again.
        for (int attempt = 0; attempt < 40 && !caught; attempt++) {
            const std::string d = rundir(catrace);
            startedprogram p = startprogram({kProgram, d, kbdir(), "start.pdb", "native.pdb", "50", "5"}, scratch);
            ASSERT_GT(p.pid, 0);
            auto running = [&p] {
                siginfo_t info{};
                return waitid(P_PID, p.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
            };
            while (!hidden(listdir(d), c.prefix) && running()) {
            }
            kill(p.pid, SIGSTOP);
            caught = hidden(listdir(d), c.prefix);
            kill(p.pid, caught ? c.sig : SIGKILL);
            kill(p.pid, SIGCONT);
            runresult r = endprogram(p);
            if (!caught) continue;
            EXPECT_EQ(r.signal, c.sig) << r.status << " " << r.err;
            for (const std::string& n : listdir(d)) {
                EXPECT_NE(n[0], '.') << n;
                // Published files are whole.
                if (n == "ncaco.pdb" || n == "fulinit.pdb") {
                    EXPECT_EQ(readcatrace(d + "/" + n).size(), 3u * 34) << n;
                }
            }
        }
        EXPECT_TRUE(caught) << "the private file was never seen";
    }
}

// Name and bytes of every regular file of dir (links, pipes and directories
// left out: reading them could block).
std::map<std::string, std::string> regularfiles(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const std::string& f : listdir(dir)) {
        struct stat st;
        if (lstat((dir + "/" + f).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files[f] = readfile(dir + "/" + f);
    }
    return files;
}

// Lines of a PDB text with fn applied to every ATOM or HETATM line; a line
// for which fn returns false is left out.
std::string editatoms(const std::string& text, const std::function<bool(std::string&)>& fn)
{
    std::string out;
    for (std::string line : splitlines(text)) {
        if ((line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0) && !fn(line))
            continue;
        out += line + "\n";
    }
    return out;
}

// Careless input, as a new user gives it: a run either stops with one line on
// standard error, writing nothing, or completes with its energy line last;
// the inputs never change.
TEST_F(QuendralCommandLine, CarelessInputsStopWithOneLineOrEndWithTheEnergyLine)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string cih = readfile(pipelinedata("d1cih_native.pdb"));
    // 1a8o with its calcium ion moved inside the chain (after residue 160)
    // and the CD of its first glutamate left out.
    std::string ion, ionline;
    for (const std::string& line : splitlines(readfile(pipelinedata("1a8o_ion.pdb"))))
        if (line.compare(0, 6, "HETATM") == 0 && line.substr(17, 3) == " CA") ionline = line;
    bool cdgone = false;
    int lastres = -1;
    for (const std::string& line : splitlines(readfile(pipelinedata("1a8o_ion.pdb")))) {
        if (line == ionline) continue;
        const bool atomline = line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0;
        const int res = atomline ? std::atoi(line.substr(22, 4).c_str()) : -1;
        if (lastres == 160 && res != 160) ion += ionline + "\n";
        lastres = res;
        if (!cdgone && line.substr(12, 4) == " CD " && line.substr(17, 3) == "GLU") {
            cdgone = true;
            continue;
        }
        ion += line + "\n";
    }
    // A straight CA trace of 29 residues: its rebuild warns more than ten times.
    std::string straight;
    for (int i = 0; i < 29; i++) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "ATOM  %5d  CA  ALA A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C\n", i + 1,
                      i + 1, 3.8 * i, 0.0, 0.0);
        straight += line;
    }
    int calines = 0, cihcalines = 0, nlines = 0;
    // The d1cih models are restrained to the whole d1cih chain.
    auto withcih = [&cih](const std::string& d) { writefile(d + "/cih.pdb", cih); };
    struct {
        const char* name;
        std::string start;
        const char* ref;                        // reference name in the run directory
        std::function<void(const std::string&)> setup;  // further files, or null
        int status;
        std::vector<std::string> err;           // texts of the one line on standard error
        const char* out;                        // a text standard output holds, or null
    } cases[] = {
        {"residues all numbered 1",
         editatoms(native, [](std::string& l) { l.replace(22, 4, "   1"); return true; }),
         "native.pdb", nullptr, 2, {"start.pdb: residue 1 holds the atom", "twice"}, nullptr},
        {"blank residue numbers",
         editatoms(native, [](std::string& l) { l.replace(22, 4, "    "); return true; }),
         "native.pdb", nullptr, 2, {"start.pdb line 1, atom N of PHE", "the residue number (columns 23-26) is blank"},
         nullptr},
        {"calcium ion inside the chain, a side-chain atom missing", ion, "start.pdb", nullptr, 1,
         {}, "only main-chain, add initial side-chain first"},
        {"straight CA trace", straight, "start.pdb", nullptr, 1,
         {"residue 1 of", "lacks its N and C"}, "warning repeated"},
        {"coordinate no PDB field holds",
         editatoms(native, [&](std::string& l) {
             if (l.substr(12, 4) == " CA " && ++calines == 3) l.replace(30, 8, "  1.0e30");
             return true;
         }),
         "native.pdb", nullptr, 2, {"start.pdb line ", "coordinate 1e+30 lies outside"}, nullptr},
        {"reference named em + model, not refined", native, "emstart.pdb",
         [](const std::string& d) { copyfile(d + "/native.pdb", d + "/emstart.pdb"); }, 1, {},
         nullptr},
        {"model is a link to /dev/zero", native, "native.pdb",
         [](const std::string& d) {
             std::remove((d + "/start.pdb").c_str());
             ASSERT_EQ(symlink("/dev/zero", (d + "/start.pdb").c_str()), 0);
         },
         2, {"start.pdb is not a regular file"}, nullptr},
        {"model is a FIFO", native, "native.pdb",
         [](const std::string& d) {
             std::remove((d + "/start.pdb").c_str());
             ASSERT_EQ(mkfifo((d + "/start.pdb").c_str(), 0644), 0);
         },
         2, {"start.pdb is not a regular file"}, nullptr},
        {"reference is a directory", native, "refdir",
         [](const std::string& d) { ASSERT_EQ(mkdir((d + "/refdir").c_str(), 0755), 0); }, 2,
         {"reference model", "refdir is not a regular file"}, nullptr},
        {"atom lines cut before their coordinates",
         editatoms(native, [](std::string& l) { l.resize(40); return true; }), "native.pdb",
         nullptr, 2, {"cannot read the starting model", "atom lines that end before their coordinates"},
         nullptr},
        {"a residue without its CA",
         editatoms(cih, [&](std::string& l) { return !(l.substr(12, 4) == " CA " && ++cihcalines == 13); }),
         "cih.pdb", withcih, 1, {"residues without a CA atom left out: 1"}, nullptr},
        {"one residue without its N (the seventh, numbered 2)",
         editatoms(cih, [&](std::string& l) { return !(l.substr(12, 4) == " N  " && ++nlines == 7); }),
         "cih.pdb", withcih, 1, {"residue 2 of", "lacks its N: the main chain is rebuilt"},
         "only ca backbone, add main chain first"},
        {"nucleotide chain first, protein after it",
         "ATOM      1  P    DA B   1      10.000  10.000  10.000  1.00  0.00           P\n"
         "ATOM      2  C1'  DA B   1      11.000  10.000  10.000  1.00  0.00           C\nTER\n" +
             native,
         "native.pdb", nullptr, 2, {"the first chain of the starting model", "34 residues after it"},
         nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = rundir(c.start);
        if (c.setup) c.setup(d);
        const std::vector<std::string> before = listdir(d);
        const std::map<std::string, std::string> bytes = regularfiles(d);
        runresult r = quendral({d, kbdir(), "start.pdb", c.ref, "50", "5"});
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> errlines = splitlines(r.err);
        ASSERT_EQ(errlines.size(), c.err.empty() ? 0u : 1u) << r.err;
        for (const std::string& text : c.err) EXPECT_NE(errlines[0].find(text), std::string::npos) << r.err;
        if (c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        std::vector<double> e = energyfields(lastline(r.out));
        if (c.status == 1) {
            ASSERT_EQ(e.size(), 21u) << lastline(r.out);
        } else {
            EXPECT_EQ(e.size(), 0u) << r.out;
            EXPECT_EQ(listdir(d), before);
        }
        // The inputs (and on a failure every file) are as they were.
        const std::map<std::string, std::string> after = regularfiles(d);
        for (const auto& [name, text] : bytes)
            if (c.status == 2 || name == "start.pdb" || name == c.ref) {
                ASSERT_TRUE(after.count(name)) << name;
                EXPECT_EQ(after.at(name), text) << name;
            }
    }
}

// Two runs at once in one run directory, on different models: each reads back
// only the files it wrote and prints the energy it prints alone.
TEST_F(QuendralCommandLine, TwoRunsInOneDirectoryEachPrintTheirOwnEnergy)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string models[2] = {readfile(pipelinedata("2drp1_ca.pdb")),
                                   keepatoms(native, {" N  ", " CA ", " C  ", " O  "})};
    std::string d = rundir(models[0]);
    writefile(d + "/other.pdb", models[1]);
    const std::vector<std::string> args[2] = {{kProgram, d, kbdir(), "start.pdb", "native.pdb", "50", "5"},
                                              {kProgram, d, kbdir(), "other.pdb", "native.pdb", "50", "5"}};
    std::string solo[2];
    for (int k = 0; k < 2; k++) {
        runresult r = runprogram(args[k], scratch);
        ASSERT_EQ(r.status, 1) << r.err;
        solo[k] = lastline(r.out);
        ASSERT_EQ(energyfields(solo[k]).size(), 21u) << solo[k];
    }
    ASSERT_NE(solo[0], solo[1]);
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(round);
        std::vector<runresult> r = runprograms({args[0], args[1]}, scratch);
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(r[k].status, 1) << r[k].err;
            EXPECT_EQ(lastline(r[k].out), solo[k]);
        }
        // Only the fixed names are left behind, each a whole model.
        EXPECT_EQ(listdir(d), (std::vector<std::string>{"fulinit.pdb", "native.pdb", "ncaco.pdb",
                                                        "other.pdb", "start.pdb"}));
        EXPECT_EQ(readcatrace(d + "/fulinit.pdb").size(), 3u * 34);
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
