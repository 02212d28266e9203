// Full-atom total energy on real chains of 108 and 301 residues: one full
// evaluation, one incremental evaluation after a single chi change (the
// change, its side-chain rebuild and its recompute flags included), and the
// pair term alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CommonPara.h"
#include "engine/faenergyfixture.h"

namespace {

// Indexed by state.range(0): 0 is the 108-residue chain, 1 the 301-residue one.
const char* const chains[] = {"eng_d1crj.pdb", "eng_1gv0_A.pdb"};

// Holds a model read from a real chain and an engine built for that file and length.
struct fasetup {
    std::vector<residueatoms> model;
    std::unique_ptr<faenergytest::faengine> w;
    int n = 0;
    explicit fasetup(const char* file)
    {
        model = faenergytest::realmodel(file);
        n = static_cast<int>(model.size());
        w = std::make_unique<faenergytest::faengine>(file, n);
    }
};

void BM_FullAtomFull(benchmark::State& state)
{
    // The setup is rebuilt on each benchmark run, outside the timed loop, not cached across runs.
    fasetup s(chains[state.range(0)]);
    // Without the knowledge base the run is reported as skipped rather than timed.
    if (!s.w->haskb) {
        state.SkipWithError("knowledge base missing");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.w->q->fcalcrmsdenergy(s.model.data(), s.n, false));
    state.counters["residues"] = s.n;
}
BENCHMARK(BM_FullAtomFull)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_FullAtomIncrementalChi(benchmark::State& state)
{
    fasetup s(chains[state.range(0)]);
    if (!s.w->haskb) {
        state.SkipWithError("knowledge base missing");
        return;
    }
    Quendral& q = *s.w->q;
    const int n = s.n;
    // One full evaluation first, so that the incremental evaluations have earlier results to
    // update.
    q.fcalcrmsdenergy(s.model.data(), n, false);
    std::vector<int> movable;
    for (int i = 0; i < n; i++)
        if (numdof[s.model[i].aaind][0] > 0) movable.push_back(i);
    size_t k = 0;
    for (auto _ : state) {
        // Cycles through the movable residues in order, one per iteration.
        int i = movable[k++ % movable.size()];
        residueatoms& r = s.model[i];
        // Steps the first chi by 10 degrees and wraps past 350: 350 becomes 0, and 355 becomes 5.
        r.dof[0] = r.dof[0] >= 350.0f ? r.dof[0] - 350.0f : r.dof[0] + 10.0f;
        q.addhvinit(&r);
        // Marks what the change touched. Pairs are addressed with the lower index first, so pairs
        // before i set chg[1] and pairs after i set chg[2]; both also set chg[3].
        q.termchg[8][i] = 1;
        for (int a = 0; a < i; a++) q.pairat(a, i).chg[1] = q.pairat(a, i).chg[3] = 1;
        for (int b = i + 1; b < n; b++) q.pairat(i, b).chg[2] = q.pairat(i, b).chg[3] = 1;
        // true asks for the incremental evaluation that honours these flags.
        benchmark::DoNotOptimize(q.fcalcrmsdenergy(s.model.data(), n, true));
    }
    state.counters["residues"] = n;
}
BENCHMARK(BM_FullAtomIncrementalChi)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_FullAtomPairFull(benchmark::State& state)
{
    fasetup s(chains[state.range(0)]);
    if (!s.w->haskb) {
        state.SkipWithError("knowledge base missing");
        return;
    }
    // out receives four results, which are ignored.
    double out[4];
    for (auto _ : state) benchmark::DoNotOptimize(s.w->q->fenergypairaa(s.model.data(), s.n, out, false));
}
BENCHMARK(BM_FullAtomPairFull)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
