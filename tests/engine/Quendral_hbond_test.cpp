// Backbone hydrogen-bond terms of the main-chain model.

#include <gtest/gtest.h>

#include "enginefixture.h"

using namespace enginetest;

namespace {

std::vector<point3f> completed(std::vector<point3f> m)
{
    ParseSeq ps;
    ps.tor2strsg(m.data(), static_cast<int>(m.size()), nullptr);
    return m;
}

}  // namespace

TEST(QuendralHbond, ShortChainsAreResetToCoil)
{
    for (int n : {1, 5}) {
        std::vector<point3f> m = completed(idealhelix(n));
        for (point3f& r : m) {
            r.sshb = 'H';
            r.hbpart[0] = 3;
            r.hbene[1] = 2.0f;
        }
        Quendral q;
        q.setinitialarray(n);
        double h = -1, s = -1;
        EXPECT_EQ(q.energyhbondnhoc2(m.data(), n, &h, &s), 0);
        EXPECT_EQ(h, 0.0);
        EXPECT_EQ(s, 0.0);
        for (point3f& r : m) {
            EXPECT_EQ(r.sshb, 'C');
            EXPECT_EQ(r.hbpart[0], -1);
            EXPECT_EQ(r.hbpartx[1], -1);
            EXPECT_EQ(r.hbene[1], 0.0f);
        }
    }
}

TEST(QuendralHbond, OneHelixWindowMarksFourResidues)
{
    const int n = 6;  // exactly one window, i = 1
    std::vector<point3f> m = completed(idealhelix(n));
    Quendral q;
    q.setinitialarray(n);
    double h = 0, s = 0;
    EXPECT_EQ(q.energyhbondnhoc2(m.data(), n, &h, &s), -4);
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(s, 0.0);
    const char expect[] = "CHHHHC";
    for (int i = 0; i < n; i++) EXPECT_EQ(m[i].sshb, expect[i]) << i;
}

TEST(QuendralHbond, RealChainBookkeeping)
{
    std::vector<point3f> m = completed(loadchain(testdata("eng_1gv0_A.pdb")));
    int n = static_cast<int>(m.size());
    Quendral q;
    q.setinitialarray(n);
    double h = 0, s = 0;
    int r = q.energyhbondnhoc2(m.data(), n, &h, &s);
    int helix = 0, strand = 0, partners = 0;
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        if (m[i].sshb == 'H') {
            helix++;
            // Helical residues never take sheet partners.
            EXPECT_EQ(m[i].hbpart[0], -1);
            EXPECT_EQ(m[i].hbpart[1], -1);
        }
        if (m[i].sshb == 'E') strand++;
        for (int k = 0; k < 2; k++) {
            sum += m[i].hbene[k];
            if (m[i].hbpart[k] == -1) continue;
            partners++;
            EXPECT_GE(m[i].hbpart[k], 0);
            EXPECT_LT(m[i].hbpart[k], n);
            EXPECT_GE(m[i].hbpartx[k], 0);
            EXPECT_LE(m[i].hbpartx[k], 3);
            EXPECT_GT(m[i].hbene[k], 0.0f);
            EXPECT_LE(m[i].hbene[k], 16.118096f);
        }
    }
    EXPECT_EQ(r, -(partners + helix));
    EXPECT_EQ(s, sum);
    // A lactate dehydrogenase chain has both helices and a sheet.
    EXPECT_GT(helix, n / 5);
    EXPECT_GT(strand, n / 10);
    EXPECT_LT(q.energycontinuoushb(m.data(), n), 0);
    // The variant scoring runs the same sheet pass.
    int r2 = q.energyhbondnhoc(m.data(), n, &h, &s);
    EXPECT_LT(r2, 0);
}

TEST(QuendralHbond, LadderScore)
{
    const int n = 12;
    struct {
        const char* what;
        std::vector<std::pair<int, int>> entries;  // (row * 2 + slot, partner)
        int score;
    } cases[] = {
        {"no partners", {}, 0},
        {"parallel run of five", {{2 * 2 + 0, 7}, {3 * 2 + 1, 8}, {4 * 2 + 0, 9}, {5 * 2 + 1, 10}, {6 * 2 + 0, 11}}, -25},
        {"antiparallel run of three", {{1 * 2 + 1, 9}, {2 * 2 + 0, 8}, {3 * 2 + 1, 7}}, -9},
        {"five unrelated entries", {{0, 5}, {2 * 2 + 1, 11}, {4 * 2, 1}, {6 * 2 + 1, 2}, {9 * 2, 3}}, -5},
        {"entry on the last row", {{11 * 2, 4}}, -1},
        {"run leaving the table", {{9 * 2, 1}, {10 * 2 + 1, 2}, {11 * 2, 3}}, -9},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<point3f> m(n, blankresidue(0, 'A'));
        for (auto& e : c.entries) m[e.first / 2].hbpart[e.first % 2] = e.second;
        Quendral q;
        q.setinitialarray(n);
        EXPECT_EQ(q.energycontinuoushb(m.data(), n), c.score);
    }
}
