// Residue descriptors: library bins at their edges, centroid and centre,
// burial against mkdssp's relative accessibility on real chains, and boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/CommonPara.h"
#include "sidechain/sidechaintest.h"
#include "structure/structtesthelp.h"

namespace {

// Tests Vostrim's per-residue descriptors on zeroed residueatoms records: calctorbin's torsion
// bins, calcsg's side-chain centroid, calccenter's weighted centre, estimatesolve's burial from
// neighbouring centres, and the boxes of calcbboxaafix and calcbboxaa. Burial is also ranked
// against stored mkdssp accessibilities for four chains, and another test regenerates those files
// with the installed mkdssp to confirm they still match. blank zeroes the whole record and sets
// only the type index and its one-letter code from aad1, so every coordinate starts at the origin.
residueatoms blank(int aa)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = (int8_t)aa;
    r.aaa = aad1[aa];
    return r;
}

TEST(VostrimDescriptors, TorsionBinsAtTheirEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With N bins per turn, each bin spans 360 / N degrees: at N = 72, 357.5 / 5 = 71.5 gives bin
    // 71, and 725 wraps to 5, which is bin 1. Values of -5 and below, and NaN, take the unset
    // bins, while -3 still truncates to bin 0.
    struct binedge {
        float phi, psi;
        int N, pbin, qbin;
    } cases[] = {
        {239.9f, 0.0f, 72, 47, 0},
        {-3.0f, -3.0f, 72, 0, 0},       // truncation toward zero
        {-5.0f, -5.0f, 72, 48, 36},     // unset: the bins of 240 and 180
        {-360.0f, -90.0f, 72, 48, 36},
        {357.5f, 120.0f, 72, 71, 24},
        {360.0f, 360.0f, 72, 0, 0},     // 360 wraps to bin 0, never bin 72
        {365.0f, 725.0f, 72, 1, 1},
        {nan, nan, 72, 48, 36},
        {-10.0f, -10.0f, 36, 24, 18},
        {359.9f, 10.0f, 36, 35, 1},
    };
    Vostrim v;
    for (const binedge& c : cases) {
        residueatoms r = blank(0);
        r.dih[0] = c.phi;
        r.dih[1] = c.psi;
        v.calctorbin(&r, c.N);
        EXPECT_EQ(r.dihbin[0], c.pbin) << c.phi << " N=" << c.N;
        EXPECT_EQ(r.dihbin[1], c.qbin) << c.psi << " N=" << c.N;
    }
}

TEST(VostrimDescriptors, CentroidAndCentreWeighTheSideChain)
{
    Vostrim v;
    for (int aa : {0, 5, 14, 18}) {
        residueatoms r = blank(aa);
        // Each atom and axis gets a distinct coordinate, so averaging over the wrong atom range
        // would show.
        for (int j = 0; j < aminoheavy[aa][0]; j++)
            for (int k = 0; k < 3; k++) r.pthv()[j][k] = (float)(j * 1.5 + k * 0.25 + (j % 3));
        v.calcsg(&r);
        double sg[3] = {0, 0, 0};
        if (aa == 5) {
            for (int k = 0; k < 3; k++) sg[k] = r.pthv()[1][k];   // GLY: CA
        } else {
            // The expected centroid is the plain mean of the heavy atoms from index 4 to the end
            // of the type's heavy-atom count.
            int c = aminoheavy[aa][0];
            for (int j = 4; j < c; j++)
                for (int k = 0; k < 3; k++) sg[k] += r.pthv()[j][k] / (double)(c - 4);
        }
        for (int k = 0; k < 3; k++) EXPECT_NEAR(r.ptsg[k], sg[k], 1e-5) << aa;
        if (aa == 0) {
            for (int k = 0; k < 3; k++) EXPECT_EQ(r.ptsg[k], r.pthv()[4][k]);   // ALA: CB itself
        }
        v.calccenter(&r);
        // The centre weights each of the first four heavy atoms by 1 and the centroid by the
        // type's sgatomnum entry, taken as 7 for type 14, then divides by 4 + w.
        double w = aa == 14 ? 7.0 : sgatomnum[aa];
        for (int k = 0; k < 3; k++) {
            double s = r.pthv()[0][k] + r.pthv()[1][k] + r.pthv()[2][k] + r.pthv()[3][k] + w * r.ptsg[k];
            EXPECT_NEAR(r.ptcen[k], s / (4 + w), 1e-5) << aa;
        }
    }
}

// solve of residue 0 of a two-residue chain whose centres lie (dx, 0, 0) apart.
double pairsolve(int a, int b, double dx)
{
    Vostrim v;
    residueatoms r[2] = {blank(a), blank(b)};
    r[1].ptcen[0] = (float)dx;
    v.estimatesolve(r, 2);
    return r[0].solve;
}

TEST(VostrimDescriptors, BurialCountsNeighboursWithin92Angstrom)
{
    Vostrim v;
    residueatoms one = blank(0);
    v.estimatesolve(&one, 1);
    // A lone residue is still partly buried by its own term, 0.00707 * 0.0625 * asarea2 of its
    // type, scaled by scalaa; for type 0 that leaves solve at about 0.895.
    float self = (float)(0.00707 * 0.0625 * asarea2[0]);
    EXPECT_FLOAT_EQ(one.solve, (float)(1.0 - self * scalaa[0]));
    EXPECT_NEAR(one.solve, 0.895, 0.001);

    // Burial adds the neighbour's weight times its area to the self term, multiplies by scalaa and
    // caps the result at 1; solve is one minus that.
    auto expected = [&](double f) {
        float s = (float)(f * asarea2[14]);
        s = (float)(s + 0.00707 * 0.0625 * asarea2[0]);
        double b = s * scalaa[0];
        return (float)(1.0 - (b > 1 ? 1 : b));
    };
    struct neighbour {
        double dx;
        double f;   // weight the neighbour gets, 0 when it is out of reach
    } cases[] = {
        {0.5, 0.00707},               // closer than 1 A counts as 1 A
        {1.0, 0.00707},
        {3.0, 0.00707 / 9.0},
        {9.2, 0.00707 / (9.2f * 9.2f)},
        {9.21, 0.0},
    };
    for (const neighbour& c : cases) {
        // dx is rounded to float as pairsolve stores it, so the weight 0.00707 / dx^2 matches the
        // computed one; at 3 A that is 0.00707 / 9, about 0.000786.
        double dx = (float)c.dx;
        double f = c.f == 0.0 || c.dx < 1.0 ? c.f : 0.00707 / (dx * dx);
        EXPECT_FLOAT_EQ(pairsolve(0, 14, c.dx), expected(f)) << c.dx;
    }
    // Many close neighbours of large types bury a residue completely.
    residueatoms many[12];
    // Twelve type-14 centres sit on a 3 by 4 grid with 1 A spacing. Residue 4, at (1, 1), has four
    // neighbours at 1 A and four at about 1.41 A, which must push its capped burial to 1.
    for (int i = 0; i < 12; i++) {
        many[i] = blank(14);
        many[i].ptcen[0] = (float)(i % 3);
        many[i].ptcen[1] = (float)(i / 3);
    }
    v.estimatesolve(many, 12);
    EXPECT_EQ(many[4].solve, 0.0f);
}

// Burial ranks residues as mkdssp's relative accessibility does (maximum
// areas of the theoretical Gly-X-Gly tripeptides).
TEST(VostrimDescriptors, BurialFollowsMkdsspAccessibility)
{
    // Maximum areas by type index turn mkdssp's absolute acc into relative accessibility.
    const double maxasa[20] = {129, 167, 193, 223, 240, 104, 224, 197, 236, 201,
                               224, 195, 159, 225, 274, 155, 172, 174, 285, 263};
    BasicFunc bf;
    for (const char* name : {"eng_d1crj", "eng_1gv0_A", "1taw_A", "1nn6_A"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(std::string(name) + ".pdb");
        std::vector<residueatoms> r = sctest::records(c);
        ASSERT_GT(r.size(), 50u) << name;
        Vostrim v;
        for (residueatoms& x : r) {
            v.calcsg(&x);
            v.calccenter(&x);
        }
        v.estimatesolve(r.data(), (int)r.size());
        std::vector<sctest::dsspres> d =
            sctest::loaddssp(structtest::datafile(std::string("sidechain_dssp/") + name + ".dssp"));
        std::vector<int> idx = sctest::matchdssp(c, d);
        std::vector<double> ours, rsa;
        for (size_t k = 0; k < d.size(); k++) {
            // Residues without a DSSP match, or with incomplete side chains, are left out; at
            // least 90% of the chain must remain.
            if (idx[k] < 0 || !c[idx[k]].complete) continue;
            ours.push_back(r[idx[k]].solve);
            rsa.push_back(d[k].acc / maxasa[r[idx[k]].aaind]);
        }
        ASSERT_GT(ours.size(), 0.9 * r.size()) << name;
        // Spearman correlation compares only the ordering of solve against relative accessibility,
        // and it must reach 0.8 on every chain.
        double rho = bf.Spearmancoef(ours.data(), rsa.data(), (int)ours.size());
        RecordProperty(std::string("spearman_") + name, std::to_string(rho));
        std::printf("%s: burial vs relative accessibility, Spearman %.3f over %zu residues\n", name,
                    rho, ours.size());
        EXPECT_GE(rho, 0.8) << name;
    }
}

// The stored accessibilities are what mkdssp prints today.
TEST(VostrimDescriptors, StoredMkdsspOutputIsCurrent)
{
    // The test is skipped rather than failed when mkdssp is absent. Otherwise the script writes
    // fresh files into a scratch directory, and each residue's number, secondary structure and
    // accessibility must equal the stored ones.
    if (structtest::findprogram("mkdssp").empty()) GTEST_SKIP() << "mkdssp not installed";
    structtest::scratchdir dir;
    std::string script = structtest::datafile("sidechain_dssp/make_sidechain_dssp.sh");
    ASSERT_EQ(structtest::runprogram({"/bin/sh", script, dir.path}, dir.file("log")), 0);
    for (const char* name : {"eng_d1crj", "eng_1gv0_A", "1taw_A", "1nn6_A"}) {
        auto fresh = sctest::loaddssp(dir.file(std::string(name) + ".dssp"));
        auto stored = sctest::loaddssp(structtest::datafile(std::string("sidechain_dssp/") + name + ".dssp"));
        ASSERT_EQ(fresh.size(), stored.size()) << name;
        for (size_t k = 0; k < fresh.size(); k++) {
            EXPECT_EQ(fresh[k].resno, stored[k].resno);
            EXPECT_EQ(fresh[k].ss, stored[k].ss) << name << " " << stored[k].resno;
            EXPECT_EQ(fresh[k].acc, stored[k].acc) << name << " " << stored[k].resno;
        }
    }
}

TEST(VostrimDescriptors, BoxesSpanTheirSlots)
{
    Vostrim v;
    for (int aa : {0, 5, 19}) {
        residueatoms r = blank(aa);
        for (int j = 0; j < residueatoms::natompos; j++)
            for (int k = 0; k < 3; k++) r.atompos[j][k] = (float)std::sin(j * 7.0 + k * 3.0) * 5.0f;
        v.calcbboxaafix(&r);
        // bb is the size of the fixed part, 4 heavy atoms for GLY and 5 otherwise; c and h are the
        // type's heavy and hydrogen counts.
        int bb = aa == 5 ? 4 : 5, c = aminoheavy[aa][0], h = aminohydrogen[aa][0];
        auto box = [&](int from, int to, bool hyd, const float* start) {
            float b[6];
            // Without a start box, the minima begin at 1e6 and the maxima at -1e6, so an empty
            // atom range leaves each minimum above its maximum.
            for (int k = 0; k < 6; k++) b[k] = start ? start[k] : (k < 3 ? 1e6f : -1e6f);
            auto add = [&](const float* p) {
                for (int k = 0; k < 3; k++) {
                    b[k] = std::min(b[k], p[k]);
                    b[3 + k] = std::max(b[3 + k], p[k]);
                }
            };
            for (int j = from; j < to; j++) add(r.pthv()[j]);
            if (hyd)
                for (int j = 0; j < h; j++) add(r.pthd()[j]);
            return std::vector<float>(b, b + 6);
        };
        EXPECT_EQ(std::vector<float>(r.bboxfix, r.bboxfix + 6), box(0, bb, false, nullptr)) << aa;
        // Mode 0 copies the fixed box. Mode 1 grows it by the side-chain heavy atoms, and mode 2
        // also by every hydrogen. Modes -1 and -2 build those same side-chain boxes from scratch.
        struct modecase {
            int mode;
            std::vector<float> want;
        } modes[] = {{0, box(0, 0, false, r.bboxfix)},
                     {1, box(bb, c, false, r.bboxfix)},
                     {2, box(bb, c, true, r.bboxfix)},
                     {-1, box(bb, c, false, nullptr)},
                     {-2, box(bb, c, true, nullptr)}};
        for (const modecase& m : modes) {
            v.calcbboxaa(&r, m.mode);
            EXPECT_EQ(std::vector<float>(r.bboxaa, r.bboxaa + 6), m.want) << aa << " mode " << m.mode;
        }
        // ALA and GLY have no side chain beyond the backbone part: an empty box.
        v.calcbboxaa(&r, -1);
        if (aa != 19) {
            EXPECT_GT(r.bboxaa[0], r.bboxaa[3]) << aa;
        }
    }
}

}  // namespace
