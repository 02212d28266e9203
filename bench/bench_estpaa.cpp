// Pair statistics from all fragment lengths of a 300-residue query: 20
// libraries of `nf` fragments per window drawn from `ntemp` templates with
// random offsets, CAs along one line (the shape of the library does not
// change which pairs are compared, only how many distances fall below 9 A).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"

namespace {

void filllibraries(ParseSeq& ps, int n, int nf, int ntemp)
{
    unsigned s = 1;
    for (int k = 0; k < 20; k++) {
        int l = k + 1, win = n - l + 1;
        ps.fraglib[k] = new point3f*[nf * l];
        ps.fraglibnum[k] = nf * l;
        ps.fraglen[k] = l;
        ps.fragnf[k] = nf;
        ps.fragwin[k] = win;
        for (int e = 0; e < nf * l; e++) ps.fraglib[k][e] = new point3f[win]();
        for (int p = 0; p < win; p++)
            for (int f = 0; f < nf; f++) {
                s = s * 1103515245u + 12345u;
                int tpl = (int)((s >> 16) % (unsigned)ntemp), off = (int)((s >> 8) % 50u);
                for (int j = 0; j < l; j++) {
                    point3f& r = ps.fraglib[k][f * l + j][p];
                    std::snprintf(r.name, sizeof r.name, "T%d", tpl);
                    r.resind = p + j + off;
                    r.ptca[0] = 3.8f * (p + j);
                    r.ptca[1] = (float)f;
                }
            }
    }
}

void BM_estpaa5_300(benchmark::State& state)
{
    const int n = 300, nf = (int)state.range(0), ntemp = (int)state.range(1);
    ParseSeq ps;
    filllibraries(ps, n, nf, ntemp);
    std::string seq(n, 'A');
    std::FILE* saved = stdout;
    for (auto _ : state) {
        stdout = std::fopen("/dev/null", "w");   // one progress line per window
        ps.estpaa5(seq.c_str(), n, nf, "/dev/null");
        std::fclose(stdout);
        stdout = saved;
    }
}
BENCHMARK(BM_estpaa5_300)->Args({3, 30})->Args({20, 300})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
