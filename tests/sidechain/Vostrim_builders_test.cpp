// Side-chain atom builders: every placement row measured back, side chains
// of real structures rebuilt from their measured chi, and the amide H,
// carbonyl O and centroid of addho.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/CommonPara.h"
#include "core/warnlimit.h"
#include "sidechain/sidechaintest.h"
#include "structure/structtesthelp.h"

namespace {

constexpr double fixedtorsion = 1000.0;   // marks a row at the fixed torsion 180

int typeof3(const char* name)
{
    for (int aa = 0; aa < 20; aa++)
        if (std::strcmp(aad3[aa], name) == 0) return aa;
    return -1;
}

// A residue of type aa with N, CA, C and CB in an ideal frame and chi k =
// 47 + 61 k degrees.
residueatoms framed(int aa)
{
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = (int8_t)aa;
    r.aaa = aad1[aa];
    const float n[3] = {1.2f, -0.6f, 0.3f}, ca[3] = {2.5f, 0.1f, 0.2f}, c[3] = {3.6f, -0.9f, -0.1f},
                cb[3] = {2.6f, 0.9f, 1.5f};
    std::memcpy(r.pthv()[0], n, sizeof n);
    std::memcpy(r.pthv()[1], ca, sizeof ca);
    std::memcpy(r.pthv()[2], c, sizeof c);
    std::memcpy(r.pthv()[4], cb, sizeof cb);
    for (int k = 0; k < 5; k++) r.dof[k] = (float)(47 + 61 * k);
    return r;
}

// Each placement as the documents give it: type, level, atom, reference
// atoms R1 R2 R3, chi offset (or the fixed torsion 180), length, angle in degrees.
TEST(VostrimBuilders, EveryPlacementRowMeasuresBack)
{
    struct row {
        const char* res;
        int level;
        const char* atom;
        const char* r1;
        const char* r2;
        const char* r3;
        double offset;
        double len, ang;
    } rows[] = {
        {"CYS", 0, "SG", "N", "CA", "CB", 0, 1.810, 111.975},
        {"ASP", 0, "CG", "N", "CA", "CB", 0, 1.526, 111.366},
        {"ASP", 1, "OD1", "CA", "CB", "CG", 0, 1.235, 118.108},
        {"ASP", 1, "OD2", "CA", "CB", "CG", 180, 1.235, 118.108},
        {"GLU", 0, "CG", "N", "CA", "CB", 0, 1.529, 111.479},
        {"GLU", 1, "CD", "CA", "CB", "CG", 0, 1.525, 110.994},
        {"GLU", 2, "OE1", "CB", "CG", "CD", 0, 1.234, 118.108},
        {"GLU", 2, "OE2", "CG", "CD", "OE1", fixedtorsion, 2.182, 27.994},
        {"PHE", 0, "CG", "N", "CA", "CB", 0, 1.512, 112.075},
        {"PHE", 1, "CD1", "CA", "CB", "CG", 0, 1.393, 120.362},
        {"PHE", 1, "CD2", "CB", "CG", "CD1", fixedtorsion, 2.406, 30.275},
        {"PHE", 1, "CE1", "CB", "CG", "CD1", fixedtorsion, 1.394, 120.287},
        {"PHE", 1, "CE2", "CB", "CG", "CD1", fixedtorsion, 2.781, 60.360},
        {"PHE", 1, "CZ", "CB", "CG", "CD1", fixedtorsion, 2.411, 90.337},
        {"HIS", 0, "CG", "N", "CA", "CB", 0, 1.501, 113.284},
        {"HIS", 1, "ND1", "CA", "CB", "CG", 0, 1.378, 123.192},
        {"HIS", 1, "CD2", "CB", "CG", "ND1", fixedtorsion, 2.188, 36.605},
        {"HIS", 1, "CE1", "CB", "CG", "ND1", fixedtorsion, 1.327, 108.939},
        {"HIS", 1, "NE2", "CB", "CG", "ND1", fixedtorsion, 2.158, 73.359},
        {"ILE", 0, "CG1", "N", "CA", "CB", 0, 1.533, 110.404},
        {"ILE", 0, "CG2", "N", "CA", "CB", -120, 1.530, 110.338},
        {"ILE", 1, "CD1", "CA", "CB", "CG1", 0, 1.525, 111.622},
        {"LYS", 0, "CG", "N", "CA", "CB", 0, 1.529, 111.573},
        {"LYS", 1, "CD", "CA", "CB", "CG", 0, 1.529, 110.724},
        {"LYS", 2, "CE", "CB", "CG", "CD", 0, 1.528, 110.674},
        {"LYS", 3, "NZ", "CG", "CD", "CE", 0, 1.487, 109.943},
        {"LEU", 0, "CG", "N", "CA", "CB", 0, 1.533, 112.816},
        {"LEU", 1, "CD1", "CA", "CB", "CG", 0, 1.527, 110.186},
        {"LEU", 1, "CD2", "CA", "CB", "CG", 120, 1.528, 110.239},
        {"MET", 0, "CG", "N", "CA", "CB", 0, 1.528, 111.454},
        {"MET", 1, "SD", "CA", "CB", "CG", 0, 1.807, 111.506},
        {"MET", 2, "CE", "CB", "CG", "SD", 0, 1.802, 98.839},
        {"ASN", 0, "CG", "N", "CA", "CB", 0, 1.525, 111.245},
        {"ASN", 1, "ND2", "CA", "CB", "CG", 0, 1.317, 117.689},
        {"ASN", 1, "OD1", "CA", "CB", "CG", 180, 1.223, 121.016},
        {"PRO", 0, "CG", "N", "CA", "CB", 0, 1.513, 105.418},
        {"PRO", 1, "CD", "CA", "CB", "CG", 0, 1.519, 106.370},
        {"GLN", 0, "CG", "N", "CA", "CB", 0, 1.529, 111.565},
        {"GLN", 1, "CD", "CA", "CB", "CG", 0, 1.525, 111.066},
        {"GLN", 2, "NE2", "CB", "CG", "CD", 0, 1.316, 117.862},
        {"GLN", 2, "OE1", "CG", "CD", "NE2", fixedtorsion, 2.212, 28.224},
        {"ARG", 0, "CG", "N", "CA", "CB", 0, 1.529, 111.637},
        {"ARG", 1, "CD", "CA", "CB", "CG", 0, 1.528, 110.728},
        {"ARG", 2, "NE", "CB", "CG", "CD", 0, 1.478, 109.771},
        {"ARG", 3, "CZ", "CG", "CD", "NE", 0, 1.321, 122.295},
        {"ARG", 4, "NH1", "CD", "NE", "CZ", 0, 1.318, 120.382},
        {"ARG", 4, "NH2", "NE", "CZ", "NH1", fixedtorsion, 2.279, 30.067},
        {"SER", 0, "OG", "N", "CA", "CB", 0, 1.420, 110.051},
        {"THR", 0, "OG1", "N", "CA", "CB", 120, 1.421, 109.132},
        {"THR", 0, "CG2", "N", "CA", "CB", 0, 1.527, 111.337},
        {"VAL", 0, "CG1", "N", "CA", "CB", 0, 1.528, 110.524},
        {"VAL", 0, "CG2", "N", "CA", "CB", 120, 1.528, 110.372},
        {"TRP", 0, "CG", "N", "CA", "CB", 0, 1.503, 111.956},
        {"TRP", 1, "CD1", "CA", "CB", "CG", 0, 1.356, 125.973},
        {"TRP", 1, "CD2", "CB", "CG", "CD1", fixedtorsion, 2.237, 38.043},
        {"TRP", 1, "NE1", "CB", "CG", "CD1", fixedtorsion, 1.376, 109.377},
        {"TRP", 1, "CE2", "CB", "CG", "CD1", fixedtorsion, 2.259, 74.522},
        {"TRP", 1, "CE3", "CB", "CG", "CD1", fixedtorsion, 3.620, 33.651},
        {"TRP", 1, "CZ2", "CB", "CG", "CD1", fixedtorsion, 3.630, 79.393},
        {"TRP", 1, "CZ3", "CB", "CG", "CD1", fixedtorsion, 4.586, 47.816},
        {"TRP", 1, "CH2", "CB", "CG", "CD1", fixedtorsion, 4.593, 65.337},
        {"TYR", 0, "CG", "N", "CA", "CB", 0, 1.515, 112.231},
        {"TYR", 1, "CD1", "CA", "CB", "CG", 0, 1.396, 120.472},
        {"TYR", 1, "CD2", "CB", "CG", "CD1", fixedtorsion, 2.408, 30.369},
        {"TYR", 1, "CE1", "CB", "CG", "CD1", fixedtorsion, 1.396, 120.415},
        {"TYR", 1, "CE2", "CB", "CG", "CD1", fixedtorsion, 2.785, 60.456},
        {"TYR", 1, "CZ", "CB", "CG", "CD1", fixedtorsion, 2.412, 90.407},
        {"TYR", 1, "OH", "CB", "CG", "CD1", fixedtorsion, 3.667, 101.190},
    };
    ASSERT_EQ(sizeof rows / sizeof rows[0], 68u);
    Vostrim v;
    int measured = 0;
    for (int aa = 0; aa < 20; aa++) {
        residueatoms r = framed(aa);
        for (int k = 0; k < 5; k++) v.addhvinit2(&r, k);
        residueatoms whole = framed(aa);
        v.addhvinit(&whole);
        EXPECT_EQ(std::memcmp(r.atompos, whole.atompos, sizeof r.atompos), 0) << aad3[aa];
        for (const row& w : rows) {
            if (typeof3(w.res) != aa) continue;
            const float* x = r.pthv()[fatest::atomat(aa, w.atom)];
            const float* p1 = r.pthv()[fatest::atomat(aa, w.r1)];
            const float* p2 = r.pthv()[fatest::atomat(aa, w.r2)];
            const float* p3 = r.pthv()[fatest::atomat(aa, w.r3)];
            double tor = w.offset == fixedtorsion ? 180.0 : r.dof[w.level] + w.offset;
            EXPECT_NEAR(sctest::dist(p3, x), w.len, 1e-3) << w.res << " " << w.atom;
            EXPECT_NEAR(sctest::angle(p2, p3, x), w.ang, 1e-3) << w.res << " " << w.atom;
            EXPECT_NEAR(fatest::angdiff(fatest::dihedral(p1, p2, p3, x), tor), 0.0, 1e-3)
                << w.res << " " << w.atom;
            measured++;
        }
    }
    EXPECT_EQ(measured, 68);
}

TEST(VostrimBuilders, LevelsPlaceOnlyTheirOwnAtoms)
{
    Vostrim v;
    // ALA and GLY have nothing beyond CB; no type has a level past its chi count.
    for (int aa = 0; aa < 20; aa++) {
        residueatoms r = framed(aa), before = r;
        if (aa == 0 || aa == 5) {
            v.addhvinit(&r);
            for (int k = 0; k < 5; k++) v.addhvinit2(&r, k);
        }
        for (int k = numdof[aa][0]; k < 6; k++) v.addhvinit2(&r, k);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << aad3[aa];
    }
    // Level 4 places NH1 and NH2 of ARG only, NH2 2.279 A from NH1.
    residueatoms arg = framed(14);
    v.addhvinit(&arg);
    residueatoms again = arg;
    again.dof[4] = 200.0f;
    v.addhvinit2(&again, 4);
    for (int j = 0; j < 14; j++) {
        bool moved = std::memcmp(arg.pthv()[j], again.pthv()[j], sizeof(float) * 3) != 0;
        bool nh = j == fatest::atomat(14, "NH1") || j == fatest::atomat(14, "NH2");
        EXPECT_EQ(moved, nh) << sTab4[aminoheavy[14][1 + j]];
    }
    EXPECT_NEAR(sctest::dist(again.pthv()[fatest::atomat(14, "NH1")], again.pthv()[fatest::atomat(14, "NH2")]),
                2.279, 1e-3);
    // TYR's ring and OH lie in the plane of CB, CG, CD1.
    residueatoms tyr = framed(19);
    v.addhvinit(&tyr);
    const float* cb = tyr.pthv()[4];
    const float* cg = tyr.pthv()[fatest::atomat(19, "CG")];
    const float* cd1 = tyr.pthv()[fatest::atomat(19, "CD1")];
    for (const char* a : {"CD2", "CE1", "CE2", "CZ", "OH"}) {
        double t = fatest::dihedral(cb, cg, cd1, tyr.pthv()[fatest::atomat(19, a)]);
        EXPECT_LT(std::min(fatest::angdiff(t, 0.0), fatest::angdiff(t, 180.0)), 1e-2) << a;
    }
}

// chi 1..5 by residue number and insertion code, from the Bio.PDB file.
std::map<std::string, std::vector<double>> readchi(const std::string& path)
{
    std::map<std::string, std::vector<double>> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream ss(line);
        std::string key, name;
        ss >> key >> name;
        std::vector<double> chi;
        double x;
        while (ss >> x) chi.push_back(x);
        out[key] = chi;
    }
    return out;
}

// Every side chain of real structures rebuilt from its chi angles measured by
// Bio.PDB lies on the real one: heavy-atom RMSD beyond CB per residue type.
TEST(VostrimBuilders, RebuildFromMeasuredChiReproducesRealSideChains)
{
    double sum[20] = {0};
    int cnt[20] = {0};
    Vostrim v;
    for (const char* name : {"eng_d1crj", "eng_1gv0_A", "1taw_A"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(std::string(name) + ".pdb");
        auto chi = readchi(structtest::datafile(std::string(name) + ".chi.expected"));
        ASSERT_GT(chi.size(), 50u) << name;
        for (const sctest::realresidue& x : c) {
            int aa = x.r.aaind;
            if (!x.complete || x.altloc || numdof[aa][0] == 0) continue;
            std::string key = std::to_string(x.resno);
            if (x.icode != ' ' && x.icode != '\0') key += x.icode;
            auto it = chi.find(key);
            ASSERT_NE(it, chi.end()) << name << " " << key;
            ASSERT_EQ((int)it->second.size(), numdof[aa][0]) << name << " " << key;
            residueatoms r = x.r;
            for (int j = 5; j < aminoheavy[aa][0]; j++) std::memset(r.pthv()[j], 0, sizeof(float) * 3);
            for (int k = 0; k < numdof[aa][0]; k++) r.dof[k] = (float)it->second[k];
            for (int k = 0; k < numdof[aa][0]; k++) v.addhvinit2(&r, k);
            for (int j = 5; j < aminoheavy[aa][0]; j++) {
                double d = sctest::dist(r.pthv()[j], x.r.pthv()[j]);
                sum[aa] += d * d;
                cnt[aa]++;
            }
        }
    }
    for (int aa = 0; aa < 20; aa++) {
        if (numdof[aa][0] == 0) continue;
        ASSERT_GT(cnt[aa], 0) << aad3[aa];
        double rmsd = std::sqrt(sum[aa] / cnt[aa]);
        std::printf("%s: rebuilt side-chain RMSD %.3f A over %d atoms\n", aad3[aa], rmsd, cnt[aa]);
        EXPECT_LT(rmsd, 0.3) << aad3[aa];
    }
}

// A side-chain centroid table owned by the test: the length of cell (p, q)
// of every type is 2 + p / 100 + q / 10000, so the placed distance names the cell.
struct sgictable {
    std::vector<double> buf;
    std::vector<double*> rows;
    std::vector<double**> phi;
    std::vector<double***> types;
    sgictable() : buf(6 * 20 * 72 * 72), rows(6 * 20 * 72), phi(6 * 20), types(6)
    {
        for (size_t i = 0; i < rows.size(); i++) rows[i] = buf.data() + i * 72;
        for (size_t i = 0; i < phi.size(); i++) phi[i] = rows.data() + i * 72;
        for (size_t i = 0; i < types.size(); i++) types[i] = phi.data() + i * 20;
        for (int t = 0; t < 20; t++)
            for (int p = 0; p < 72; p++)
                for (int q = 0; q < 72; q++) {
                    types[0][t][p][q] = 2.0 + p / 100.0 + q / 10000.0;
                    types[1][t][p][q] = 1.9;
                    types[2][t][p][q] = 3.0;
                }
    }
};

TEST(VostrimBuilders, AddhoPlacesHOAndCentroid)
{
    std::vector<residueatoms> r = sctest::records(sctest::loadchain("eng_d1crj.pdb"));
    int n = (int)r.size();
    Vostrim v;
    sgictable tab;
    v.sgic = tab.types.data();
    for (int i = 0; i < n; i++) v.addho(r.data(), n, i, false);
    auto pos = [&](int i, int slot) { return r[i].pthv()[slot]; };
    // H of the first residue from its own C at 60 degrees; the others from the previous C.
    EXPECT_NEAR(fatest::angdiff(fatest::dihedral(pos(0, 2), pos(0, 1), pos(0, 0), r[0].pthd()[0]), 60.0), 0, 1e-2);
    EXPECT_NEAR(sctest::dist(pos(0, 0), r[0].pthd()[0]), 0.987, 1e-4);
    double t = 3.1384056 * 180 / 3.141592653589793;
    EXPECT_NEAR(fatest::angdiff(fatest::dihedral(pos(4, 2), pos(5, 1), pos(5, 0), r[5].pthd()[0]), t), 0, 1e-2);
    // O of the last residue from its own N at torsion 0, the others from the next N.
    EXPECT_NEAR(fatest::angdiff(fatest::dihedral(pos(n - 1, 0), pos(n - 1, 1), pos(n - 1, 2), pos(n - 1, 3)), 0.0), 0, 1e-2);
    EXPECT_NEAR(sctest::dist(pos(n - 1, 2), pos(n - 1, 3)), 1.2439, 1e-4);
    EXPECT_NEAR(sctest::dist(pos(5, 2), pos(5, 3)), 1.229, 1e-4);
    for (int i = 0; i < n; i++) {
        if (r[i].aaind == 5) {
            EXPECT_EQ(std::memcmp(r[i].ptsg, pos(i, 1), sizeof r[i].ptsg), 0);   // GLY: CA exactly
        }
    }

    // Centroid cells: bins truncate toward zero in double precision; angles
    // outside the table use the type's average geometry.
    struct cellcase {
        float phi, psi;
        int p, q;   // -1: the average geometry
    } cells[] = {{357.5f, 120.0f, 71, 24}, {-3.0f, 50.0f, 0, 10}, {-360.0f, 50.0f, -1, -1},
                 {200.0f, 360.0f, -1, -1}, {4.9999f, 359.99f, 0, 71}};
    residueatoms one[3] = {r[10], r[11], r[12]};
    one[1].aaind = 0;
    for (const cellcase& c : cells) {
        one[1].dih[0] = c.phi;
        one[1].dih[1] = c.psi;
        v.addho(one, 3, 1, false);
        double want = c.p < 0 ? sglatavg[0][0] : 2.0 + c.p / 100.0 + c.q / 10000.0;
        EXPECT_NEAR(sctest::dist(one[1].pthv()[1], one[1].ptsg), want, 1e-5) << c.phi << " " << c.psi;
    }
    // Without the library table every centroid takes the average geometry.
    Vostrim bare;
    one[1].dih[0] = 300.0f;
    bare.addho(one, 3, 1, false);
    EXPECT_NEAR(sctest::dist(one[1].pthv()[1], one[1].ptsg), sglatavg[0][0], 1e-5);
    // flag true leaves the centroid alone.
    float keep[3] = {one[1].ptsg[0], one[1].ptsg[1], one[1].ptsg[2]};
    one[1].dih[0] = 100.0f;
    v.addho(one, 3, 1, true);
    EXPECT_EQ(std::memcmp(keep, one[1].ptsg, sizeof keep), 0);
}

// A residue whose input had no O gets it by the same rule as one that had.
TEST(VostrimBuilders, ResidueWithoutInputOGetsItsO)
{
    std::vector<residueatoms> r = sctest::records(sctest::loadchain("eng_d1crj.pdb"));
    std::vector<residueatoms> s = r;
    int n = (int)r.size();
    for (int i : {0, 7, n - 1}) {
        s[i].oflag = -1;
        std::memset(s[i].pthv()[3], 0, sizeof(float) * 3);
    }
    Vostrim v;
    for (int i = 0; i < n; i++) {
        v.addho(r.data(), n, i, true);
        v.addho(s.data(), n, i, true);
    }
    for (int i : {0, 7, n - 1}) EXPECT_EQ(std::memcmp(r[i].pthv()[3], s[i].pthv()[3], sizeof(float) * 3), 0) << i;
}

TEST(VostrimBuilders, FailedPlacementReportsAndGoesOn)
{
    Vostrim v;
    residueatoms r;
    std::memset(&r, 0, sizeof r);
    r.aaind = 3;   // GLU with every atom at the origin: no frame
    for (int j = 0; j < 14; j++) r.pthv()[j][0] = 1.0f;
    resetwarnings();
    std::string out = structtest::capture([&] { v.addhvinit(&r); });
    EXPECT_NE(out.find("wrong to get cb1 3"), std::string::npos) << out;
    EXPECT_NE(out.find("wrong to get cb32 3"), std::string::npos) << out;
    for (int j = 5; j < 9; j++) EXPECT_EQ(r.pthv()[j][0], 1.0f);   // left on R3
    resetwarnings();
    residueatoms chain[1];
    std::memset(chain, 0, sizeof chain);
    out = structtest::capture([&] { v.addho(chain, 1, 0, false); });
    EXPECT_NE(out.find("wrong front coordinates h 0"), std::string::npos) << out;
    EXPECT_NE(out.find("wrong front coordinates o 0"), std::string::npos) << out;
    resetwarnings();
}

// With the generated library the centroid placed from the backbone alone
// lies near the real side chain's centroid, on chains the statistics never saw.
TEST(VostrimBuilders, LibraryCentroidsLieNearRealOnes)
{
    std::string lib = std::string(REFINE_KBDIR) + "/rotamerliballf";
    if (access(lib.c_str(), R_OK) != 0) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR;
    Vostrim v;
    ASSERT_TRUE(v.loadalldata(lib.c_str(), 72));
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb", "1taw_A.pdb"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(name);
        std::vector<residueatoms> r = sctest::records(c);
        int n = (int)r.size();
        std::vector<double> err;
        for (int i = 0; i < n; i++) {
            v.addho(r.data(), n, i, false);
            if (!c[i].complete || c[i].altloc || r[i].aaind == 5 || r[i].aaind == 0) continue;
            residueatoms real = c[i].r;
            v.calcsg(&real);
            err.push_back(sctest::dist(real.ptsg, r[i].ptsg));
        }
        std::sort(err.begin(), err.end());
        double median = err[err.size() / 2];
        std::printf("%s: library centroid to real centroid, median %.2f A over %zu residues\n", name, median,
                    err.size());
        EXPECT_LT(median, 1.25) << name;   // a wrong frame or cell order gives several angstroms
    }
}

}  // namespace
