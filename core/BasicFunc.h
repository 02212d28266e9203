#pragma once
// Numerics and geometry routines shared by every class of the system.
// BasicFunc has no data members; each class makes one on the stack.

#include "core/corerecords.h"

class BasicFunc {
public:
    BasicFunc() = default;
    virtual ~BasicFunc() = default;

    // ---- residue and atom lookups ----
    // ---- end residue and atom lookups ----

    // ---- vectors, matrices, statistics, TM-score, utilities ----
    // ---- end vectors, matrices, statistics, TM-score, utilities ----
};
