#pragma once
// Helpers of the profile and alignment-hit tests: a scratch directory that
// is removed afterwards, whole-file reads and writes, and a working-directory
// switch for the methods that write fixed file names.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace proftest {

inline std::string datapath(const std::string& name)
{
    return std::string(REFINE_TESTDATA) + "/seqdata/" + name;
}

struct tempdir {
    std::string path;
    tempdir()
    {
        char tmpl[] = "/tmp/seqprofXXXXXX";
        char* p = mkdtemp(tmpl);
        path = p ? p : "/tmp";
    }
    ~tempdir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void writefile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

inline std::string readfile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs the scope in `dir` and returns to the previous working directory.
struct cwdguard {
    std::string old;
    explicit cwdguard(const std::string& dir)
    {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        if (chdir(dir.c_str()) != 0) std::perror("chdir");
    }
    ~cwdguard()
    {
        if (chdir(old.c_str()) != 0) std::perror("chdir");
    }
};

// The three endings a to-the-end reader must treat alike.
struct ending {
    const char* name;
    std::string (*apply)(const std::string&);  // text ends with one '\n' on input
};
inline std::string withnewline(const std::string& t) { return t; }
inline std::string withoutnewline(const std::string& t) { return t.substr(0, t.size() - 1); }
inline std::string withblankline(const std::string& t) { return t + "\n"; }
inline const ending endings[3] = {
    {"final newline", withnewline}, {"no final newline", withoutnewline}, {"trailing blank line", withblankline}};

}  // namespace proftest
