// Side-chain pair energy on tables lent by the test: the distance cut-offs
// of each term, the slot selectors, the order of the contact-distance table,
// hydrogen bonds and the cysteine contact.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "sidechain/sidechaintest.h"

namespace {

// pairdist[x][y] = 4 + x / 1000 (rows differ, so the order shows);
// pairpot[x][y][bin] = 100 * bin + x + y / 1000.
struct pairtables {
    std::vector<float> dist;
    std::vector<double> pot;
    std::vector<double*> cells;
    std::vector<double**> rows;
    pairtables() : dist(160 * 160), pot(160 * 160 * 30), cells(160 * 160), rows(160)
    {
        for (int x = 0; x < 160; x++) {
            rows[x] = cells.data() + x * 160;
            for (int y = 0; y < 160; y++) {
                dist[x * 160 + y] = (float)(4.0 + x / 1000.0);
                cells[x * 160 + y] = pot.data() + (x * 160 + y) * 30;
                for (int b = 0; b < 30; b++) cells[x * 160 + y][b] = 100.0 * b + x + y / 1000.0;
            }
        }
    }
    void lend(Vostrim& v)
    {
        for (int x = 0; x < 160; x++) v.pairdist[x] = dist.data() + x * 160;
        v.pairpot = rows.data();
    }
};

residueatoms residue(int aa)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = (int8_t)aa;
    r.aaa = aad1[aa];
    return r;
}

int aatype(int aa, int slot) { return Tab5[aa][aminoheavy[aa][1 + slot]]; }

struct energies {
    double e[5];
};

energies score(Vostrim& v, const residueatoms& a, const residueatoms& b, int ia, int ib, int sa, int sb)
{
    energies x;
    v.energyhvpair(a, b, ia, ib, sa, sb, &x.e[0], &x.e[1], &x.e[2], &x.e[3], &x.e[4]);
    return x;
}

// Backbone N of residue a (ALA) against backbone O of b (ASN) at distance d
// along x, with b's C placed so that the angle N-O-C is 150 degrees.
TEST(VostrimPairEnergy, DistanceCutoffsOfEachTerm)
{
    pairtables t;
    Vostrim v;
    t.lend(v);
    BasicFunc bf;
    int ta = aatype(0, 0), tb = aatype(11, 3);
    double T = (float)(4.0 + ta / 1000.0);
    struct cutcase {
        double d;
        bool overlap, potential, contact, hbond;
    } cases[] = {
        {0.05, true, true, true, true},     // counts as 0.1 A apart from the overlap on
        {1.5, true, true, true, true},
        {3.0, false, true, true, true},
        {3.5, false, true, true, true},     // hydrogen bonds are tested up to 3.5 A
        {3.5001, false, true, true, false},
        {14.9, false, true, false, false},  // bin 29, the last
        {15.0, false, false, false, false}, // d2 = 225 passes, but bin 30 adds nothing
        {15.01, false, false, false, false},
    };
    for (const cutcase& c : cases) {
        residueatoms a = residue(0), b = residue(11);
        b.pthv()[3][0] = (float)c.d;
        double ang = 150.0 * 3.141592653589793 / 180.0;
        b.pthv()[2][0] = (float)(c.d - 1.23 * std::cos(ang));
        b.pthv()[2][1] = (float)(1.23 * std::sin(ang));
        double d = std::fabs((double)b.pthv()[3][0]);
        double d2 = d * d;
        if (d2 < 1.0 && d2 < T) d2 = std::max(d2, 0.01), d = std::sqrt(d2);
        energies x = score(v, a, b, 0, 1, 0, 3);
        double e1 = !c.overlap ? 0.0 : d2 >= 1.0 ? T - d2 : (T - 1.0) / d2;
        EXPECT_NEAR(x.e[0], e1, 1e-9) << c.d;
        int bin = (int)(2.0 * d);
        EXPECT_NEAR(x.e[1], c.potential ? 100.0 * bin + ta + tb / 1000.0 : 0.0, 1e-9) << c.d;
        EXPECT_NEAR(x.e[3], c.contact ? bf.enelj(amberatom[ta], amberatom[tb], d) : 0.0, 1e-12) << c.d;
        // N is a donor, O no donor: one bond, only one way.
        EXPECT_EQ(x.e[2], c.hbond ? -1.0 : 0.0) << c.d;
        EXPECT_EQ(x.e[4], 0.0);
    }
    EXPECT_NEAR(score(v, residue(0), residue(11), 0, 1, 0, 3).e[0], (T - 1.0) / 0.01, 1e-6);   // coinciding atoms
}

// Swapping the chain positions changes only the row of the contact-distance
// table; swapping residues and positions together reads the potential the
// other way round and changes nothing else.
TEST(VostrimPairEnergy, SwapChangesOnlyTheTableOrder)
{
    pairtables t;
    Vostrim v;
    t.lend(v);
    std::vector<residueatoms> c = sctest::records(sctest::loadchain("eng_d1crj.pdb"));
    int checked = 0;
    for (size_t i = 0; i + 1 < c.size(); i++) {
        const residueatoms& a = c[i];
        const residueatoms& b = c[i + 1];
        for (int sa : {-1, -2, -3})
            for (int sb : {-1, -2, -3}) {
                energies x = score(v, a, b, 0, 1, sa, sb);
                energies y = score(v, a, b, 1, 0, sa, sb);
                energies z = score(v, b, a, 1, 0, sb, sa);
                EXPECT_EQ(x.e[2], y.e[2]);
                EXPECT_EQ(x.e[3], y.e[3]);
                EXPECT_EQ(x.e[1], y.e[1]);
                EXPECT_NEAR(x.e[0], z.e[0], 1e-9);
                EXPECT_EQ(x.e[2], z.e[2]);
                EXPECT_NEAR(x.e[3], z.e[3], 1e-12);
                if (x.e[0] != y.e[0]) checked++;
            }
    }
    EXPECT_GT(checked, 0);   // neighbours overlap somewhere, so the row order shows
}

// Which slots each selector takes: with every threshold far above every
// squared distance, e1 sums T - d2 over exactly the selected atom pairs.
TEST(VostrimPairEnergy, SelectorsPickTheirSlots)
{
    pairtables t;
    std::fill(t.dist.begin(), t.dist.end(), 1000.0f);
    Vostrim v;
    t.lend(v);
    auto range = [](int aa, int sel, int* lo, int* hi) {
        int c = aminoheavy[aa][0];
        if (sel == -1) *lo = 0, *hi = aa == 5 ? 4 : 5;
        else if (sel == -2) *lo = 5, *hi = std::max(c, 5);
        else if (sel == -3) *lo = 0, *hi = c;
        else *lo = sel, *hi = sel + 1;
    };
    for (int ta : {5, 0, 19})
        for (int tb : {5, 0, 14}) {
            residueatoms a = residue(ta), b = residue(tb);
            for (int j = 0; j < 14; j++)
                for (int k = 0; k < 3; k++) {
                    a.pthv()[j][k] = (float)(3.0 * std::sin(j * 1.7 + k));
                    b.pthv()[j][k] = (float)(3.0 * std::cos(j * 2.3 + k) + 4.0);
                }
            for (int sa : {-1, -2, -3, 2})
                for (int sb : {-1, -2, -3, 3}) {
                    int a0, a1, b0, b1;
                    range(ta, sa, &a0, &a1);
                    range(tb, sb, &b0, &b1);
                    double want = 0;
                    for (int i = a0; i < a1; i++)
                        for (int j = b0; j < b1; j++) {
                            double d2 = 0;
                            for (int k = 0; k < 3; k++) d2 += std::pow((double)a.pthv()[i][k] - b.pthv()[j][k], 2);
                            want += 1000.0 - std::max(d2, 1.0) + (d2 < 1.0 ? (999.0 / std::max(d2, 0.01) - 999.0) : 0.0);
                        }
                    energies x = score(v, a, b, 0, 1, sa, sb);
                    EXPECT_NEAR(x.e[0], want, 1e-6) << ta << " " << tb << " " << sa << " " << sb;
                    if ((sa == -2 && (ta == 0 || ta == 5)) || (sb == -2 && (tb == 0 || tb == 5))) {
                        for (double e : x.e) EXPECT_EQ(e, 0.0);
                    }
                }
        }
}

TEST(VostrimPairEnergy, HydrogenBondsAndCysteineContact)
{
    Vostrim v;
    BasicFunc bf;
    // ASN OD1 accepts with base CG: the angle donor-OD1-CG decides.
    residueatoms ser = residue(15), asn = residue(11);
    int od1 = fatest::atomat(11, "OD1"), cg = fatest::atomat(11, "CG"), og = fatest::atomat(15, "OG");
    asn.pthv()[cg][0] = -1.2f;
    ser.pthv()[og][0] = 2.8f;
    EXPECT_TRUE(v.energyhb(ser, asn, og, od1, 2.8));
    ser.pthv()[og][0] = -2.0f;
    ser.pthv()[og][1] = 1.0f;
    EXPECT_FALSE(v.energyhb(ser, asn, og, od1, 2.2));
    EXPECT_FALSE(v.energyhb(asn, ser, od1, og, 2.2));            // OD1 is no donor
    EXPECT_FALSE(v.energyhb(ser, asn, og, cg, 2.2));             // CG is no acceptor
    // SER OG against THR OG1: each donor and acceptor, two bonds counted.
    residueatoms thr = residue(16);
    int og1 = fatest::atomat(16, "OG1");
    ser.pthv()[og][0] = 0.0f;
    ser.pthv()[og][1] = 0.0f;
    ser.pthv()[4][0] = -1.4f;   // SER CB, base of OG
    thr.pthv()[og1][0] = 2.7f;
    thr.pthv()[4][0] = 4.1f;    // THR CB, base of OG1
    double e[5];
    v.energyhvpair(ser, thr, 3, 9, og, og1, &e[0], &e[1], &e[2], &e[3], &e[4]);
    EXPECT_EQ(e[2], -2.0);
    // A cysteine CB against the other cysteine's SG: the contact curve at 2.5 A, weighted 2.5.
    residueatoms c1 = residue(1), c2 = residue(1);
    c2.pthv()[5][0] = 3.0f;
    v.energyhvpair(c1, c2, 0, 5, 4, 5, &e[0], &e[1], &e[2], &e[3], &e[4]);
    EXPECT_NEAR(e[3], 2.5 * bf.enelj(amberatom[10], amberatom[11], 3.0, 2.5), 1e-12);
    EXPECT_NE(e[3], bf.enelj(amberatom[10], amberatom[11], 3.0));
    c2.pthv()[4][0] = 3.0f;   // CB against CB: the tabulated distance
    v.energyhvpair(c1, c2, 0, 5, 4, 4, &e[0], &e[1], &e[2], &e[3], &e[4]);
    EXPECT_NEAR(e[3], bf.enelj(amberatom[10], amberatom[10], 3.0), 1e-12);
}

}  // namespace
