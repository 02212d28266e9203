// Main-chain total energy: completes the derived atoms, runs every main-chain
// term, stores the weighted components in ene[0..8] and builds the eleven
// per-residue position distributions from which the moves pick a residue.

#include "engine/Quendral.h"

// Position kinds built from the per-residue flags F20..F28 (termres slots
// 20-28: angles CA-C-N, C-N-CA, N-CA-C; lengths C-N, N-CA, CA-C, CA-CA;
// Ramachandran outlier; clash) of residue i, f0..f8, and F26 of residue i+1
// (f6next).
static inline int positionweight(int kind, int f0, int f1, int f2, int f3, int f4, int f5, int f6,
                                 int f7, int f8, int f6next)
{
    switch (kind) {
    case 0: return f0 + f6 + f8;
    case 1: return f1 + f6 + f8;
    case 2: return f2 + f6next + f8;
    case 3: return f3 + f6 + f8;
    case 4: return f4 + f6 + f8;
    case 5: return f5 + f6next + f8;
    case 6: return f6 + f8;
    case 7: return f7 + f6next + f8;
    case 8: return f0 + f1 + f2 + f3 + f4 + f5 + f6 + f7 + f8;
    case 9: return f2 + f6next + f7;
    default: return f8;
    }
}

double Quendral::calcrmsdenergy(point3f* model, int n)
{
    for (int k = 0; k < 20; k++) ene[k] = 0.0;
    completeatoms(model, n);

    ene[0] = energyinitcontact(model, n);
    double da = 0.0, dl = 0.0, oc = 0.0;
    int ca = energybondangle(model, n, &da);
    ene[1] = 0.3 * ca;
    int cl = energybondlength(model, n, &dl);
    ene[2] = 0.5 * cl;
    int cc = energyclash(model, n, &oc);
    ene[3] = cc;

    // Ramachandran outliers (slot 7 list, slot 27 flags) and energy; a class
    // whose table was never loaded contributes nothing.
    termnum[7] = 0;
    for (int i = 0; i < n; i++) termres[27][static_cast<size_t>(i)] = 0;
    double rama = 0.0;
    for (int i = 1; i <= n - 2; i++) {
        int c = ramaclass(model, i);
        if (!ramaflag[c] || !ramaene[c]) continue;
        int p = ramaindex(model[i].tor[2]);
        int s = ramaindex(model[i + 1].tor[0]);
        if (ramaflag[c][p][s] > 0) {
            termres[7][static_cast<size_t>(termnum[7])] = i;
            termnum[7]++;
            termres[27][static_cast<size_t>(i)] = 1;
        }
        rama += ramaene[c][p][s];
    }
    ene[4] = 4.0 * termnum[7];

    double s1 = 0.0, s2 = 0.0;
    int ch = energyhbondnhoc2(model, n, &s1, &s2);
    ene[5] = 5.0 * ch;
    ene[6] = 0.1 * energycontinuoushb(model, n);
    int coil = 0, helix = 0;
    for (int i = 0; i < n; i++) {
        if (model[i].sspred != 'C' && model[i].sshb == 'C') coil++;
        if (model[i].sshb == 'H') helix++;
    }
    ene[7] = coil;
    ene[8] = -helix;

    double total = ene[0] + ene[1] + da + ene[2] + 20.0 * dl + ene[3] + oc + ene[4] + rama +
                   ene[5] - s1 - s2 + ene[6] + ene[7] + ene[8];

    // Position distributions: entry i = (K(0) + ... + K(i-1)) / count. The
    // weights of all eleven kinds are formed in one pass over the flags
    // (integer sums, so any order gives the same weights). A weight is a
    // small integer, so each kind divides each weight value once (w / count,
    // the same quotient for every residue with that weight).
    if (posweight.size() < 11 * static_cast<size_t>(n)) posweight.resize(11 * static_cast<size_t>(n));
    {
        const int* f[9];
        for (int k = 0; k < 9; k++) f[k] = termres[20 + k].data();
        int* w = posweight.data();
        const size_t un = static_cast<size_t>(n);
        for (int i = 0; i < n; i++) {
            const int f0 = f[0][i], f1 = f[1][i], f2 = f[2][i], f3 = f[3][i], f4 = f[4][i];
            const int f5 = f[5][i], f6 = f[6][i], f7 = f[7][i], f8 = f[8][i];
            // F26 of the residue after the last counts 0.
            const int f6next = i + 1 < n ? f[6][i + 1] : 0;
            w[0 * un + i] = positionweight(0, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[1 * un + i] = positionweight(1, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[2 * un + i] = positionweight(2, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[3 * un + i] = positionweight(3, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[4 * un + i] = positionweight(4, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[5 * un + i] = positionweight(5, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[6 * un + i] = positionweight(6, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[7 * un + i] = positionweight(7, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[8 * un + i] = positionweight(8, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[9 * un + i] = positionweight(9, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
            w[10 * un + i] = positionweight(10, f0, f1, f2, f3, f4, f5, f6, f7, f8, f6next);
        }
    }
    for (int kind = 0; kind <= 10; kind++) {
        int& count = termnum[20 + kind];
        double* dist = termval[kind].data();
        const int* w = posweight.data() + static_cast<size_t>(kind) * static_cast<size_t>(n);
        count = 0;
        for (int i = 0; i < n; i++) count += w[i];
        if (count == 0) {
            for (int i = 0; i < n; i++) dist[i] = w[i];
            continue;
        }
        // Flags are 0 or 1, so a weight is 0..9; any other value is divided
        // where it occurs.
        double share[10];
        for (int v = 0; v < 10; v++) share[v] = static_cast<double>(v) / count;
        auto shareof = [&](int v) { return (v >= 0 && v < 10) ? share[v] : static_cast<double>(v) / count; };
        // dist[i] receives the running sum of the shares of residues 0..i-1.
        double run = 0.0;
        if (n > 0) dist[0] = 0.0;
        for (int i = 1; i < n; i++) {
            run = (i == 1) ? shareof(w[0]) : run + shareof(w[i - 1]);
            dist[i] = run;
        }
    }
    return total;
}

int Quendral::energyss2(point3f* model, int n)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        if (model[i].sspred != 'C' && model[i].sshb == 'C') count++;
    return count;
}

int Quendral::energycontinuoushb2(point3f* model, int n)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        if (model[i].sshb == 'H') count++;
    return -count;
}
