// One main-chain total energy evaluation (atom completion included) on real
// chains of 108 and 301 residues, the atom completion alone and each
// main-chain term alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "engine/Quendral.h"
#include "structure/ParsePDB.h"

namespace {

// Bundles one test chain as a main-chain model and a Quendral engine. The engine is restrained to
// that same chain, has its Ramachandran and side-chain position tables loaded, and holds derived
// atoms already placed. Every benchmark below evaluates against this state.
struct energysetup {
    ParseSeq tables;
    ParsePDB pdb;
    std::unique_ptr<Quendral> q;
    std::vector<point3f> model;
    int n = 0;

    explicit energysetup(const std::string& name)
    {
        // REFINE_TESTDATA and REFINE_KBDIR are compile-time paths: the chain is read from the test
        // data and the tables from the knowledge-base directory.
        std::string path = std::string(REFINE_TESTDATA) + "/" + name;
        std::string kb = REFINE_KBDIR;
        if (!pdb.loadpdb(path.c_str())) return;
        pdb.extractbb(0, 0, 3);
        BasicFunc bf;
        // Each extracted main-chain residue becomes one point3f: resind counts from 1, all three
        // structure types start as 'C', and N, CA and C are copied from the atoms that indbb[0],
        // indbb[1] and indbb[2] point to.
        for (int i = 0; i < pdb.numbb; i++) {
            const boneinfo& b = pdb.bb[i];
            point3f r{};
            r.resind = i + 1;
            r.stype = r.sspred = r.sshb = 'C';
            r.aaa = r.aasrc = b.aaa;
            int id = bf.aminoid(b.aaa);
            // Any amino-acid id above 19 is stored as 5.
            r.aaind = static_cast<int8_t>(id > 19 ? 5 : id);
            for (int k = 0; k < 3; k++) {
                r.ptn[k] = pdb.atoms[b.indbb[0]].xyz[k];
                r.ptca[k] = pdb.atoms[b.indbb[1]].xyz[k];
                r.ptc[k] = pdb.atoms[b.indbb[2]].xyz[k];
            }
            model.push_back(r);
        }
        n = static_cast<int>(model.size());
        // These first-residue values are set before str2tor, in the same order as the refinement
        // benchmark prepares its model.
        model[0].tor[0] = -360;
        model[0].leng[0] = -1;
        // Derives the internal coordinates from the Cartesian N, CA and C just copied in.
        tables.str2tor(model.data(), n, 3);
        q = std::make_unique<Quendral>();
        q->setinitialarray(n);
        // The same chain serves as both reference and model, so the contact restraint is measured
        // against the model's own starting geometry.
        q->getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        q->loadramadukebn((kb + "/bnramaprob").c_str());
        // If the side-chain position file fails to load, q->sgpos keeps whatever the engine
        // already held.
        if (tables.loadsgpos2((kb + "/newsgdistriaanew72.txt").c_str(), 72)) q->sgpos = tables.sgpos2;
        // Restraint weight 5000, the same starting weight the refinement benchmark uses.
        q->wt = 5000;
        // Derived atoms in place for the terms benchmarked alone.
        tables.tor2strsg(model.data(), n, q->sgpos);
    }
};

// The function-local statics build each chain once, on first use, and every benchmark and
// repetition shares it. Argument 0 selects the 108-residue chain; any other value selects the
// 301-residue chain.
energysetup& setup(int which)
{
    static energysetup small("eng_d1crj.pdb");
    static energysetup large("eng_1gv0_A.pdb");
    return which == 0 ? small : large;
}

void BM_calcrmsdenergy(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    // The same stored model is evaluated on every iteration, so the time includes atom completion
    // and all main-chain terms.
    for (auto _ : state) benchmark::DoNotOptimize(s.q->calcrmsdenergy(s.model.data(), s.n));
    state.SetLabel(std::to_string(s.n) + " residues");
}
// Arg(0) and Arg(1) run the small and the large chain.
BENCHMARK(BM_calcrmsdenergy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_atomcompletion(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    // Runs the completion through the engine's own ParseSeq, not through the setup's tables, with
    // the engine's side-chain positions.
    for (auto _ : state) benchmark::DoNotOptimize(s.q->ps.tor2strsg(s.model.data(), s.n, s.q->sgpos));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_atomcompletion)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energyclash(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    // o receives a second result of the term, which is ignored here.
    double o;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energyclash(s.model.data(), s.n, &o));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyclash)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energyclashplain(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double o;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energyclashplain(s.model.data(), s.n, &o));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyclashplain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energyinitcontact(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    // Nothing is cleared between iterations, so after the first one each evaluation starts from
    // what the previous one kept for this unchanged model.
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energyinitcontact(s.model.data(), s.n));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyinitcontact)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The restraint with nothing kept from the previous evaluation (every block
// scored), the cost after a move that displaced the whole chain.
void BM_energyinitcontactfull(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Clearing sits inside the timed loop, so its own cost is counted with each evaluation.
        s.q->forgetcaches();
        benchmark::DoNotOptimize(s.q->energyinitcontact(s.model.data(), s.n));
    }
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyinitcontactfull)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energyhbondnhoc2(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double h, e;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energyhbondnhoc2(s.model.data(), s.n, &h, &e));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyhbondnhoc2)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energybondangle(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double d;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energybondangle(s.model.data(), s.n, &d));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energybondangle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energybondlength(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double d;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energybondlength(s.model.data(), s.n, &d));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energybondlength)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energyrama(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double e;
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energyrama(s.model.data(), s.n, &e));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energyrama)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_energycontinuoushb(benchmark::State& state)
{
    energysetup& s = setup(static_cast<int>(state.range(0)));
    double h, e;
    // One hydrogen-bond evaluation runs before timing starts, so that energycontinuoushb works on
    // the state that call leaves in the engine.
    s.q->energyhbondnhoc2(s.model.data(), s.n, &h, &e);
    for (auto _ : state) benchmark::DoNotOptimize(s.q->energycontinuoushb(s.model.data(), s.n));
    state.SetLabel(std::to_string(s.n) + " residues");
}
BENCHMARK(BM_energycontinuoushb)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
