// Library-match terms on tables lent by the test: the bins of chi values at
// their edges, the chi pairs of each type, and the two rotamer distances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

namespace {

// enedof[row][d] = row * 1000 + d; dofpair[e][x][y] = e * 10000 + x * 100 + y.
struct chitables {
    // Tests Vostrim's library-match terms on tables owned by the test. chitables fills the
    // single-chi rows and pair matrices with values encoding their own indices, so any returned
    // sum names the cells read. lend points the Vostrim at them, so the tables must outlive every
    // call. Single-chi rows are type * 8 plus chi index, and pair rows are type * 8 plus the
    // second chi's index. enesoldiff and enessediff are checked directly on residueatoms and
    // ttdoflist records.
    std::vector<float> dof;
    std::vector<float*> dofrows;
    std::vector<float> pair;
    std::vector<float*> pairrows;
    std::vector<float**> pairentries;
    // The constructor sizes 160 rows of 400 single-chi values and 160 entries of 36 by 36 pair
    // values once; dofrows and pairrows then point into these flat vectors.
    chitables() : dof(160 * 400), dofrows(160), pair(160 * 36 * 36), pairrows(160 * 36), pairentries(160)
    {
        for (int r = 0; r < 160; r++) {
            dofrows[r] = dof.data() + r * 400;
            for (int d = 0; d < 400; d++) dofrows[r][d] = (float)(r * 1000 + d);
            pairentries[r] = pairrows.data() + r * 36;
            for (int x = 0; x < 36; x++) {
                pairrows[r * 36 + x] = pair.data() + (r * 36 + x) * 36;
                for (int y = 0; y < 36; y++) pairrows[r * 36 + x][y] = (float)(r * 10000 + x * 100 + y);
            }
        }
    }
    void lend(Vostrim& v)
    {
        v.enedof = dofrows.data();
        v.dofpair = pairentries.data();
    }
};

residueatoms residue(int aa, std::vector<float> chi)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = (int8_t)aa;
    for (size_t k = 0; k < chi.size(); k++) r.dof[k] = chi[k];
    return r;
}

TEST(VostrimLibmatch, ChiTermsReadTheirBins)
{
    chitables t;
    Vostrim v;
    // Before lend, both terms return 0, even for a type with chi.
    EXPECT_EQ(v.eneprobdof(residue(3, {60, 70, 80})), 0.0);   // no tables yet
    EXPECT_EQ(v.enecondprob(residue(3, {60, 70, 80})), 0.0);
    t.lend(v);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct degreecase {
        float chi;
        int bin;
    } degrees[] = {{359.9f, 359}, {400.0f, 359}, {-0.5f, 0}, {0.0f, 0}, {59.99f, 59}, {nan, 0}};
    for (const degreecase& c : degrees)
        EXPECT_EQ(v.eneprobdof(residue(15, {c.chi})), 15 * 8 * 1000 + c.bin) << c.chi;   // SER chi1

    struct paircase {
        float a, b;
        int x, y;
    } pairs[] = {{365.0f, 20.0f, 0, 2}, {-15.0f, 359.0f, 0, 35}, {-5.0f, 355.5f, 0, 35}, {nan, 100.0f, 0, 10}};
    for (const paircase& c : pairs)   // ASP chi1-chi2
        EXPECT_EQ(v.enecondprob(residue(2, {c.a, c.b})), (2 * 8 + 1) * 10000 + c.x * 100 + c.y) << c.a;

    // Types without chi give 0 from both; one chi gives no pair.
    for (int aa : {0, 5}) {
        EXPECT_EQ(v.eneprobdof(residue(aa, {10, 20})), 0.0);
        EXPECT_EQ(v.enecondprob(residue(aa, {10, 20})), 0.0);
    }
    for (int aa : {1, 15, 16, 17}) EXPECT_EQ(v.enecondprob(residue(aa, {10, 20})), 0.0);
    // LYS sums its four chi and three pairs; ARG leaves out chi 5 and the 4-5 pair.
    std::vector<float> chi = {15, 25, 35, 45, 55};
    double dof8 = 0, pair8 = 0, dof14 = 0, pair14 = 0;
    // LYS chi1 of 15 reads 8 * 8 * 1000 + 0 * 1000 + 15 = 64015. Pair k reads row type * 8 + k at
    // bins chi[k-1] / 10 and chi[k] / 10, so 15 and 25 give bins 1 and 2.
    for (int k = 0; k < 4; k++) dof8 += 8 * 8 * 1000 + k * 1000 + chi[k], dof14 += 14 * 8 * 1000 + k * 1000 + chi[k];
    for (int k = 1; k < 4; k++) {
        pair8 += (8 * 8 + k) * 10000 + (int)(chi[k - 1] / 10) * 100 + (int)(chi[k] / 10);
        pair14 += (14 * 8 + k) * 10000 + (int)(chi[k - 1] / 10) * 100 + (int)(chi[k] / 10);
    }
    EXPECT_EQ(v.eneprobdof(residue(8, chi)), dof8);
    EXPECT_EQ(v.enecondprob(residue(8, chi)), pair8);
    EXPECT_EQ(v.eneprobdof(residue(14, chi)), dof14);
    EXPECT_EQ(v.enecondprob(residue(14, chi)), pair14);
}

TEST(VostrimLibmatch, RotamerDistances)
{
    Vostrim v;
    residueatoms r = residue(3, {});
    ttdoflist rot;
    std::memset(&rot, 0, sizeof rot);
    r.solve = 0.75f;
    rot.solve = 0.25f;
    // The solvent distance is the absolute difference, |0.75 - 0.25| = 0.5, and zero for equal
    // values.
    EXPECT_DOUBLE_EQ(v.enesoldiff(r, rot), 0.5);
    rot.solve = 0.75f;
    EXPECT_EQ(v.enesoldiff(r, rot), 0.0);
    const float a[3] = {0.5f, 0.25f, 0.25f}, b[3] = {0.2f, 0.65f, 0.15f};
    std::memcpy(r.ssprob, a, sizeof a);
    std::memcpy(rot.ssprob, a, sizeof a);
    EXPECT_EQ(v.enessediff(r, rot), 0.0);
    std::memcpy(rot.ssprob, b, sizeof b);
    // The secondary-structure distance is Euclidean over the three probabilities: differences of
    // 0.3, 0.4 and 0.1 give sqrt(0.26).
    EXPECT_NEAR(v.enessediff(r, rot), std::sqrt(0.09 + 0.16 + 0.01), 1e-6);
}

}  // namespace
