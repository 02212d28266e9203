// Whole main-chain refinement cycles on real chains of 108 (cytochrome c),
// 312 (lactate dehydrogenase) and 34 residues (2drp1, the short chain of the
// pipeline tests), prepared as a vostrim run prepares its
// model: perturbed starting model, native reference, knowledge base, seed 5.
//
// BM_RefineCycle: one cycle of the refinement loop (a Monte Carlo step, the
// acceptance bookkeeping, and every 200th acceptance the weight raise and
// rescoring; no file is written). Counters: cycles per second, microseconds
// of CPU per cycle, and the ratio of one cycle to one full energy evaluation.
// BM_RefineShape: the same cycle from other starting models of the same
// chains (same native reference): 1 extended (phi -120, psi 130 everywhere),
// 2 a straight CA trace (3.8 A steps on a line, main chain added from the CA
// trace as for a CA-only input), 3 collapsed (the perturbed start shrunk to
// 0.6 of its size about its centre).
// BM_FullEnergy: one full main-chain energy evaluation of the same model
// (repeated on an unchanged model, so the atom completion finds every
// placement it made before; BM_MovedEnergy below evaluates fresh models).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/fileio.h"
#include "engine/Quendral.h"
#include "pipelines/SubFunction.h"
#include "pipelines/seedrun.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace {

const char* const kChains[] = {"d1cih", "1a5z", "2drp1"};
const char* const kShapes[] = {"perturbed", "extended", "straight", "collapsed"};
enum startshape { perturbed = 0, extended = 1, straight = 2, collapsed = 3 };

// One prepared run: the objects of a vostrim run up to its first cycle.
struct preparedrun {
    ParsePDB pdb, ref;
    ParseSeq ps;
    MCSimulation mc;
    Quendral qd;
    std::vector<point3f> model;
    int L = 0;
    double E = 0;
    int eff = 0;
    double energyseconds = 0;  // CPU seconds of one full energy evaluation
};

double cpuseconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

preparedrun* prepare(int which, int shape = perturbed)
{
    static std::unique_ptr<preparedrun> runs[3][4];
    if (shape < 0 || shape > 3) return nullptr;
    if (runs[which][shape]) return runs[which][shape].get();
    auto run = std::make_unique<preparedrun>();
    const std::string dir = std::string(REFINE_TESTDATA) + "/pipelines/";
    const std::string start = dir + kChains[which] + "_start.pdb";
    const std::string native = dir + kChains[which] + "_native.pdb";
    if (!run->pdb.loadpdb(start.c_str())) return nullptr;
    run->pdb.extractbb(0, 0, 3);
    run->ps.pdb2seq(run->pdb.bb, run->pdb.numbb);
    run->L = run->ps.seqnum;
    run->ref.loadpdb(native.c_str());
    run->ref.extractbb(0, 0, 3);
    run->qd.setinitialarray(run->L);
    run->qd.getinitcontact(run->ref.atoms, run->ref.bb, run->ref.numbb, run->pdb.bb,
                           run->pdb.numbb, run->L);
    seedrun(5, SubFunction::seeds);
    SubFunction::loadtables(REFINE_KBDIR, false, run->ps, run->qd, run->mc);
    run->model.resize(run->L);
    point3f* mp = run->model.data();
    mp[0].tor[0] = -360;
    mp[0].leng[0] = -1;
    const int L = run->L;
    if (shape == straight) {
        SubFunction::fillmodel(run->pdb, run->ps, mp, false);
        for (int i = 0; i < L; i++) {
            mp[i].ptca[0] = 3.8f * static_cast<float>(i);
            mp[i].ptca[1] = 0.0f;
            mp[i].ptca[2] = 0.0f;
        }
        if (!run->ps.ca2nc(mp, L)) return nullptr;
    } else {
        SubFunction::fillmodel(run->pdb, run->ps, mp, true);
    }
    if (shape == collapsed) {
        double c[3] = {0, 0, 0};
        for (int i = 0; i < L; i++)
            for (int k = 0; k < 3; k++) c[k] += mp[i].ptca[k] / L;
        for (int i = 0; i < L; i++)
            for (int k = 0; k < 3; k++) {
                mp[i].ptn[k] = static_cast<float>(c[k] + 0.6 * (mp[i].ptn[k] - c[k]));
                mp[i].ptca[k] = static_cast<float>(c[k] + 0.6 * (mp[i].ptca[k] - c[k]));
                mp[i].ptc[k] = static_cast<float>(c[k] + 0.6 * (mp[i].ptc[k] - c[k]));
            }
    }
    run->qd.wt = 5000;
    run->ps.str2tor(mp, run->L, 3);
    if (shape == extended) {
        for (int i = 1; i < L; i++) {
            mp[i].tor[0] = 130.0f;
            mp[i].tor[2] = 240.0f;
        }
        run->ps.tor2str(mp, L, 3);
    }
    run->ps.tor2strsg(mp, run->L, run->ps.sgpos2);
    run->E = run->qd.calcrmsdenergy(mp, run->L);
    run->ps.calcstype(mp, run->L);

    // Cost of one full evaluation, on a copy so the model stays as it is.
    std::vector<point3f> copy = run->model;
    const int reps = 200;
    double t0 = cpuseconds();
    for (int k = 0; k < reps; k++) benchmark::DoNotOptimize(run->qd.calcrmsdenergy(copy.data(), run->L));
    run->energyseconds = (cpuseconds() - t0) / reps;
    run->E = run->qd.calcrmsdenergy(mp, run->L);  // term slots of the current model again
    runs[which][shape] = std::move(run);
    return runs[which][shape].get();
}

void BM_RefineCycle(benchmark::State& state)
{
    preparedrun* run = prepare(static_cast<int>(state.range(0)));
    if (!run) {
        state.SkipWithError("test data missing");
        return;
    }
    point3f* mp = run->model.data();
    const double t0 = cpuseconds();
    for (auto _ : state) {
        double Enew = run->E;
        int movetype = 0;
        if (run->qd.mcfragsweepcom(mp, run->L, run->E, &Enew, &movetype)) {
            run->eff++;
            run->E = Enew;
            if (run->eff % 200 == 0) {
                run->qd.wt = SubFunction::raiseweight(run->qd.wt);
                run->E = run->qd.calcrmsdenergy(mp, run->L);
            }
        }
    }
    const double cycleseconds = (cpuseconds() - t0) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(kChains[state.range(0)]) + " " + std::to_string(run->L) + " residues");
    state.counters["cycles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["us_per_cycle"] = cycleseconds * 1e6;
    state.counters["cycle_over_energy"] = cycleseconds / run->energyseconds;
}
BENCHMARK(BM_RefineCycle)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
// The same cycles, a fixed number of them from the prepared start (run alone,
// so the trajectory is the same on every run): instruction counts under
// callgrind compare from one build to the next.
BENCHMARK(BM_RefineCycle)->Name("BM_RefineFixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_RefineShape(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const int shape = static_cast<int>(state.range(1));
    preparedrun* run = prepare(which, shape);
    if (!run) {
        state.SkipWithError("test data missing or model not built");
        return;
    }
    point3f* mp = run->model.data();
    const double t0 = cpuseconds();
    for (auto _ : state) {
        double Enew = run->E;
        int movetype = 0;
        if (run->qd.mcfragsweepcom(mp, run->L, run->E, &Enew, &movetype)) {
            run->eff++;
            run->E = Enew;
            if (run->eff % 200 == 0) {
                run->qd.wt = SubFunction::raiseweight(run->qd.wt);
                run->E = run->qd.calcrmsdenergy(mp, run->L);
            }
        }
    }
    const double cycleseconds = (cpuseconds() - t0) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(kChains[which]) + " " + std::to_string(run->L) + " residues " +
                   kShapes[shape]);
    state.counters["us_per_cycle"] = cycleseconds * 1e6;
}
BENCHMARK(BM_RefineShape)
    ->ArgsProduct({{0, 1, 2}, {extended, straight, collapsed}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

void BM_FullEnergy(benchmark::State& state)
{
    preparedrun* run = prepare(static_cast<int>(state.range(0)));
    if (!run) {
        state.SkipWithError("test data missing");
        return;
    }
    std::vector<point3f> copy = run->model;
    for (auto _ : state) benchmark::DoNotOptimize(run->qd.calcrmsdenergy(copy.data(), run->L));
    run->E = run->qd.calcrmsdenergy(run->model.data(), run->L);
    state.SetLabel(std::string(kChains[state.range(0)]) + " " + std::to_string(run->L) + " residues");
}
BENCHMARK(BM_FullEnergy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// BM_MovedEnergy: one full evaluation of a model rebuilt just before it (an
// omega of residue 1 changed by a new amount each time, outside the timing),
// so that no atom of the completion was placed before: the cost of a fresh
// model, without the placements remembered from the previous evaluation.
void BM_MovedEnergy(benchmark::State& state)
{
    preparedrun* run = prepare(static_cast<int>(state.range(0)));
    if (!run) {
        state.SkipWithError("test data missing");
        return;
    }
    std::vector<point3f> copy = run->model;
    const float omega = copy[1].tor[1];
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copy[1].tor[1] = omega + 0.0001f * static_cast<float>(++k % 50000 - 25000);
        run->ps.tor2strp(copy.data(), run->L, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run->qd.calcrmsdenergy(copy.data(), run->L));
    }
    run->E = run->qd.calcrmsdenergy(run->model.data(), run->L);
    state.SetLabel(std::string(kChains[state.range(0)]) + " " + std::to_string(run->L) + " residues");
}
BENCHMARK(BM_MovedEnergy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
