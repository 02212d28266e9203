#pragma once
// Plain records of the fragment and template-segment code.

#include <cstdint>

// Distance statistics of one residue pair (CA-CA, angstroms). Arrays of it
// are n x n, pair (i, j) at i * n + j. The engine keeps its reference
// restraints in the same record and gives the fields its own meaning.
struct paainfo {
    uint8_t flag;       // 1 = pair in use
    double mean;        // mean distance
    double sd;          // standard deviation
    double mode;        // centre of the most populated 0.5-angstrom bin
    int32_t mbin;       // index of that bin
    int32_t count;      // counted distances
    double hist[20];    // 0..17 bin counts, 18 mbin, 19 count of that bin
};

// Secondary-structure estimate of one residue from fragment votes.
struct estparainfo {
    char ss;            // voted letter 'C', 'H' or 'E'
    float prob[10];     // 0..2: vote fractions for coil, helix, strand
    float prob2[10];    // unused, zero
    int32_t votes[10];  // 0..2: weighted votes for coil, helix, strand
    int32_t ival;       // unused, zero
    int32_t ivals[26];  // unused, zero
};

// ---- template segments ----

// One scored template segment. Lists of it run in ascending score order
// (best first), except the template vote list, which is descending.
struct seginfo {
    int32_t listind;    // index of the template chain in pdblist (database searches)
    char name[8];       // template chain name, NUL-terminated (at most 7 characters)
    int32_t start;      // 0-based index of the segment's first residue in the template
    float score;        // segment score, the sort key
    char ss[1000];      // secondary-structure letters of the segment (not terminated)
    char seq[1000];     // one-letter codes of the segment (not terminated)
};
// Longest segment a seginfo holds.
constexpr int seginfomax = 1000;

// One residue pair of the restraint matrix: which of the five restraint
// kinds exist for the pair and their values.
struct contrec {
    uint8_t flag[5];    // flag[k-1] = 1 when a restraint of kind k exists
    double dist1;       // kind 1: distance
    double sd1;         // kind 1: spread, at least 0.01
    double val35[5];    // kinds 3, 4, 5 in elements 2, 3, 4
    int32_t int1;       // kind 1: the integer field of the row
    int32_t num2;       // kind-2 values held in val2
    double val2[20];    // kind-2 values in row order
};
