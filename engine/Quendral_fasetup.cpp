// Sizing of the full-atom working state and measurement of every residue's
// chi torsions.

#include <cstring>

#include "engine/Quendral.h"

void Quendral::fsetinitialarray(int n)
{
    if (n < 0) n = 0;
    size_t un = static_cast<size_t>(n);
    // The restraint and backbone H-bond terms are shared with the main-chain
    // model and use its evaluation scratch: size it the same way, then drop
    // the main-chain trial model, which the full-atom model never uses.
    setinitialarray(n);
    trialmc.clear();
    trialmc.shrink_to_fit();
    fabb.assign(un, point3f{});
    fabox.assign(6 * un, 0.0);
    fasphere.assign(4 * un, 0.0);
    facand.assign(un, 0);
    restkey.assign(3 * un, 0.0f);
    restnum = -1;
    hbkey.assign(15 * un, 0.0f);
    hbvalid = false;
    hbout.assign(un, hbresult{});
    // The trial model reads as all 0xFF bytes (NaN floats, -1 integers) until
    // a move copies the model into it.
    trialfa.resize(un);
    if (un > 0) std::memset(static_cast<void*>(trialfa.data()), 0xFF, un * sizeof(residueatoms));
    for (int k = 0; k < NUMSLOT; k++) {
        termnum[k] = 0;
        termnumbak[k] = 0;
        termres[k].assign(un, 0);
        termval[k].assign(un, 0.0);
        termchg[k].assign(un, 0);
        termresbak[k].assign(un, 0);
        termvalbak[k].assign(un, 0.0);
        termchgbak[k].assign(un, 0);
    }
    refca.assign(3 * un, 0.0);
    refsel.assign(un, 0);
    // The partial RMSD is a main-chain operation: no model CA scratch here.
    modelca.clear();
    modelca.shrink_to_fit();
    matnum = n;
    pairmat.assign(un * un, pairrec{});
    pairmatbak.assign(un * un, pairrec{});
    // Monte Carlo bookkeeping: the moved residues and the flagged pair
    // records of one trial (at most every pair).
    fabbmoved.assign(un, 0);
    fascmoved.assign(un, 0);
    famoved.clear();
    famoved.reserve(un);
    fatsphere.assign(4 * un, 0.0);
    spheresall = true;
    pairlog.clear();
    pairlog.reserve(un * (un > 0 ? un - 1 : 0) / 2 + 1);
}

void Quendral::calcdof(residueatoms* model, int n)
{
    if (!model) return;
    for (int i = 0; i < n; i++) calchvdof(&model[i]);
}
