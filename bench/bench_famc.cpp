// One full-atom Monte Carlo step (fmcfragsweepcom, incremental scoring) on
// real chains of 108 and 301 residues, per drawn move, averaged over a
// seeded run; and each move type forced alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "engine/faenergyfixture.h"
#include "structure/MCSimulation.h"

namespace {

const char* const chains[] = {"eng_d1crj.pdb", "eng_1gv0_A.pdb"};

// Holds a completed real-chain model and an engine with torsion, phi-psi and CA-to-N/C tables
// copied in. ready is set only when every file loads.
struct famcsetup {
    std::vector<residueatoms> model;
    std::unique_ptr<faenergytest::faengine> w;
    ParseSeq bb;
    MCSimulation mc;
    int n = 0;
    bool ready = false;
    double ecur = 0;
    explicit famcsetup(const char* file)
    {
        model = faenergytest::realmodel(file);
        n = static_cast<int>(model.size());
        ParseSeq ps;
        // Called with a local ParseSeq before the engine exists.
        ps.tor2strp2(model.data(), n, 0);
        w = std::make_unique<faenergytest::faengine>(file, n);
        faenergytest::completemodel(*w->q, model);
        // loadtordis signals success with exactly 1, while the other two loaders return a boolean.
        // Any failure leaves ready false.
        if (!w->haskb || mc.loadtordis(faenergytest::kbfile("prob-phipsi-360.txt").c_str()) != 1 ||
            !bb.loadphipsiprob(faenergytest::kbfile("phipsiaass.txt").c_str()) ||
            !bb.loadca2ncbins2(faenergytest::kbfile("bnnewallbinsra").c_str()))
            return;
        mc.lineartordis();
        Quendral& q = *w->q;
        // The engine takes the linearised torsion table that lineartordis builds.
        q.tordis = mc.tordislin;
        // Copies the 8 by 20 phi-psi probability entries and the 13 CA-to-N/C bins into the
        // engine.
        for (int g = 0; g < 8; g++)
            for (int a = 0; a < 20; a++) q.phipsiprob[g][a] = bb.phipsiprob[g][a];
        for (int k = 0; k < 13; k++) q.ca2ncbins[k] = bb.ca2ncbin[k];
        // Starting energy from one full evaluation; each step is compared against this value.
        ecur = q.fcalcrmsdenergy(model.data(), n, false);
        ready = true;
    }
};

void BM_FullAtomStep(benchmark::State& state)
{
    famcsetup s(chains[state.range(0)]);
    if (!s.ready) {
        state.SkipWithError("knowledge base missing");
        return;
    }
    // A fixed seed and stream give the same move sequence on every run, so timings average over
    // the same trajectory.
    PlantSeeds(12345);
    SelectStream(1);
    for (auto _ : state) {
        double enew;
        int type;
        // On acceptance the current energy follows the accepted model, as a refinement loop would.
        if (s.w->q->fmcfragsweepcom(s.model.data(), s.n, s.ecur, &enew, &type)) s.ecur = enew;
    }
    state.counters["residues"] = s.n;
}
BENCHMARK(BM_FullAtomStep)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

using famove = int (Quendral::*)(residueatoms*, int, double, double*, bool);
// The eight move functions share one signature. Entry k pairs with forcedname[k], and
// state.range(1) selects it.
const famove forced[] = {&Quendral::fmovementang, &Quendral::fmovementphi, &Quendral::fmovementkai,
                         &Quendral::fmovementkpr, &Quendral::fmovementanc, &Quendral::fmovementrot,
                         &Quendral::fmovementlmp, &Quendral::fmovementpos};
const char* const forcedname[] = {"ang", "phi", "kai", "kpr", "anc", "rot", "lmp", "pos"};

void BM_FullAtomMove(benchmark::State& state)
{
    famcsetup s(chains[state.range(0)]);
    if (!s.ready) {
        state.SkipWithError("knowledge base missing");
        return;
    }
    famove mv = forced[state.range(1)];
    state.SetLabel(forcedname[state.range(1)]);
    PlantSeeds(12345);
    SelectStream(1);
    for (auto _ : state) {
        double enew;
        if ((s.w->q.get()->*mv)(s.model.data(), s.n, s.ecur, &enew, true)) s.ecur = enew;
    }
}
// Two chains times eight moves gives sixteen benchmarks.
BENCHMARK(BM_FullAtomMove)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}})->Unit(benchmark::kMicrosecond);

}  // namespace
