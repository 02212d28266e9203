// First placement and packing pass on real chains: the pass never raises a
// visited residue's packing score, the first placement does not depend on
// the neighbours' side chains, ties go to the first library record, and a
// search always ends on a record of the cell.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CommonPara.h"
#include "packtest.h"

namespace {

using packtest::samebytes;

// Residues in the visiting order of one packing pass.
std::vector<int> visitorder(const std::vector<residueatoms>& m, bool forward)
{
    std::vector<int> order;
    int n = (int)m.size();
    for (int t = 19; t >= 0; t--) {
        int type = aalengthindex[t];
        if (type == 0 || type == 5) continue;
        for (int c = 0; c < n; c++) {
            int i = forward ? c : n - 1 - c;
            if (m[i].aaind == type) order.push_back(i);
        }
    }
    return order;
}

TEST(VostrimPacking, PassNeverRaisesAVisitedResiduesScore)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    for (const char* name : {"eng_d1crj.pdb", "1taw_A.pdb"}) {
        std::vector<residueatoms> m = packtest::preparemodel(v, name);
        int n = (int)m.size();
        ASSERT_GT(n, 0);
        v->addheavyinit8(m.data(), n);
        packtest::refresh(v, m);
        for (bool forward : {true, false}) {
            // The pass itself, and the same visits one at a time with the
            // score of each visited residue before and after.
            std::vector<residueatoms> whole = m;
            v->hvoneiter9(whole.data(), n, forward, nullptr);
            int changed = 0, lowered = 0;
            for (int i : visitorder(m, forward)) {
                double before = v->packscore(m.data(), n, i);
                residueatoms old = m[i];
                v->repackone(m.data(), n, i);
                double after = v->packscore(m.data(), n, i);
                EXPECT_LE(after, before) << name << " residue " << i;
                changed += !samebytes(old, m[i]);
                lowered += after < before;
                EXPECT_GE(m[i].rotind, 0);
            }
            for (int i = 0; i < n; i++) EXPECT_TRUE(samebytes(whole[i], m[i])) << name << " residue " << i;
            std::printf("%s %s pass: %d residues changed, %d scores lowered\n", name, forward ? "forward" : "backward",
                        changed, lowered);
            if (forward) {
                EXPECT_GT(lowered, 0) << name;   // the property is not vacuous
            }
        }
    }
}

// The first placement scores candidates against the neighbours' main chains
// only: the same choice whatever side chains the neighbours carry.
TEST(VostrimPacking, FirstPlacementIgnoresNeighbourSideChains)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<sctest::realresidue> native;
    std::vector<residueatoms> m = packtest::preparemodel(v, "eng_d1crj.pdb", &native);
    int n = (int)m.size();
    std::vector<residueatoms> a = m, b = m;
    // b starts from the native side chains (and dof garbage).
    for (int i = 0; i < n; i++) {
        for (int j = 4; j < residueatoms::nheavy; j++)
            for (int k = 0; k < 3; k++) b[i].pthv()[j][k] = native[i].r.pthv()[j][k];
        for (int k = 0; k < 10; k++) b[i].dof[k] = 17.0f * k;
    }
    v->addheavyinit8(a.data(), n);
    v->addheavyinit8(b.data(), n);
    for (int i = 0; i < n; i++) {
        int aa = m[i].aaind;
        if (aa == 5) {
            EXPECT_TRUE(samebytes(a[i], m[i])) << "GLY " << i << " is left as it was";
            continue;
        }
        EXPECT_EQ(a[i].rotind, b[i].rotind) << i;
        for (int k = 0; k < numdof[aa][0]; k++) EXPECT_EQ(a[i].dof[k], b[i].dof[k]) << i;
        for (int j = 4; j < aminoheavy[aa][0]; j++)
            for (int k = 0; k < 3; k++) EXPECT_EQ(a[i].pthv()[j][k], b[i].pthv()[j][k]) << i;
        // CB near the real CB (a wrong frame puts it angstroms away); ALA
        // keeps rotind -1; every other type a record.
        EXPECT_LT(sctest::dist(a[i].pthv()[4], native[i].r.pthv()[4]), 0.5) << i;
        if (aa == 0) {
            EXPECT_EQ(a[i].rotind, -1);
        } else {
            EXPECT_GE(a[i].rotind, 0);
            EXPECT_LT(a[i].rotind, numaa[aa]);
        }
        if (aa == 14) {
            EXPECT_EQ(a[i].dof[4], 180.0f);
        }
    }
}

// Temporarily rewritten library cell, restored when the object goes.
struct cellpatch {
    ttdoflist* cell;
    std::vector<ttdoflist> saved;
    cellpatch(ttdoflist* c, int count) : cell(c), saved(c, c + count) {}
    ~cellpatch() { std::copy(saved.begin(), saved.end(), cell); }
};

ttdoflist* cellof(Vostrim* v, const residueatoms& r)
{
    return v->rotlib[r.aaind][r.dihbin[0]][r.dihbin[1]];
}

// The first residue of a type past the chain start.
int pickresidue(const std::vector<residueatoms>& m, int type)
{
    for (size_t i = 5; i < m.size(); i++)
        if (m[i].aaind == type) return (int)i;
    return -1;
}

TEST(VostrimPacking, SearchOutcomesOnPatchedCells)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<residueatoms> m0 = packtest::preparemodel(v, "eng_d1crj.pdb");
    int n = (int)m0.size();
    v->addheavyinit8(m0.data(), n);
    packtest::refresh(v, m0);
    int i = pickresidue(m0, 8);   // LYS: 81 records
    ASSERT_GE(i, 0);
    int count = numaa[8];

    {
        // Every record of the cell the same: all tie, the current state
        // (the last record) ties too, and the first record is taken.
        std::vector<residueatoms> m = m0;
        cellpatch p(cellof(v, m[i]), count);
        for (int c = 1; c < count; c++) p.cell[c] = p.cell[0];
        for (int k = 0; k < numdof[8][0]; k++) m[i].dof[k] = p.cell[0].dof[k];
        v->addhvinit(&m[i]);
        m[i].rotind = count - 1;
        v->repackone(m.data(), n, i);
        EXPECT_EQ(m[i].rotind, 0) << "a tie takes the first library record";
    }
    {
        // Every candidate scores above the old start values (10^7, 10^6):
        // the lowest one is still chosen, here the last record.
        std::vector<residueatoms> m = m0;
        cellpatch p(cellof(v, m[i]), count);
        for (int c = 0; c < count; c++) p.cell[c].probsc = (float)(-1e7 * (count - c));
        v->addheavyinit8(m.data(), n);
        EXPECT_EQ(m[i].rotind, count - 1);
        m[i].rotind = 0;
        v->repackone(m.data(), n, i);
        EXPECT_EQ(m[i].rotind, count - 1);
        m[i].rotind = 0;
        v->mvhvone1p(m.data(), i, Vostrim::hvcolumn(1), Vostrim::hvcolumn(0), Vostrim::hvcolumn(2),
                     Vostrim::hvcolumn(3), Vostrim::hvcolumn(8), Vostrim::hvcolumn(9), Vostrim::hvcolumn(10),
                     Vostrim::hvcolumn(11), Vostrim::hvcolumn(12), Vostrim::hvcolumn(5), Vostrim::hvcolumn(6),
                     Vostrim::hvcolumn(7));
        EXPECT_EQ(m[i].rotind, count - 1);
    }
    {
        // NaN scores everywhere: the first record, never -1.
        std::vector<residueatoms> m = m0;
        cellpatch p(cellof(v, m[i]), count);
        for (int c = 0; c < count; c++) p.cell[c].probsc = NAN;
        m[i].rotind = 5;
        v->addheavyinit8(m.data(), n);
        EXPECT_EQ(m[i].rotind, 0);
    }
    {
        // A current state without a record (rotind -1) that scores strictly
        // better than every (heavily penalised) record stays as it is.
        std::vector<residueatoms> m = m0;
        cellpatch p(cellof(v, m[i]), count);
        for (int c = 0; c < count; c++) p.cell[c].probsc = -1e6f;
        m[i].rotind = -1;
        residueatoms before = m[i];
        v->repackone(m.data(), n, i);
        EXPECT_TRUE(samebytes(before, m[i]));
    }
}

}  // namespace
