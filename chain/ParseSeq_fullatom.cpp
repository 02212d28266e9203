// Full-atom internal coordinates: bond lengths, bond angles and torsions
// measured from the N, CA, C heavy-atom slots, and each residue's own
// (phi, psi) pair in dih (phi(i) = tor[2] of i, psi(i) = tor[0] of i+1).

#include <cstdio>

#include "chain/ParseSeq.h"
#include "chain/chainbuild.h"

using namespace chainbuild;

void ParseSeq::str2tor(residueatoms* r, int n)
{
    if (!r || n < 1) return;
    BasicFunc bf;
    measurefirst(bf, r[0]);
    for (int i = 1; i < n; i++) {
        measurenext(bf, r[i - 1], r[i]);
        r[i - 1].dih[1] = r[i].tor[0];
        r[i].dih[0] = r[i].tor[2];
    }
    r[0].dih[0] = 240.0f;
    r[n - 1].dih[1] = 180.0f;
}

void ParseSeq::str2torp(residueatoms* r, int n, int from, int to)
{
    if (!r || n < 1) return;
    // As the main-chain window: a negative start is refused, the end is cut
    // to the last residue.
    if (from < 0) {
        std::printf("str2torp: residue %d outside chain of %d\n", from, n);
        return;
    }
    if (to > n - 1) to = n - 1;
    BasicFunc bf;
    int first = from;
    if (from <= 1) {
        measurefirst(bf, r[0]);
        first = 1;
    }
    for (int i = first; i <= to; i++) {
        measurenext(bf, r[i - 1], r[i]);
        r[i - 1].dih[1] = r[i].tor[0];
        r[i].dih[0] = r[i].tor[2];
    }
    if (from == 0) r[0].dih[0] = 180.0f;
    if (to == n - 1) r[n - 1].dih[1] = 180.0f;
}

void ParseSeq::tor2dih(residueatoms* r, int n)
{
    if (!r || n < 1) return;
    BasicFunc bf;
    for (int i = 1; i < n; i++) {
        r[i].dih[0] = r[i].tor[2];
        r[i - 1].dih[1] = r[i].tor[0];
    }
    r[0].dih[0] = 240.0f;
    // The last residue has no following N: its psi is the N-CA-C-O dihedral
    // turned by 180 degrees.
    residueatoms& last = r[n - 1];
    float psi = dihedral(bf, atn(last), atca(last), atc(last), ato(last)) + 180.0f;
    if (psi >= 360.0f) psi -= 360.0f;
    last.dih[1] = psi;
}
