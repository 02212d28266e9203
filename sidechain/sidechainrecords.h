#pragma once
// Plain records of the side-chain modelling: one rotamer of the rotamer
// library (ttdoflist, read raw from the library file) and one residue's
// neighbour list (neighlist).

#include <cstddef>
#include <cstdint>

// One library rotamer: 27 float32 = 108 bytes, stored in the library file
// exactly as held here (little-endian).
struct ttdoflist {
    float dof[12];       // bytes 0-47: chi values in degrees [0, 360); the first numdof[aa][0] are used
    float ssprob[3];     // bytes 48-59: the rotamer's helix/strand/coil weights
    float solve;         // bytes 60-63: the rotamer's burial value
    float spare1[2];     // bytes 64-71: carried, not used
    float probsc;        // bytes 72-75: rotamer score, higher = more favourable
    float cumprob;       // bytes 76-79: cumulative probability of the cell's records up to this one
    float enesc;         // bytes 80-83: energy-like term, lower = better
    float spare2[6];     // bytes 84-107: carried, not used
};
static_assert(sizeof(ttdoflist) == 108, "ttdoflist is 108 bytes in the library file");
static_assert(offsetof(ttdoflist, dof) == 0, "ttdoflist::dof at byte 0");
static_assert(offsetof(ttdoflist, ssprob) == 48, "ttdoflist::ssprob at byte 48");
static_assert(offsetof(ttdoflist, solve) == 60, "ttdoflist::solve at byte 60");
static_assert(offsetof(ttdoflist, spare1) == 64, "ttdoflist::spare1 at byte 64");
static_assert(offsetof(ttdoflist, probsc) == 72, "ttdoflist::probsc at byte 72");
static_assert(offsetof(ttdoflist, cumprob) == 76, "ttdoflist::cumprob at byte 76");
static_assert(offsetof(ttdoflist, enesc) == 80, "ttdoflist::enesc at byte 80");
static_assert(offsetof(ttdoflist, spare2) == 84, "ttdoflist::spare2 at byte 84");

// Neighbours of one residue by CA-CA distance: the first num (at most 90)
// entries are in use, dist2 ascending (angstrom^2), resind parallel to it.
struct neighlist {
    int32_t num;
    float dist2[150];
    int32_t resind[150];
};
