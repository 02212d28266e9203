// Bit-for-bit pins of the main-chain engine on real chains: one full energy
// evaluation with every component, and a seeded run of Monte Carlo steps
// whose trial energies, accepted energies, move types and final model are
// hashed. Work on the speed of the engine must leave every one of these bits
// as it is.
//
// The recorded values depend on the generated knowledge base as well: a
// fingerprint of the tables read here is checked first, so a change of the
// generator is reported as such (re-record the values below then).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Quendral_mc_fixture.h"
#include "enginefixture.h"
#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace {

// FNV-1a, 64 bits.
struct fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t len) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < len; k++) {
            h ^= b[k];
            h *= 1099511628211ull;
        }
    }
    template <typename T>
    void value(const T& v) { add(&v, sizeof(v)); }
    // Every named field of the residue records (the tail padding is left out).
    void model(const point3f* m, int n) {
        for (int i = 0; i < n; i++) add(&m[i], offsetof(point3f, aaind) + 1);
    }
    std::string hex() const {
        char s[17];
        std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
        return s;
    }
};

std::string g17(double v) {
    char s[40];
    std::snprintf(s, sizeof s, "%.17g", v);
    return s;
}

std::string kbpath(const char* name) { return std::string(REFINE_KBDIR) + "/" + name; }

// Fingerprint of the knowledge-base files the engine reads here.
std::string kbfingerprint() {
    fnv f;
    for (const char* name : {"bnramaprob", "newsgdistriaanew72.txt", "prob-phipsi-360.txt",
                             "phipsiaass.txt"}) {
        std::ifstream in(kbpath(name), std::ios::binary);
        if (!in) return "missing";
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        f.add(bytes.data(), bytes.size());
    }
    return f.hex();
}
const char* const kKbFingerprint = "0ee36e013c386713";

// A real chain set up as the main-chain pipeline sets it up: the engine
// restrained to the chain as read, the knowledge tables lent, and a model
// perturbed in phi and psi and rebuilt from its internal coordinates.
struct goldenrun {
    ParsePDB pdb;
    ParseSeq ps;
    MCSimulation mc;
    Quendral q;
    std::vector<point3f> ref, model;
    int n = 0;
    bool ok = false;

    explicit goldenrun(const char* file) {
        ref = enginetest::loadchain(enginetest::testdata(file), pdb);
        n = static_cast<int>(ref.size());
        if (n < 1 || n != pdb.numbb) return;
        q.setinitialarray(n);
        q.getinitcontact(pdb.atoms, pdb.bb, n, pdb.bb, n, n);
        if (!enginetest::lendmctables(ps, mc, q)) return;
        // Predicted letters from the reference's own hydrogen bonds, so that
        // the predicted-versus-found term takes part.
        std::vector<point3f> scratch = ref;
        q.calcrmsdenergy(scratch.data(), n);
        for (int i = 0; i < n; i++) ref[static_cast<size_t>(i)].sspred = scratch[static_cast<size_t>(i)].sshb;

        // phi and psi shifted by up to 6 degrees (a generator of its own, the
        // shift formed from its raw output so no library distribution enters).
        model = ref;
        std::mt19937 gen(17);
        auto shift = [&]() { return static_cast<float>(gen() % 12001u) / 1000.0f - 6.0f; };
        for (int i = 1; i < n; i++) {
            point3f& r = model[static_cast<size_t>(i)];
            r.tor[0] = std::fmod(r.tor[0] + shift() + 360.0f, 360.0f);
            r.tor[2] = std::fmod(r.tor[2] + shift() + 360.0f, 360.0f);
        }
        ps.tor2str(model.data(), n, 3);
        ok = true;
    }
};

struct evaluation {
    std::string total;
    std::string ene[9];
    std::string atoms;  // hash of the completed model and the term slots
};

evaluation evaluate(goldenrun& r, std::vector<point3f>& m) {
    evaluation e;
    e.total = g17(r.q.calcrmsdenergy(m.data(), r.n));
    for (int k = 0; k < 9; k++) e.ene[k] = g17(r.q.ene[k]);
    fnv f;
    f.model(m.data(), r.n);
    f.add(r.q.termnum, sizeof(r.q.termnum));
    f.add(r.q.termene, sizeof(r.q.termene));
    for (int k = 0; k < NUMSLOT; k++) {
        f.add(r.q.termres[k].data(), r.q.termres[k].size() * sizeof(int));
        f.add(r.q.termval[k].data(), r.q.termval[k].size() * sizeof(double));
    }
    e.atoms = f.hex();
    return e;
}

struct steprun {
    std::string trace;  // hash of every step: type, outcome, trial energy
    std::string final;  // hash of the final model, components and slots
    std::string energy;
    int accepted = 0;
};

steprun runsteps(goldenrun& r, int steps, int32_t seed, int stream) {
    PlantSeeds(seed);
    SelectStream(stream);
    double e = r.q.calcrmsdenergy(r.model.data(), r.n);
    r.ps.calcstype(r.model.data(), r.n);
    std::memset(r.q.eneacc, 0, sizeof(r.q.eneacc));
    steprun out;
    fnv trace;
    for (int s = 0; s < steps; s++) {
        double enew = -12345.0;
        int type = -1;
        bool acc = r.q.mcfragsweepcom(r.model.data(), r.n, e, &enew, &type);
        trace.value(type);
        trace.value(acc);
        trace.value(enew);
        if (acc) {
            e = enew;
            out.accepted++;
            if (out.accepted % 200 == 0) {
                r.q.wt = r.q.wt * 1.08;
                e = r.q.calcrmsdenergy(r.model.data(), r.n);
                trace.value(e);
            }
        }
    }
    out.trace = trace.hex();
    fnv f;
    f.model(r.model.data(), r.n);
    f.add(r.q.eneacc, sizeof(r.q.eneacc));
    f.add(r.q.termnum, sizeof(r.q.termnum));
    f.add(r.q.termene, sizeof(r.q.termene));
    for (int k = 0; k < NUMSLOT; k++) {
        f.add(r.q.termres[k].data(), r.q.termres[k].size() * sizeof(int));
        f.add(r.q.termval[k].data(), r.q.termval[k].size() * sizeof(double));
    }
    f.add(r.q.movestat, sizeof(r.q.movestat));
    out.final = f.hex();
    out.energy = g17(e);
    return out;
}

// Recorded values of one chain.
struct golden {
    const char* file;
    int steps;
    int32_t seed;
    int stream;
    const char* reftotal;
    const char* refene[9];
    const char* refatoms;
    const char* modtotal;
    const char* modene[9];
    const char* modatoms;
    int accepted;
    const char* trace;
    const char* final;
    const char* energy;
};

const golden kGolden[] = {
    {"eng_d1crj.pdb", 3000, 20240611, 3,
     "-1869.4243326391681", {"0", "3", "0.5", "8", "8", "-220", "-0.20000000000000001", "0", "-42"},
     "f80534c997f7565d",
     "548.78121533359126", {"659.75121167925613", "3", "0.5", "199", "8", "-220", "0", "2", "-44"},
     "d6906b8f7d0ac25b",
     373, "70c1a51e2a1a6f7f", "961921b6a4ab6c8c", "-1140.7661572207805"},
    {"eng_1gv0_A.pdb", 1000, 987654, 0,
     "-6953.7315871596702",
     {"0", "0.89999999999999991", "1.5", "10", "4", "-1075", "-37.200000000000003", "0", "-127"},
     "ed8f2b28173017a2",
     "-36.174568988198232",
     {"1587.5045868658824", "0.89999999999999991", "1.5", "424", "12", "-685", "-2.8000000000000003",
      "55", "-121"},
     "11ed317d8bda382e",
     200, "b710027fe4a049a0", "e9399cf8d6fb0a22", "-3666.505283378146"},
};

// Shown by name in test listings instead of as raw bytes.
void PrintTo(const golden& g, std::ostream* os) { *os << g.file; }

// The values of this run in the form of the table above.
void printrecorded(const char* file, const evaluation& a, const evaluation& b, const steprun& s) {
    std::printf("values of %s:\n  \"%s\", {", file, a.total.c_str());
    for (int k = 0; k < 9; k++) std::printf("\"%s\"%s", a.ene[k].c_str(), k < 8 ? ", " : "");
    std::printf("}, \"%s\",\n  \"%s\", {", a.atoms.c_str(), b.total.c_str());
    for (int k = 0; k < 9; k++) std::printf("\"%s\"%s", b.ene[k].c_str(), k < 8 ? ", " : "");
    std::printf("}, \"%s\",\n  %d, \"%s\", \"%s\", \"%s\"\n", b.atoms.c_str(), s.accepted,
                s.trace.c_str(), s.final.c_str(), s.energy.c_str());
}

class QuendralGolden : public ::testing::TestWithParam<golden> {};

TEST_P(QuendralGolden, EvaluationAndStepsRepeatBitForBit) {
    const golden& g = GetParam();
    std::string fp = kbfingerprint();
    if (fp == "missing") GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    goldenrun r(g.file);
    ASSERT_TRUE(r.ok) << g.file;
    std::vector<point3f> refcopy = r.ref;
    std::vector<point3f> modcopy = r.model;
    evaluation a = evaluate(r, refcopy);
    evaluation b = evaluate(r, modcopy);
    steprun s = runsteps(r, g.steps, g.seed, g.stream);
    EXPECT_EQ(fp, kKbFingerprint) << "the generated knowledge base changed: re-record the values";

    EXPECT_EQ(a.total, g.reftotal);
    for (int k = 0; k < 9; k++) EXPECT_EQ(a.ene[k], g.refene[k]) << "reference ene[" << k << "]";
    EXPECT_EQ(a.atoms, g.refatoms);
    EXPECT_EQ(b.total, g.modtotal);
    for (int k = 0; k < 9; k++) EXPECT_EQ(b.ene[k], g.modene[k]) << "model ene[" << k << "]";
    EXPECT_EQ(b.atoms, g.modatoms);
    EXPECT_EQ(s.accepted, g.accepted);
    EXPECT_EQ(s.trace, g.trace);
    EXPECT_EQ(s.final, g.final);
    EXPECT_EQ(s.energy, g.energy);
    if (HasFailure()) printrecorded(g.file, a, b, s);
}

// A trial saves and restores only the slots listed in Quendral::trialres and
// trialval (with termnum and termene whole): every other slot must come out
// of a main-chain evaluation untouched, on the reference and on a model
// with many violations.
TEST(QuendralGoldenSlots, EvaluationRewritesNoOtherSlot) {
    if (kbfingerprint() == "missing") GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    goldenrun r("eng_d1crj.pdb");
    ASSERT_TRUE(r.ok);
    bool saved[2][NUMSLOT] = {};
    for (int k : Quendral::trialres) saved[0][k] = true;
    for (int k : Quendral::trialval) saved[1][k] = true;
    for (std::vector<point3f>* m : {&r.ref, &r.model}) {
        for (int k = 0; k < NUMSLOT; k++) {
            if (!saved[0][k]) std::fill(r.q.termres[k].begin(), r.q.termres[k].end(), 7777 + k);
            if (!saved[1][k]) std::fill(r.q.termval[k].begin(), r.q.termval[k].end(), 0.125 * k);
            r.q.termene[k] = 3.5 + k;
        }
        r.q.calcrmsdenergy(m->data(), r.n);
        for (int k = 0; k < NUMSLOT; k++) {
            EXPECT_EQ(r.q.termene[k], 3.5 + k) << "termene " << k;
            for (int i = 0; i < r.n; i++) {
                if (!saved[0][k]) {
                    ASSERT_EQ(r.q.termres[k][static_cast<size_t>(i)], 7777 + k) << "termres " << k;
                }
                if (!saved[1][k]) {
                    ASSERT_EQ(r.q.termval[k][static_cast<size_t>(i)], 0.125 * k) << "termval " << k;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RealChains, QuendralGolden, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<golden>& info) {
                             return info.index == 0 ? std::string("d1crj") : std::string("1gv0A");
                         });

}  // namespace
