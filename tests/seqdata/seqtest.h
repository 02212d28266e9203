#pragma once
// Helpers of the sequence-side tests: fixture paths, scratch files and a
// compact form of a loaded prediction.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "chain/ParseSeq.h"

namespace seqtest {

inline std::string datapath(const std::string& name)
{
    return std::string(REFINE_TESTDATA) + "/" + name;
}

inline std::string fixture(const std::string& name) { return datapath("seqdata/" + name); }

inline std::string readfile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Writes text to a scratch file of the build directory and returns its path.
// The name holds the process id: ctest runs each test in a process of its
// own, in parallel, and two tests must never write one file.
inline std::string scratch(const std::string& name, const std::string& text)
{
    std::string path =
        std::string(REFINE_BINDIR) + "/seqtest_" + std::to_string(getpid()) + "_" + name;
    std::ofstream f(path, std::ios::binary);
    f << text;
    return path;
}

// Letters of the prediction: aa then '/' then ss ('-' for a NUL letter).
inline std::string letters(const ParseSeq& ps)
{
    std::string a, s;
    for (int i = 0; i < ps.numsspred; i++) {
        a += ps.sspred[i].aa ? ps.sspred[i].aa : '-';
        s += ps.sspred[i].ss ? ps.sspred[i].ss : '-';
    }
    return a + "/" + s;
}

// The three probabilities of record i as "pc ph pe" with three decimals.
inline std::string probs(const ParseSeq& ps, int i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", ps.sspred[i].pc, ps.sspred[i].ph,
                  ps.sspred[i].pe);
    return buf;
}

// The three variants of a file's end: as written (final newline), without
// the final newline, and with one more blank line.
inline std::string variant(const std::string& text, int v)
{
    std::string t = text;
    if (v == 1) {
        while (!t.empty() && t.back() == '\n') t.pop_back();
    } else if (v == 2) {
        t += "\n";
    }
    return t;
}

}  // namespace seqtest
