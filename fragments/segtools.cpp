// Insertion rules of the ranked segment lists and the profile and ss2 text
// readers of the template-segment code.

#include "fragments/segtools.h"

#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace segtools {

namespace {

// Copies name, start, score and up to min(L, seginfomax) SS and residue letters into r; a negative
// listind leaves the stored one as it is.
void writeseg(seginfo& r, const char* name, int start, float score, const ssef* rows, int L,
              int listind)
{
    // Zeroing first keeps name terminated and padded even when strncpy truncates a long name.
    std::memset(r.name, 0, sizeof r.name);
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.start = start;
    r.score = score;
    for (int k = 0; rows && k < L && k < seginfomax; k++) {
        r.ss[k] = rows[k].ss;
        r.seq[k] = rows[k].aa;
    }
    if (listind >= 0) r.listind = listind;
}

}  // namespace

int insertasc(seginfo* list, int& c, int K, const char* name, int start, float score,
              const ssef* rows, int L, int listind)
{
    if (K < 1) return -1;
    // A full list takes only a score strictly below its last entry; a tie with the last entry is
    // dropped.
    if (c >= K && !(score < list[K - 1].score)) return -1;
    int fill = c < K ? c : K;
    // One past the last entry whose score is <= the candidate's.
    int p = fill;
    while (p > 0 && list[p - 1].score > score) p--;
    // Example: K = 3, c = 3, p = 1 gives last = 2, so list[2] = list[1], the old last entry falls
    // off, the candidate goes to 1 and c stays 3.
    int last = c < K ? c : K - 1;   // the entry that receives the shifted tail end
    for (int i = last; i > p; i--) list[i] = list[i - 1];
    writeseg(list[p], name, start, score, rows, L, listind);
    if (c < K) c++;
    return p;
}

int insertdesc(seginfo* list, int& c, int cap, const char* name, float score)
{
    if (cap < 1) return -1;
    int p = 0;
    while (p < c && list[p].score > score) p++;
    // Example: cap = 2, c = 2 and both entries above the score gives p = 2, so the candidate is
    // dropped.
    if (p >= cap) return -1;
    int last = c < cap ? c : cap - 1;
    for (int i = last; i > p; i--) list[i] = list[i - 1];
    std::memset(list[p].name, 0, sizeof list[p].name);
    std::strncpy(list[p].name, name, sizeof list[p].name - 1);
    list[p].score = score;
    if (c < cap) c++;
    return p;
}

bool readfreqfile(ParseSeq& ps, const std::string& path, std::vector<spdf>& rows)
{
    rows.clear();
    int m = 0;
    {
        fileptr fp = openfile(path, "rt");
        if (!fp) {
            std::printf("not find freq file %s\n", path.c_str());
            return false;
        }
        std::string line;
        if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &m) != 1) {
            std::printf("no row count in freq file %s\n", path.c_str());
            return false;
        }
        // The block ends the count read before loadfreq opens the same path itself.
        if (!countfits(m, 1, fp.get(), path.c_str())) return false;
    }
    rows.assign((size_t)m, spdf());
    if (!ps.loadfreq(path.c_str(), rows.data(), m)) {
        // Every failure returns with rows empty.
        rows.clear();
        return false;
    }
    return true;
}

}  // namespace segtools
