#pragma once
// Writers of the small feature files of the template-segment tests: profile
// (.freq) and ss2 text files, FASTA files and fragment files whose headers
// name template chains.

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"

namespace segfix {

// Profile text file: count, a header line, rows of 26 fields of 9
// characters and the residue letter at column 235.
inline void writefreq(const std::string& path, int m, const std::function<float(int r, int c)>& val,
                      char letter = 'A')
{
    FILE* fp = std::fopen(path.c_str(), "w");
    std::fprintf(fp, "%d\n", m);
    for (int k = 0; k < 26; k++) std::fprintf(fp, "     %c   ", 'A' + k);
    std::fprintf(fp, "\n");
    for (int r = 0; r < m; r++) {
        for (int c = 0; c < 26; c++) std::fprintf(fp, "%9.6f", val(r, c));
        std::fprintf(fp, " %c\n", letter);
    }
    std::fclose(fp);
}

struct ssrow {
    char aa, ss;
    float pc, ph, pe;
};

// ss2 file: a header line, an empty line, then one row per residue.
inline void writess2(const std::string& path, int m, const std::function<ssrow(int r)>& row)
{
    FILE* fp = std::fopen(path.c_str(), "w");
    std::fprintf(fp, "# PSIPRED VFORMAT (PSIPRED V2.6 by David Jones)\n\n");
    for (int r = 0; r < m; r++) {
        ssrow s = row(r);
        std::fprintf(fp, "%4d %c %c %7.3f%7.3f%7.3f\n", r + 1, s.aa, s.ss, s.pc, s.ph, s.pe);
    }
    std::fclose(fp);
}

inline void writefasta(const std::string& path, const std::string& seq)
{
    FILE* fp = std::fopen(path.c_str(), "w");
    std::fprintf(fp, ">%s\n%s\n", path.c_str(), seq.c_str());
    std::fclose(fp);
}

// Fragment file of `len` residue lines per fragment; one header per name.
inline void writeheaders(const std::string& path, const std::vector<std::string>& names, int len)
{
    FILE* fp = std::fopen(path.c_str(), "w");
    for (size_t r = 0; r < names.size(); r++) {
        std::fprintf(fp, "%s %d\n", names[r].c_str(), (int)r + 1);
        for (int k = 0; k < len; k++) std::fprintf(fp, "A 0.000 0.000 %.3f C\n", 3.8 * k);
    }
    std::fclose(fp);
}

// Installs a template list of the given names and lengths.
inline void setlist(ParseSeq& ps, const std::vector<std::pair<std::string, int>>& chains)
{
    delete[] ps.pdblist;
    ps.numlist = (int)chains.size();
    ps.pdblist = new pdbentry[chains.size() + 1]();
    for (size_t i = 0; i < chains.size(); i++) {
        std::strncpy(ps.pdblist[i].name, chains[i].first.c_str(), 7);
        ps.pdblist[i].length = chains[i].second;
        ps.pdblist[i].namelen = (int)std::strlen(ps.pdblist[i].name);
    }
}

inline void setsse(ParseSeq& ps, const std::vector<std::pair<int, int>>& segs)
{
    delete[] ps.sselist;
    ps.numsse = (int)segs.size();
    ps.sselist = new sseseg[segs.size() + 1]();
    for (size_t k = 0; k < segs.size(); k++) {
        ps.sselist[k].start = segs[k].first;
        ps.sselist[k].end = segs[k].second;
    }
}

}  // namespace segfix
