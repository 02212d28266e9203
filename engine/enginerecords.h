#pragma once
// Plain records and sizes of the refinement engine.

#include <cstdint>

// Number of energy components kept per evaluation (Quendral::ene, eneacc).
constexpr int NUMENE = 30;
// Number of term slots (Quendral::termnum, termres, termval and their saved copies).
constexpr int NUMSLOT = 60;
// Number of Ramachandran residue classes: 0 other, 1 GLY, 2 PRO, 3 pre-PRO.
constexpr int NUMRAMACLASS = 4;
// Grid of the Ramachandran tables: whole degrees of phi (rows) and psi (columns).
constexpr int RAMAGRID = 360;

// A run of restraints in the compact form the restraint term evaluates:
// restraints start .. start+len-1 (in the order of Quendral::initcont) pair
// residue i with residues j0, j0+1, ..., j0+len-1 of the model.
struct contrun {
    int32_t i;
    int32_t j0;
    int32_t len;
    int32_t start;
};

// Residues per side of a restraint block.
constexpr int CONTBLOCK = 16;

// A block of restraints: those pairing a residue of group bi (residues
// 16 bi .. 16 bi + 15) with one of group bj >= bi, stored at
// start .. start+count-1 of the block arrays. rowpairs is 1 when every two
// restraints at positions 2k, 2k+1 of the block share their first residue and
// have consecutive second residues (i, j), (i, j + 1).
struct contblock {
    int32_t bi;
    int32_t bj;
    int32_t start;
    int32_t count;
    int32_t rowpairs = 0;
};

// The score of one sheet candidate pair (i, j) of the hydrogen-bond term:
// the pairing kind chosen (-1: no bridge) and the bridge energy e.
struct bridgerec {
    int32_t i;
    int32_t j;
    int32_t kind;
    int32_t unused;
    double e;
};
static_assert(sizeof(bridgerec) == 24, "bridgerec layout");

// One overlapping atom pair found by the clash term: residues lo < hi, atom
// classes a (of lo) and b (of hi) as positions 0..5 in CA, N, C, O, CB,
// centroid order, and the overlap in angstrom^2. The term sorts these by
// (lo, hi, a, b) before it sums them, so the sum does not depend on the order
// in which the neighbour search visits the pairs.
struct clashhit {
    int32_t lo;
    int32_t hi;
    int32_t a;
    int32_t b;
    double overlap;
};

// A residue pair lo < hi (hi >= lo + 3) whose CAs lie within 8 angstroms,
// the distance of a sheet candidate: the clash term lists these for the
// hydrogen-bond term, which visits them in (lo, hi) order.
struct nearpair {
    int32_t lo;
    int32_t hi;
};

// One residue pair's cached share of the full-atom pair energy
// (Quendral::pairmat, residues a < b). Groups g = 0..3: 0 backbone-backbone,
// 1 backbone of a with side chain of b, 2 side chain of a with backbone of b,
// 3 side chain-side chain.
struct pairrec {
    double ene[20];   // 0-3 clash, 4-7 pair potential, 8-11 Lennard-Jones-type energy per
                      // group; 13-15 hydrogen clash energies
    int32_t num[20];  // 0-3 clashing atom pairs, 4-7 minus the side-chain H-bonds per group;
                      // 13-15 hydrogen clash counts
    uint8_t chg[4];   // recompute flag per group, set by the moves
};
