// Single-residue and pair moves, and the box-pruned pass that calls them, on
// a real chain after the first placement and the packing passes.

#include <gtest/gtest.h>

#include <vector>

#include "core/CommonPara.h"
#include "packtest.h"

namespace {

using packtest::samebytes;

// The chain as the run leaves it before the box-pruned passes.
std::vector<residueatoms> packedchain(Vostrim* v, const char* name)
{
    std::vector<residueatoms> m = packtest::preparemodel(v, name);
    int n = (int)m.size();
    v->addheavyinit8(m.data(), n);
    packtest::refresh(v, m);
    v->hvoneiter9(m.data(), n, true, nullptr);
    v->hvoneiter9(m.data(), n, false, nullptr);
    packtest::refresh(v, m);
    for (residueatoms& r : m) {
        v->calcbboxaafix(&r);
        v->calcbboxaa(&r, -1);
    }
    return m;
}

double single(Vostrim* v, std::vector<residueatoms>& m, int i)
{
    const double* c[13];
    for (int t = 0; t < 13; t++) c[t] = Vostrim::hvcolumn(t);
    return v->mvhvone1p(m.data(), i, c[1], c[0], c[2], c[3], c[8], c[9], c[10], c[11], c[12], c[5], c[6], c[7]);
}

// Overlap sum of residue i: its side chain against the main chains and side
// chains of its neighbours.
double overlapsum(Vostrim* v, std::vector<residueatoms>& m, int i)
{
    double s = 0, e1, e2, e3, e4, e5;
    for (int k = 0; k < v->neigh[i].num; k++) {
        int j = v->neigh[i].resind[k];
        v->energyhvpair(m[i], m[j], i, j, -2, -1, &e1, &e2, &e3, &e4, &e5);
        s += e1;
        v->energyhvpair(m[i], m[j], i, j, -2, -2, &e1, &e2, &e3, &e4, &e5);
        s += e1;
    }
    return s;
}

// The side-chain box: the bounds of the atoms beyond CB, nothing else.
void expectsidebox(const residueatoms& r)
{
    float lo[3] = {1e6f, 1e6f, 1e6f}, hi[3] = {-1e6f, -1e6f, -1e6f};
    for (int j = 5; j < aminoheavy[r.aaind][0]; j++)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], r.pthv()[j][k]);
            hi[k] = std::max(hi[k], r.pthv()[j][k]);
        }
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(r.bboxaa[k], lo[k]);
        EXPECT_EQ(r.bboxaa[3 + k], hi[k]);
    }
}

TEST(VostrimMoves, SingleMove)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<residueatoms> m = packedchain(v, "eng_d1crj.pdb");
    int n = (int)m.size();
    int tried = 0;
    for (int i = 0; i < n; i++) {
        std::vector<residueatoms> before = m;
        double o = single(v, m, i);
        int aa = m[i].aaind;
        if (aa == 0 || aa == 5) {
            EXPECT_EQ(o, 0.0);
            EXPECT_TRUE(samebytes(before[i], m[i])) << i;
            continue;
        }
        tried++;
        EXPECT_NEAR(o, overlapsum(v, m, i), 1e-9 * (1 + o)) << i;
        EXPECT_GE(m[i].rotind, 0);
        expectsidebox(m[i]);
        for (int j = 0; j < n; j++)
            if (j != i) {
                EXPECT_TRUE(samebytes(before[j], m[j])) << "move of " << i << " changed " << j;
            }
    }
    EXPECT_GT(tried, 50);
}

TEST(VostrimMoves, PairMove)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<residueatoms> m0 = packedchain(v, "eng_d1crj.pdb");
    int n = (int)m0.size();
    int quiet = 0, moved = 0;
    // Pairs of neighbours (every third residue, to keep the test short).
    for (int a = 0; a < n; a += 3) {
        for (int k = 0; k < v->neigh[a].num; k++) {
            int b = v->neigh[a].resind[k];
            int ta = m0[a].aaind, tb = m0[b].aaind;
            if (ta == 0 || ta == 5 || tb == 0 || tb == 5) continue;
            std::vector<residueatoms> m = m0;
            // Overlap sums of the two as they stand (the partner counted once).
            double oa = overlapsum(v, m, a), ob = overlapsum(v, m, b);
            v->mvhvpair5(m.data(), a, b);
            for (int j = 0; j < n; j++)
                if (j != a && j != b) {
                    ASSERT_TRUE(samebytes(m0[j], m[j])) << a << " " << b << " changed " << j;
                }
            if (oa < 0.09 && ob < 0.09) {
                // Neither clashes: nothing changes, not even a box.
                EXPECT_TRUE(samebytes(m0[a], m[a]) && samebytes(m0[b], m[b])) << a << " " << b;
                quiet++;
            } else if (!samebytes(m0[a], m[a]) || !samebytes(m0[b], m[b])) {
                moved++;
                expectsidebox(m[a]);
                expectsidebox(m[b]);
                EXPECT_GE(m[a].rotind, 0);
                EXPECT_GE(m[b].rotind, 0);
            }
        }
    }
    std::printf("pair moves: %d quiet pairs, %d pairs changed\n", quiet, moved);
    EXPECT_GT(quiet, 100);
    EXPECT_GT(moved, 0);
}

// The box-pruned passes change only side chains, and leave every changed
// box spanning its side chain alone.
TEST(VostrimMoves, BoxPrunedPasses)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb"}) {
        std::vector<residueatoms> m = packedchain(v, name);
        int n = (int)m.size();
        std::vector<residueatoms> before = m;
        int c0 = packtest::clashes(m);
        v->hvoneiter10(m.data(), n, true, nullptr);
        v->hvoneiter10(m.data(), n, false, nullptr);
        int c1 = packtest::clashes(m), changed = 0;
        for (int i = 0; i < n; i++) {
            if (samebytes(before[i], m[i])) continue;
            changed++;
            expectsidebox(m[i]);
            for (int j = 0; j < 4; j++)
                for (int k = 0; k < 3; k++) EXPECT_EQ(before[i].pthv()[j][k], m[i].pthv()[j][k]);
        }
        std::printf("%s: box-pruned passes changed %d residues, clashes %d -> %d\n", name, changed, c0, c1);
    }
}

// Boxes far apart: a pair whose side-chain boxes are more than 2.5 A apart on
// one axis and whose main-chain boxes are far from the other's side chain is
// never examined, even when its side chains are made to clash by hand (the
// pass trusts the boxes).
TEST(VostrimMoves, BoxesApartClearAPair)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<residueatoms> m = packedchain(v, "eng_d1crj.pdb");
    int n = (int)m.size();
    // Every side-chain box moved far from everything else, 2.6 A apart from
    // each other along x: nothing may change.
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 6; k++) m[i].bboxaa[k] = k == 0 || k == 3 ? 1000.0f + 2.6f * 2 * i + (k == 3 ? 2.6f : 0.0f) : 500.0f;
    std::vector<residueatoms> before = m;
    v->hvoneiter10(m.data(), n, true, nullptr);
    for (int i = 0; i < n; i++) EXPECT_TRUE(samebytes(before[i], m[i])) << i;
}

}  // namespace

namespace {

// A box-pruned pass written out over an explicit list of pairs: the boxes
// of a pairing clear it when they are more than 2.5 A apart along some axis,
// otherwise an overlap below 0.1 does; a pair with a pairing left uncleared
// goes to the pair move.
void passoverpairs(Vostrim* v, std::vector<residueatoms>& m, const std::vector<std::pair<int, int>>& pairs)
{
    auto gap = [](float a1, float a2, float b1, float b2) {
        return b1 > a2 ? b1 - a2 : a1 > b2 ? a1 - b2 : 0.0f;
    };
    auto apart = [&](const float* u, const float* w) {
        for (int k = 0; k < 3; k++)
            if (gap(u[k], u[3 + k], w[k], w[3 + k]) > 2.5f) return true;
        return false;
    };
    for (const auto& p : pairs) {
        int i = p.first, j = p.second;
        int ti = m[i].aaind, tj = m[j].aaind;
        if (ti == 0 || ti == 5 || tj == 0 || tj == 5) continue;
        const float* boxes[3][2] = {{m[i].bboxaa, m[j].bboxaa}, {m[i].bboxfix, m[j].bboxaa}, {m[i].bboxaa, m[j].bboxfix}};
        const int sel[3][2] = {{-2, -2}, {-1, -2}, {-2, -1}};
        bool touch = false;
        for (int k = 0; k < 3 && !touch; k++) {
            if (apart(boxes[k][0], boxes[k][1])) continue;
            double e1, e2, e3, e4, e5;
            v->energyhvpair(m[i], m[j], i, j, sel[k][0], sel[k][1], &e1, &e2, &e3, &e4, &e5);
            touch = !(e1 < 0.1);
        }
        if (touch) v->mvhvpair5(m.data(), i, j);
    }
}

}  // namespace

// The backward pass visits i from the last residue down and, for each i,
// j from i - 1 down: first (n-1, n-2), last (1, 0). On a real chain the order
// of the pairs changes the result, so the pass must equal the written-out
// pass over exactly that list, and differ from the same pairs taken forward.
TEST(VostrimMoves, BackwardPassVisitsPairsFromTheEnd)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    std::vector<residueatoms> m0 = packedchain(v, "eng_1gv0_A.pdb");
    int n = (int)m0.size();
    std::vector<std::pair<int, int>> backward, forward;
    for (int c = 0; c + 1 < n; c++)
        for (int c2 = c + 1; c2 < n; c2++) {
            backward.push_back({n - 1 - c, n - 1 - c2});
            forward.push_back({c, c2});
        }
    ASSERT_EQ(backward.front(), std::make_pair(n - 1, n - 2));
    ASSERT_EQ(backward.back(), std::make_pair(1, 0));

    std::vector<residueatoms> pass = m0, listed = m0, other = m0;
    v->hvoneiter10(pass.data(), n, false, nullptr);
    passoverpairs(v, listed, backward);
    passoverpairs(v, other, forward);
    int differ = 0;
    for (int i = 0; i < n; i++) {
        EXPECT_TRUE(samebytes(pass[i], listed[i])) << i;
        differ += !samebytes(pass[i], other[i]);
    }
    EXPECT_GT(differ, 0);
}
