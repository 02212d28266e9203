// Restraint term of the full-atom model: the CA atoms (heavy slot 1) are
// scored by the same restraint sum as the main-chain model.

#include <cstring>

#include "engine/Quendral.h"

double Quendral::fenergyinitcontact(residueatoms* model, int n)
{
    if (numcont == 0) return 0.0;
    for (int i = 0; i < n; i++)
        std::memcpy(fabb[static_cast<size_t>(i)].ptca, model[i].pthv()[1], sizeof(float) * 3);
    return energyinitcontact(fabb.data(), n);
}
