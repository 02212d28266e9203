// One greedy Monte Carlo step of the full-atom model: the move-type
// probabilities are adapted to the violations of the current model, one move
// type is drawn and its move runs with incremental scoring; the move keeps
// its trial only when the total energy falls strictly.

#include <cstdio>
#include <cstring>

#include "core/Random.h"
#include "engine/Quendral.h"

// Cumulative base probabilities of the types 0-13: ang 0.10, len 0.15,
// ome 0.08, tor 0.05, phi 0.05, psi 0.04, kai 0.10, kpr 0.10, anc 0.10,
// rot 0.08, lmp 0.05, sft 0.03, pos 0.07, hyd 0.
const double Quendral::fmovratio[15] = {0,    0.10, 0.25, 0.33, 0.38, 0.43, 0.47, 0.57,
                                        0.67, 0.77, 0.85, 0.90, 0.93, 1.0,  1.0};

void Quendral::getmovratio2(int ntype, double* table, int n)
{
    const int* q = termnum;
    const double A = q[0] + q[1] + q[2];         // bond-angle violations
    const double L = q[3] + q[4] + q[5];         // bond-length violations
    const double D = q[6];                       // CA-CA violations
    const double M = q[7];                       // Ramachandran flags
    const double R = q[8] + q[9] + q[10] + q[11];  // chi outliers
    const double P = q[20] + q[21] + q[22] + q[23];  // pair-term counts
    const double T = A + L + D + M + P;
    // Walk down so that table[k] is still the incoming value when weight k
    // (stored in table[k + 1]) is formed.
    for (int k = ntype - 1; k >= 0; k--) {
        double w = (table[k + 1] - table[k]) * n;
        switch (k) {
        case 0: w = w + A + D + P; break;
        case 1: w = w + 1.5 * (L + D + P); break;
        case 2: w = w + 0.8 * (P + D); break;
        case 3: w = w + 0.3 * (P + M); break;
        case 4: w = w + (P + M); break;
        case 5: w = w + 0.2 * (P + M); break;
        case 6: w = w + R + P; break;
        case 7: w = w + R + P; break;
        case 8: w = w + A + L + M + P; break;
        case 9: w = w + 0.8 * (M + q[2] + P); break;
        case 10: w = w + 0.4 * T; break;
        case 11: w = w + 0.1 * T; break;
        case 12: w = w + 1.5 * T; break;
        default: break;
        }
        table[k + 1] = w;
    }
    cumulateweights(table, ntype);
}

bool Quendral::fmcfragsweepcom(residueatoms* model, int n, double ecur, double* enew, int* movetype)
{
    double table[15];
    std::memcpy(table, fmovratio, sizeof(table));
    getmovratio2(13, table, n);
    int type = bf.getmovetype(table, 13, Random());
    int accepted = 0;
    switch (type) {
    case 0: accepted = fmovementang(model, n, ecur, enew, true); break;
    case 1: accepted = fmovementlen(model, n, ecur, enew, true); break;
    case 2: accepted = fmovementome(model, n, ecur, enew, true); break;
    case 3: accepted = fmovementtor(model, n, ecur, enew, true); break;
    case 4: accepted = fmovementphi(model, n, ecur, enew, true); break;
    case 5: accepted = fmovementpsi(model, n, ecur, enew, true); break;
    case 6: accepted = fmovementkai(model, n, ecur, enew, true); break;
    case 7: accepted = fmovementkpr(model, n, ecur, enew, true); break;
    case 8: accepted = fmovementanc(model, n, ecur, enew, true); break;
    case 9: accepted = fmovementrot(model, n, ecur, enew, true); break;
    case 10: accepted = fmovementlmp(model, n, ecur, enew, true); break;
    case 11: accepted = fmovementsft(model, n, ecur, enew, true); break;
    case 12: accepted = fmovementpos(model, n, ecur, enew, true); break;
    case 13: accepted = fmovementhyd(model, n, ecur, enew, true); break;
    default: std::printf("wrong move type %d\n", type); break;
    }
    *movetype = type;
    if (accepted) std::memcpy(eneacc, ene, sizeof(eneacc));
    return accepted != 0;
}
