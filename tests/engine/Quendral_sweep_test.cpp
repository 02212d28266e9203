// The main-chain Monte Carlo sweep: move-type table, determinism, greedy
// acceptance, bookkeeping after rejected steps, and a short refinement of a
// real chain perturbed away from its reference.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Quendral_mc_fixture.h"
#include "enginefixture.h"
#include "chain/ParseSeq.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

using namespace mctest;

// Allocation counter for the whole test program: replaces the global
// operator new (counting only) so a test can check that Monte Carlo steps
// allocate nothing.
static long allocations = 0;
// GCC pairs the inlined replacement delete with the library's operator new and
// warns that free() does not match it; here both sides are ours (malloc/free).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations++;
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct sweeprun {
    std::vector<double> accepted;  // energies of the accepted steps, in order
    std::vector<point3f> final;
};

sweeprun runsweeps(int n, int steps, int32_t seed) {
    flattables t;
    std::vector<point3f> ref = makechain(n);
    std::vector<point3f> model = makechain(n, 20.0, 3);
    Quendral q;
    setupengine(q, ref, t);
    double e = q.calcrmsdenergy(model.data(), n);
    seedstream(seed);
    sweeprun out;
    for (int s = 0; s < steps; s++) {
        double enew = 0;
        int type = -1;
        if (q.mcfragsweepcom(model.data(), n, e, &enew, &type)) {
            e = enew;
            out.accepted.push_back(e);
        }
    }
    out.final = model;
    return out;
}

}  // namespace

TEST(QuendralSweep, WithoutViolationsTheTableIsTheBaseTable) {
    Quendral q;
    q.setinitialarray(12);
    for (int k = 20; k <= 30; k++) q.termnum[k] = 0;
    double table[12];
    std::memcpy(table, Quendral::movratio, sizeof(table));
    q.getmovratio(11, table, 12);
    EXPECT_EQ(table[0], 0.0);
    for (int k = 1; k < 11; k++) EXPECT_NEAR(table[k], Quendral::movratio[k], 1e-12) << k;
    EXPECT_EQ(table[11], 1.0001);
    // A fresh copy each step: the same call gives the same table again.
    double again[12];
    std::memcpy(again, Quendral::movratio, sizeof(again));
    q.getmovratio(11, again, 12);
    EXPECT_EQ(std::memcmp(table, again, sizeof(table)), 0);
}

TEST(QuendralSweep, ViolationCountsRaiseTheirMoveTypes) {
    Quendral q;
    const int n = 10;
    q.setinitialarray(n);
    const int counts[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // Q0..Q10
    for (int k = 0; k < 11; k++) q.termnum[20 + k] = counts[k];
    const double* b = Quendral::movratio;
    auto base = [&](int k) { return (b[k + 1] - b[k]) * n; };
    const int* Q = counts;
    double w[11] = {base(0) + Q[0] + Q[1] + Q[2], base(1) + Q[3] + Q[4] + Q[5],
                    base(2) + 0.8 * Q[6],         base(3) + 0.3 * Q[7],
                    base(4) + Q[7],               base(5) + 0.2 * Q[7],
                    base(6) + 0.8 * (Q[9] + Q[10]), base(7) + 0.3 * Q[8],
                    base(8) + 0.07 * Q[8],        base(9) + Q[8],
                    base(10) + 0.2 * Q[8]};
    double sum = 0;
    for (double x : w) sum += x;
    double table[12];
    std::memcpy(table, Quendral::movratio, sizeof(table));
    q.getmovratio(11, table, n);
    double run = 0;
    for (int k = 0; k < 10; k++) {
        run += w[k] / sum;
        EXPECT_NEAR(table[k + 1], run, 1e-12) << k;
    }
    EXPECT_EQ(table[11], 1.0001);
}

TEST(QuendralSweep, SameSeedGivesIdenticalRuns) {
    sweeprun a = runsweeps(30, 400, 2024);
    sweeprun b = runsweeps(30, 400, 2024);
    ASSERT_FALSE(a.accepted.empty());
    ASSERT_EQ(a.accepted.size(), b.accepted.size());
    EXPECT_EQ(std::memcmp(a.accepted.data(), b.accepted.data(), a.accepted.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(a.final.data(), b.final.data(), a.final.size() * sizeof(point3f)), 0);
    sweeprun c = runsweeps(30, 400, 2025);
    EXPECT_NE(std::memcmp(a.final.data(), c.final.data(), a.final.size() * sizeof(point3f)), 0);
}

TEST(QuendralSweep, AcceptedStepsFallStrictlyAndRejectedStepsChangeNothing) {
    const int n = 30;
    flattables t;
    std::vector<point3f> ref = makechain(n);
    std::vector<point3f> model = makechain(n, 20.0, 5);
    Quendral q, fresh;
    setupengine(q, ref, t);
    setupengine(fresh, ref, t);
    double e = q.calcrmsdenergy(model.data(), n);
    std::memset(q.eneacc, 0, sizeof(q.eneacc));
    seedstream(31337);
    int accepted = 0, rejected = 0;
    int typeseen[11] = {0};
    for (int s = 0; s < 500; s++) {
        snapshot before(q, model.data(), n);
        std::vector<double> eneacc(q.eneacc, q.eneacc + NUMENE);
        double enew = 0;
        int type = -1;
        bool acc = q.mcfragsweepcom(model.data(), n, e, &enew, &type);
        ASSERT_GE(type, 0);
        ASSERT_LE(type, 10);
        typeseen[type]++;
        if (acc) {
            accepted++;
            ASSERT_LT(enew, e);
            e = enew;
            // A fresh evaluation of the accepted model gives the same total.
            std::vector<point3f> copy = model;
            ASSERT_EQ(fresh.calcrmsdenergy(copy.data(), n), enew);
            ASSERT_EQ(std::memcmp(q.eneacc, q.ene, sizeof(q.ene)), 0);
        } else {
            rejected++;
            ASSERT_TRUE(before.samemodel(model.data()));
            ASSERT_TRUE(before.sameslots(q));
            ASSERT_EQ(std::memcmp(eneacc.data(), q.eneacc, sizeof(q.eneacc)), 0);
        }
    }
    EXPECT_GT(accepted, 10);
    EXPECT_GT(rejected, 10);
    for (int k = 0; k < 11; k++) EXPECT_GT(typeseen[k], 0) << "type " << k;
}

// A real chain: the backbone of a 108-residue domain, filled the way the
// main-chain pipeline fills it, perturbed in phi and psi, and refined for a
// short run restrained to the unperturbed chain with the generated knowledge
// base. The total and the CA RMSD to the reference must both fall.
TEST(QuendralSweep, ShortRunOnPerturbedRealChainApproachesReference) {
    ParsePDB pdb;
    std::vector<point3f> ref = enginetest::loadchain(enginetest::testdata("eng_d1crj.pdb"), pdb);
    const int n = static_cast<int>(ref.size());
    ASSERT_GT(n, 50);

    ParseSeq ps;
    MCSimulation mc;
    Quendral q;
    q.setinitialarray(n);
    q.getinitcontact(pdb.atoms, pdb.bb, n, pdb.bb, n, n);
    if (!enginetest::lendmctables(ps, mc, q))
        GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;

    // Perturb phi and psi by up to 6 degrees and rebuild.
    std::vector<point3f> model = ref;
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> d(-6.0f, 6.0f);
    for (int i = 1; i < n; i++) {
        model[static_cast<size_t>(i)].tor[0] = std::fmod(model[i].tor[0] + d(gen) + 360.0f, 360.0f);
        model[static_cast<size_t>(i)].tor[2] = std::fmod(model[i].tor[2] + d(gen) + 360.0f, 360.0f);
    }
    ps.tor2str(model.data(), n, 3);

    auto carmsd = [&](const std::vector<point3f>& m) {
        std::vector<double> a(3 * n), b(3 * n);
        for (int i = 0; i < n; i++)
            for (int k = 0; k < 3; k++) {
                a[k * n + i] = ref[i].ptca[k];
                b[k * n + i] = m[i].ptca[k];
            }
        double R[9], tr[3];
        return q.pp.lsfrmsd(a.data(), b.data(), n, R, tr);
    };

    double e0 = q.calcrmsdenergy(model.data(), n);
    ps.calcstype(model.data(), n);
    double rmsd0 = carmsd(model);
    ASSERT_GT(rmsd0, 1.0);
    seedstream(11);
    double e = e0;
    int accepted = 0;
    for (int s = 0; s < 1500; s++) {
        double enew = 0;
        int type = 0;
        if (q.mcfragsweepcom(model.data(), n, e, &enew, &type)) {
            ASSERT_LT(enew, e);
            e = enew;
            accepted++;
        }
    }
    double rmsd1 = carmsd(model);
    std::printf("real chain: %d residues, %d accepted, total %.3f -> %.3f, CA RMSD %.3f -> %.3f\n",
                n, accepted, e0, e, rmsd0, rmsd1);
    EXPECT_LT(e, e0);
    EXPECT_LT(rmsd1, rmsd0);
}

TEST(QuendralSweep, StepsAllocateNothing) {
    const int n = 40;
    flattables t;
    std::vector<point3f> ref = makechain(n);
    std::vector<point3f> model = makechain(n, 20.0, 3);
    Quendral q;
    setupengine(q, ref, t);
    double e = q.calcrmsdenergy(model.data(), n);
    seedstream(5);
    // The energy terms may grow their scratch during the first steps.
    for (int s = 0; s < 300; s++) {
        double enew = 0;
        int type = 0;
        if (q.mcfragsweepcom(model.data(), n, e, &enew, &type)) e = enew;
    }
    long before = allocations;
    int accepted = 0;
    for (int s = 0; s < 1000; s++) {
        double enew = 0;
        int type = 0;
        if (q.mcfragsweepcom(model.data(), n, e, &enew, &type)) {
            e = enew;
            accepted++;
        }
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GT(accepted, 0);
}

TEST(QuendralSweep, TypeIsTheFirstDrawOnTheAdaptedTable) {
    const int n = 30;
    flattables t;
    std::vector<point3f> ref = makechain(n);
    std::vector<point3f> model = makechain(n, 20.0, 9);
    Quendral q;
    setupengine(q, ref, t);
    double e = q.calcrmsdenergy(model.data(), n);
    seedstream(4711);
    int adapted = 0;
    for (int s = 0; s < 300; s++) {
        // The table of this step, from the counts of the current model.
        double table[12];
        std::memcpy(table, Quendral::movratio, sizeof(table));
        q.getmovratio(11, table, n);
        for (int k = 1; k < 11; k++) adapted += table[k] != Quendral::movratio[k];
        // The first draw of the step, read ahead without consuming it.
        int32_t state = 0;
        GetSeed(&state);
        double r = Random();
        PutSeed(state);
        int expected = q.bf.getmovetype(table, 11, r);
        double enew = 0;
        int type = -1;
        if (q.mcfragsweepcom(model.data(), n, e, &enew, &type)) e = enew;
        ASSERT_EQ(type, expected) << "step " << s;
    }
    EXPECT_GT(adapted, 0);
}
