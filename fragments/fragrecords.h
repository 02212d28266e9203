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
