// Side-chain hydrogen bonds: which atoms may act as donor and acceptor of
// each kind (one table), the 90-degree edge at the acceptor, the hydrogen
// limits of the strict test, and the backbone H-bonds of a full-atom model
// against the main-chain algorithm.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "engine/faenergyfixture.h"

using fatest::atomat;

namespace {

// A residue of type `aa` with every atom far away (100 A apart on a line),
// so that only the atoms a test places take part.
residueatoms farresidue(int aa, float offset)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = static_cast<int8_t>(aa);
    for (int k = 0; k < residueatoms::natompos; k++) {
        r.atompos[k][0] = offset + 100.0f * k;
        r.atompos[k][1] = -500.0f;
        r.atompos[k][2] = 0.0f;
    }
    return r;
}

void place(residueatoms& r, const char* name, float x, float y, float z)
{
    int k = atomat(r.aaind, name);
    ASSERT_GE(k, 0) << name;
    r.atompos[k][0] = x;
    r.atompos[k][1] = y;
    r.atompos[k][2] = z;
}

int aaof(char c) { return static_cast<int>(std::strchr(aad1, c) - aad1); }

struct hbcase {
    char donor;
    const char* datom;
    char acceptor;
    const char* aatom;
    const char* abase;  // heavy atom bonded to the acceptor
    bool scd, sca;
    bool bond;
};

}  // namespace

// Donor D 3 A from acceptor A, on the far side of A from its bonded atom
// (angle D...A-AA of 180 degrees): the result is membership alone.
TEST(QuendralFullAtomHbond, DonorAcceptorMembership)
{
    const hbcase cases[] = {
        {'A', "N", 'A', "O", "C", false, false, true},
        {'A', "N", 'A', "O", "C", true, false, false},     // N is no side-chain donor
        {'A', "N", 'A', "O", "C", false, true, false},     // O is no side-chain acceptor
        {'A', "CB", 'A', "O", "C", true, false, false},    // ALA has no side-chain donor
        {'P', "N", 'A', "O", "C", false, false, true},     // proline N counts as a donor
        {'S', "OG", 'D', "OD1", "CG", true, true, true},
        {'S', "OG", 'D', "OD2", "CG", true, true, true},
        {'S', "OG", 'D', "OD1", "CG", false, true, false},
        {'N', "ND2", 'N', "OD1", "CG", true, true, true},  // ASN donates at ND2, accepts at OD1
        {'N', "OD1", 'N', "ND2", "CG", true, true, false},
        {'K', "NZ", 'E', "OE2", "CD", true, true, true},
        {'R', "NH2", 'Q', "OE1", "CD", true, true, true},
        {'W', "NE1", 'M', "SD", "CG", true, true, true},
        {'H', "ND1", 'H', "NE2", "CD2", true, true, true},
        {'C', "SG", 'C', "SG", "CB", true, true, true},
        {'T', "OG1", 'Y', "OH", "CZ", true, true, true},
        {'Y', "OH", 'A', "O", "C", true, false, true},
        {'K', "NZ", 'K', "NZ", "CE", true, true, false},   // LYS NZ accepts nothing
        {'F', "N", 'F', "CD1", "CG", false, true, false},
        {'A', "N", 'S', "OG", "CB", false, true, true},
    };
    Quendral q;
    for (const hbcase& c : cases) {
        SCOPED_TRACE(std::string(1, c.donor) + " " + c.datom + " -> " + c.acceptor + " " + c.aatom);
        residueatoms d = farresidue(aaof(c.donor), 0.0f);
        residueatoms a = farresidue(aaof(c.acceptor), 5000.0f);
        place(d, c.datom, 3.0f, 0.0f, 0.0f);
        place(a, c.aatom, 0.0f, 0.0f, 0.0f);
        place(a, c.abase, -1.25f, 0.0f, 0.0f);
        int ds = atomat(d.aaind, c.datom), as = atomat(a.aaind, c.aatom);
        EXPECT_EQ(q.energyhb(d, a, ds, as, c.scd, c.sca), c.bond);
    }
}

// The angle D...A-AA must exceed 90 degrees: exactly 90 fails; a donor at
// any distance passes (the caller applies the distance).
TEST(QuendralFullAtomHbond, AcceptorAngleEdge)
{
    Quendral q;
    residueatoms d = farresidue(0, 0.0f), a = farresidue(0, 5000.0f);
    place(a, "O", 0.0f, 0.0f, 0.0f);
    place(a, "C", 1.0f, 0.0f, 0.0f);
    struct {
        float x, y;
        bool bond;
    } cases[] = {{0.0f, 3.0f, false}, {-0.001f, 3.0f, true}, {0.001f, 3.0f, false}, {-40.0f, 0.0f, true}};
    for (const auto& c : cases) {
        place(d, "N", c.x, c.y, 0.0f);
        EXPECT_EQ(q.energyhb(d, a, 0, 3, false, false), c.bond) << c.x << " " << c.y;
    }
}

// The strict test: distances D...A <= 3.9 and H...A <= 2.5, angles at H and
// at A; ASN tries both of its ND2 hydrogens; a proline N has no hydrogen.
TEST(QuendralFullAtomHbond, HydrogenLimits)
{
    Quendral q;
    const int asn = aaof('N');
    residueatoms a = farresidue(0, 5000.0f);
    place(a, "O", 0.0f, 0.0f, 0.0f);
    place(a, "C", -1.25f, 0.0f, 0.0f);
    struct {
        float dx, hx;
        bool bond;
    } cases[] = {{2.9f, 1.9f, true}, {3.89f, 2.49f, true}, {3.91f, 2.49f, false}, {3.5f, 2.51f, false}};
    for (const auto& c : cases) {
        residueatoms d = farresidue(0, 0.0f);
        place(d, "N", c.dx, 0.0f, 0.0f);
        place(d, "H", c.hx, 0.0f, 0.0f);
        EXPECT_EQ(q.energyhb2(d, a, 0, 3, false, false), c.bond) << c.dx << " " << c.hx;
        EXPECT_EQ(q.energyhbdha(d, a, 0, 3, 0, 2), c.bond);
    }
    // ASN ND2: HD21 points away, HD22 at the acceptor.
    residueatoms d = farresidue(asn, 0.0f);
    place(d, "ND2", 3.0f, 0.0f, 0.0f);
    place(d, "HD21", 3.5f, 0.9f, 0.0f);
    place(d, "HD22", 2.0f, 0.0f, 0.0f);
    EXPECT_TRUE(q.energyhb2(d, a, atomat(asn, "ND2"), 3, true, false));
    place(d, "HD22", 3.5f, -0.9f, 0.0f);
    EXPECT_FALSE(q.energyhb2(d, a, atomat(asn, "ND2"), 3, true, false));
    // Proline N: a donor by membership, but without a hydrogen to test.
    residueatoms p = farresidue(aaof('P'), 0.0f);
    place(p, "N", 2.9f, 0.0f, 0.0f);
    EXPECT_TRUE(q.energyhb(p, a, 0, 3, false, false));
    EXPECT_FALSE(q.energyhb2(p, a, 0, 3, false, false));
}

// The tyrosine hydroxyl as acceptor is judged by the ring normal: a donor
// along the normal passes, one in the ring plane does not.
TEST(QuendralFullAtomHbond, TyrosineHydroxylAcceptorUsesRingNormal)
{
    Quendral q;
    const int tyr = aaof('Y');
    residueatoms a = farresidue(tyr, 5000.0f);
    place(a, "OH", 0.0f, 0.0f, 0.0f);
    place(a, "CZ", -1.4f, 0.0f, 0.0f);
    place(a, "CE1", -2.1f, 1.2f, 0.0f);
    place(a, "CE2", -2.1f, -1.2f, 0.0f);
    const int oh = atomat(tyr, "OH");
    residueatoms d = farresidue(0, 0.0f);
    place(d, "N", 0.0f, 0.0f, 3.0f);
    place(d, "H", 0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(q.energyhbdha(d, a, 0, oh, 0, atomat(tyr, "CZ")));
    place(d, "N", 3.0f, 0.0f, 0.0f);
    place(d, "H", 2.0f, 0.0f, 0.0f);
    EXPECT_FALSE(q.energyhbdha(d, a, 0, oh, 0, atomat(tyr, "CZ")));
}

// The full-atom backbone H-bonds are the main-chain ones of the same atoms.
TEST(QuendralFullAtomHbond, BackboneBondsMatchTheMainChainForm)
{
    std::vector<residueatoms> m = faenergytest::realmodel("eng_1gv0_A.pdb");
    const int n = static_cast<int>(m.size());
    Quendral q;
    q.fsetinitialarray(n);
    double h1, s1;
    int r1 = q.energyhbondnhoc2(m.data(), n, &h1, &s1);
    std::vector<point3f> b(m.size());
    for (int i = 0; i < n; i++) {
        std::memcpy(b[i].ptn, m[i].pthv()[0], 12);
        std::memcpy(b[i].ptca, m[i].pthv()[1], 12);
        std::memcpy(b[i].ptc, m[i].pthv()[2], 12);
        std::memcpy(b[i].pto, m[i].pthv()[3], 12);
        std::memcpy(b[i].pth, m[i].pthd()[0], 12);
    }
    Quendral mc;
    mc.setinitialarray(n);
    double h2, s2;
    int r2 = mc.energyhbondnhoc2(b.data(), n, &h2, &s2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(s1, s2);
    EXPECT_LT(r1, -100);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(m[i].sshb, b[i].sshb) << i;
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(m[i].hbpart[s], b[i].hbpart[s]);
            EXPECT_EQ(m[i].hbpartx[s], b[i].hbpartx[s]);
            EXPECT_EQ(m[i].hbene[s], b[i].hbene[s]);
        }
    }
}

// A model whose backbone did not move gets the last restraint and H-bond
// results again; any moved backbone atom, another weight or another length
// gives fresh ones, equal to those of an engine that never scored before.
TEST(QuendralFullAtomHbond, RepeatedBackboneReusesEqualResults)
{
    const char* file = "eng_d1crj.pdb";
    std::vector<residueatoms> m = faenergytest::realmodel(file);
    const int n = static_cast<int>(m.size());
    faenergytest::faengine w(file, n);
    Quendral& q = *w.q;
    auto fresh = [&](std::vector<residueatoms> x, int len, double* h, double* s, double* rest) {
        faenergytest::faengine f(file, n);
        f.q->wt = q.wt;
        *rest = f.q->fenergyinitcontact(x.data(), len);
        return f.q->energyhbondnhoc2(x.data(), len, h, s);
    };
    for (int step = 0; step < 5; step++) {
        if (step == 1) m[30].dof[0] += 40.0f;            // side chain only
        if (step == 2) m[30].pthv()[3][1] += 0.3f;       // O of residue 30
        if (step == 3) m[60].pthv()[1][0] += 0.2f;       // a CA: restraint too
        if (step == 4) q.wt = 35.0;
        std::vector<residueatoms> x = m;
        double h1, s1, h2, s2, r2;
        double r1 = q.fenergyinitcontact(x.data(), n);
        int c1 = q.energyhbondnhoc2(x.data(), n, &h1, &s1);
        int c2 = fresh(m, n, &h2, &s2, &r2);
        EXPECT_EQ(r1, r2) << step;
        EXPECT_EQ(c1, c2) << step;
        EXPECT_EQ(h1, h2) << step;
        EXPECT_EQ(s1, s2) << step;
        std::vector<residueatoms> y = m;
        fresh(y, n, &h2, &s2, &r2);
        double hh, ss;
        faenergytest::faengine g(file, n);
        g.q->energyhbondnhoc2(y.data(), n, &hh, &ss);
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(x[i].sshb, y[i].sshb) << step << " " << i;
            ASSERT_EQ(x[i].hbpart[0], y[i].hbpart[0]);
            ASSERT_EQ(x[i].hbpart[1], y[i].hbpart[1]);
            ASSERT_EQ(x[i].hbene[0], y[i].hbene[0]);
        }
        if (step == 3) {
            EXPECT_GT(r1, 0.0);
        }
    }
    // A shorter chain gets its own H-bonds.
    double h1, s1, h2, s2, r2;
    std::vector<residueatoms> x = m;
    int c1 = q.energyhbondnhoc2(x.data(), n - 10, &h1, &s1);
    EXPECT_EQ(c1, fresh(m, n - 10, &h2, &s2, &r2));
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(s1, s2);
}
