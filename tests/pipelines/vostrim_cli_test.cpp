// The vostrim command line, run as a program.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pipelinetools.h"

namespace {

// Every test runs this binary under the build directory; haveprogram looks for it here before
// anything else.
const std::string kProgram = std::string(REFINE_BINDIR) + "/vostrim";
// Bad command lines must print exactly this text on standard error, compared byte for byte.
const std::string kUsage = "usage: ./vostrim data_dir bin_dir ini_name ref_name ran_num\n";

// Returns true only when stat finds the file, so a tree without the program skips these tests
// instead of failing them.
bool haveprogram()
{
    struct stat st;
    return stat(kProgram.c_str(), &st) == 0;
}

class VostrimCommandLine : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips TearDown's work, since no directories have been made yet.
        if (!haveprogram()) GTEST_SKIP() << kProgram << " not built";
        scratch = maketempdir();
        // An empty path is how maketempdir reports failure, so nothing later could run in scratch.
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override
    {
        // Removes every directory recorded in rundirs, including those from the retry loop of the
        // SIGTERM test, and then the working directory.
        for (const std::string& d : rundirs) cleardir(d);
        cleardir(scratch);
    }
    // A run directory holding the short chain's starting model and reference.
    std::string shortrundir()
    {
        // Each call makes a fresh directory and records it in rundirs so TearDown removes it even
        // when an assertion ends the test early.
        std::string d = maketempdir();
        rundirs.push_back(d);
        copyfile(pipelinedata("short_start.pdb"), d + "/start.pdb");
        copyfile(pipelinedata("short_native.pdb"), d + "/native.pdb");
        return d;
    }
    // Puts the program path first as argv[0] and runs it with scratch as its working directory.
    runresult vostrim(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        return runprogram(argv, scratch);
    }
    std::string scratch;
    std::vector<std::string> rundirs;
};

TEST_F(VostrimCommandLine, WrongArgumentsPrintUsageAndTouchNothing)
{
    std::string d = shortrundir();
    // The listing taken before the runs; each refused command line must leave the run directory
    // exactly as it was.
    const std::vector<std::string> before = listdir(d);
    // Zero, four and six arguments, then a fifth argument that is not wholly a number.
    const std::vector<std::vector<std::string>> argsets = {
        {},
        {d, kbdir(), "start.pdb", "native.pdb"},
        {d, kbdir(), "start.pdb", "native.pdb", "5", "extra"},
        // A seed that is no number would run as seed 0 (or its leading number).
        {d, kbdir(), "start.pdb", "native.pdb", "12abc"},
        {d, kbdir(), "start.pdb", "native.pdb", "seven"},
    };
    for (const auto& args : argsets) {
        runresult r = vostrim(args);
        // A usage error exits with 2, prints the usage line and writes nothing to standard output.
        EXPECT_EQ(r.status, 2) << args.size() << " arguments";
        EXPECT_EQ(r.err, kUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(listdir(d), before);
    }
}

TEST_F(VostrimCommandLine, SameSeedSameBytesOtherSeedOtherModel)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    // The short chain's runs end by the rejection or cycle limit, never by time.
    struct { const char* seed; std::string dir; runresult res; } runs[] = {
        {"5", "", {}}, {"5", "", {}}, {"6", "", {}},
    };
    // Seed 5 runs twice and seed 6 once, each in its own fresh directory, so no run sees another's
    // output.
    for (auto& run : runs) {
        run.dir = shortrundir();
        run.res = vostrim({run.dir, kbdir(), "start.pdb", "native.pdb", run.seed});
        // A completed run of this chain exits with 1 and leaves standard error empty.
        ASSERT_EQ(run.res.status, 1) << run.seed << ": " << run.res.err;
        EXPECT_EQ(run.res.err, "");
    }
    auto model = [](const std::string& d) { return readfile(d + "/mcstart.pdb"); };
    ASSERT_FALSE(model(runs[0].dir).empty());
    // The same seed must give the same bytes and another seed a different model.
    EXPECT_EQ(model(runs[0].dir), model(runs[1].dir));
    EXPECT_NE(model(runs[0].dir), model(runs[2].dir));
}

TEST_F(VostrimCommandLine, LostStandardOutputFailsTheRun)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    // Each case from lostoutputs gives a way standard output is lost, passed as runprogram's third
    // argument, and the single error line expected.
    for (const lostoutput& c : lostoutputs()) {
        SCOPED_TRACE(c.errline);
        std::string d = shortrundir();
        runresult r = runprogram({kProgram, d, kbdir(), "start.pdb", "native.pdb", "5"}, scratch, c.out);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.errline + "\n");
        // Whatever mcstart.pdb holds after the failed run, its text must not contain "loading".
        EXPECT_EQ(readfile(d + "/mcstart.pdb").find("loading"), std::string::npos);
    }
}

TEST_F(VostrimCommandLine, FailedRunExitsWithTwoAndOneLine)
{
    std::string d = shortrundir();
    const std::vector<std::string> before = listdir(d);
    // A missing starting model: exit 2, one line on standard error, no file created.
    runresult r = vostrim({d, kbdir(), "missing.pdb", "native.pdb", "5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(listdir(d), before);

    // The reference named as the output file mcstart.pdb is refused the same way.
    r = vostrim({d, kbdir(), "start.pdb", "mcstart.pdb", "5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(listdir(d), before);

    // The same output reached through "./", and a coordinate that is not a number.
    copyfile(d + "/native.pdb", d + "/mcstart.pdb");
    std::string text = readfile(d + "/start.pdb");
    // Replaces the eight characters that start 30 past the first "ATOM", the x coordinate field in
    // PDB's fixed columns, with a right-aligned nan.
    text.replace(text.find("ATOM") + 30, 8, "     nan");
    {
        std::FILE* fp = std::fopen((d + "/nan.pdb").c_str(), "w");
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
    }
    // The listing now includes mcstart.pdb and nan.pdb; refbytes lets the test check that neither
    // failing run rewrites mcstart.pdb.
    const std::vector<std::string> now = listdir(d);
    const std::string refbytes = readfile(d + "/mcstart.pdb");
    for (const char* ini : {"start.pdb", "nan.pdb"}) {
        // start.pdb is paired with "./mcstart.pdb", the output under another spelling, and nan.pdb
        // with the ordinary reference.
        r = vostrim({d, kbdir(), ini, std::string(ini) == "nan.pdb" ? "native.pdb" : "./mcstart.pdb", "5"});
        EXPECT_EQ(r.status, 2) << ini;
        EXPECT_EQ(splitlines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(listdir(d), now);
    }
    EXPECT_EQ(readfile(d + "/mcstart.pdb"), refbytes);
}

TEST_F(VostrimCommandLine, MisspeltReferenceCompletesWithItsWarning)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    std::string d = shortrundir();
    // The reference name is misspelt on purpose; the run still completes with status 1.
    runresult r = vostrim({d, kbdir(), "start.pdb", "natvie.pdb", "5"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> err = splitlines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_NE(err[0].find("natvie.pdb cannot be read; restraining to the starting model"),
              std::string::npos);
    // The only file added is the model snapshot; the warning creates nothing.
    EXPECT_EQ(listdir(d), (std::vector<std::string>{"mcstart.pdb", "native.pdb", "start.pdb"}));
}

// With standard output sent to a file, as under a batch scheduler, each
// "doing cycle" line is in the file by the time the snapshot it announces is,
// and stays there when the scheduler's SIGTERM ends the run. The program is
// frozen the moment its first snapshot appears.
TEST_F(VostrimCommandLine, ProgressLinesReachALogAsPrintedAndOutliveSIGTERM)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    bool caught = false;
    // A run can end between two looks on a fast machine; it is tried again.
    for (int attempt = 0; attempt < 5 && !caught; attempt++) {
        const std::string d = maketempdir();
        rundirs.push_back(d);
        // The 2drp1 chain replaces the short chain here, and the snapshot is polled for at d +
        // "/mcstart.pdb".
        copyfile(pipelinedata("2drp1_start.pdb"), d + "/start.pdb");
        copyfile(pipelinedata("2drp1_native.pdb"), d + "/native.pdb");
        const std::string snapshot = d + "/mcstart.pdb";
        // Unlike runprogram this returns at once; the child's standard output goes to the file at
        // p.outpath.
        startedprogram p = startprogram({kProgram, d, kbdir(), "start.pdb", "native.pdb", "5"}, scratch);
        ASSERT_GT(p.pid, 0);
        // WNOWAIT leaves the child unreaped and WNOHANG returns at once, so si_pid stays at its
        // zeroed value only while the child has not exited.
        auto running = [&p] {
            siginfo_t info{};
            return waitid(P_PID, p.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
        };
        struct stat st;
        // Busy-waits until the first snapshot exists or the child has ended.
        while (stat(snapshot.c_str(), &st) != 0 && running()) {
        }
        // Stopping the child makes the log and the snapshot read afterwards describe the same
        // moment.
        kill(p.pid, SIGSTOP);
        // A child that exited between the loop's last check and SIGSTOP does not count as caught.
        caught = running() && stat(snapshot.c_str(), &st) == 0;
        std::string log;
        int eff = -1;
        if (caught) {
            log = readfile(p.outpath);
            // "MODEL     <accepted moves> <residues> <energy> ..."
            const std::string model = readfile(snapshot);
            // Takes five characters from offset 10 of the snapshot's MODEL line, the accepted-move
            // count according to the layout comment above.
            eff = std::atoi(model.substr(10, 5).c_str());
        }
        // A stopped process does not act on SIGTERM until it is continued, hence the SIGCONT that
        // follows; an uncaught attempt is ended with SIGKILL.
        kill(p.pid, caught ? SIGTERM : SIGKILL);
        kill(p.pid, SIGCONT);
        // endprogram waits for the child and returns its status, signal and collected output.
        runresult r = endprogram(p);
        if (!caught) continue;
        EXPECT_EQ(r.signal, SIGTERM) << r.status << " " << r.err;
        // The frozen snapshot's accepted-move count must be at least 200.
        ASSERT_GE(eff, 200);
        char line[64];
        // For example eff 250 gives " eff    250 ": the progress line with the snapshot's own
        // count must already be in the log when the run is frozen.
        std::snprintf(line, sizeof line, " eff %6d ", eff);
        EXPECT_NE(log.find("setting seq   34"), std::string::npos) << log;
        EXPECT_NE(log.find(line), std::string::npos) << line << " not in\n" << log;
        // What the frozen run had printed is all there after the signal.
        EXPECT_EQ(r.out.compare(0, log.size(), log), 0) << r.out;
    }
    // Fails only if all five attempts saw the run end before it could be frozen.
    EXPECT_TRUE(caught) << "the run was never caught before its end";
}

}  // namespace
