#pragma once
// Helpers of the full-atom move tests: the fifteen moves by name, the
// comparison of totals, the count slots that must match exactly, and an
// engine with every table the moves read.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/faenergyfixture.h"
#include "structure/MCSimulation.h"

namespace faenergytest {

using famove = int (Quendral::*)(residueatoms*, int, double, double*, bool);

struct movecase {
    const char* name;
    famove move;
};

inline const movecase famoves[] = {
    {"ang", &Quendral::fmovementang}, {"len", &Quendral::fmovementlen}, {"ome", &Quendral::fmovementome},
    {"tor", &Quendral::fmovementtor}, {"phi", &Quendral::fmovementphi}, {"psi", &Quendral::fmovementpsi},
    {"kai", &Quendral::fmovementkai}, {"kpr", &Quendral::fmovementkpr}, {"anc", &Quendral::fmovementanc},
    {"rot", &Quendral::fmovementrot}, {"lmp", &Quendral::fmovementlmp}, {"sft", &Quendral::fmovementsft},
    {"tra", &Quendral::fmovementtra}, {"pos", &Quendral::fmovementpos}, {"hyd", &Quendral::fmovementhyd},
};

// a and b agree within tol relative (absolute below 1).
inline bool close(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Count slots an incremental evaluation must reproduce exactly.
inline const int countslots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27};

// An engine with every table the full-atom moves read, lent as a run does.
struct mcengine : faengine {
    ParseSeq bb;
    MCSimulation mc;
    bool ready = false;
    mcengine(const std::string& file, int n) : faengine(file, n)
    {
        if (!haskb) return;
        if (mc.loadtordis(kbfile("prob-phipsi-360.txt").c_str()) != 1 ||
            !bb.loadphipsiprob(kbfile("phipsiaass.txt").c_str()) ||
            !bb.loadca2ncbins2(kbfile("bnnewallbinsra").c_str()))
            return;
        mc.lineartordis();
        q->tordis = mc.tordislin;
        for (int g = 0; g < 8; g++)
            for (int a = 0; a < 20; a++) q->phipsiprob[g][a] = bb.phipsiprob[g][a];
        for (int k = 0; k < 13; k++) q->ca2ncbins[k] = bb.ca2ncbin[k];
        ready = true;
    }
};

}  // namespace faenergytest
