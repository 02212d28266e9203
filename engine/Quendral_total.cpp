// Main-chain total energy: completes the derived atoms, runs every main-chain
// term, stores the weighted components in ene[0..8] and builds the eleven
// per-residue position distributions from which the moves pick a residue.

#include "engine/Quendral.h"

// Position kinds built from the per-residue flags F20..F28 (termres slots
// 20-28: angles CA-C-N, C-N-CA, N-CA-C; lengths C-N, N-CA, CA-C, CA-CA;
// Ramachandran outlier; clash). F26 of the residue after the last counts 0.
static int positionweight(int kind, const std::vector<int>* termres, int i, int n)
{
    auto f = [&](int slot, int r) { return (r < n) ? termres[slot][static_cast<size_t>(r)] : 0; };
    switch (kind) {
    case 0: return f(20, i) + f(26, i) + f(28, i);
    case 1: return f(21, i) + f(26, i) + f(28, i);
    case 2: return f(22, i) + f(26, i + 1) + f(28, i);
    case 3: return f(23, i) + f(26, i) + f(28, i);
    case 4: return f(24, i) + f(26, i) + f(28, i);
    case 5: return f(25, i) + f(26, i + 1) + f(28, i);
    case 6: return f(26, i) + f(28, i);
    case 7: return f(27, i) + f(26, i + 1) + f(28, i);
    case 8: {
        int s = 0;
        for (int k = 20; k <= 28; k++) s += f(k, i);
        return s;
    }
    case 9: return f(22, i) + f(26, i + 1) + f(27, i);
    default: return f(28, i);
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

    // Position distributions: entry i = (K(0) + ... + K(i-1)) / count. A
    // weight is a small integer, so each kind divides each weight value once
    // (w / count, the same quotient for every residue with that weight).
    for (int kind = 0; kind <= 10; kind++) {
        int& count = termnum[20 + kind];
        std::vector<double>& dist = termval[kind];
        int* w = posweight.data();
        count = 0;
        for (int i = 0; i < n; i++) {
            int v = positionweight(kind, termres, i, n);
            w[i] = v;
            count += v;
        }
        if (count == 0) {
            for (int i = 0; i < n; i++) dist[static_cast<size_t>(i)] = w[i];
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
            dist[static_cast<size_t>(i)] = run;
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
