// Loading the knowledge base of the full-atom run and lending it to the engine.

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "chain/ParseSeq.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "engine/Quendral.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/kbcheck.h"
#include "sidechain/Vostrim.h"
#include "structure/MCSimulation.h"

namespace {

// Pointer copies; the chain object, the writer and the side-chain object keep
// and free their tables.
void lendtables(Quendral& qd, ParseSeq& ps, MCSimulation& mc, Vostrim& vs)
{
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) qd.phipsiprob[g][a] = ps.phipsiprob[g][a];
    for (int a = 0; a < 20; a++) qd.sgsolve[a] = ps.solvetab[a];
    qd.tordis = mc.tordislin;
    qd.probdof = vs.probdof;
    qd.enedof = vs.enedof;
    qd.cumdof = vs.cumdof;
    for (int k = 0; k < 160; k++) qd.pairdist[k] = vs.pairdist[k];
    qd.pairpot = vs.pairpot;
    for (int k = 0; k < 13; k++) qd.ca2ncbins[k] = ps.ca2ncbin[k];
    for (int a = 0; a < 20; a++)
        for (int p = 0; p < 72; p++)
            for (int s = 0; s < 72; s++) qd.rotlib[a][p][s] = vs.rotlib[a][p][s];
}

}  // namespace

bool TestingFunc::loadtables(const char* bin_dir, bool needca2nc, ParseSeq& ps, MCSimulation& mc,
                             Vostrim& vs, Quendral& qd)
{
    std::printf("loading library files\n");
    clearfailnote();
    const std::string ca2nc = joinpath(bin_dir, "bnnewallbinsra");
    const std::string rama = joinpath(bin_dir, "bnramaprob");
    const std::string solve = joinpath(bin_dir, "sgsolve.txt");
    const std::string tordis = joinpath(bin_dir, "prob-phipsi-360.txt");
    const std::string phipsiprob = joinpath(bin_dir, "phipsiaass.txt");
    const std::string probdof = joinpath(bin_dir, "bnprobdof");
    const std::string rotlib = joinpath(bin_dir, "rotamerliballf");
    if (!tablesregular({ca2nc, rama, solve, tordis, phipsiprob, probdof, rotlib}, "nothing scored"))
        return false;
    // The first table that is missing or unsound stops the loading.
    auto table = [](const std::string& path, bool loaded, const std::function<bool()>& sound) {
        return tableverdict(path, loaded, sound, "nothing scored");
    };
    // The CA-trace tables rebuild a CA trace and serve the refinement's move
    // that re-places a peptide bond from the CA trace. Without a CA trace to
    // rebuild the file may be absent (that move then never runs); a file that
    // is there is read, so it must be sound.
    struct stat st;
    const bool ca2ncloaded = ps.loadca2ncbins2(ca2nc.c_str());
    if (needca2nc || stat(ca2nc.c_str(), &st) == 0) {
        if (!table(ca2nc, ca2ncloaded, [&] { return checkca2nctables(ps); })) return false;
    } else {
        clearfailnote();
    }
    if (!table(rama, qd.loadramadukebn(rama.c_str()), [&] { return checkramatables(qd, rama); }) ||
        !table(solve, ps.loadsolve(solve.c_str()), [&] { return checksolve(ps); }))
        return false;
    const bool tordisloaded = mc.loadtordis(tordis.c_str()) != 0;
    if (tordisloaded) mc.lineartordis();
    if (!table(tordis, tordisloaded, [&] { return checktordis(mc); }) ||
        !table(phipsiprob, ps.loadphipsiprob(phipsiprob.c_str()),
               [&] { return checkphipsiprob(ps); }) ||
        !table(probdof, vs.loadprobdofbn(probdof.c_str()), [&] { return checkprobdof(vs); }) ||
        !table(rotlib, vs.loadalldata(rotlib.c_str(), 72), [&] { return checkrotamerlib(vs); }))
        return false;
    lendtables(qd, ps, mc, vs);
    return true;
}
