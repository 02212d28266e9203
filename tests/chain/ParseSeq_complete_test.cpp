// Main-chain atom completion: placed O, CB, amide H and alpha H against the
// real atoms of real chains; centroid bins and fallbacks; residue centres.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

// Side-chain position root [6][20][72][72] whose table 0 (centroid distance)
// holds 2 + (b1 * 72 + b2) / 10000 and whose angle and torsion are fixed.
struct sgtable {
    std::vector<double> cells;
    std::vector<double*> rows;
    std::vector<double**> types;
    std::vector<double***> tabs;
    double**** root;
    sgtable() : cells(6 * 20 * 72 * 72), rows(6 * 20 * 72), types(6 * 20), tabs(6)
    {
        for (int t = 0; t < 6; t++) {
            tabs[t] = &types[t * 20];
            for (int a = 0; a < 20; a++) {
                types[t * 20 + a] = &rows[(t * 20 + a) * 72];
                for (int i = 0; i < 72; i++) {
                    double* row = &cells[((t * 20 + a) * 72 + i) * 72];
                    rows[(t * 20 + a) * 72 + i] = row;
                    for (int j = 0; j < 72; j++)
                        row[j] = t == 0 ? 2.0 + (i * 72 + j) / 10000.0 : (t == 1 ? 1.9 : 2.2);
                }
            }
        }
        root = tabs.data();
    }
    static double length(int b1, int b2) { return 2.0 + (b1 * 72 + b2) / 10000.0; }
};

std::vector<point3f> ideal(int n, char letter)
{
    std::vector<point3f> p(n);
    for (auto& r : p) {
        std::memset(&r, 0, sizeof r);
        for (int k = 0; k < 3; k++) r.leng[k] = r.angl[k] = r.tor[k] = -1;
        r.aaa = letter;
        r.stype = 'C';
    }
    ParseSeq ps;
    ps.tor2str(p.data(), n, 3);
    return p;
}

}  // namespace

TEST(ParseSeqComplete, PlacedAtomsMatchRealOnes)
{
    // 1s40's NMR refinement left N-C-CA-CB near 116 degrees (ideal 122), so its
    // CB positions are not a reference.
    struct tcase {
        const char* file;
        bool cb;
        bool hydrogens;
    } cases[] = {{"2sdf_3models.pdb", true, true}, {"1s40_model1.pdb", false, true},
                 {"1nn6_A.pdb", true, false}, {"3p7m_D.pdb", true, false}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<point3f> pts;
        std::vector<realres> real;
        ASSERT_TRUE(loadchain(datapath(c.file), pts, real));
        int n = (int)pts.size();
        ParseSeq ps;
        ps.str2tor(pts.data(), n, 3);
        EXPECT_TRUE(ps.tor2stroh(pts.data(), n));
        std::vector<double> o, cb, h, ha;
        for (int i = 0; i < n; i++) {
            // O of the last residue follows the terminal rule; skip chain breaks.
            if (i < n - 1 && real[i].has[3] && dist(pts[i].ptc, pts[i + 1].ptn) < 1.5)
                o.push_back(dist(pts[i].pto, real[i].pos[3]));
            if (real[i].has[4] && pts[i].aaa != 'G') cb.push_back(dist(pts[i].ptcb, real[i].pos[4]));
            if (i > 0 && real[i].has[6] && pts[i].aaa != 'P') h.push_back(dist(pts[i].pth, real[i].pos[6]));
            if (real[i].has[7] && pts[i].aaa != 'G') ha.push_back(dist(pts[i].ptha, real[i].pos[7]));
        }
        EXPECT_GT(o.size(), 20u);
        EXPECT_LT(median(o), 0.1);
        if (c.cb) {
            EXPECT_LT(median(cb), 0.1);
        }
        if (c.hydrogens) {
            EXPECT_GT(h.size(), 20u);
            EXPECT_LT(median(h), 0.1);
            EXPECT_GT(ha.size(), 20u);
            EXPECT_LT(median(ha), 0.1);
        }
    }
}

TEST(ParseSeqComplete, OneResidueChain)
{
    std::vector<point3f> p = ideal(1, 'L');
    ParseSeq ps;
    EXPECT_TRUE(ps.tor2strsg(p.data(), 1, nullptr));
    BasicFunc bf;
    double t = bf.phi(p[0].ptn[0], p[0].ptn[1], p[0].ptn[2], p[0].ptca[0], p[0].ptca[1], p[0].ptca[2],
                      p[0].ptc[0], p[0].ptc[1], p[0].ptc[2], p[0].pto[0], p[0].pto[1], p[0].pto[2]);
    EXPECT_LT(angdiff(t, 0.0), 0.01);  // terminal O cis to its own N
    EXPECT_NEAR(dist(p[0].pto, p[0].ptc), 1.2439, 1e-4);
    EXPECT_NEAR(dist(p[0].pth, p[0].ptn), 0.987, 1e-4);
    EXPECT_NEAR(dist(p[0].ptsg, p[0].ptca), sglatavg[9][0], 1e-4);
}

TEST(ParseSeqComplete, CentroidBinsAndFallbacks)
{
    sgtable tab;
    struct tcase {
        float phi, psi;
        int b1, b2;  // -1: the fixed table
    } cases[] = {
        {359.9f, 100.0f, 71, 20}, {360.0f, 100.0f, -1, 0}, {-2.0f, 7.0f, 0, 1},
        {-360.0f, 100.0f, -1, 0}, {100.0f, -360.0f, -1, 0}, {12.0f, 359.0f, 2, 71},
    };
    ParseSeq ps;
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.phi * 1000 + c.psi);
        std::vector<point3f> p = ideal(3, 'L');
        p[1].tor[2] = c.phi;
        p[2].tor[0] = c.psi;
        EXPECT_TRUE(ps.tor2strsg(p.data(), 3, tab.root));
        double want = c.b1 < 0 ? sglatavg[9][0] : sgtable::length(c.b1, c.b2);
        EXPECT_NEAR(dist(p[1].ptsg, p[1].ptca), want, 1e-4);
        // The last residue always takes the fixed table.
        EXPECT_NEAR(dist(p[2].ptsg, p[2].ptca), sglatavg[9][0], 1e-4);
    }
    // No table loaded: the fixed table for every residue.
    std::vector<point3f> p = ideal(3, 'L');
    EXPECT_TRUE(ps.tor2strsg(p.data(), 3, nullptr));
    EXPECT_NEAR(dist(p[0].ptsg, p[0].ptca), sglatavg[9][0], 1e-4);
}

TEST(ParseSeqComplete, GlycineAndUnknownResidues)
{
    sgtable tab;
    ParseSeq ps;
    std::vector<point3f> p = ideal(3, 'G');
    p[1].aaa = 'X';
    EXPECT_TRUE(ps.tor2strsg(p.data(), 3, tab.root));
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(p[0].ptcb[k], p[0].ptca[k]);
        EXPECT_EQ(p[0].ptsg[k], p[0].ptca[k]);
        for (int i = 0; i < 2; i++) {
            // Backbone mean for glycine and for unknown letters (weight 0).
            double mean = ((double)p[i].ptn[k] + p[i].ptca[k] + p[i].ptc[k] + p[i].pto[k]) / 4;
            EXPECT_NEAR(p[i].ptcen[k], mean, 1e-5);
        }
    }
    // 'X' takes the type-19 rows.
    EXPECT_NEAR(dist(p[1].ptcb, p[1].ptca), cbsta[19][0], 1e-4);

    // Centre weight: (N + CA + C + O + w SG) / (w + 4).
    std::vector<point3f> w = ideal(2, 'W');
    EXPECT_TRUE(ps.tor2strsg(w.data(), 2, nullptr));
    for (int k = 0; k < 3; k++) {
        double c = ((double)w[0].ptn[k] + w[0].ptca[k] + w[0].ptc[k] + w[0].pto[k] + 10.0 * w[0].ptsg[k]) / 14;
        EXPECT_NEAR(w[0].ptcen[k], c, 1e-5);
    }
}

TEST(ParseSeqComplete, VariantsPlaceTheirSubsets)
{
    ParseSeq ps;
    std::vector<point3f> a = ideal(4, 'A');
    std::vector<point3f> b = a;
    EXPECT_TRUE(ps.tor2strsg(a.data(), 4, nullptr));
    for (auto& r : b) std::memset(r.ptsg, 0, sizeof r.ptsg);
    EXPECT_TRUE(ps.tor2strsg(b.data(), 4));
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(0, std::memcmp(a[i].pto, b[i].pto, sizeof a[i].pto));
        EXPECT_EQ(0, std::memcmp(a[i].ptcb, b[i].ptcb, sizeof a[i].ptcb));
        EXPECT_EQ(b[i].ptsg[0], 0.0f);
    }
    // Alanine sits on its CA in the alternative rule.
    EXPECT_TRUE(ps.tor2strsg2(b.data(), 4, nullptr));
    EXPECT_EQ(0, std::memcmp(b[1].ptsg, b[1].ptca, sizeof b[1].ptsg));
}
