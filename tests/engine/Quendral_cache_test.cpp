// What an evaluation keeps from the previous one (completed atoms of residues
// whose inputs did not change, restraint block sums) must never show in its
// results: after every step of long seeded runs on real chains, the trial the
// engine scored is scored again by an engine that computes everything, and
// every component, total, completed atom and count must agree bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace {

using enginetest::kbfile;

enum startshape { perturbed, extended };

struct cachecase {
    const char* name;
    const char* file;
    startshape shape;
    int steps;
    int32_t seed;
};

// Folded chain, the same chain started fully extended, and a chain with a
// break (eng_1gv0_A has a 9.2 A CA-CA gap after residue 85).
const cachecase kCases[] = {
    {"folded", "eng_d1crj.pdb", perturbed, 2000, 20240611},
    {"extended", "eng_d1crj.pdb", extended, 1200, 77},
    {"chainbreak", "eng_1gv0_A.pdb", perturbed, 800, 987654},
};

void PrintTo(const cachecase& c, std::ostream* os) { *os << c.name; }

bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class QuendralCache : public ::testing::TestWithParam<cachecase> {};

TEST_P(QuendralCache, EveryScoredTrialEqualsAFullEvaluation)
{
    const cachecase& c = GetParam();
    ParsePDB pdb;
    ParseSeq ps;
    MCSimulation mc;
    Quendral q, full;
    std::vector<point3f> model = enginetest::loadchain(enginetest::testdata(c.file), pdb);
    const int n = static_cast<int>(model.size());
    ASSERT_GT(n, 0);
    q.setinitialarray(n);
    q.getinitcontact(pdb.atoms, pdb.bb, n, pdb.bb, n, n);
    if (!enginetest::lendmctables(ps, mc, q)) GTEST_SKIP() << "knowledge base not generated";
    full.setinitialarray(n);
    full.getinitcontact(pdb.atoms, pdb.bb, n, pdb.bb, n, n);
    ASSERT_TRUE(full.loadramadukebn(kbfile("bnramaprob").c_str()));
    full.sgpos = q.sgpos;

    std::mt19937 gen(17);
    auto shift = [&]() { return static_cast<float>(gen() % 12001u) / 1000.0f - 6.0f; };
    for (int i = 1; i < n; i++) {
        point3f& r = model[static_cast<size_t>(i)];
        if (c.shape == extended) {
            r.tor[0] = 130.0f;
            r.tor[2] = 240.0f;
        } else {
            r.tor[0] = std::fmod(r.tor[0] + shift() + 360.0f, 360.0f);
            r.tor[2] = std::fmod(r.tor[2] + shift() + 360.0f, 360.0f);
        }
    }
    ps.tor2str(model.data(), n, 3);

    PlantSeeds(c.seed);
    SelectStream(1);
    double e = q.calcrmsdenergy(model.data(), n);
    ps.calcstype(model.data(), n);
    int scored = 0, accepted = 0;
    std::vector<point3f> copy(static_cast<size_t>(n));
    for (int s = 0; s < c.steps; s++) {
        double enew = -12345.0;
        int type = -1;
        bool acc = q.mcfragsweepcom(model.data(), n, e, &enew, &type);
        if (samebits(enew, -12345.0)) continue;  // the move gave up before scoring
        scored++;
        copy.assign(q.trialmc.begin(), q.trialmc.end());
        full.wt = q.wt;
        full.forgetcaches();
        double ef = full.calcrmsdenergy(copy.data(), n);
        ASSERT_TRUE(samebits(ef, enew)) << "step " << s << " move " << type << ": " << enew << " vs " << ef;
        for (int k = 0; k < 9; k++)
            ASSERT_TRUE(samebits(q.ene[k], full.ene[k])) << "step " << s << " ene[" << k << "]";
        for (int i = 0; i < n; i++)
            ASSERT_EQ(std::memcmp(&copy[static_cast<size_t>(i)], &q.trialmc[static_cast<size_t>(i)],
                                  offsetof(point3f, aaind) + 1), 0)
                << "step " << s << " residue " << i;
        if (acc) {
            accepted++;
            e = enew;
            for (int k = 0; k < NUMSLOT; k++)
                ASSERT_EQ(q.termnum[k], full.termnum[k]) << "step " << s << " count " << k;
            // Lists 0-8 (their first termnum entries) and per-residue flags 20-28.
            for (int k = 0; k <= 8; k++)
                for (int t = 0; t < q.termnum[k]; t++)
                    ASSERT_EQ(q.termres[k][static_cast<size_t>(t)], full.termres[k][static_cast<size_t>(t)])
                        << "step " << s << " slot " << k;
            for (int k = 20; k <= 28; k++)
                ASSERT_EQ(q.termres[k], full.termres[k]) << "step " << s << " slot " << k;
            // The weight rises as in a run, so the restraint blocks are
            // rescaled while their sums are kept.
            if (accepted % 50 == 0) {
                q.wt *= 1.08;
                e = q.calcrmsdenergy(model.data(), n);
            }
        }
    }
    EXPECT_GT(scored, c.steps / 4);
    EXPECT_GT(accepted, 10);
}

INSTANTIATE_TEST_SUITE_P(RealChains, QuendralCache, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<cachecase>& i) { return std::string(i.param.name); });

}  // namespace
