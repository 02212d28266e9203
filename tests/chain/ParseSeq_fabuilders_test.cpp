// Full-atom backbone and hydrogen builders: round trip on a real chain,
// agreement with the main-chain completion, windows and hydrogens.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

// Reads the chain into main-chain records plus per-residue PDB data, then converts them into the
// full-atom residues that every test below builds on.
void load(const char* file, std::vector<point3f>& pts, std::vector<realres>& real,
          std::vector<residueatoms>& r)
{
    ASSERT_TRUE(loadchain(datapath(file), pts, real));
    r = tofullatom(pts, real);
}

// Wraps BasicFunc::phi over four points given as float triples; the tests below compare its result
// with torsions in degrees.
double dihedral(const float* a, const float* b, const float* c, const float* d)
{
    BasicFunc bf;
    return bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
}

}  // namespace

TEST(ParseSeqFaBuilders, RoundTripAndMainChainAgreement)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    load("2sdf_3models.pdb", pts, real, r);
    int n = (int)r.size();
    ParseSeq ps;
    ps.str2tor(r.data(), n);
    // Torsions are measured from the real chain first, so the rebuild from wiped positions must
    // reproduce it from internal coordinates alone.
    std::vector<residueatoms> b = r;
    for (auto& x : b) std::memset(x.atompos, 0, sizeof x.atompos);
    EXPECT_TRUE(ps.tor2strp2(b.data(), n, 0));
    // With start 0, residue 0 gets fixed bond lengths and angle instead of its measured ones; this
    // is why the superposition below starts at residue 1.
    EXPECT_EQ(b[0].leng[1], 1.46f);
    EXPECT_EQ(b[0].leng[2], 1.525f);
    EXPECT_EQ(b[0].angl[2], 111.008f);

    std::vector<float> want, got;
    for (int i = 1; i < n; i++)
        for (int k = 0; k < 3; k++) {
            addpoint(want, r[i].pthv()[k]);
            addpoint(got, b[i].pthv()[k]);
        }
    EXPECT_LT(superposedrmsd(want, got), 0.01);

    // O, amide H and CB equal those of the main-chain completion on the same backbone.
    std::vector<point3f> m(n);
    // Copies the rebuilt N, CA and C into main-chain records so tor2strsg completes exactly the
    // same backbone; the byte compares then require both builders to place O, H and CB with
    // identical arithmetic, not just close.
    for (int i = 0; i < n; i++) {
        m[i] = pts[i];
        std::memcpy(m[i].ptn, b[i].pthv()[0], sizeof m[i].ptn);
        std::memcpy(m[i].ptca, b[i].pthv()[1], sizeof m[i].ptca);
        std::memcpy(m[i].ptc, b[i].pthv()[2], sizeof m[i].ptc);
    }
    ps.tor2strsg(m.data(), n);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(0, std::memcmp(m[i].pto, b[i].pthv()[3], sizeof m[i].pto)) << i;
        EXPECT_EQ(0, std::memcmp(m[i].pth, b[i].pthd()[0], sizeof m[i].pth)) << i;
        if (m[i].aaa != 'G') {
            EXPECT_EQ(0, std::memcmp(m[i].ptcb, b[i].pthv()[4], sizeof m[i].ptcb)) << i;
        }
    }

    // Alpha hydrogens against the real ones.
    std::vector<double> ha;
    for (int i = 0; i < n; i++) {
        residueatoms x = r[i];
        ps.tor2ha(&x);
        // Proline keeps its alpha hydrogen in slot 0, every other type in slot 1; glycine is
        // skipped because it fills two slots.
        int slot = x.aaind == 12 ? 0 : 1;
        if (real[i].has[7] && x.aaind != 5) ha.push_back(dist(x.pthd()[slot], real[i].pos[7]));
    }
    // A median, so a few unusual residues cannot fail the check.
    EXPECT_LT(median(ha), 0.1);
}

TEST(ParseSeqFaBuilders, WindowsTouchOnlyTheirResidues)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    load("1nn6_A.pdb", pts, real, r);
    int n = (int)r.size();
    ParseSeq ps;
    ps.str2tor(r.data(), n);
    ASSERT_TRUE(ps.tor2strp2(r.data(), n, 0));

    // Rebuild from k: residues before k untouched but for the O of k-1.
    int k = n / 2;
    std::vector<residueatoms> a = r;
    // Changing phi of residue k moves everything from k on; of residue k-1 only its O may differ,
    // so that O is copied back from r before the byte compare.
    a[k].tor[2] = 60;
    EXPECT_TRUE(ps.tor2strp2(a.data(), n, k));
    for (int i = 0; i < k - 1; i++) EXPECT_EQ(0, std::memcmp(&a[i], &r[i], sizeof a[i])) << i;
    residueatoms prev = a[k - 1];
    std::memcpy(prev.pthv()[3], r[k - 1].pthv()[3], sizeof(float) * 3);
    EXPECT_EQ(0, std::memcmp(&prev, &r[k - 1], sizeof prev));

    // O, H and CB refresh of the whole chain does not move N, CA, C.
    std::vector<residueatoms> c = r;
    for (auto& x : c) {
        // Clears six floats from the O slot (O and CB) and the amide H; the refresh must restore
        // them bit for bit from the untouched N, CA and C.
        std::memset(x.pthv()[3], 0, sizeof(float) * 6);
        std::memset(x.pthd()[0], 0, sizeof(float) * 3);
    }
    EXPECT_TRUE(ps.tor2strp2p2(c.data(), n, 0, n - 1));
    for (int i = 0; i < n; i++) EXPECT_EQ(0, std::memcmp(&c[i], &r[i], sizeof c[i])) << i;

    // The window form of the backbone builder agrees with the chain form.
    std::vector<residueatoms> d = r;
    EXPECT_TRUE(ps.tor2strp2p(d.data(), n, 0, n - 1));
    for (int i = 0; i < n; i++) EXPECT_EQ(0, std::memcmp(&d[i], &r[i], sizeof d[i])) << i;

    // Bounds: a negative start is refused, an end past the chain is cut to
    // the last residue, and a start past the chain only places the terminal O.
    EXPECT_FALSE(ps.tor2strp2p2(d.data(), n, -1, 3));
    EXPECT_FALSE(ps.tor2strp2p(d.data(), n, -2, 3));
    EXPECT_TRUE(ps.tor2strp2p(d.data(), n, 2, n + 3));
    for (int i = 0; i < n; i++) EXPECT_EQ(0, std::memcmp(&d[i], &r[i], sizeof d[i])) << i;
    // Clears only the last residue's O; a start of n must place exactly that atom and nothing
    // else.
    std::memset(d[n - 1].pthv()[3], 0, sizeof(float) * 3);
    EXPECT_TRUE(ps.tor2strp2(d.data(), n, n));
    for (int i = 0; i < n; i++) EXPECT_EQ(0, std::memcmp(&d[i], &r[i], sizeof d[i])) << i;
}

TEST(ParseSeqFaBuilders, GlycineHasNoBuiltCb)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    load("1nn6_A.pdb", pts, real, r);
    int n = (int)r.size();
    ParseSeq ps;
    ps.str2tor(r.data(), n);
    int g = -1;
    for (int i = 0; i < n; i++)
        if (r[i].aaa == 'G') g = i;
    ASSERT_GE(g, 0);
    // Arbitrary nonzero marker: any write by the builder would change it.
    const float mark[3] = {7, 8, 9};
    std::memcpy(r[g].pthv()[4], mark, sizeof mark);
    ps.tor2strp2(r.data(), n, 0);
    EXPECT_EQ(0, std::memcmp(r[g].pthv()[4], mark, sizeof mark));
    ps.tor2strsg(r.data(), n, nullptr);
    // tor2strsg, unlike tor2strp2, does write glycine's CB slot and side-chain centre, both as
    // copies of CA.
    EXPECT_EQ(0, std::memcmp(r[g].pthv()[4], r[g].pthv()[1], sizeof mark));
    EXPECT_EQ(0, std::memcmp(r[g].ptsg, r[g].pthv()[1], sizeof mark));
}

TEST(ParseSeqFaBuilders, CarbonylByStoredPsi)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    load("1taw_A.pdb", pts, real, r);
    int n = (int)r.size();
    ParseSeq ps;
    ps.str2tor(r.data(), n);
    EXPECT_TRUE(ps.tor2strp(r.data(), n, 0));
    // Every seventh residue is sampled; the O of residue i-1 lies at psi of residue i (stored in
    // tor[0]) minus 180 degrees about CA-C, at a fixed C-O length.
    for (int i = 1; i < n; i += 7) {
        float(*hv)[3] = r[i - 1].pthv();
        EXPECT_LT(angdiff(dihedral(hv[0], hv[1], hv[2], hv[3]), r[i].tor[0] - 180.0), 0.01);
        EXPECT_NEAR(dist(hv[2], hv[3]), 1.2314, 1e-4);
    }
}

TEST(ParseSeqFaBuilders, TerminalAndAlphaHydrogens)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    std::vector<residueatoms> r;
    load("1taw_A.pdb", pts, real, r);
    residueatoms x = r[0];
    // aaind 0 with dof[9] = 60 makes the first N-terminal hydrogen sit at 60 degrees about CA-N,
    // seen from C.
    x.aaind = 0;
    x.dof[9] = 60;
    ParseSeq ps;
    ps.tor2nterm(&x);
    float(*hv)[3] = x.pthv();
    float(*nt)[3] = x.ptnterm();
    EXPECT_NEAR(dist(nt[0], hv[0]), 1.036, 1e-4);
    EXPECT_NEAR(dist(nt[2], hv[0]), 1.037, 1e-4);
    EXPECT_LT(angdiff(dihedral(hv[2], hv[1], hv[0], nt[0]), 60), 0.01);

    // Proline: H1 and H2 from CD; H3 untouched.
    residueatoms p = r[0];
    p.aaind = 12;
    // CD is placed at an arbitrary offset from N; the proline branch builds H1 and H2 from it and
    // must leave the marked H3 slot alone.
    const float cd[3] = {p.pthv()[0][0] + 0.5f, p.pthv()[0][1] + 1.3f, p.pthv()[0][2]};
    std::memcpy(p.pthv()[5], cd, sizeof cd);
    const float mark[3] = {1, 2, 3};
    std::memcpy(p.ptnterm()[2], mark, sizeof mark);
    ps.tor2nterm(&p);
    EXPECT_EQ(0, std::memcmp(p.ptnterm()[2], mark, sizeof mark));
    EXPECT_NEAR(dist(p.ptnterm()[0], p.pthv()[0]), 1.039, 1e-4);

    // Alpha hydrogens: glycine fills slots 1 and 2, proline only slot 0.
    residueatoms g = r[1];
    g.aaind = 5;
    // Zeroing all 39 floats (13 hydrogen slots) lets the zero checks show which slots the builder
    // wrote.
    std::memset(g.pthd(), 0, sizeof(float) * 39);
    ps.tor2ha(&g);
    // Glycine's first alpha hydrogen takes its length from havalue for its type, the second a
    // fixed 1.083.
    EXPECT_NEAR(dist(g.pthd()[1], g.pthv()[1]), havalue[5][0], 1e-4);
    EXPECT_NEAR(dist(g.pthd()[2], g.pthv()[1]), 1.083, 1e-4);
    EXPECT_EQ(g.pthd()[0][0], 0.0f);
    residueatoms q = r[1];
    q.aaind = 12;
    std::memset(q.pthd(), 0, sizeof(float) * 39);
    ps.tor2ha(&q);
    EXPECT_NEAR(dist(q.pthd()[0], q.pthv()[1]), havalue[12][0], 1e-4);
    EXPECT_EQ(q.pthd()[1][0], 0.0f);
}
