// Full-atom internal coordinates: the same measurement as the main-chain
// record, plus each residue's own (phi, psi) pair and its chain-end values.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

struct fullchain {
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    explicit fullchain(const char* file)
    {
        loadchain(datapath(file), pts, real);
        r = tofullatom(pts, real);
    }
    int n() const { return (int)r.size(); }
};

// Places O of residue r so that N-CA-C-O is t degrees.
void setcarbonyl(residueatoms& r, double t)
{
    BasicFunc bf;
    float(*hv)[3] = r.pthv();
    bf.tor2pos22(hv[0][0], hv[0][1], hv[0][2], hv[1][0], hv[1][1], hv[1][2], hv[2][0], hv[2][1],
                 hv[2][2], (float)(t * 3.141592653589793 / 180), 1.23f, 2.1f, &hv[3][0], &hv[3][1],
                 &hv[3][2]);
}

}  // namespace

TEST(ParseSeqFullAtom, MeasuresLikeTheMainChainRecord)
{
    fullchain c("1nn6_A.pdb");
    ASSERT_GT(c.n(), 10);
    int n = c.n();
    ParseSeq ps;
    ps.str2tor(c.pts.data(), n, 3);
    ps.str2tor(c.r.data(), n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(c.r[i].leng[k], c.pts[i].leng[k]);
            EXPECT_EQ(c.r[i].angl[k], c.pts[i].angl[k]);
            EXPECT_EQ(c.r[i].tor[k], c.pts[i].tor[k]);
        }
    EXPECT_EQ(c.r[0].dih[0], 240.0f);
    EXPECT_EQ(c.r[n - 1].dih[1], 180.0f);
    for (int i = 1; i < n - 1; i++) {
        EXPECT_EQ(c.r[i].dih[0], c.r[i].tor[2]);
        EXPECT_EQ(c.r[i].dih[1], c.r[i + 1].tor[0]);
    }
}

TEST(ParseSeqFullAtom, WindowsAndChainEnds)
{
    fullchain c("1taw_A.pdb");
    int n = c.n();
    ParseSeq ps;
    ps.str2tor(c.r.data(), n);
    std::vector<residueatoms> w = c.r;
    ps.str2torp(w.data(), n, 0, 3);
    EXPECT_EQ(w[0].dih[0], 180.0f);
    EXPECT_EQ(w[n - 1].dih[1], 180.0f);
    EXPECT_EQ(w[2].dih[1], c.r[2].dih[1]);

    // from = to = 0: residue 0 only; on a one-residue chain its psi is 180 too.
    std::vector<residueatoms> one(c.r.begin(), c.r.begin() + 1);
    one[0].dih[1] = 5;
    ps.str2torp(one.data(), 1, 0, 0);
    EXPECT_EQ(one[0].dih[0], 180.0f);
    EXPECT_EQ(one[0].dih[1], 180.0f);

    // A residue 0 that carries psi and the C-N bond keeps them, zeros included.
    std::vector<residueatoms> z = c.r;
    z[0].tor[0] = z[0].tor[1] = z[0].tor[2] = 0;
    z[0].leng[0] = 0;
    z[0].angl[0] = z[0].angl[1] = 0;
    ps.str2tor(z.data(), n);
    EXPECT_EQ(z[0].tor[0], 0.0f);
    EXPECT_EQ(z[0].leng[0], 0.0f);
    EXPECT_EQ(z[0].angl[1], 0.0f);
    EXPECT_EQ(z[0].leng[1], c.r[0].leng[1]);

    // Out-of-range windows are refused or clamped, never read past the array.
    ps.str2torp(w.data(), n, -1, 2);
    ps.str2torp(w.data(), n, n - 2, n + 4);
    EXPECT_EQ(w[n - 1].dih[1], 180.0f);
}

TEST(ParseSeqFullAtom, Tor2dihTakesLastPsiFromCarbonyl)
{
    fullchain c("1taw_A.pdb");
    int n = c.n();
    ParseSeq ps;
    ps.str2tor(c.r.data(), n);
    struct tcase {
        double noc, psi;
    } cases[] = {{150, 330}, {200, 20}, {0, 180}};
    for (const tcase& t : cases) {
        setcarbonyl(c.r[n - 1], t.noc);
        ps.tor2dih(c.r.data(), n);
        EXPECT_EQ(c.r[0].dih[0], 240.0f);
        EXPECT_NEAR(c.r[n - 1].dih[1], t.psi, 0.01);
        EXPECT_LT(c.r[n - 1].dih[1], 360.0f);
        EXPECT_EQ(c.r[3].dih[1], c.r[4].tor[0]);
    }
}
