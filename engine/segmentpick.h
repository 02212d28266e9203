#pragma once
// Choice of the segment a shift or translation move displaces, shared by the
// main-chain and full-atom moves (both records carry the hydrogen-bond state
// in `sshb`). The random draws are made in the order the moves rely on.

#include <algorithm>

#include "core/Random.h"

// Ends of a segment of 3 + len residues beside residue p: ending at p when
// side >= 0.5, starting there otherwise; cut to residues 3 .. n-4. False when
// fewer than three residues are left.
inline bool segmentbeside(int p, double side, int len, int n, int* s, int* e)
{
    if (side >= 0.5) {
        *e = p;
        *s = p - 3 - len;
    } else {
        *s = p;
        *e = p + len + 3;
    }
    *s = std::max(*s, 3);
    *e = std::min(*e, n - 4);
    return *e - *s >= 3;
}

// A segment of 3-22 residues drawn uniformly within residues 3 .. n-4 whose
// two ends lie in coil, in at most 300 attempts; false when none was found.
template <class Residue>
bool coilsegment(const Residue* model, int n, int* s, int* e)
{
    for (int attempt = 0; attempt < 300; attempt++) {
        int len = static_cast<int>(20 * Random());
        *s = static_cast<int>(Random() * (n - (len + 3) - 6)) + 3;
        *e = *s + len + 3;
        if (*s > 2 && *e <= n - 4 && model[*s].sshb == 'C' && model[*e].sshb == 'C') return true;
    }
    return false;
}

// Whether both ends of segment s..e sit in coil on both sides.
template <class Residue>
bool coilends(const Residue* model, int s, int e)
{
    return model[s - 1].sshb == 'C' && model[s + 1].sshb == 'C' && model[e - 1].sshb == 'C' &&
           model[e + 1].sshb == 'C';
}
