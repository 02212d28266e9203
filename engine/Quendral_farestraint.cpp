// Restraint term of the full-atom model: the CA atoms (heavy slot 1) are
// scored by the same restraint sum as the main-chain model. A model whose CA
// atoms, restraints and weight are those of the last call gets its value
// again without the sum.

#include <cstring>

#include "engine/Quendral.h"

double Quendral::fenergyinitcontact(residueatoms* model, int n)
{
    if (numcont == 0) return 0.0;
    // The value depends on the CA atoms, the restraints and the weight
    // only: with all three as last time, the last value stands.
    bool same = restnum == numcont && restwt == wt && restn == n;
    for (int i = 0; i < n; i++) {
        float* key = &restkey[3 * static_cast<size_t>(i)];
        if (same && std::memcmp(key, model[i].pthv()[1], sizeof(float) * 3) != 0) same = false;
        std::memcpy(key, model[i].pthv()[1], sizeof(float) * 3);
    }
    if (same) return restval;
    for (int i = 0; i < n; i++)
        std::memcpy(fabb[static_cast<size_t>(i)].ptca, model[i].pthv()[1], sizeof(float) * 3);
    restval = energyinitcontact(fabb.data(), n);
    restnum = numcont;
    restwt = wt;
    restn = n;
    return restval;
}
