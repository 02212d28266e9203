#pragma once
// Helpers of the template-segment code: the two insertion rules of the
// ranked segment lists (ascending with a capacity, best first; descending
// vote list) and the reader of the per-chain profile text files.

#include <string>
#include <vector>

#include "fragments/fragrecords.h"
#include "seqdata/seqrecords.h"

class ParseSeq;

namespace segtools {

// Bounded ascending insertion of one candidate into list[0..c-1] of
// capacity K. A full list rejects a candidate not strictly below its last
// entry; equal scores keep their arrival order. Writing sets name, start,
// score, the first L letters of ss and seq from rows[0..L-1] (SS letter and
// residue letter), and listind when it is not negative. Returns the place
// written, or -1 when rejected.
int insertasc(seginfo* list, int& c, int K, const char* name, int start, float score,
              const ssef* rows, int L, int listind);

// Descending vote list of capacity cap: the candidate goes in front of the
// first entry whose score is <= its own (so a later candidate stands before
// earlier equal ones). Writing sets name and score only. Returns the place,
// or -1 when dropped.
int insertdesc(seginfo* list, int& c, int cap, const char* name, float score);

// Profile text file: first line the row count m, one line skipped, then m
// rows of 26 reals in fields of 9 characters. False after one message when
// the file is missing, its count is missing or negative, or it is short.
bool readfreqfile(ParseSeq& ps, const std::string& path, std::vector<spdf>& rows);

// Copies at most n values of src into a vector of exactly n, zero-padded.
template <typename T>
std::vector<T> fitrows(const T* src, int count, int n)
{
    std::vector<T> v(n > 0 ? (size_t)n : 0, T());
    for (int k = 0; src && k < count && k < n; k++) v[(size_t)k] = src[k];
    return v;
}

}  // namespace segtools
