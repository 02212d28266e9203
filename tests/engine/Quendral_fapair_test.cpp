// Full-atom pair energy: the pruned evaluation equals a plain visit of every
// atom pair bit for bit (records and slot totals) on real and crowded
// models; single atom pairs at the edges of the clash, bin and box rules;
// the hydrogen clash variant and the solvation pair function.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "engine/faenergyfixture.h"

using namespace faenergytest;

namespace {

// Slot totals of a plain visit: residue a, atom s, residue b, atom t, every
// pair, no pruning; records into `rec` (n x n).
struct plainresult {
    int num[8] = {};
    double ene[12] = {};
    std::vector<pairrec> rec;
};

plainresult plainpair(Quendral& q, const std::vector<residueatoms>& m)
{
    const int n = static_cast<int>(m.size());
    plainresult r;
    r.rec.assign(static_cast<size_t>(n) * n, pairrec{});
    for (int a = 0; a + 1 < n; a++) {
        const int aa = m[a].aaind;
        for (int s = 0; s < aminoheavy[aa][0]; s++) {
            const int ta = Tab5[aa][aminoheavy[aa][1 + s]];
            for (int b = a + 1; b < n; b++) {
                const int ab = m[b].aaind;
                pairrec& rec = r.rec[static_cast<size_t>(a) * n + b];
                for (int t = 0; t < aminoheavy[ab][0]; t++) {
                    const int tb = Tab5[ab][aminoheavy[ab][1 + t]];
                    const float* p = m[a].pthv()[s];
                    const float* o = m[b].pthv()[t];
                    double dx = (double)p[0] - (double)o[0], dy = (double)p[1] - (double)o[1],
                           dz = (double)p[2] - (double)o[2];
                    if (!(std::fabs(dx) <= 15 && std::fabs(dy) <= 15 && std::fabs(dz) <= 15)) continue;
                    int g = 2 * (s >= 5) + (t >= 5);
                    double d2 = dx * dx + dy * dy + dz * dz;
                    double c = q.pairdist[ta][tb];
                    if (d2 < c) {
                        double e = d2 >= 1 ? c - d2 : (c - 1) / std::max(d2, 0.01);
                        rec.ene[g] += e;
                        rec.num[g]++;
                        r.ene[g] += e;
                        r.num[g]++;
                    }
                    if (!(d2 <= 225)) continue;
                    double d = std::sqrt(d2);
                    int bin = (int)(d * 2);
                    if (bin >= 30) continue;
                    rec.ene[4 + g] += q.pairpot[ta][tb][bin];
                    r.ene[4 + g] += q.pairpot[ta][tb][bin];
                    if (d > 5) continue;
                    bool cys = (ta == 10 && tb == 11) || (ta == 11 && tb == 10);
                    double e = cys ? 2.5 * q.bf.enelj(amberatom[ta], amberatom[tb], d, 2.5)
                                   : q.bf.enelj(amberatom[ta], amberatom[tb], d);
                    rec.ene[8 + g] += e;
                    r.ene[8 + g] += e;
                    if (d > 3.5 || g == 0) continue;
                    int h = q.energyhb(m[a], m[b], s, t, s >= 5, t >= 5) + q.energyhb(m[b], m[a], t, s, t >= 5, s >= 5);
                    rec.num[4 + g] -= h;
                    r.num[4 + g] -= h;
                }
            }
        }
    }
    return r;
}

void expectplain(Quendral& q, std::vector<residueatoms>& m)
{
    const int n = static_cast<int>(m.size());
    double out[4];
    int clashes = q.fenergypairaa(m.data(), n, out, false);
    plainresult p = plainpair(q, m);
    for (int k = 0; k < 8; k++) EXPECT_EQ(q.termnum[20 + k], p.num[k]) << "count " << k;
    for (int k = 0; k < 12; k++) EXPECT_EQ(q.termene[20 + k], p.ene[k]) << "energy " << k;
    EXPECT_EQ(clashes, p.num[0] + p.num[1] + p.num[2] + p.num[3]);
    for (int a = 0; a + 1 < n; a++)
        for (int b = a + 1; b < n; b++) {
            const pairrec& x = q.pairat(a, b);
            const pairrec& y = p.rec[static_cast<size_t>(a) * n + b];
            ASSERT_EQ(std::memcmp(x.ene, y.ene, sizeof(double) * 12), 0) << a << " " << b;
            ASSERT_EQ(std::memcmp(x.num, y.num, sizeof(int32_t) * 8), 0) << a << " " << b;
        }
    // The incremental evaluation recomputes the flagged groups of each
    // record with its own kernel: flag a mix of groups (every group of some
    // records, some of others, none of the rest) and the records and slots
    // keep every bit of the plain visit.
    for (int a = 0; a + 1 < n; a++)
        for (int b = a + 1; b < n; b++)
            for (int g = 0; g < 4; g++) q.pairat(a, b).chg[g] = (a + b) % 5 == 0 || (a * 7 + b + g) % 3 == 0;
    clashes = q.fenergypairaa(m.data(), n, out, true);
    EXPECT_EQ(clashes, p.num[0] + p.num[1] + p.num[2] + p.num[3]);
    for (int k = 0; k < 8; k++) EXPECT_EQ(q.termnum[20 + k], p.num[k]) << "incremental count " << k;
    for (int k = 0; k < 12; k++) EXPECT_EQ(q.termene[20 + k], p.ene[k]) << "incremental energy " << k;
    for (int a = 0; a + 1 < n; a++)
        for (int b = a + 1; b < n; b++) {
            const pairrec& x = q.pairat(a, b);
            const pairrec& y = p.rec[static_cast<size_t>(a) * n + b];
            ASSERT_EQ(std::memcmp(x.ene, y.ene, sizeof(double) * 12), 0) << "incremental " << a << " " << b;
            ASSERT_EQ(std::memcmp(x.num, y.num, sizeof(int32_t) * 8), 0) << "incremental " << a << " " << b;
            ASSERT_EQ(x.chg[0] | x.chg[1] | x.chg[2] | x.chg[3], 0);
        }
}

}  // namespace

// Real chains, the same chain squeezed to 60 % (many clashes and H-bond
// candidates), and a chain with one residue's coordinates not a number.
TEST(QuendralFullAtomPair, PrunedEqualsPlainVisitBitwise)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = realmodel(file);
    const int n = static_cast<int>(m.size());
    faengine w(file, n);
    if (!w.haskb) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    {
        SCOPED_TRACE("native");
        expectplain(*w.q, m);
        EXPECT_LT(w.q->termnum[26] + w.q->termnum[25] + w.q->termnum[27], 0);
        EXPECT_EQ(w.q->termnum[24], 0);
    }
    {
        SCOPED_TRACE("squeezed");
        std::vector<residueatoms> s = m;
        for (auto& r : s)
            for (auto& p : r.atompos)
                for (float& x : p) x *= 0.6f;
        expectplain(*w.q, s);
        EXPECT_GT(w.q->termnum[20], 100);
    }
    {
        SCOPED_TRACE("not a number");
        std::vector<residueatoms> s = m;
        for (auto& p : s[40].atompos) p[1] = NAN;
        expectplain(*w.q, s);
    }
}

// One atom pair of two glycines, every other atom out of reach: clash, bin
// and box edges, and the same potential whatever the direction of the pair.
TEST(QuendralFullAtomPair, SingleAtomPairEdges)
{
    Quendral q;
    q.fsetinitialarray(2);
    // A table of our own: contact distance 9 A^2, potential = bin + 1.
    std::vector<float> dist(160, 9.0f);
    for (int t = 0; t < 160; t++) q.pairdist[t] = dist.data();
    std::vector<double> pot(30);
    for (int k = 0; k < 30; k++) pot[k] = k + 1;
    std::vector<double*> row(160, pot.data());
    std::vector<double**> table(160, row.data());
    q.pairpot = table.data();
    auto model = [&](double d, double ux, double uy, double uz) {
        std::vector<residueatoms> m(2);
        std::memset(m.data(), 0, sizeof(residueatoms) * 2);
        for (int r = 0; r < 2; r++) {
            m[r].aaind = 5;
            for (int k = 0; k < residueatoms::natompos; k++) {
                m[r].atompos[k][0] = (r == 0 ? -1000.0f : 1000.0f) - 50.0f * k;
                m[r].atompos[k][1] = 50.0f * k;
                m[r].atompos[k][2] = 0.0f;
            }
        }
        // CA of each residue: the pair under test.
        for (int x = 0; x < 3; x++) m[0].pthv()[1][x] = 0.0f;
        double len = std::sqrt(ux * ux + uy * uy + uz * uz);
        m[1].pthv()[1][0] = static_cast<float>(d * ux / len);
        m[1].pthv()[1][1] = static_cast<float>(d * uy / len);
        m[1].pthv()[1][2] = static_cast<float>(d * uz / len);
        return m;
    };
    struct {
        double d;
        int clashes;
        double clash, pot;
    } cases[] = {
        {0.05, 1, (9.0 - 1.0) / 0.01, 1},   // d2 below 0.01 scores as 0.1 A
        {1.0, 1, 8.0, 3},                   // d2 = 1: c - 1 by either branch
        {2.0, 1, 5.0, 5},
        {3.0, 0, 0.0, 7},                   // at the contact distance: no clash
        {14.75, 0, 0.0, 30},                // bin 29
        {15.0, 0, 0.0, 0},                  // bin 30: no potential
    };
    for (const auto& c : cases) {
        for (int dir = 0; dir < 2; dir++) {
            std::vector<residueatoms> m = dir == 0 ? model(c.d, 1, 0, 0) : model(c.d, 1, 1, 1);
            double out[4];
            int clashes = q.fenergypairaa(m.data(), 2, out, false);
            double d2 = 0;
            for (int x = 0; x < 3; x++) d2 += (double)m[1].pthv()[1][x] * m[1].pthv()[1][x];
            SCOPED_TRACE(testing::Message() << "d " << c.d << " direction " << dir << " d2 " << d2);
            // Along an axis the distances are exact and the listed values
            // hold; along the diagonal the same rules on the rounded d2.
            double d = std::sqrt(d2);
            int bin = static_cast<int>(d * 2);
            double clash = d2 < 9.0 ? (d2 >= 1.0 ? 9.0 - d2 : 8.0 / std::max(d2, 0.01)) : 0.0;
            EXPECT_EQ(clashes, d2 < 9.0 ? 1 : 0);
            EXPECT_EQ(out[0], clash);
            EXPECT_EQ(out[2], bin < 30 ? bin + 1.0 : 0.0);
            if (dir == 0) {
                EXPECT_EQ(clashes, c.clashes);
                EXPECT_NEAR(out[0], c.clash, 1e-4 * std::max(1.0, c.clash));
                EXPECT_EQ(out[2], c.pot);
            }
            EXPECT_EQ(out[1], 0.0);  // backbone pair: no H-bond count
            EXPECT_EQ(q.termnum[12], 2);
        }
    }
    // A pair 15.5 A apart along the diagonal passes the 15 A box on every
    // axis but lies beyond 15 A: nothing.
    std::vector<residueatoms> m = model(15.5, 1, 1, 1);
    double out[4];
    EXPECT_EQ(q.fenergypairaa(m.data(), 2, out, false), 0);
    EXPECT_EQ(out[2], 0.0);
    // One residue: no pairs, nothing flagged.
    EXPECT_EQ(q.fenergypairaa(m.data(), 1, out, false), 0);
    EXPECT_EQ(q.termnum[12], 0);
    for (double v : out) EXPECT_EQ(v, 0.0);
}

// Hydrogen clashes below 0.9 A and the solvation pair function.
TEST(QuendralFullAtomPair, HydrogenClashAndSolvationFunction)
{
    Quendral q;
    q.fsetinitialarray(2);
    std::vector<residueatoms> m(2);
    std::memset(m.data(), 0, sizeof(residueatoms) * 2);
    for (int r = 0; r < 2; r++) {
        m[r].aaind = 0;
        for (int k = 0; k < residueatoms::natompos; k++) {
            m[r].atompos[k][0] = 100.0f * (k + 1) * (r == 0 ? -1.0f : 1.0f);
            m[r].atompos[k][1] = 0.0f;
            m[r].atompos[k][2] = 0.0f;
        }
    }
    // Hydrogen slot 1 of residue 0 (slot 0, its amide H, takes no part) and
    // heavy slot 0 of residue 1, 0.5 A apart.
    m[0].pthd()[1][0] = 0.0f;
    m[1].pthv()[0][0] = 0.5f;
    double out[1];
    EXPECT_EQ(q.fenergypairaah(m.data(), 2, out, false), 1);
    EXPECT_NEAR(out[0], 0.81 / 0.25 - 1.0, 1e-12);
    EXPECT_EQ(q.termnum[34], 1);
    m[0].pthd()[0][0] = 0.4f;  // residue 0's amide H is never scored
    EXPECT_EQ(q.fenergypairaah(m.data(), 2, out, false), 1);

    const double* l1 = lksolve[3];
    const double* l2 = lksolve[7];
    double want = -std::exp(-0.25) * (l1[2] * l2[3] / l1[4] + l2[2] * l1[3] / l2[4]) /
                  ((l1[0] + l2[0]) * (l1[0] + l2[0]));
    EXPECT_DOUBLE_EQ(q.fenergylksolve(0.5, 3, 7), want);
}
