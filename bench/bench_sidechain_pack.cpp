// Side-chain addition on a main chain with the rotamer library already
// loaded (the load is measured apart, in bench_sidechain_load): every
// placement and packing stage of the run (ExcuteFunc::packmodel) on real
// chains of about 100 and 300 residues stripped to N, CA, C and O.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/CommonPara.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"
#include "structure/ParsePDB.h"

namespace {

Vostrim* library()
{
    static std::unique_ptr<Vostrim> v;
    if (!v) {
        v.reset(new Vostrim());
        std::string lib = std::string(REFINE_KBDIR) + "/rotamerliballf";
        if (!v->loadalldata(lib.c_str(), 72)) v.reset();
    }
    return v.get();
}

// The main chain of a test entry, read by the run's own reader from a
// stripped copy.
std::vector<residueatoms> mainchain(const char* name)
{
    std::string in = std::string(REFINE_TESTDATA) + "/" + name;
    std::string tmp = "/tmp/bench_sidechain_pack_" + std::to_string(getpid()) + ".pdb";
    FILE* src = std::fopen(in.c_str(), "r");
    FILE* dst = std::fopen(tmp.c_str(), "w");
    std::vector<residueatoms> m;
    if (!src || !dst) {
        if (src) std::fclose(src);
        if (dst) std::fclose(dst);
        return m;
    }
    char line[512];
    while (std::fgets(line, sizeof line, src)) {
        std::string l = line;
        if (l.compare(0, 6, "ENDMDL") == 0 || l.compare(0, 3, "TER") == 0) break;
        if (l.compare(0, 4, "ATOM") != 0 || l.size() < 54) continue;
        std::string nm = l.substr(12, 4);
        if (nm == " N  " || nm == " CA " || nm == " C  " || nm == " O  ") std::fputs(line, dst);
    }
    std::fclose(src);
    std::fclose(dst);
    ExcuteFunc ef;
    ef.readmodel(tmp.c_str(), "", &m);
    unlink(tmp.c_str());
    return m;
}

void packchain(benchmark::State& state, const char* name)
{
    Vostrim* v = library();
    std::vector<residueatoms> start = mainchain(name);
    if (!v || start.empty()) {
        state.SkipWithError("knowledge base or test entry missing");
        return;
    }
    ExcuteFunc ef;
    std::vector<residueatoms> m;
    for (auto _ : state) {
        m = start;
        ef.packmodel(v, m.data(), (int)m.size());
        benchmark::DoNotOptimize(m.data());
    }
    state.counters["residues"] = (double)start.size();
}

void BM_addsidechains_108(benchmark::State& state) { packchain(state, "eng_d1crj.pdb"); }
void BM_addsidechains_301(benchmark::State& state) { packchain(state, "eng_1gv0_A.pdb"); }

BENCHMARK(BM_addsidechains_108)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_addsidechains_301)->Unit(benchmark::kMillisecond);

}  // namespace
