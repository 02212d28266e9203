// A whole quendral evaluation of a 312-residue chain given as its main chain
// only (lactate dehydrogenase, 1a5z, N, CA, C and O), and its parts:
// BM_QuendralLoad: loading the seven knowledge-base files and lending them to
// the engine; BM_QuendralAddition: adding and packing the side chains with the
// loaded library and writing fulinit.pdb; BM_QuendralScore: filling the
// working model from the completed file, rebuilding it from internal
// coordinates and one full-atom energy evaluation; BM_QuendralRun: the whole
// run as the program makes it (its printed lines go to standard output).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/fileio.h"
#include "engine/Quendral.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/runinput.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

const std::string kKb = REFINE_KBDIR;

// A run directory holding start.pdb, the main chain of 1a5z, and native.pdb.
const std::string& rundir()
{
    static std::string dir;
    if (!dir.empty()) return dir;
    char tmpl[] = "/tmp/bench_quendral.XXXXXX";
    dir = mkdtemp(tmpl);
    const std::string src = std::string(REFINE_TESTDATA) + "/pipelines/1a5z_native.pdb";
    std::FILE* in = std::fopen(src.c_str(), "r");
    std::FILE* start = std::fopen((dir + "/start.pdb").c_str(), "w");
    std::FILE* native = std::fopen((dir + "/native.pdb").c_str(), "w");
    char line[256];
    while (in && start && native && std::fgets(line, sizeof line, in)) {
        std::fputs(line, native);
        const std::string name = std::string(line).substr(12, 4);
        if (name == " N  " || name == " CA " || name == " C  " || name == " O  ") std::fputs(line, start);
    }
    for (std::FILE* fp : {in, start, native})
        if (fp) std::fclose(fp);
    return dir;
}

struct loaded {
    ParseSeq ps;
    MCSimulation mc;
    Vostrim vs;
    Quendral qd;
};

void BM_QuendralLoad(benchmark::State& state)
{
    for (auto _ : state) {
        auto k = std::make_unique<loaded>();
        if (!TestingFunc::loadtables(kKb.c_str(), true, k->ps, k->mc, k->vs, k->qd))
            state.SkipWithError("knowledge base not loaded");
    }
}

void BM_QuendralAddition(benchmark::State& state)
{
    auto k = std::make_unique<loaded>();
    if (!TestingFunc::loadtables(kKb.c_str(), true, k->ps, k->mc, k->vs, k->qd)) {
        state.SkipWithError("knowledge base not loaded");
        return;
    }
    const std::string start = rundir() + "/start.pdb", out = rundir() + "/fulinit.pdb";
    ExcuteFunc ef;
    for (auto _ : state) {
        std::vector<residueatoms> model;
        ef.readmodel(start.c_str(), "", &model);
        ef.packmodel(&k->vs, model.data(), static_cast<int>(model.size()));
        ef.writemodel(model.data(), static_cast<int>(model.size()), out.c_str());
    }
}

void BM_QuendralScore(benchmark::State& state)
{
    auto k = std::make_unique<loaded>();
    const std::string start = rundir() + "/start.pdb", done = rundir() + "/fulinit.pdb";
    ExcuteFunc ef;
    std::vector<residueatoms> packed;
    if (!TestingFunc::loadtables(kKb.c_str(), true, k->ps, k->mc, k->vs, k->qd) ||
        !ef.readmodel(start.c_str(), "", &packed)) {
        state.SkipWithError("knowledge base or model not loaded");
        return;
    }
    ef.packmodel(&k->vs, packed.data(), static_cast<int>(packed.size()));
    ef.writemodel(packed.data(), static_cast<int>(packed.size()), done.c_str());
    ParsePDB ref;
    readrunmodel(ref, rundir() + "/native.pdb", "reference model");
    double E = 0;
    for (auto _ : state) {
        ParsePDB pdb;
        readrunmodel(pdb, done, "completed model");
        extractrunchain(pdb, 36);
        std::vector<boneinfo> residues = TestingFunc::residueswithca(pdb);
        const int L = static_cast<int>(residues.size());
        std::vector<residueatoms> model(L);
        TestingFunc::fillmodel(pdb, residues, model.data(), done);
        k->qd.fsetinitialarray(L);
        k->qd.getinitcontact(ref.atoms, ref.bb, ref.numbb, residues.data(), L, L);
        k->qd.wt = 2500;
        k->qd.calcdof(model.data(), L);
        k->ps.str2tor(model.data(), L);
        k->ps.tor2strp2(model.data(), L, 0);
        k->qd.tor2strsgful(model.data(), L, 0, L - 1);
        E = k->qd.fcalcrmsdenergy(model.data(), L, false);
        benchmark::DoNotOptimize(E);
    }
    state.counters["energy"] = E;
}

void BM_QuendralRun(benchmark::State& state)
{
    TestingFunc tf;
    for (auto _ : state)
        if (!tf.quendral(rundir().c_str(), kKb.c_str(), "start.pdb", "native.pdb", 50, 5, 0.0))
            state.SkipWithError("run failed");
}

}  // namespace

BENCHMARK(BM_QuendralLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuendralAddition)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuendralScore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuendralRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
