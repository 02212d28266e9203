// The incremental bookkeeping of the full-atom Monte Carlo frame over long
// seeded runs on real chains (one of them with a chain break): after every
// accepted step the running total, its components and its counts equal a
// fresh full evaluation of the model by a second engine, for the sweep and
// for each move type forced alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Random.h"
#include "engine/famovesfixture.h"
#include "structure/MCSimulation.h"

using namespace faenergytest;

namespace {

// The first maxn residues (all when 0) of a real chain, taken as they are
// read (not rebuilt from internal coordinates): the first rebuild of each
// residue by a move is a real change of its atoms.
std::vector<residueatoms> readmodel(const char* file, int maxn)
{
    std::vector<residueatoms> m = realmodel(file);
    if (maxn > 0 && static_cast<int>(m.size()) > maxn) m.resize(static_cast<size_t>(maxn));
    return m;
}

// The running state of `run` describes model m: its total equals a full
// evaluation by `full` within 1e-9 relative and its counts exactly; the
// components too right after an accepted step (a rejected trial leaves its
// own components in ene).
::testing::AssertionResult samestate(Quendral& run, double ecur, Quendral& full, const std::vector<residueatoms>& m,
                                     bool components = true)
{
    const int n = static_cast<int>(m.size());
    std::vector<residueatoms> copy = m;
    double ef = full.fcalcrmsdenergy(copy.data(), n, false);
    if (!close(ecur, ef, 1e-9)) return ::testing::AssertionFailure() << "total " << ecur << " full " << ef;
    for (int k : countslots)
        if (run.termnum[k] != full.termnum[k])
            return ::testing::AssertionFailure() << "count slot " << k << ": " << run.termnum[k] << " full "
                                                 << full.termnum[k];
    for (int k = 0; k < NUMENE && components; k++)
        if (!close(run.ene[k], full.ene[k], 1e-9))
            return ::testing::AssertionFailure() << "component " << k << ": " << run.ene[k] << " full " << full.ene[k];
    return ::testing::AssertionSuccess();
}

// Every tenth scored trial, accepted or not: its total equals a full
// evaluation of the trial model.
::testing::AssertionResult trialscored(Quendral& run, double enew, Quendral& full, int n, int step)
{
    if (std::isnan(enew) || step % 10 != 0) return ::testing::AssertionSuccess();
    std::vector<residueatoms> trial(run.trialfa.begin(), run.trialfa.begin() + n);
    double ef = full.fcalcrmsdenergy(trial.data(), n, false);
    if (close(enew, ef, 1e-9)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "trial total " << enew << " full " << ef;
}

struct chaincase {
    const char* file;
    int maxn;
};

// A folded chain (first 60 residues of d1crj) and a chain with a 7.9 A gap
// between residues 98 and 109 (brk_1ez4_A, 71 residues).
const chaincase chains[] = {{"eng_d1crj.pdb", 60}, {"brk_1ez4_A.pdb", 0}};

}  // namespace

// Thousands of sweep steps: after every accepted step the running state is
// that of a full evaluation of the accepted model; every tenth scored trial
// too.
TEST(QuendralFullAtomFrame, LongSweepRunsMatchFullEvaluation)
{
    for (const chaincase& c : chains) {
        SCOPED_TRACE(c.file);
        std::vector<residueatoms> m = readmodel(c.file, c.maxn);
        const int n = static_cast<int>(m.size());
        ASSERT_GT(n, 50);
        mcengine inc(c.file, n), full(c.file, n);
        if (!inc.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        Quendral& q = *inc.q;
        double ecur = q.fcalcrmsdenergy(m.data(), n, false);
        PlantSeeds(8086);
        SelectStream(1);
        int accepted = 0;
        for (int step = 0; step < 1500; step++) {
            double enew = std::nan("");
            int type;
            bool acc = q.fmcfragsweepcom(m.data(), n, ecur, &enew, &type);
            ASSERT_TRUE(trialscored(q, enew, *full.q, n, step)) << "step " << step << " type " << type;
            if (!acc) continue;
            ASSERT_LT(enew, ecur);
            ecur = enew;
            accepted++;
            ASSERT_TRUE(samestate(q, ecur, *full.q, m)) << "step " << step << " type " << type;
        }
        EXPECT_GT(accepted, 50);
    }
}

// Each move type forced alone for many steps on the chain with the break;
// the running state is checked after every accepted step and at the end,
// every tenth scored trial as well.
TEST(QuendralFullAtomFrame, LongForcedRunsMatchFullEvaluation)
{
    const chaincase& c = chains[1];
    std::vector<residueatoms> start = readmodel(c.file, c.maxn);
    const int n = static_cast<int>(start.size());
    mcengine inc(c.file, n), full(c.file, n);
    if (!inc.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *inc.q;
    for (const movecase& mv : famoves) {
        SCOPED_TRACE(mv.name);
        std::vector<residueatoms> m = start;
        double ecur = q.fcalcrmsdenergy(m.data(), n, false);
        PlantSeeds(6502);
        SelectStream(1);
        for (int step = 0; step < 200; step++) {
            double enew = std::nan("");
            int acc = (q.*mv.move)(m.data(), n, ecur, &enew, true);
            ASSERT_TRUE(trialscored(q, enew, *full.q, n, step)) << "step " << step;
            if (!acc) continue;
            ecur = enew;
            ASSERT_TRUE(samestate(q, ecur, *full.q, m)) << "step " << step;
        }
        EXPECT_TRUE(samestate(q, ecur, *full.q, m, false));
    }
}
