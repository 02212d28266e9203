// Bit-for-bit pins of the full-atom Monte Carlo sweep on real chains: a
// seeded run of fmcfragsweepcom whose accepted totals, move types, term
// slots, pair records and final model are hashed. Work on the speed of the
// full-atom terms must leave every one of these bits as it is; the
// incremental-versus-full and restore tests check the values themselves.
//
// The recorded values depend on the generated knowledge base: re-record them
// when the generator changes (the test prints the hash it computed).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Random.h"
#include "engine/famovesfixture.h"

using namespace faenergytest;

namespace {

// FNV-1a, 64 bits.
struct fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t len)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < len; k++) {
            h ^= b[k];
            h *= 1099511628211ull;
        }
    }
    template <typename T>
    void value(const T& v)
    {
        add(&v, sizeof(v));
    }
    std::string hex() const
    {
        char s[17];
        std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
        return s;
    }
};

std::string sweephash(const char* file, int steps)
{
    std::vector<residueatoms> m = realmodel(file);
    const int n = static_cast<int>(m.size());
    ParseSeq ps;
    ps.tor2strp2(m.data(), n, 0);
    mcengine e(file, n);
    if (!e.ready) return "";
    completemodel(*e.q, m);
    Quendral& q = *e.q;
    double ecur = q.fcalcrmsdenergy(m.data(), n, false);
    PlantSeeds(24680);
    SelectStream(1);
    fnv f;
    f.value(ecur);
    for (int step = 0; step < steps; step++) {
        double enew = 0.0;
        int type = -1;
        int acc = q.fmcfragsweepcom(m.data(), n, ecur, &enew, &type);
        if (acc) ecur = enew;
        f.value(acc);
        f.value(type);
        f.value(ecur);
    }
    f.add(m.data(), m.size() * sizeof(residueatoms));
    f.add(q.termene, sizeof(q.termene));
    f.add(q.termnum, sizeof(q.termnum));
    for (int a = 0; a + 1 < n; a++)
        for (int b = a + 1; b < n; b++) {
            const pairrec& r = q.pairat(a, b);
            f.add(r.ene, sizeof(r.ene));
            f.add(r.num, sizeof(r.num));
        }
    return f.hex();
}

}  // namespace

TEST(QuendralFullAtomGolden, SeededSweepsKeepTheirBits)
{
    struct pin {
        const char* file;
        int steps;
        const char* hash;
    };
    const pin pins[] = {
        {"eng_d1crj.pdb", 1500, "20e9bfa53d6742fc"},
        {"eng_1gv0_A.pdb", 1500, "a225b3e4a9407ff1"},
    };
    for (const pin& p : pins) {
        std::string h = sweephash(p.file, p.steps);
        if (h.empty()) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        EXPECT_EQ(h, p.hash) << p.file << " after " << p.steps << " steps";
    }
}
