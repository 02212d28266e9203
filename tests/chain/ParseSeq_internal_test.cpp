// Main-chain internal coordinates: round trips on real chains, the residue-0
// conventions, defaults, window builders and the CA-trace modes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

const char* realchains[] = {"1nn6_A.pdb", "1taw_A.pdb", "3p7m_D.pdb", "2sdf_3models.pdb", "1ard.pdb"};

std::vector<float> backbone(const std::vector<point3f>& p, int from)
{
    std::vector<float> v;
    for (size_t i = from; i < p.size(); i++) {
        addpoint(v, p[i].ptn);
        addpoint(v, p[i].ptca);
        addpoint(v, p[i].ptc);
    }
    return v;
}

void wipepositions(std::vector<point3f>& p)
{
    for (auto& r : p) {
        std::memset(r.ptn, 0, sizeof r.ptn);
        std::memset(r.ptca, 0, sizeof r.ptca);
        std::memset(r.ptc, 0, sizeof r.ptc);
    }
}

// Internal coordinates of residues 1..n-1 of a and b agree: lengths within
// 1e-3 angstroms, angles and torsions within 0.05 degrees.
void expectsameinternal(const std::vector<point3f>& a, const std::vector<point3f>& b)
{
    for (size_t i = 1; i < a.size(); i++)
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(a[i].leng[k], b[i].leng[k], 1e-3) << "residue " << i;
            EXPECT_LT(angdiff(a[i].angl[k], b[i].angl[k]), 0.05) << "residue " << i;
            EXPECT_LT(angdiff(a[i].tor[k], b[i].tor[k]), 0.05) << "residue " << i;
        }
}

// A small ideal chain: n residues built forward from defaults.
std::vector<point3f> idealchain(int n)
{
    std::vector<point3f> p(n);
    for (auto& r : p) {
        std::memset(&r, 0, sizeof r);
        for (int k = 0; k < 3; k++) r.leng[k] = r.angl[k] = r.tor[k] = -1;
        r.caleng = r.caangl = r.cator = -1;
        r.aaa = 'A';
        r.stype = 'C';
    }
    return p;
}

}  // namespace

TEST(ParseSeqInternal, ForwardRoundTripReproducesRealChains)
{
    for (const char* name : realchains) {
        SCOPED_TRACE(name);
        std::vector<point3f> pts;
        std::vector<realres> real;
        ASSERT_TRUE(loadchain(datapath(name), pts, real));
        int n = (int)pts.size();
        ParseSeq ps;
        ps.str2tor(pts.data(), n, 3);
        std::vector<point3f> orig = pts;

        // Residue 0 on its own first frame: the whole chain comes back.
        std::vector<point3f> own = pts;
        own[0].tor[2] = -1;
        wipepositions(own);
        EXPECT_TRUE(ps.tor2str(own.data(), n, 3));
        EXPECT_LT(superposedrmsd(backbone(orig, 0), backbone(own, 0)), 0.01);

        // Residue 0 against the virtual previous residue: residues 1..n-1 come back.
        std::vector<point3f> virt = pts;
        wipepositions(virt);
        EXPECT_TRUE(ps.tor2str(virt.data(), n, 3));
        EXPECT_LT(superposedrmsd(backbone(orig, 1), backbone(virt, 1)), 0.01);
        EXPECT_NEAR(dist(virt[0].ptn, virt[0].ptca), 1.46, 1e-4);
        EXPECT_NEAR(dist(virt[0].ptc, virt[0].ptca), 1.525, 1e-4);

        ps.str2tor(virt.data(), n, 3);
        expectsameinternal(orig, virt);
    }
}

TEST(ParseSeqInternal, BackwardRoundTripReproducesRealChains)
{
    for (const char* name : realchains) {
        SCOPED_TRACE(name);
        std::vector<point3f> pts;
        std::vector<realres> real;
        ASSERT_TRUE(loadchain(datapath(name), pts, real));
        int n = (int)pts.size();
        ParseSeq ps;
        ps.str2tor(pts.data(), n, 3);
        std::vector<point3f> back = pts;
        wipepositions(back);
        EXPECT_TRUE(ps.itor2str(back.data(), n));
        EXPECT_LT(superposedrmsd(backbone(pts, 0), backbone(back, 0)), 0.01);

        // A backward window rebuilds its residues from the successors in place.
        std::vector<point3f> win = pts;
        int from = n / 3, to = n / 2;
        for (int i = from; i <= to; i++) std::memset(win[i].ptn, 0, sizeof win[i].ptn);
        EXPECT_TRUE(ps.itor2strp(win.data(), n, from, to));
        for (int i = from; i <= to; i++) EXPECT_LT(dist(win[i].ptn, pts[i].ptn), 0.01);
    }
}

TEST(ParseSeqInternal, CaTraceModesRoundTrip)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("1nn6_A.pdb"), pts, real));
    int n = (int)pts.size();
    ParseSeq ps;
    for (int mode : {1, 6}) {
        SCOPED_TRACE(mode);
        std::vector<point3f> p = pts;
        ps.str2tor(p.data(), n, mode);
        EXPECT_EQ(p[0].cator, 180.0f);
        EXPECT_EQ(p[0].caleng, mode == 6 ? 3.813f : 2.46f);
        std::vector<point3f> q = p;
        for (auto& r : q) std::memset(r.ptca, 0, sizeof r.ptca);
        EXPECT_TRUE(ps.tor2str(q.data(), n, mode));
        std::vector<float> a, b;
        for (int i = 0; i < n; i++) {
            addpoint(a, p[i].ptca);
            addpoint(b, q[i].ptca);
        }
        EXPECT_LT(superposedrmsd(a, b), 0.01);
    }
    // Short traces are handled without touching missing residues.
    std::vector<point3f> two(pts.begin(), pts.begin() + 2);
    ps.str2tor(two.data(), 2, 6);
    EXPECT_TRUE(ps.tor2str(two.data(), 2, 6));
}

TEST(ParseSeqInternal, ResidueZeroConventions)
{
    ParseSeq ps;
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("1taw_A.pdb"), pts, real));

    // Unset psi: the virtual previous residue values.
    std::vector<point3f> a = pts;
    ps.str2tor(a.data(), 5, 3);
    EXPECT_EQ(a[0].tor[0], 180.0f);
    EXPECT_EQ(a[0].tor[1], 180.0f);
    EXPECT_EQ(a[0].tor[2], 180.0f);
    EXPECT_EQ(a[0].leng[0], 2.46f);
    EXPECT_EQ(a[0].angl[0], 116.617f);
    EXPECT_EQ(a[0].angl[1], 121.614f);
    EXPECT_NEAR(a[0].leng[1], dist(pts[0].ptn, pts[0].ptca), 1e-5);

    // Set values, zeros included, are kept.
    std::vector<point3f> b = pts;
    for (int k = 0; k < 3; k++) b[0].tor[k] = 0;
    b[0].leng[0] = 0;
    b[0].angl[0] = 0;
    b[0].angl[1] = 0;
    ps.str2tor(b.data(), 5, 3);
    EXPECT_EQ(b[0].tor[0], 0.0f);
    EXPECT_EQ(b[0].leng[0], 0.0f);
    EXPECT_EQ(b[0].angl[1], 0.0f);

    // A window starting at residue 1 refreshes residue 0 too.
    std::vector<point3f> c = pts;
    ps.str2tor(c.data(), 5, 3);
    c[0].leng[1] = c[0].leng[2] = c[0].angl[2] = 0;
    c[2].leng[1] = 0;
    ps.str2torp(c.data(), 5, 1, 1);
    EXPECT_EQ(c[0].leng[1], a[0].leng[1]);
    EXPECT_EQ(c[0].angl[2], a[0].angl[2]);
    EXPECT_EQ(c[2].leng[1], 0.0f);  // outside the window: untouched
}

TEST(ParseSeqInternal, FirstFrameAndDefaults)
{
    ParseSeq ps;
    std::vector<point3f> p = idealchain(4);
    p[2].stype = 'H';
    EXPECT_TRUE(ps.tor2str(p.data(), 4, 3));
    // Residue 0 without a torsion triple keeps the first frame (angle in radians).
    EXPECT_EQ(p[0].ptn[0], 0.0f);
    EXPECT_EQ(p[0].ptca[0], 1.46f);
    EXPECT_EQ(p[0].ptca[1], 0.0f);
    EXPECT_EQ(p[0].ptc[2], 0.0f);
    EXPECT_NEAR(dist(p[0].ptc, p[0].ptca), 1.525, 1e-5);
    BasicFunc bf;
    double ang = bf.angv(point3d{p[0].ptn[0] - p[0].ptca[0], p[0].ptn[1] - p[0].ptca[1], 0},
                         point3d{p[0].ptc[0] - p[0].ptca[0], p[0].ptc[1] - p[0].ptca[1], 0});
    EXPECT_NEAR(ang * 180 / 3.141592653589793, 111.008, 1e-3);
    // Defaults stay written; the psi default follows the residue's own letter.
    EXPECT_EQ(p[1].tor[0], 120.0f);
    EXPECT_EQ(p[2].tor[0], 300.0f);
    EXPECT_EQ(p[1].tor[1], 180.0f);
    EXPECT_EQ(p[1].tor[2], 290.0f);
    EXPECT_EQ(p[3].leng[0], 1.338f);
    EXPECT_EQ(p[3].angl[1], 121.614f);

    // A zero torsion is a value, not unset.
    std::vector<point3f> z = idealchain(3);
    z[1].tor[1] = 0;
    EXPECT_TRUE(ps.tor2str(z.data(), 3, 3));
    EXPECT_EQ(z[1].tor[1], 0.0f);
    ps.str2tor(z.data(), 3, 3);
    EXPECT_LT(angdiff(z[1].tor[1], 0.0), 0.01);

    // One residue: residue 0 only.
    std::vector<point3f> one = idealchain(1);
    EXPECT_TRUE(ps.tor2str(one.data(), 1, 3));
    // Unknown modes: no effect.
    EXPECT_TRUE(ps.tor2str(one.data(), 1, 4));
}

TEST(ParseSeqInternal, WindowBuildersTouchOnlyTheirWindow)
{
    ParseSeq ps;
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("1nn6_A.pdb"), pts, real));
    int n = (int)pts.size();
    ps.str2tor(pts.data(), n, 3);
    std::vector<point3f> p = pts;
    p[n - 1].tor[2] = 60.0f;
    EXPECT_TRUE(ps.tor2strp(p.data(), n, n - 1));
    EXPECT_EQ(0, std::memcmp(p.data(), pts.data(), sizeof(point3f) * (n - 1)));
    EXPECT_GT(dist(p[n - 1].ptc, pts[n - 1].ptc), 0.1);

    // Windows that would read before the chain are refused; an end past the
    // chain is cut to the last residue; a start past it does nothing.
    std::vector<point3f> q = p;
    EXPECT_FALSE(ps.tor2strp(p.data(), n, 0));
    EXPECT_TRUE(ps.tor2strp(p.data(), n, n));
    EXPECT_FALSE(ps.itor2strp(p.data(), n, -1, 3));
    ps.str2torp(p.data(), n, -1, 5);
    ps.str2torp(p.data(), n, n, n + 5);
    EXPECT_EQ(0, std::memcmp(p.data(), q.data(), sizeof(point3f) * n));
    p[n - 1].tor[2] = -1;
    ps.str2torp(p.data(), n, n - 3, n + 10);  // end cut to the last residue
    EXPECT_LT(angdiff(p[n - 1].tor[2], 60.0), 0.01);
    EXPECT_TRUE(ps.itor2strp(p.data(), n, 5, 4));
}

TEST(ParseSeqInternal, FailedPlacementsAreReported)
{
    ParseSeq ps;
    std::vector<point3f> p = idealchain(6);
    ASSERT_TRUE(ps.tor2str(p.data(), 6, 3));
    ps.str2tor(p.data(), 6, 3);
    // Residue 4 collapsed onto one point: the backward window from it fails.
    std::memcpy(p[4].ptca, p[4].ptn, sizeof p[4].ptn);
    std::memcpy(p[4].ptc, p[4].ptn, sizeof p[4].ptn);
    EXPECT_FALSE(ps.itor2strp(p.data(), 6, 2, 3));
    // Forward from a collapsed residue fails too.
    EXPECT_FALSE(ps.tor2strp(p.data(), 6, 5));
}

TEST(ParseSeqInternal, CalcclashOnTraces)
{
    ParseSeq ps;
    auto trace = [](int n, double angle) {
        std::vector<point3f> p = idealchain(n);
        for (int i = 0; i < n; i++) {
            p[i].caleng = 3.8f;
            p[i].caangl = (float)angle;
            p[i].cator = 200.0f;
        }
        return p;
    };
    struct tcase {
        int n;
        double angle;
        int oddres;
        double oddangle;
        bool expect;
    } cases[] = {
        {1, 110, -1, 0, true},
        {2, 110, -1, 0, true},
        {10, 110, -1, 0, true},
        {10, 110, 5, 64.9, false},
        {10, 110, 5, 145.5, false},
        {10, 110, 5, 70.0, true},  // CA(i) to the next bond's midpoint is 3.62 at 70 degrees
        {10, 40, -1, 0, false},  // sharp turns bring CA(i) and CA(i+2) within 3.6
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.n * 1000 + c.oddangle);
        std::vector<point3f> p = trace(c.n, c.angle);
        if (c.oddres >= 0) p[c.oddres].caangl = (float)c.oddangle;
        ASSERT_TRUE(ps.tor2str(p.data(), c.n, 6));
        EXPECT_EQ(ps.calcclash(p.data(), c.n), c.expect);
    }
}

TEST(ParseSeqInternal, TorsionsStayBelow360)
{
    // N(1) a hair off the cis plane of N(0)-CA(0)-C(0) on either side: the
    // dihedral is within 1e-5 degrees of 0 and is stored in [0, 360).
    ParseSeq ps;
    for (float eps : {1e-7f, -1e-7f, 0.0f}) {
        SCOPED_TRACE(eps);
        std::vector<point3f> p = idealchain(2);
        float n0[3] = {1, 0, 0}, ca0[3] = {0, 0, 0}, c0[3] = {0, 1, 0}, n1[3] = {1, 1, eps};
        std::memcpy(p[0].ptn, n0, sizeof n0);
        std::memcpy(p[0].ptca, ca0, sizeof ca0);
        std::memcpy(p[0].ptc, c0, sizeof c0);
        std::memcpy(p[1].ptn, n1, sizeof n1);
        float ca1[3] = {1.5f, 2.0f, 0.3f}, c1[3] = {2.5f, 2.5f, 1.0f};
        std::memcpy(p[1].ptca, ca1, sizeof ca1);
        std::memcpy(p[1].ptc, c1, sizeof c1);
        ps.str2tor(p.data(), 2, 3);
        EXPECT_GE(p[1].tor[0], 0.0f);
        EXPECT_LT(p[1].tor[0], 360.0f);
        EXPECT_LT(angdiff(p[1].tor[0], 0.0), 1e-3);
    }
}
