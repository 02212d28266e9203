// Phi and psi measured by str2tor against mkdssp on real chains. The
// reference values are committed in tests/data/chain_dssp with the script
// that made them; when mkdssp is installed the script is run again and its
// output must match the committed files.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

struct dssprow {
    char aa;
    double phi, psi;  // 360 = undefined
};

// resno -> row of a phipsi file (comment lines skipped).
std::map<int, dssprow> readphipsi(const std::string& path)
{
    std::map<int, dssprow> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        int resno;
        dssprow r;
        if (ss >> resno >> r.aa >> r.phi >> r.psi) rows[resno] = r;
    }
    return rows;
}

std::vector<std::string> datalines(const std::string& path)
{
    std::vector<std::string> v;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') v.push_back(line);
    return v;
}

// Runs a program with an argument vector (no shell); true on exit status 0.
bool run(const std::vector<std::string>& args)
{
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool havemkdssp()
{
    return access("/usr/bin/mkdssp", X_OK) == 0 || access("/usr/local/bin/mkdssp", X_OK) == 0;
}

// Degrees [0, 360) as DSSP prints them, (-180, 180].
double signedangle(double t) { return t > 180.0 ? t - 360.0 : t; }

const char* entries[] = {"2sdf_3models", "1nn6_A", "3p7m_D"};

}  // namespace

TEST(ParseSeqDssp, PhiPsiMatchMkdssp)
{
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        std::map<int, dssprow> ref = readphipsi(datapath(std::string("chain_dssp/") + name + ".phipsi"));
        ASSERT_GT(ref.size(), 50u);
        std::vector<point3f> pts;
        std::vector<realres> real;
        ASSERT_TRUE(loadchain(datapath(std::string(name) + ".pdb"), pts, real));
        int n = (int)pts.size();
        ParseSeq ps;
        ps.str2tor(pts.data(), n, 3);
        int compared = 0;
        for (int i = 0; i < n; i++) {
            auto it = ref.find(real[i].resno);
            if (it == ref.end()) continue;
            EXPECT_EQ(it->second.aa, pts[i].aaa) << real[i].resno;
            // Our reader keeps the last alternate location, DSSP the first.
            bool alt = real[i].altloc || (i > 0 && real[i - 1].altloc) || (i < n - 1 && real[i + 1].altloc);
            if (alt) continue;
            if (i > 0 && it->second.phi != 360) {
                EXPECT_LT(angdiff(signedangle(pts[i].tor[2]), it->second.phi), 0.06) << real[i].resno;
                compared++;
            }
            if (i < n - 1 && it->second.psi != 360) {
                EXPECT_LT(angdiff(signedangle(pts[i + 1].tor[0]), it->second.psi), 0.06) << real[i].resno;
                compared++;
            }
        }
        EXPECT_GT(compared, 100);
    }
}

TEST(ParseSeqDssp, CommittedValuesMatchMkdssp)
{
    if (!havemkdssp()) GTEST_SKIP() << "mkdssp not installed";
    std::string out = std::string(REFINE_BINDIR) + "/chain_dssp_run";
    ASSERT_TRUE(run({"mkdir", "-p", out}));
    ASSERT_TRUE(run({"sh", datapath("chain_dssp/make_chain_dssp.sh"), out}));
    for (const char* name : entries) {
        SCOPED_TRACE(name);
        std::string file = std::string("/") + name + ".phipsi";
        EXPECT_EQ(datalines(out + file), datalines(datapath("chain_dssp") + file));
    }
}
