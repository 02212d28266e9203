/*
 * Fills a ParseSeq with hand-made alignment hits and sequence text for tests. sethits frees any
 * old hit list and its strings, then builds new entries from hitspec rows, copying each string
 * with dupstr. setseq copies sequence text into seqdata.
 */
#pragma once
// Builds alignment-hit lists in memory for the profile tests.

#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"

namespace proftest {

struct hitspec {
    std::string q, s;   // aligned query and subject rows
    int qstart;
    double expect;
    float identfrac;
    std::string name;
};

inline char* dupstr(const std::string& s)
{
    // The () zero-fills the buffer, so the copy ends with a NUL without writing one.
    char* p = new char[s.size() + 1]();
    std::memcpy(p, s.data(), s.size());
    return p;
}

// Replaces ps's hit list by the given hits (the object owns them).
inline void sethits(ParseSeq& ps, const std::vector<hitspec>& specs)
{
    if (ps.hitlist) {
        for (int i = 0; i < ps.numhit; i++) {
            delete[] ps.hitlist[i].qali;
            delete[] ps.hitlist[i].mali;
            delete[] ps.hitlist[i].sali;
        }
        delete[] ps.hitlist;
    }
    // One zeroed entry beyond numhit is allocated, and zero-filling leaves every field not set
    // below at zero.
    ps.hitlist = new hitinfo[specs.size() + 1]();
    ps.numhit = (int)specs.size();
    ps.queryhit = -1;
    for (size_t i = 0; i < specs.size(); i++) {
        hitinfo& h = ps.hitlist[i];
        h.qali = dupstr(specs[i].q);
        h.sali = dupstr(specs[i].s);
        // The match row is all spaces, as long as the query row: for example "AC-D" gives "    ".
        h.mali = dupstr(std::string(specs[i].q.size(), ' '));
        h.alen = (int)specs[i].q.size();
        h.qstart = specs[i].qstart;
        h.sstart = 1;
        h.expect = specs[i].expect;
        h.identfrac = specs[i].identfrac;
        // At most sizeof name - 1 bytes are copied, so the zeroed last byte keeps the name
        // terminated; longer names are cut.
        std::strncpy(h.name, specs[i].name.c_str(), sizeof h.name - 1);
    }
}

inline void setseq(ParseSeq& ps, const std::string& seq)
{
    // The buffer is allocated once and reused by later calls; seq plus its NUL must fit in seqcap.
    if (!ps.seqdata) ps.seqdata = new char[ParseSeq::seqcap]();
    std::memcpy(ps.seqdata, seq.c_str(), seq.size() + 1);
    ps.seqnum = (int)seq.size();
}

}  // namespace proftest
