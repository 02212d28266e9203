// Atom placement and dihedral cost: the chain builders call tor2pos22 for
// every atom they rebuild, and the energy terms call phi in their loops.

#include "core/BasicFunc.h"

#include <benchmark/benchmark.h>

namespace {

void BM_tor2pos22(benchmark::State& state)
{
    BasicFunc bf;
    float a[3] = {1.458f, 0.0f, 0.0f}, b[3] = {0.0f, 0.0f, 0.0f}, c[3] = {-0.551f, 1.42f, 0.0f};
    float tor = 2.0f;
    for (auto _ : state) {
        float x, y, z;
        bool ok = bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], tor, 1.33f,
                               2.03f, &x, &y, &z);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(x);
        tor += 0.001f;
    }
}
BENCHMARK(BM_tor2pos22);

void BM_phi(benchmark::State& state)
{
    BasicFunc bf;
    float d = 0.3f;
    for (auto _ : state) {
        double v = bf.phi(1.458f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.551f, 1.42f, 0.0f, 0.1f, 2.0f, d);
        benchmark::DoNotOptimize(v);
        d += 0.0001f;
    }
}
BENCHMARK(BM_phi);

} // namespace
