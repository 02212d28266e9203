// Rotamer statistics terms on small tables of our own: the nearest library
// rotamer with the two-fold symmetric chi angles, ARG's ignored fifth chi,
// cells and degrees at the edges, and the full and incremental chi terms.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "engine/Quendral.h"

namespace {

// Standard error printed while f runs.
template <class F>
std::string captureerr(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

residueatoms residue(int aa, std::vector<float> chi, float phi = 100.0f, float psi = 100.0f)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = static_cast<int8_t>(aa);
    for (size_t k = 0; k < chi.size(); k++) r.dof[k] = chi[k];
    r.dih[0] = phi;
    r.dih[1] = psi;
    return r;
}

// A library cell of numaa[aa] records: the ones given, then copies of the
// first (which never win: on a tie the earlier record does), scored 0.
std::vector<ttdoflist> cell(int aa, std::vector<std::vector<float>> chis)
{
    std::vector<ttdoflist> c(static_cast<size_t>(numaa[aa]));
    std::memset(c.data(), 0, sizeof(ttdoflist) * c.size());
    for (auto& r : c)
        for (size_t k = 0; k < chis[0].size(); k++) r.dof[k] = chis[0][k];
    for (size_t i = 0; i < chis.size(); i++) {
        for (size_t k = 0; k < chis[i].size(); k++) c[i].dof[k] = chis[i][k];
        c[i].probsc = static_cast<float>(i + 1);
    }
    return c;
}

}  // namespace

TEST(QuendralFullAtomRotamer, NearestRotamerWithSymmetricChi)
{
    struct {
        int aa;
        std::vector<float> chi;
        std::vector<std::vector<float>> lib;
        int want;
    } cases[] = {
        {2, {60, 10}, {{60, 100}, {60, 185}}, 1},      // ASP chi2 is two-fold: 175 counts 5
        {2, {65, 10}, {{240, 10}, {80, 10}}, 1},       // ASP chi1 is not: 175 stays 175
        {3, {60, 180, 10}, {{60, 180, 100}, {60, 180, 188}}, 1},  // GLU chi3
        {3, {60, 10, 0}, {{60, 185, 0}, {60, 80, 0}}, 1},         // GLU chi2 is not
        {4, {300, 90}, {{300, 150}, {300, 275}}, 1},   // PHE chi2
        {19, {300, 90}, {{300, 150}, {300, 275}}, 1},  // TYR chi2
        {9, {300, 170}, {{300, 350}, {300, 100}}, 1},  // LEU chi2 is not two-fold
        {14, {60, 180, 180, 180, 0}, {{60, 180, 180, 180, 170}, {60, 180, 180, 180, 0}}, 0},  // ARG chi5 ignored: tie, first wins
        {1, {355}, {{20}, {300}}, 0},                  // circular difference: 25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(aad3[c.aa]);
        Quendral q;
        std::vector<ttdoflist> lib = cell(c.aa, c.lib);
        q.rotlib[c.aa][20][20] = lib.data();
        residueatoms r = residue(c.aa, c.chi);
        EXPECT_EQ(q.calcindrot(20, 20, r), c.want);
    }
    Quendral q;
    EXPECT_EQ(q.calcindrot(20, 20, residue(0, {})), -1);  // ALA
    EXPECT_EQ(q.calcindrot(20, 20, residue(5, {})), -1);  // GLY
    EXPECT_EQ(q.calcindrot(20, 20, residue(9, {300, 170})), -1);  // no table lent
}

// The full term on its own tables: low-probability chi counts per chi slot,
// chi energies, nearest-rotamer scores; ALA and GLY score nothing; 359.9 and
// negative degrees; a phi of 360 is reported and scored in cell 71; then an
// incremental pass after one chi change equals a new full pass.
TEST(QuendralFullAtomRotamer, ChiTermsFullAndIncremental)
{
    const int leu = 9, val = 17;
    std::vector<float> probbuf(160 * 400, 0.5f), enebuf(160 * 400, 0.0f);
    std::vector<float*> prob(160), ene(160);
    for (int r = 0; r < 160; r++) {
        prob[r] = &probbuf[r * 400];
        ene[r] = &enebuf[r * 400];
        for (int d = 0; d < 400; d++) ene[r][d] = 0.001f * d + r;
    }
    prob[leu * 8 + 1][359] = 0.0001f;  // LEU chi2 at 359 degrees is rare
    prob[val * 8 + 0][0] = 0.0001f;    // VAL chi1 at 0 degrees too
    Quendral q;
    q.probdof = prob.data();
    q.enedof = ene.data();
    std::vector<ttdoflist> lleu = cell(leu, {{300, 170}, {180, 60}});
    std::vector<ttdoflist> lval = cell(val, {{175}});
    q.rotlib[leu][71][20] = lleu.data();
    q.rotlib[leu][20][20] = lleu.data();
    q.rotlib[val][20][20] = lval.data();
    std::vector<residueatoms> m = {residue(0, {}), residue(leu, {300.5f, 359.9f}), residue(5, {}),
                                   residue(val, {-3.0f}), residue(leu, {181, 61}, 360.0f, 100.0f)};
    const int n = static_cast<int>(m.size());
    q.fsetinitialarray(n);
    double out[2];
    int count = 0;
    std::string err = captureerr([&]() { count = q.fenergyrotout(m.data(), n, out, false); });
    EXPECT_EQ(err, "f 4 72 20 360.00000 100.00000\n");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(q.termnum[9], 1);
    EXPECT_EQ(q.termres[9][1], 1);
    EXPECT_EQ(q.termnum[8], 1);
    EXPECT_EQ(q.termres[8][3], 1);
    for (int k = 8; k <= 12; k++) {
        EXPECT_EQ(q.termval[k][0], 0.0);
        EXPECT_EQ(q.termval[k][2], 0.0);
    }
    EXPECT_FLOAT_EQ(q.termval[9][1], 0.001f * 359 + leu * 8 + 1);
    EXPECT_FLOAT_EQ(q.termval[8][3], 0.001f * 0 + val * 8);
    EXPECT_EQ(q.termval[12][1], -1.0);  // nearest: the first record
    EXPECT_EQ(q.termval[12][3], -1.0);
    EXPECT_EQ(q.termval[12][4], -2.0);  // cell 71 (phi 360), second record
    EXPECT_DOUBLE_EQ(out[1], -4.0);
    EXPECT_DOUBLE_EQ(out[0], q.termene[8] + q.termene[9] + q.termene[10] + q.termene[11]);

    // One chi changed and flagged: the incremental pass equals a full one.
    m[1].dof[1] = 170.0f;
    q.termchg[9][1] = 1;
    double inc[2];
    int ci = q.fenergyrotout(m.data(), n, inc, true);
    EXPECT_EQ(q.termchg[9][1], 0);
    Quendral f;
    f.probdof = prob.data();
    f.enedof = ene.data();
    f.rotlib[leu][71][20] = lleu.data();
    f.rotlib[leu][20][20] = lleu.data();
    f.rotlib[val][20][20] = lval.data();
    f.fsetinitialarray(n);
    double full[2];
    int cf = 0;
    captureerr([&]() { cf = f.fenergyrotout(m.data(), n, full, false); });
    EXPECT_EQ(ci, cf);
    EXPECT_EQ(ci, 1);
    EXPECT_NEAR(inc[0], full[0], 1e-9);
    EXPECT_EQ(inc[1], full[1]);
    // Without tables every residue scores 0.
    Quendral none;
    none.fsetinitialarray(n);
    captureerr([&]() { EXPECT_EQ(none.fenergyrotout(m.data(), n, out, false), 0); });
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}
