#pragma once
// Plain records of the side-chain modelling.
//
// ttdoflist is one library rotamer of the file rotamerliballf, stored in the
// file exactly as held in memory: 27 little-endian float32 words, 108 bytes.

#include <cstddef>

struct ttdoflist {
    float dof[12];     // chi values in degrees; only the type's chi count (at most 5) is used
    float ssprob[3];   // coil, helix and strand weights of the rotamer
    float solve;       // burial value of the rotamer (1 exposed, 0 buried)
    float unused1[2];  // carried by the file, not read
    float probsc;      // rotamer score, higher is more favourable
    float cumprob;     // cumulative probability of the cell's records up to this one
    float enesc;       // energy-like rotamer term, lower is better
    float unused2[6];  // carried by the file, not read
};

static_assert(sizeof(float) == 4, "ttdoflist needs 32-bit floats");
static_assert(sizeof(ttdoflist) == 108, "ttdoflist is 108 bytes in the library file");
static_assert(offsetof(ttdoflist, dof) == 0, "ttdoflist layout");
static_assert(offsetof(ttdoflist, ssprob) == 48, "ttdoflist layout");
static_assert(offsetof(ttdoflist, solve) == 60, "ttdoflist layout");
static_assert(offsetof(ttdoflist, unused1) == 64, "ttdoflist layout");
static_assert(offsetof(ttdoflist, probsc) == 72, "ttdoflist layout");
static_assert(offsetof(ttdoflist, cumprob) == 76, "ttdoflist layout");
static_assert(offsetof(ttdoflist, enesc) == 80, "ttdoflist layout");
static_assert(offsetof(ttdoflist, unused2) == 84, "ttdoflist layout");
