// Contact pairs: equal to a brute-force reference on real chains (also with
// residues of more than 90 partners), the reach table, and a second call
// replacing both structures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/CommonPara.h"
#include "sidechain/sidechaintest.h"

namespace {

// Checks Vostrim::calccontactpair against a brute-force reference. The local reach table and
// reachof give each residue type a value. Two residues are in contact when the squared distance
// between their pthv()[1] points is at most the sum of both values plus the cut-off. bruteforce
// rebuilds the flat pair list and the per-residue nearest-90 lists, and the tests compare them
// field by field. Real chains are checked at three cut-offs, single pairs just either side of the
// limit, and a second, shorter call.
const double reach[20] = {15, 16, 25, 48, 50, 14, 35, 30, 64, 32, 43, 31, 12, 42, 81, 20, 20, 21, 56, 77};

double reachof(char letter)
{
    const char* p = std::strchr("ACDEFGHIKLMNPQRSTVWY", letter);
    // Letters index reach in the order of the string. A letter not in it, and the terminating zero
    // that strchr would otherwise match, fall back to reach[5], the slot of G.
    return p && letter ? reach[p - "ACDEFGHIKLMNPQRSTVWY"] : reach[5];
}

// Every pair in contact, and per residue its partners sorted by squared
// distance (stable, so ties keep ascending partner order), the nearest 90.
void bruteforce(const std::vector<residueatoms>& r, double cutoff, std::vector<int>* pairs,
                std::vector<std::vector<std::pair<float, int>>>* lists)
{
    int n = (int)r.size();
    lists->assign(n, {});
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            double d2 = 0;
            for (int k = 0; k < 3; k++) {
                double d = (double)r[i].pthv()[1][k] - r[j].pthv()[1][k];
                d2 += d * d;
            }
            // The squared distance is compared directly with the summed reaches plus cut-off, with
            // no square root: two ALA at cut-off 120 meet when d2 <= 15 + 15 + 120 = 150.
            if (d2 > reachof(r[i].aaa) + reachof(r[j].aaa) + cutoff) continue;
            // Pairs are appended with i < j in loop order, so pairlist must hold them in exactly
            // this order.
            pairs->push_back(i);
            pairs->push_back(j);
            (*lists)[i].push_back({(float)d2, j});
            (*lists)[j].push_back({(float)d2, i});
        }
    for (auto& l : *lists) {
        std::stable_sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (a.first == b.first && a.second < b.second);
        });
        // A list longer than 90 keeps only its 90 nearest partners; at cut-off 400 at least one
        // residue reaches this cap.
        if (l.size() > 90) l.resize(90);
    }
}

TEST(VostrimContacts, EqualsBruteForceOnRealChains)
{
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb"}) {
        std::vector<residueatoms> r = sctest::records(sctest::loadchain(name));
        // One letter outside the 20 types counts as GLY.
        r[3].aaa = 'X';
        for (double cutoff : {0.0, 120.0, 400.0}) {
            Vostrim v;
            v.calccontactpair(r.data(), (int)r.size(), cutoff);
            std::vector<int> pairs;
            std::vector<std::vector<std::pair<float, int>>> lists;
            bruteforce(r, cutoff, &pairs, &lists);
            EXPECT_EQ(v.pairlist, pairs) << name << " " << cutoff;
            // numpair counts pairs, while pairlist holds two indices per pair.
            EXPECT_EQ(v.numpair * 2, (int)pairs.size());
            ASSERT_EQ(v.neigh.size(), r.size());
            bool full = false;
            for (size_t i = 0; i < r.size(); i++) {
                ASSERT_EQ(v.neigh[i].num, (int)lists[i].size()) << name << " " << i;
                for (size_t k = 0; k < lists[i].size(); k++) {
                    EXPECT_EQ(v.neigh[i].dist2[k], lists[i][k].first);
                    EXPECT_EQ(v.neigh[i].resind[k], lists[i][k].second);
                }
                full = full || v.neigh[i].num == 90;
            }
            // The widest cut-off gives residues more than 90 partners.
            if (cutoff == 400.0) {
                EXPECT_TRUE(full) << name;
            }
        }
    }
}

// Limits follow the reach table: ALA-ALA 150, ARG-ARG 81 + 81 + 120 = 282, unknown-GLY 14 + 14 +
// 120 = 148 and ALA-ARG 216. Each case sits just inside or just outside one limit, by more than
// float rounding of the stored coordinate.
TEST(VostrimContacts, ReachOfTypesSetsTheContactLimit)
{
    struct reachcase {
        char a, b;
        double d2;
        bool contact;
    } cases[] = {
        {'A', 'A', 149.99, true},  {'A', 'A', 150.02, false},
        {'R', 'R', 281.99, true},  {'R', 'R', 282.05, false},
        {'X', 'G', 147.99, true},  {'X', 'G', 148.05, false},   // unknown letters reach as GLY
        {'A', 'R', 215.99, true},
    };
    for (const reachcase& c : cases) {
        residueatoms r[2];
        std::memset(r, 0, sizeof r);
        r[0].aaa = c.a;
        r[1].aaa = c.b;
        // Only the x coordinate of the second residue is set, so squaring it recovers d2 up to
        // float precision.
        r[1].pthv()[1][0] = (float)std::sqrt(c.d2);
        Vostrim v;
        v.calccontactpair(r, 2, 120.0);
        EXPECT_EQ(v.numpair, c.contact ? 1 : 0) << c.a << c.b << " " << c.d2;
        EXPECT_EQ(v.neigh[0].num, c.contact ? 1 : 0);
    }
}

TEST(VostrimContacts, SecondCallReplacesBothStructures)
{
    std::vector<residueatoms> r = sctest::records(sctest::loadchain("eng_d1crj.pdb"));
    Vostrim v;
    v.calccontactpair(r.data(), (int)r.size(), 120.0);
    ASSERT_GT(v.numpair, 100);
    // The same data with n = 1 must drop every earlier pair and shrink neigh to one entry, so
    // nothing from the first call survives.
    v.calccontactpair(r.data(), 1, 120.0);
    EXPECT_EQ(v.numpair, 0);
    EXPECT_TRUE(v.pairlist.empty());
    ASSERT_EQ(v.neigh.size(), 1u);
    EXPECT_EQ(v.neigh[0].num, 0);
}

}  // namespace
