// Construction, sizing and destruction of the engine.

#include "engine/Quendral.h"

#include <cstring>

Quendral::Quendral()
    : sgpos(nullptr), numcont(0), numref(0), pairpot(nullptr), tordis(nullptr), wt(0.0),
      cycle(0)
{
    // Components and term bookkeeping start at 0 so that nothing reads an
    // unset value before the first evaluation; borrowed pointers start null.
    std::memset(ene, 0, sizeof(ene));
    std::memset(eneacc, 0, sizeof(eneacc));
    std::memset(termnum, 0, sizeof(termnum));
    std::memset(termene, 0, sizeof(termene));
    std::memset(termnumbak, 0, sizeof(termnumbak));
    std::memset(termenebak, 0, sizeof(termenebak));
    std::memset(movestat, 0, sizeof(movestat));
    for (auto& p : phipsidis) p = nullptr;
    for (auto& row : pola)
        for (auto& p : row) p = nullptr;
    for (auto& row : phipsiprob)
        for (auto& p : row) p = nullptr;
}

// Owned arrays are released by their members; borrowed tables are not touched.
Quendral::~Quendral() = default;

void Quendral::setinitialarray(int n)
{
    if (n < 0) n = 0;
    size_t un = static_cast<size_t>(n);
    trialmc.assign(un, point3f{});
    for (int k = 0; k < NUMSLOT; k++) {
        termnum[k] = 0;
        termnumbak[k] = 0;
        termres[k].assign(un, 0);
        termval[k].assign(un, 0.0);
        termresbak[k].assign(un, 0);
        termvalbak[k].assign(un, 0.0);
    }
    refca.assign(3 * un, 0.0);
    modelca.assign(3 * un, 0.0);
    refsel.assign(un, 0);

    clashflag.assign(un, 0);
    helixmark.assign(un, 0);
    hbtable.assign(2 * un, -1);
    clashatoms.assign(un * 18, 0.0);
    clashrad.assign(7 * un, 0.0);
    cax.assign(un, 0.0);
    cay.assign(un, 0.0);
    caz.assign(un, 0.0);
    posweight.assign(11 * un, 0);
    linkkind.assign(un, linktrans);
    breaklinks.clear();
    clashhits.clear();
    clashhits.reserve(64);
    forgetcaches();
}
