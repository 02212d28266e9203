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
