// Loading the two side-chain library files: rotamerliballf (205,710,848
// bytes at 72 bins) and bnprobdof (768,000 bytes), into a fresh object
// (allocation included) and into one that already holds the tables.
//
// The generated files of the knowledge base are used when they exist;
// otherwise dense files of the right sizes with arbitrary contents are
// written once into the temporary directory (and removed at exit).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sidechain/Vostrim.h"

namespace {

// Benchmarks loading the rotamer library and the probdof table into Vostrim objects. On the first
// call to files(), libfiles picks the knowledge-base paths. When a file is missing or the wrong
// size, it writes a replacement of exactly the expected size under /tmp and records that file for
// removal in its destructor. The fresh benchmark allocates a new Vostrim in every iteration. The
// reuse benchmark loads once before timing, so each timed load runs into tables already held. The
// probdof benchmark constructs a stack object per iteration.
struct libfiles {
    std::string library, probdof;
    std::vector<std::string> made;
    libfiles()
    {
        library = std::string(REFINE_KBDIR) + "/rotamerliballf";
        probdof = std::string(REFINE_KBDIR) + "/bnprobdof";
        if (!sized(library, Vostrim::librarybytes(72))) library = make("rotamerliballf", Vostrim::librarybytes(72));
        if (!sized(probdof, Vostrim::probdofbytes())) probdof = make("bnprobdof", Vostrim::probdofbytes());
    }
    ~libfiles()
    {
        for (const std::string& p : made) unlink(p.c_str());
    }
    static bool sized(const std::string& path, long long bytes)
    {
        FILE* fp = std::fopen(path.c_str(), "rb");
        // A file that cannot be opened counts as wrongly sized, so the constructor writes a
        // replacement.
        if (!fp) return false;
        std::fseek(fp, 0, SEEK_END);
        long long size = std::ftell(fp);
        std::fclose(fp);
        return size == bytes;
    }
    std::string make(const char* name, long long bytes)
    {
        // The process id in the name keeps concurrent runs from sharing a file.
        std::string path = "/tmp/bench_sidechain_" + std::to_string(getpid()) + "_" + name;
        FILE* fp = std::fopen(path.c_str(), "wb");
        std::vector<unsigned char> block(1 << 20);
        // Fills one 1 MiB block with a fixed byte pattern, written repeatedly.
        for (size_t i = 0; i < block.size(); i++) block[i] = (unsigned char)(i * 2654435761u >> 13);
        for (long long left = bytes; fp && left > 0;) {
            // Full blocks, then the remainder; for 205,710,848 bytes that is 196 blocks and a last
            // write of 189,952.
            size_t k = left < (long long)block.size() ? (size_t)left : block.size();
            // A short write stops filling, but the path is still returned and recorded, so the
            // load then fails and reports through SkipWithError.
            if (std::fwrite(block.data(), 1, k, fp) != k) break;
            left -= (long long)k;
        }
        if (fp) std::fclose(fp);
        made.push_back(path);
        return path;
    }
};

libfiles& files()
{
    // Function-local static: built on first use and destroyed at exit, which unlinks the files
    // written.
    static libfiles f;
    return f;
}

void BM_loadalldata_fresh(benchmark::State& state)
{
    const std::string& path = files().library;
    for (auto _ : state) {
        auto v = std::make_unique<Vostrim>();
        bool ok = v->loadalldata(path.c_str(), 72);
        if (!ok) state.SkipWithError("rotamer library did not load");
        benchmark::DoNotOptimize(v->rotlib[19][71][71]);
    }
    // Counts the file size once per iteration, so throughput is in file bytes.
    state.SetBytesProcessed(state.iterations() * Vostrim::librarybytes(72));
}
BENCHMARK(BM_loadalldata_fresh)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_loadalldata_reuse(benchmark::State& state)
{
    const std::string& path = files().library;
    Vostrim v;
    // Untimed first load; its result is not checked here, only in the timed loop.
    v.loadalldata(path.c_str(), 72);
    for (auto _ : state) {
        bool ok = v.loadalldata(path.c_str(), 72);
        if (!ok) state.SkipWithError("rotamer library did not load");
        benchmark::DoNotOptimize(v.rotlib[19][71][71]);
    }
    state.SetBytesProcessed(state.iterations() * Vostrim::librarybytes(72));
}
BENCHMARK(BM_loadalldata_reuse)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_loadprobdofbn(benchmark::State& state)
{
    const std::string& path = files().probdof;
    for (auto _ : state) {
        Vostrim v;
        bool ok = v.loadprobdofbn(path.c_str());
        if (!ok) state.SkipWithError("bnprobdof did not load");
        benchmark::DoNotOptimize(v.probdof);
    }
}
BENCHMARK(BM_loadprobdofbn)->Unit(benchmark::kMillisecond);

}  // namespace
