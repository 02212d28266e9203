#pragma once
// Helpers of the structure tests: paths into tests/data, scratch directories,
// small PDB fixtures, captured standard output and running peer programs.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace structtest {

inline std::string datafile(const std::string& name)
{
    return std::string(REFINE_TESTDATA) + "/" + name;
}

// A scratch directory removed with everything in it when the object goes.
struct scratchdir {
    std::string path;
    scratchdir()
    {
        char tmpl[] = "/tmp/structtestXXXXXX";
        char* p = mkdtemp(tmpl);
        path = p ? p : "/tmp";
    }
    ~scratchdir()
    {
        std::error_code ec;
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void writefile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One ATOM (or HETATM) line in PDB columns. name4 is columns 13-16 as written.
inline std::string atomline(int serial, const char* name4, const char* resname, char chain,
                            int resno, double x, double y, double z, bool het = false,
                            char alt = ' ', char icode = ' ')
{
    char buf[128];
    std::snprintf(buf, sizeof(buf), "%-6s%5d %-4.4s%c%-3.3s %c%4d%c   %8.3f%8.3f%8.3f  1.00  0.00\n",
                  het ? "HETATM" : "ATOM", serial, name4, alt, resname, chain, resno, icode, x,
                  y, z);
    return buf;
}

// Standard output printed while f runs.
template <class F>
std::string capture(F f)
{
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

inline bool executable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

// Full path of a program found on PATH, empty when there is none.
inline std::string findprogram(const std::string& name)
{
    const char* env = std::getenv("PATH");
    std::string path = env ? env : "/usr/bin:/bin";
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        std::string p = dir + "/" + name;
        if (executable(p)) return p;
    }
    return std::string();
}

// Runs a program (no shell) with its standard output sent to outpath;
// returns the exit status, -1 when it could not be run.
inline int runprogram(const std::vector<std::string>& argv, const std::string& outpath)
{
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        FILE* out = std::freopen(outpath.c_str(), "w", stdout);
        FILE* err = std::freopen("/dev/null", "w", stderr);
        (void)out;
        (void)err;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Python with Bio.PDB (the Debian interpreter, not the first on PATH).
inline bool havebiopython()
{
    if (!executable("/usr/bin/python3")) return false;
    scratchdir d;
    return runprogram({"/usr/bin/python3", "-c", "import Bio.PDB, numpy"}, d.file("out")) == 0;
}

}  // namespace structtest
