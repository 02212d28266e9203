// Ramachandran term of the full-atom model: residue i (1 <= i <= n-2) takes
// the flag (1 outlier, 0 allowed, -1 favoured) and the energy of its
// (phi(i), psi(i)) cell, with the classes and cells of the main-chain term.
// Slot 7 holds per residue the flag (termres) and energy (termval), the
// number of outliers (termnum) and the energy sum (termene); termnum[13]
// the flag sum. Incrementally only residues with termchg[7] set are redone.

#include "engine/Quendral.h"

int Quendral::ramaclass(const residueatoms* chain, int i)
{
    if (chain[i].aaind == 5) return 1;
    if (chain[i].aaind == 12) return 2;
    if (chain[i + 1].aaind == 12) return 3;
    return 0;
}

int Quendral::fenergyrama(residueatoms* chain, int n, double* energy, bool incremental)
{
    // Flag and energy of residue i; a class whose table was never loaded
    // contributes nothing.
    auto cell = [&](int i, int* flag, double* e) {
        int c = ramaclass(chain, i);
        if (!ramaflag[c] || !ramaene[c]) {
            *flag = 0;
            *e = 0.0;
            return;
        }
        int p = ramaindex(chain[i].tor[2]);
        int s = ramaindex(chain[i + 1].tor[0]);
        *flag = ramaflag[c][p][s];
        *e = ramaene[c][p][s];
    };
    if (!incremental) {
        termnum[7] = 0;
        termnum[13] = 0;
        termene[7] = 0.0;
        for (int i = 0; i < n; i++) {
            termres[7][static_cast<size_t>(i)] = 0;
            termval[7][static_cast<size_t>(i)] = 0.0;
            termchg[7][static_cast<size_t>(i)] = 0;
        }
        if (n < 3) {
            *energy = 0.0;
            return 0;
        }
        for (int i = 1; i <= n - 2; i++) {
            int flag;
            double e;
            cell(i, &flag, &e);
            termres[7][static_cast<size_t>(i)] = flag;
            termnum[13] += flag;
            if (flag == 1) termnum[7]++;
            termval[7][static_cast<size_t>(i)] = e;
            termene[7] += e;
        }
        *energy = termene[7];
        return termnum[13];
    }
    int oldflags = 0, newflags = 0, oldout = 0, newout = 0;
    double olde = 0.0, newe = 0.0;
    for (int i = 1; i <= n - 2; i++) {
        if (!termchg[7][static_cast<size_t>(i)]) continue;
        int flag;
        double e;
        cell(i, &flag, &e);
        int& f = termres[7][static_cast<size_t>(i)];
        double& v = termval[7][static_cast<size_t>(i)];
        oldflags += f;
        oldout += (f == 1);
        olde += v;
        newflags += flag;
        newout += (flag == 1);
        newe += e;
        f = flag;
        v = e;
        termchg[7][static_cast<size_t>(i)] = 0;
    }
    termnum[13] += newflags - oldflags;
    termnum[7] += newout - oldout;
    termene[7] += newe - olde;
    *energy = termene[7];
    return termnum[13];
}
