// Full-atom Monte Carlo moves on real chains: every scored trial's
// incremental total equals a full evaluation of the same trial by a second
// engine, per forced move type; a rejected move restores model, term slots,
// recompute flags and pair records bitwise; side-chain moves touch one
// residue's side chain only and kpr lands on a library record; rot keeps its
// axis ends and the segment's shape; every move survives chains of 1-10
// residues; the sweep is deterministic for a seed and improves a perturbed
// chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CommonPara.h"
#include "core/Random.h"
#include "engine/famovesfixture.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

using namespace faenergytest;

namespace {

// A real chain rebuilt from its own internal coordinates (so that moves
// which rebuild from them start from the same rounding).
std::vector<residueatoms> startmodel(const char* file, int maxn = 0)
{
    std::vector<residueatoms> m = realmodel(file);
    if (maxn > 0 && static_cast<int>(m.size()) > maxn) m.resize(static_cast<size_t>(maxn));
    Quendral q;
    ParseSeq ps;
    int n = static_cast<int>(m.size());
    if (n == 0) return m;
    ps.tor2strp2(m.data(), n, 0);
    completemodel(q, m);
    return m;
}

// Everything a move may change, as bytes.
struct snapshot {
    std::vector<residueatoms> model;
    std::vector<int> res[NUMSLOT];
    std::vector<double> val[NUMSLOT];
    std::vector<unsigned char> chg[NUMSLOT];
    int num[NUMSLOT];
    double ene[NUMSLOT];
    std::vector<pairrec> pairs;
    snapshot(const Quendral& q, const std::vector<residueatoms>& m) : model(m), pairs(q.pairmat)
    {
        for (int k = 0; k < NUMSLOT; k++) {
            res[k] = q.termres[k];
            val[k] = q.termval[k];
            chg[k] = q.termchg[k];
        }
        std::memcpy(num, q.termnum, sizeof(num));
        std::memcpy(ene, q.termene, sizeof(ene));
    }
};

void expectrestored(const snapshot& s, const Quendral& q, const std::vector<residueatoms>& m, const char* what)
{
    ASSERT_EQ(std::memcmp(s.model.data(), m.data(), m.size() * sizeof(residueatoms)), 0) << what;
    EXPECT_EQ(std::memcmp(s.num, q.termnum, sizeof(s.num)), 0) << what;
    EXPECT_EQ(std::memcmp(s.ene, q.termene, sizeof(s.ene)), 0) << what;
    for (int k = 0; k < NUMSLOT; k++) {
        EXPECT_TRUE(s.res[k] == q.termres[k]) << what << " slot " << k;
        EXPECT_EQ(std::memcmp(s.val[k].data(), q.termval[k].data(), s.val[k].size() * sizeof(double)), 0)
            << what << " slot " << k;
        EXPECT_TRUE(s.chg[k] == q.termchg[k]) << what << " slot " << k;
    }
    for (size_t i = 0; i < s.pairs.size(); i++) {
        const pairrec& a = s.pairs[i];
        const pairrec& b = q.pairmat[i];
        ASSERT_TRUE(std::memcmp(a.ene, b.ene, sizeof(a.ene)) == 0 && std::memcmp(a.num, b.num, sizeof(a.num)) == 0 &&
                    std::memcmp(a.chg, b.chg, sizeof(a.chg)) == 0)
            << what << " pair record " << i;
    }
}

}  // namespace

// Each move type forced over seeded steps on a real chain: every scored
// trial's incremental total, components and counts equal a full evaluation
// of that trial by a second engine, and the running state stays that of the
// accepted model.
TEST(QuendralFullAtomMoves, IncrementalEqualsFullPerMoveType)
{
    // The first 60 residues of a real chain keep the run short under the
    // sanitizers while every move still finds room.
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> start = startmodel(file, 60);
    const int n = static_cast<int>(start.size());
    ASSERT_EQ(n, 60);
    mcengine inc(file, n), full(file, n);
    if (!inc.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& qi = *inc.q;
    Quendral& qf = *full.q;
    for (const movecase& mv : famoves) {
        SCOPED_TRACE(mv.name);
        std::vector<residueatoms> m = start;
        double ecur = qi.fcalcrmsdenergy(m.data(), n, false);
        PlantSeeds(4242);
        SelectStream(1);
        int scored = 0;
        for (int step = 0; step < 150; step++) {
            double enew = std::nan("");
            int acc = (qi.*mv.move)(m.data(), n, ecur, &enew, true);
            if (std::isnan(enew)) continue;
            scored++;
            std::vector<residueatoms> trial(qi.trialfa.begin(), qi.trialfa.begin() + n);
            double ef = qf.fcalcrmsdenergy(trial.data(), n, false);
            ASSERT_TRUE(close(enew, ef, 1e-9)) << "step " << step << ": " << enew << " " << ef;
            if (acc) {
                ecur = enew;
                for (int k : countslots) ASSERT_EQ(qi.termnum[k], qf.termnum[k]) << "step " << step << " slot " << k;
                for (int k = 0; k < NUMENE; k++)
                    ASSERT_TRUE(close(qi.ene[k], qf.ene[k], 1e-9)) << "step " << step << " component " << k;
            }
        }
        // The running state still describes the accepted model.
        std::vector<residueatoms> copy = m;
        EXPECT_TRUE(close(ecur, qf.fcalcrmsdenergy(copy.data(), n, false), 1e-9));
        if (std::string(mv.name) != "hyd") {
            EXPECT_GT(scored, 5);
        }
    }
}

// With a current total no trial can beat, every move is rejected or given
// up, and everything it saved comes back bitwise.
TEST(QuendralFullAtomMoves, RejectionRestoresEverythingBitwise)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = startmodel(file, 60);
    const int n = static_cast<int>(m.size());
    mcengine e(file, n);
    if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *e.q;
    q.fcalcrmsdenergy(m.data(), n, false);
    PlantSeeds(77);
    SelectStream(1);
    for (const movecase& mv : famoves) {
        snapshot before(q, m);
        int scored = 0;
        for (int step = 0; step < 30; step++) {
            double enew = std::nan("");
            EXPECT_EQ((q.*mv.move)(m.data(), n, -1e300, &enew, true), 0) << mv.name;
            if (!std::isnan(enew)) scored++;
            expectrestored(before, q, m, mv.name);
        }
        if (std::string(mv.name) != "hyd") {
            EXPECT_GT(scored, 0) << mv.name;
        }
    }
}

// Accepted kai and kpr trials change the side chain of one residue (heavy
// slots past CB); kpr's chi values are those of a record of the residue's
// library cell, with ARG's fifth at 180.
TEST(QuendralFullAtomMoves, SideChainMovesTouchOneSideChain)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = startmodel(file);
    const int n = static_cast<int>(m.size());
    mcengine e(file, n);
    if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *e.q;
    q.fcalcrmsdenergy(m.data(), n, false);
    PlantSeeds(99);
    SelectStream(1);
    for (int kpr = 0; kpr < 2; kpr++) {
        int accepted = 0;
        for (int step = 0; step < 150; step++) {
            std::vector<residueatoms> before = m;
            double enew;
            int acc = kpr ? q.fmovementkpr(m.data(), n, 1e300, &enew, true)
                          : q.fmovementkai(m.data(), n, 1e300, &enew, true);
            if (!acc) continue;
            accepted++;
            int changed = -1;
            for (int i = 0; i < n; i++) {
                if (std::memcmp(&before[i], &m[i], sizeof(residueatoms)) == 0) continue;
                ASSERT_EQ(changed, -1) << "two residues changed";
                changed = i;
                // Backbone N, CA, C, O, CB and the backbone fields stay.
                EXPECT_EQ(std::memcmp(before[i].atompos, m[i].atompos, sizeof(float) * 15), 0);
                EXPECT_EQ(std::memcmp(before[i].tor, m[i].tor, sizeof(m[i].tor)), 0);
            }
            if (changed < 0) continue;
            const int aa = m[changed].aaind;
            EXPECT_NE(aa, 0);
            EXPECT_NE(aa, 5);
            if (kpr) {
                auto bin = [](float d) { return std::max(0, std::min(71, static_cast<int>(d / 5))); };
                const ttdoflist* cell = q.rotlib[aa][bin(m[changed].dih[0])][bin(m[changed].dih[1])];
                ASSERT_NE(cell, nullptr);
                bool found = false;
                for (int j = 0; j < numaa[aa] && !found; j++) {
                    found = true;
                    for (int d = 0; d < numdof[aa][0] && found; d++)
                        if (d < 4 || aa != 14) found = cell[j].dof[d] == m[changed].dof[d];
                }
                EXPECT_TRUE(found) << "residue " << changed;
                if (aa == 14) {
                    EXPECT_EQ(m[changed].dof[4], 180.0f);
                }
            }
        }
        EXPECT_GT(accepted, 20);
    }
}

// An accepted rotation keeps every CA outside the rotated segment and the
// distances between the segment's moved atoms.
TEST(QuendralFullAtomMoves, RotationKeepsAxisEndsAndShape)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = startmodel(file);
    const int n = static_cast<int>(m.size());
    mcengine e(file, n);
    if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *e.q;
    q.fcalcrmsdenergy(m.data(), n, false);
    PlantSeeds(5);
    SelectStream(1);
    int accepted = 0;
    for (int step = 0; step < 200; step++) {
        std::vector<residueatoms> before = m;
        double enew;
        if (!q.fmovementrot(m.data(), n, 1e300, &enew, true)) continue;
        std::vector<int> moved;
        for (int i = 0; i < n; i++)
            if (std::memcmp(before[i].pthv()[1], m[i].pthv()[1], sizeof(float) * 3) != 0) moved.push_back(i);
        if (moved.empty()) continue;
        accepted++;
        const int s = moved.front(), t = moved.back();
        EXPECT_EQ(t - s + 1, static_cast<int>(moved.size()));
        EXPECT_GE(s, 2);
        EXPECT_LE(t, n - 2);
        for (int a = s; a <= t; a++)
            for (int b = a; b <= t; b++)
                for (int x = 0; x < 3; x++)
                    for (int y = 0; y < 3; y++)
                        EXPECT_NEAR(fatest::dist(before[a].pthv()[x], before[b].pthv()[y]),
                                    fatest::dist(m[a].pthv()[x], m[b].pthv()[y]), 2e-3);
    }
    EXPECT_GT(accepted, 10);
}

// Chains of 1-10 residues cut from a real chain: every move, forced many
// times with accepting and rejecting totals, runs without fault and keeps
// the running total equal to a full evaluation.
TEST(QuendralFullAtomMoves, ShortChainsSurviveEveryMove)
{
    const char* file = "eng_d1crj.pdb";
    for (int n = 1; n <= 10; n++) {
        std::vector<residueatoms> m = startmodel(file, n);
        ASSERT_EQ(static_cast<int>(m.size()), n);
        mcengine e(file, n);
        if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        Quendral& q = *e.q;
        double ecur = q.fcalcrmsdenergy(m.data(), n, false);
        PlantSeeds(1000 + n);
        SelectStream(1);
        for (const movecase& mv : famoves)
            for (int step = 0; step < 60; step++) {
                double enew = 0;
                double bar = step % 3 == 0 ? 1e300 : ecur;
                if ((q.*mv.move)(m.data(), n, bar, &enew, true)) ecur = enew;
            }
        mcengine f(file, n);
        std::vector<residueatoms> copy = m;
        EXPECT_TRUE(close(ecur, f.q->fcalcrmsdenergy(copy.data(), n, false), 1e-9)) << "n " << n;
    }
}

// The sweep: the same seed gives the same trajectory bitwise; every accepted
// total is strictly below the previous one.
TEST(QuendralFullAtomSweep, SameSeedSameTrajectory)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> start = startmodel(file);
    const int n = static_cast<int>(start.size());
    std::vector<double> runs[2];
    std::vector<residueatoms> ends[2];
    for (int r = 0; r < 2; r++) {
        mcengine e(file, n);
        if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        std::vector<residueatoms> m = start;
        double ecur = e.q->fcalcrmsdenergy(m.data(), n, false);
        PlantSeeds(31337);
        SelectStream(1);
        for (int step = 0; step < 400; step++) {
            double enew;
            int type;
            if (e.q->fmcfragsweepcom(m.data(), n, ecur, &enew, &type)) {
                EXPECT_LT(enew, ecur);
                ecur = enew;
            }
            runs[r].push_back(ecur);
            runs[r].push_back(type);
        }
        ends[r] = m;
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(ends[0].data(), ends[1].data(), ends[0].size() * sizeof(residueatoms)), 0);
}

// The adapted move table of the full-atom sweep, from the weight table of
// the move types: weight k = base share k x n + coefficient x the sum of
// the term slots listed for k; normalised into running sums with table[0] 0
// and table[13] 1.0001, table[14] untouched. Every slot holds its own count,
// so a type that reads a wrong slot or coefficient shows.
TEST(QuendralFullAtomSweep, AdaptedTableFollowsTheWeightTable)
{
    const std::vector<int> pair = {20, 21, 22, 23};
    auto with = [&pair](std::vector<int> slots) {
        slots.insert(slots.end(), pair.begin(), pair.end());
        return slots;
    };
    const std::vector<int> total = with({0, 1, 2, 3, 4, 5, 6, 7});
    struct weight {
        const char* type;
        double coef;
        std::vector<int> slots;
    } weights[13] = {
        {"ang", 1.0, with({0, 1, 2, 6})},         {"len", 1.5, with({3, 4, 5, 6})},
        {"ome", 0.8, with({6})},                  {"tor", 0.3, with({7})},
        {"phi", 1.0, with({7})},                  {"psi", 0.2, with({7})},
        {"kai", 1.0, with({8, 9, 10, 11})},       {"kpr", 1.0, with({8, 9, 10, 11})},
        {"anc", 1.0, with({0, 1, 2, 3, 4, 5, 7})}, {"rot", 0.8, with({7, 2})},
        {"lmp", 0.4, total},                      {"sft", 0.1, total},
        {"pos", 1.5, total},
    };
    const int n = 17;
    for (bool counts : {false, true}) {
        SCOPED_TRACE(counts ? "distinct counts" : "no counts");
        Quendral q;
        q.setinitialarray(n);
        // Slot k counts 1 << (k % 24) + k: sums of different slot sets differ.
        for (int k = 0; k < NUMSLOT; k++) q.termnum[k] = counts ? (1 << (k % 24)) + k : 0;
        double w[13], sum = 0;
        for (int k = 0; k < 13; k++) {
            long c = 0;
            for (int slot : weights[k].slots) c += q.termnum[slot];
            w[k] = (Quendral::fmovratio[k + 1] - Quendral::fmovratio[k]) * n + weights[k].coef * (double)c;
            sum += w[k];
        }
        double table[15];
        std::memcpy(table, Quendral::fmovratio, sizeof table);
        table[14] = 7.0;
        q.getmovratio2(13, table, n);
        EXPECT_EQ(table[0], 0.0);
        double run = 0;
        for (int k = 0; k < 12; k++) {
            run += w[k] / sum;
            EXPECT_NEAR(table[k + 1], run, 1e-12) << weights[k].type;
            if (!counts) {
                EXPECT_NEAR(table[k + 1], Quendral::fmovratio[k + 1], 1e-12) << weights[k].type;
            }
        }
        EXPECT_EQ(table[13], 1.0001);
        EXPECT_EQ(table[14], 7.0);
    }
}

namespace {

// Heavy-atom RMSD of two models of one chain after least-squares
// superposition (moves at residue 0 rebuild the chain in its own frame). The
// superposition takes its point sets as x, y and z blocks.
double heavyrmsd(const std::vector<residueatoms>& a, const std::vector<residueatoms>& b)
{
    std::vector<double> x, y;
    for (size_t i = 0; i < a.size(); i++)
        for (int j = 0; j < aminoheavy[a[i].aaind][0]; j++)
            for (int k = 0; k < 3; k++) {
                x.push_back(a[i].pthv()[j][k]);
                y.push_back(b[i].pthv()[j][k]);
            }
    const int m = static_cast<int>(x.size() / 3);
    std::vector<double> xb(x.size()), yb(y.size());
    for (int p = 0; p < m; p++)
        for (int k = 0; k < 3; k++) {
            xb[static_cast<size_t>(k * m + p)] = x[static_cast<size_t>(3 * p + k)];
            yb[static_cast<size_t>(k * m + p)] = y[static_cast<size_t>(3 * p + k)];
        }
    ParsePDB pdb;
    double R[9], t[3];
    return pdb.lsfrmsd(xb.data(), yb.data(), m, R, t);
}

}  // namespace

// The RMSD helper on a real chain: a model and its rigidly moved copy give 0,
// and one side chain turned gives the RMSD of its own atoms over all atoms.
TEST(QuendralFullAtomMoves, HeavyAtomRmsdIsThatOfTheMovedAtoms)
{
    std::vector<residueatoms> a = startmodel("eng_d1crj.pdb");
    std::vector<residueatoms> b = a;
    for (residueatoms& r : b)
        for (auto& p : r.atompos) {
            const float x = p[0], y = p[1];
            p[0] = y + 7.0f;
            p[1] = -x - 3.0f;
            p[2] += 11.0f;
        }
    EXPECT_NEAR(heavyrmsd(a, b), 0.0, 1e-3);
    int total = 0;
    for (const residueatoms& r : a) total += aminoheavy[r.aaind][0];
    int i = 0;
    while (a[static_cast<size_t>(i)].aaind != 11) i++;  // the first ASN
    std::vector<residueatoms> c = a;
    Quendral q;
    c[static_cast<size_t>(i)].dof[0] += 120.0f;
    if (c[static_cast<size_t>(i)].dof[0] >= 360.0f) c[static_cast<size_t>(i)].dof[0] -= 360.0f;
    q.addhvinit(&c[static_cast<size_t>(i)]);
    double sum = 0;
    for (int j = 0; j < aminoheavy[11][0]; j++)
        sum += std::pow(fatest::dist(a[static_cast<size_t>(i)].pthv()[j], c[static_cast<size_t>(i)].pthv()[j]), 2);
    // The superposition can only lower the RMSD of the unmoved frame.
    const double unmoved = std::sqrt(sum / total);
    EXPECT_LE(heavyrmsd(a, c), unmoved + 1e-6);
    EXPECT_GT(heavyrmsd(a, c), 0.9 * unmoved);
}

// A real chain the statistics never saw, its side chains turned to random
// chi angles: a seeded run of the side-chain moves lowers the total strictly
// and brings the heavy atoms back toward the native.
TEST(QuendralFullAtomMoves, SeededSideChainRunLowersTotalAndRmsd)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> native = startmodel(file);
    const int n = static_cast<int>(native.size());
    mcengine e(file, n);
    if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *e.q;
    std::vector<residueatoms> m = native;
    PlantSeeds(2026);
    SelectStream(1);
    for (residueatoms& r : m) {
        const int aa = r.aaind;
        for (int c = 0; c < std::min(numdof[aa][0], 4); c++) r.dof[c] = static_cast<float>(360 * Random());
        q.addhvinit(&r);
    }
    const double e0 = q.fcalcrmsdenergy(m.data(), n, false);
    const double r0 = heavyrmsd(m, native);
    double ecur = e0;
    PlantSeeds(7);
    SelectStream(1);
    for (int step = 0; step < 4000; step++) {
        double enew;
        int acc = step % 2 ? q.fmovementkpr(m.data(), n, ecur, &enew, true)
                           : q.fmovementkai(m.data(), n, ecur, &enew, true);
        if (acc) ecur = enew;
    }
    const double r1 = heavyrmsd(m, native);
    std::printf("total %.3f -> %.3f, heavy-atom RMSD %.3f -> %.3f A\n", e0, ecur, r0, r1);
    EXPECT_LT(ecur, e0);
    EXPECT_GT(r0, 2.0);
    EXPECT_LT(r1, r0 - 0.5);
}

// Chain breaks and cis peptides on a real chain (1EZ4 A, residues 80-160:
// 99-108 missing, Asn 138 - Pro 139 cis): every full-atom backbone move,
// forced, and the sweep keep the values that place residue 109 from residue
// 98 bit for bit, the gap's width, the cis peptide within 30 degrees of 0 and
// every proline's phi negative.
TEST(QuendralFullAtomMoves, BackboneMovesKeepTheGapTheCisPeptideAndProlines)
{
    const char* file = "brk_1ez4_A.pdb";
    constexpr int gapat = 19;  // residue 109, the first after the gap
    constexpr int cisat = 49;  // Pro 139, after the cis peptide bond
    std::vector<residueatoms> start = startmodel(file);
    const int n = static_cast<int>(start.size());
    ASSERT_EQ(n, 71);
    std::vector<int> resno;
    for (const fatest::realresidue& r : fatest::loadfullatom(fatest::testdata(file))) resno.push_back(r.resno);
    ASSERT_EQ(static_cast<int>(resno.size()), n);
    ASSERT_EQ(resno[gapat], 109);
    const double gap = fatest::dist(start[gapat - 1].pthv()[2], start[gapat].pthv()[0]);
    ASSERT_GT(gap, 7.0);
    const residueatoms read = start[gapat];
    auto check = [&](const std::vector<residueatoms>& m, const Quendral& q, const char* what, int step) {
        const residueatoms& r = m[gapat];
        ASSERT_EQ(std::memcmp(r.tor, read.tor, 2 * sizeof(float)), 0) << what << " step " << step;
        ASSERT_EQ(r.leng[0], read.leng[0]) << what << " step " << step;
        ASSERT_EQ(std::memcmp(r.angl, read.angl, 2 * sizeof(float)), 0) << what << " step " << step;
        ASSERT_NEAR(fatest::dist(m[gapat - 1].pthv()[2], r.pthv()[0]), gap, 1e-3) << what << " step " << step;
        double w = m[cisat].tor[1] > 180 ? m[cisat].tor[1] - 360 : m[cisat].tor[1];
        ASSERT_LT(std::fabs(w), 30.0) << what << " step " << step;
        for (int i : q.prolines) ASSERT_GE(m[i].tor[2], 180.0f) << what << " proline " << i << " step " << step;
    };
    mcengine e(file, n);
    if (!e.ready) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *e.q;
    ASSERT_EQ(q.marklinks(start.data(), n, resno.data()), 1);
    ASSERT_EQ(q.breaklinks[0], gapat);
    ASSERT_TRUE(q.iscis(cisat));
    ASSERT_EQ(q.prolines.size(), 3u);
    PlantSeeds(77);
    SelectStream(4);
    for (const movecase& mv : famoves) {
        if (!std::strcmp(mv.name, "kai") || !std::strcmp(mv.name, "kpr") || !std::strcmp(mv.name, "hyd")) continue;
        SCOPED_TRACE(mv.name);
        std::vector<residueatoms> m = start;
        double ecur = q.fcalcrmsdenergy(m.data(), n, false);
        for (int step = 0; step < 250; step++) {
            double enew;
            // Every third step accepts any trial, so that moves at the gap
            // and at the cis peptide are tried, not only the good ones.
            if (!(q.*mv.move)(m.data(), n, step % 3 == 0 ? 1e300 : ecur, &enew, true)) continue;
            ecur = enew;
            check(m, q, mv.name, step);
        }
    }
    std::vector<residueatoms> m = start;
    double ecur = q.fcalcrmsdenergy(m.data(), n, false);
    PlantSeeds(78);
    SelectStream(4);
    int accepted = 0;
    for (int step = 0; step < 1000; step++) {
        double enew;
        int type;
        if (!q.fmcfragsweepcom(m.data(), n, ecur, &enew, &type)) continue;
        ecur = enew;
        accepted++;
        check(m, q, "sweep", step);
    }
    EXPECT_GT(accepted, 50);
}
