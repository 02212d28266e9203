// One greedy Monte Carlo step of the main-chain model: the move-type
// probabilities are adapted to the violations of the current model, one move
// type is drawn and its move runs; the move keeps its trial only when the
// total energy falls strictly. There is no temperature.

#include "engine/Quendral.h"

#include <cstdio>
#include <cstring>

#include "core/Random.h"

// Cumulative base probabilities of the move types 0-10: ang 0.15, len 0.10,
// ome 0.08, tor 0.05, phi 0.12, psi 0.08, rot 0.10, lmp 0.10, sft 0.05,
// pos 0.07, hel 0.10.
const double Quendral::movratio[12] = {0,    0.15, 0.25, 0.33, 0.38, 0.50,
                                       0.58, 0.68, 0.78, 0.83, 0.90, 1.0};

void Quendral::cumulateweights(double* table, int ntype)
{
    double sum = 0;
    for (int k = 1; k <= ntype; k++) sum += table[k];
    double run = 0;
    for (int k = 1; k <= ntype; k++) {
        run += table[k] / sum;
        table[k] = run;
    }
    table[0] = 0;
    if (ntype >= 1) table[ntype] = 1.0001;
}

// Weight of type k: its base share times n plus a multiple of the counts of
// the position kinds it repairs (termnum 20-30); then normalised into a
// cumulative table whose last entry is 1.0001, so every draw finds a type.
void Quendral::getmovratio(int ntype, double* table, int n) {
    const int* q = termnum + 20;
    // Walk down so that table[k] is still the incoming value when weight k
    // (stored in table[k + 1]) is formed.
    for (int k = ntype - 1; k >= 0; k--) {
        double w = (table[k + 1] - table[k]) * n;
        switch (k) {
        case 0: w = w + q[0] + q[1] + q[2]; break;   // ang
        case 1: w = w + q[3] + q[4] + q[5]; break;   // len
        case 2: w = w + 0.8 * q[6]; break;           // ome
        case 3: w = w + 0.3 * q[7]; break;           // tor
        case 4: w = w + q[7]; break;                 // phi
        case 5: w = w + 0.2 * q[7]; break;           // psi
        case 6: w = w + 0.8 * (q[9] + q[10]); break; // rot
        case 7: w = w + 0.3 * q[8]; break;           // lmp
        case 8: w = w + 0.07 * q[8]; break;          // sft
        case 9: w = w + q[8]; break;                 // pos
        case 10: w = w + 0.2 * q[8]; break;          // hel
        default: break;
        }
        table[k + 1] = w;
    }
    cumulateweights(table, ntype);
}

bool Quendral::mcfragsweepcom(point3f* model, int n, double ecur, double* enew, int* movetype) {
    // Each step starts from the constant base table.
    double table[12];
    std::memcpy(table, movratio, sizeof(table));
    getmovratio(11, table, n);
    int type = bf.getmovetype(table, 11, Random());
    int accepted = 0;
    switch (type) {
    case 0: accepted = movementang(model, n, ecur, enew); break;
    case 1: accepted = movementlen(model, n, ecur, enew); break;
    case 2: accepted = movementome(model, n, ecur, enew); break;
    case 3: accepted = movementtor(model, n, ecur, enew); break;
    case 4: accepted = movementphi(model, n, ecur, enew); break;
    case 5: accepted = movementpsi(model, n, ecur, enew); break;
    case 6: accepted = movementrot(model, n, ecur, enew); break;
    case 7: accepted = movementlmp(model, n, ecur, enew); break;
    case 8: accepted = movementsft(model, n, ecur, enew); break;
    case 9: accepted = movementpos(model, n, ecur, enew); break;
    case 10: accepted = movementhel(model, n, ecur, enew); break;
    default: std::printf("wrong move type %d\n", type); break;
    }
    *movetype = type;
    if (accepted) std::memcpy(eneacc, ene, sizeof(eneacc));
    return accepted != 0;
}
