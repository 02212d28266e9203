// Full-atom total energy on real chains: incremental evaluations after
// random side-chain, backbone-torsion and rigid changes equal full
// evaluations of the same model in a second engine; every term is unchanged
// by an exact rigid motion; the total is the weighted sum of its stored
// components; and the native side chains score lower than random library
// rotamers on the same backbone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/CommonPara.h"
#include "engine/faenergyfixture.h"

using namespace faenergytest;

namespace {

bool close(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Slots whose counts the full-atom terms keep.
const int countslots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27};

void expectsame(const Quendral& inc, const Quendral& full, double ei, double ef, int step)
{
    for (int k : countslots) EXPECT_EQ(inc.termnum[k], full.termnum[k]) << "step " << step << " slot " << k;
    for (int k = 0; k <= 31; k++)
        EXPECT_TRUE(close(inc.termene[k], full.termene[k], 1e-9))
            << "step " << step << " slot " << k << ": " << inc.termene[k] << " " << full.termene[k];
    for (int k = 0; k < NUMENE; k++)
        EXPECT_TRUE(close(inc.ene[k], full.ene[k], 1e-9))
            << "step " << step << " component " << k << ": " << inc.ene[k] << " " << full.ene[k];
    EXPECT_TRUE(close(ei, ef, 1e-9)) << "step " << step << ": " << ei << " " << ef;
}

// Side-chain pair flags of residue i: groups 1 and 3 of (a, i), 2 and 3 of (i, b).
void flagsidechain(Quendral& q, int n, int i)
{
    for (int a = 0; a < i; a++) q.pairat(a, i).chg[1] = q.pairat(a, i).chg[3] = 1;
    for (int b = i + 1; b < n; b++) q.pairat(i, b).chg[2] = q.pairat(i, b).chg[3] = 1;
}

// Atoms placed anew are put back on the 2^-10 grid, so that later rigid
// translations stay exact.
void regrid(residueatoms& r)
{
    for (auto& p : r.atompos)
        for (float& x : p) x = static_cast<float>(std::round(x * 1024.0) / 1024.0);
}

void flagpair(Quendral& q, int a, int b)
{
    if (a > b) std::swap(a, b);
    for (int g = 0; g < 4; g++) q.pairat(a, b).chg[g] = 1;
}

}  // namespace

// Random full-atom changes with a fixed seed; after each one the engine
// that scores incrementally (with the recompute flags of the change) and a
// second engine that scores the same model from scratch agree.
TEST(QuendralFullAtomTotal, IncrementalEqualsFullOverRandomChanges)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = realmodel(file);
    const int n = static_cast<int>(m.size());
    ASSERT_GT(n, 100);
    quantize(m);
    faengine inc(file, n), full(file, n);
    if (!inc.haskb) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& qi = *inc.q;
    Quendral& qf = *full.q;
    qi.fcalcrmsdenergy(m.data(), n, false);
    ParseSeq ps;
    std::mt19937 rng(20261213);
    auto uniform = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    int kinds[4] = {0, 0, 0, 0};
    for (int step = 0; step < 240; step++) {
        int kind = uniform(4);
        if (kind == 0 || kind == 1) {
            // One chi from the table, or every chi from a library rotamer.
            int i = uniform(n);
            int aa = m[i].aaind;
            if (numdof[aa][0] == 0) continue;
            if (kind == 0) {
                int c = uniform(std::min(numdof[aa][0], 4));
                m[i].dof[c] = static_cast<float>(uniform(3600)) / 10.0f;
                qi.termchg[8 + c][i] = 1;
            } else {
                int p = std::min(71, static_cast<int>(m[i].dih[0] / 5)), s = std::min(71, static_cast<int>(m[i].dih[1] / 5));
                const ttdoflist* cell = qi.rotlib[aa][p][s];
                ASSERT_NE(cell, nullptr);
                const ttdoflist& rec = cell[uniform(numaa[aa])];
                for (int d = 0; d < numdof[aa][0]; d++) m[i].dof[d] = rec.dof[d];
                for (int k = 8; k <= 11; k++) qi.termchg[k][i] = 1;
            }
            qi.addhvinit(&m[i]);
            regrid(m[i]);
            flagsidechain(qi, n, i);
        } else if (kind == 2) {
            // phi or psi of residue i, the chain rebuilt from there on. Atoms
            // past the change move rigidly in exact arithmetic but are
            // rounded anew, so everything they take part in is flagged.
            int i = 1 + uniform(n - 2);
            bool phi = uniform(2) == 0;
            float v = static_cast<float>(uniform(3600)) / 10.0f;
            int from = phi ? i : i + 1;
            if (phi) m[i].tor[2] = v;
            else m[i + 1].tor[0] = v;
            ps.tor2strp2(m.data(), n, from);
            for (int r = from; r < n; r++) qi.addhvinit(&m[r]);
            // The rebuild re-places O(from - 1) too (through psi), off the grid.
            for (int r = from - 1; r < n; r++) regrid(m[r]);
            qi.termchg[7][i] = 1;
            for (int r = from; r < n; r++) {
                qi.termchg[6][r] = qi.termchg[0][r] = 1;
                qi.termchg[7][r] = 1;
            }
            for (int a = 0; a < n; a++)
                for (int b = std::max(a + 1, from - 1); b < n; b++) flagpair(qi, a, b);
        } else {
            // A segment translated by multiples of 2^-10 angstrom (exact in
            // float), its links re-measured.
            int s = 1 + uniform(n - 3);
            int e = std::min(n - 2, s + uniform(5));
            float t[3];
            for (float& x : t) x = static_cast<float>(uniform(1025) - 512) / 1024.0f;
            for (int r = s; r <= e; r++)
                for (auto& p : m[r].atompos)
                    for (int x = 0; x < 3; x++) p[x] += t[x];
            ps.str2torp(m.data(), n, s, e + 1);
            for (int r = s; r <= e + 1; r++)
                for (int k = 0; k <= 7; k++) qi.termchg[k][r] = 1;
            qi.termchg[7][s - 1] = 1;
            for (int a = 0; a < n; a++)
                for (int b = a + 1; b < n; b++)
                    if ((a >= s && a <= e) != (b >= s && b <= e)) flagpair(qi, a, b);
        }
        kinds[kind]++;
        std::vector<residueatoms> copy = m;
        double ei = qi.fcalcrmsdenergy(m.data(), n, true);
        double ef = qf.fcalcrmsdenergy(copy.data(), n, false);
        SCOPED_TRACE(kind);
        expectsame(qi, qf, ei, ef, step);
        if (::testing::Test::HasFailure()) {
            for (int a = 0; a + 1 < n; a++)
                for (int b = a + 1; b < n; b++)
                    for (int k = 0; k < 12; k++)
                        if (qi.pairat(a, b).ene[k] != qf.pairat(a, b).ene[k])
                            printf("pair %d %d k %d %.10f %.10f\n", a, b, k, qi.pairat(a, b).ene[k], qf.pairat(a, b).ene[k]);
            break;
        }
        for (int a = 0; a + 1 < n; a++)
            for (int b = a + 1; b < n; b++)
                for (int g = 0; g < 4; g++) ASSERT_EQ(qi.pairat(a, b).chg[g], 0);
    }
    for (int k = 0; k < 4; k++) EXPECT_GT(kinds[k], 20) << "change kind " << k;
}

// A proper rotation (x, y, z) -> (-z, -x, y) and a translation by multiples
// of 2^-10, exact in float on quantized coordinates: every component and
// every count is unchanged.
TEST(QuendralFullAtomTotal, RigidMotionLeavesEveryTermUnchanged)
{
    for (const char* file : {"eng_d1crj.pdb", "eng_1gv0_A.pdb"}) {
        SCOPED_TRACE(file);
        std::vector<residueatoms> m = realmodel(file);
        const int n = static_cast<int>(m.size());
        quantize(m);
        faengine w(file, n);
        if (!w.haskb) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        Quendral& q = *w.q;
        double e0 = q.fcalcrmsdenergy(m.data(), n, false);
        double ene0[NUMENE];
        int num0[NUMSLOT];
        std::copy(q.ene, q.ene + NUMENE, ene0);
        std::copy(q.termnum, q.termnum + NUMSLOT, num0);
        for (residueatoms& r : m)
            for (auto& p : r.atompos) {
                float x = p[0], y = p[1], z = p[2];
                p[0] = -z + 40.5f;
                p[1] = -x - 27.25f;
                p[2] = y + 13.0f;
            }
        double e1 = q.fcalcrmsdenergy(m.data(), n, false);
        EXPECT_TRUE(close(e0, e1, 1e-9)) << e0 << " " << e1;
        for (int k = 0; k < NUMENE; k++) EXPECT_TRUE(close(ene0[k], q.ene[k], 1e-9)) << "component " << k;
        for (int k : countslots) EXPECT_EQ(num0[k], q.termnum[k]) << "slot " << k;
        // A real chain has restraints, clashes-free contacts and H-bonds to lose.
        EXPECT_LT(q.ene[18], 0.0);
        EXPECT_LT(q.ene[6], 0.0);
    }
}

// The total is the sum of the stored components, and each component is its
// term's result under the stated weight.
TEST(QuendralFullAtomTotal, TotalIsTheWeightedSumOfItsComponents)
{
    const char* file = "eng_1gv0_A.pdb";
    std::vector<residueatoms> m = realmodel(file);
    const int n = static_cast<int>(m.size());
    faengine w(file, n);
    if (!w.haskb) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Quendral& q = *w.q;
    double e = q.fcalcrmsdenergy(m.data(), n, false);
    double sum = 0.0;
    for (int k = 0; k < 20; k++) sum += q.ene[k];
    EXPECT_TRUE(close(e, sum, 1e-12)) << e << " " << sum;
    for (int k : {7, 8, 9}) EXPECT_EQ(q.ene[k], 0.0);
    for (int k = 20; k < NUMENE; k++) EXPECT_EQ(q.ene[k], 0.0);
    const int* t = q.termnum;
    const double* te = q.termene;
    EXPECT_EQ(q.ene[1], 5.0 * (t[0] + t[1] + t[2] + t[14]));
    EXPECT_EQ(q.ene[11], te[0] + te[1] + te[2] + te[14]);
    EXPECT_EQ(q.ene[2], 5.0 * (t[3] + t[4] + t[5] + t[6]));
    EXPECT_EQ(q.ene[12], 20.0 * (te[3] + te[4] + te[5] + te[6]));
    EXPECT_EQ(q.ene[3], t[20] + t[21] + t[22] + t[23]);
    EXPECT_EQ(q.ene[13], 2.0 * (te[20] + te[21] + te[22] + te[23]));
    EXPECT_EQ(q.ene[17], t[25] + t[26] + t[27]);
    EXPECT_EQ(q.ene[18], 10.0 * (te[24] + te[25] + te[26] + te[27]));
    EXPECT_EQ(q.ene[19], te[28] + te[29] + te[30] + te[31]);
    EXPECT_EQ(q.ene[5], t[8] + t[9] + t[10] + t[11]);
    EXPECT_EQ(q.ene[15], te[8] + te[9] + te[10] + te[11]);
    EXPECT_EQ(q.ene[10], 0.5 * te[12]);
    EXPECT_EQ(q.ene[4], 5.0 * t[13]);
    EXPECT_EQ(q.ene[14], te[7]);
    EXPECT_EQ(q.ene[16], q.fenergydisulfide(m.data(), n));
    EXPECT_EQ(t[24], 0);  // backbone-backbone pairs never count H-bonds
    EXPECT_EQ(t[12], n);  // every residue shares a pair
    double s1, s2;
    std::vector<residueatoms> copy = m;
    int ch = q.energyhbondnhoc2(copy.data(), n, &s1, &s2);
    EXPECT_EQ(q.ene[6], 5.0 * ch - 2.0 * s2 - s1);
    EXPECT_EQ(q.ene[0], q.fenergyinitcontact(copy.data(), n));
    EXPECT_EQ(q.ene[0], 0.0);  // the model keeps the reference's CA trace
}

// On real chains the native side chains score lower than the same backbone
// with every side chain turned to a random rotamer of its library cell.
TEST(QuendralFullAtomTotal, NativeSideChainsScoreBelowRandomRotamers)
{
    for (const char* file : {"eng_d1crj.pdb", "eng_1gv0_A.pdb", "1taw_A.pdb"}) {
        SCOPED_TRACE(file);
        std::vector<residueatoms> m = realmodel(file);
        const int n = static_cast<int>(m.size());
        faengine w(file, n);
        if (!w.haskb) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
        Quendral& q = *w.q;
        double native = q.fcalcrmsdenergy(m.data(), n, false);
        std::mt19937 rng(7);
        for (int trial = 0; trial < 3; trial++) {
            std::vector<residueatoms> r = m;
            for (residueatoms& x : r) {
                int aa = x.aaind;
                if (numaa[aa] == 0) continue;
                const ttdoflist* cell = q.rotlib[aa][std::min(71, (int)(x.dih[0] / 5))][std::min(71, (int)(x.dih[1] / 5))];
                ASSERT_NE(cell, nullptr);
                const ttdoflist& rec = cell[rng() % static_cast<unsigned>(numaa[aa])];
                for (int d = 0; d < numdof[aa][0]; d++) x.dof[d] = rec.dof[d];
                q.addhvinit(&x);
            }
            double e = q.fcalcrmsdenergy(r.data(), n, false);
            EXPECT_LT(native, e) << "trial " << trial;
        }
    }
}
