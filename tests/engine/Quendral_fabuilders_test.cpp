// Full-atom side-chain and hydrogen builders on real residues: chi measured
// against Bio.PDB, side chains rebuilt on their own backbone from their
// measured chi, ring planarity, chi round trips, rotor and fixed hydrogens
// against an NMR model's hydrogens, and the edge cases of the builders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/CommonPara.h"
#include "engine/Quendral.h"
#include "engine/fullatomfixture.h"
#include "structure/structtesthelp.h"

using namespace fatest;

namespace {

// Real chains of the builder tests (none of them needs the knowledge base).
const char* const chains[] = {"eng_1gv0_A", "eng_d1crj", "1taw_A"};

std::string key(int resno, char icode)
{
    std::string k = std::to_string(resno);
    if (icode != ' ' && icode != '\0') k += icode;
    return k;
}

// "<resno><icode> <resname> <chi>..." lines of biopdb_chi.py.
std::map<std::string, std::vector<double>> readchi(const std::string& path)
{
    std::map<std::string, std::vector<double>> m;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string k, name;
        ss >> k >> name;
        std::vector<double> v;
        double x;
        while (ss >> x) v.push_back(x);
        m[k] = v;
    }
    return m;
}

// Heavy-atom residues usable for measurement: complete, one location.
std::vector<realresidue> goodresidues(const char* chain)
{
    std::vector<realresidue> all = loadfullatom(testdata(std::string(chain) + ".pdb")), v;
    for (const realresidue& r : all)
        if (r.complete && !r.altloc) v.push_back(r);
    return v;
}

void chidiff(Quendral& q, const std::string& chain, const std::string& expected, int& compared)
{
    std::vector<realresidue> res = goodresidues(chain.c_str());
    std::map<std::string, std::vector<double>> want = readchi(expected);
    for (realresidue& rr : res) {
        int aa = rr.r.aaind;
        int m = numdof[aa][0];
        if (m == 0) continue;
        auto it = want.find(key(rr.resno, rr.icode));
        ASSERT_NE(it, want.end()) << chain << " residue " << rr.resno;
        ASSERT_EQ((int)it->second.size(), m) << chain << " residue " << rr.resno;
        q.calchvdof(&rr.r);
        for (int k = 0; k < m; k++) {
            EXPECT_LT(angdiff(rr.r.dof[k], it->second[k]), 0.01)
                << chain << " " << aad3[aa] << " " << rr.resno << " chi" << k + 1;
            EXPECT_GE(rr.r.dof[k], 0.0f);
            EXPECT_LT(rr.r.dof[k], 360.0f);
        }
        compared++;
    }
}

}  // namespace

// calchvdof agrees with Bio.PDB's dihedrals (stored expected files; the
// script runs again when Bio.PDB is installed and must give the same values).
TEST(QuendralFullAtomBuilders, ChiMatchBioPdbOnRealChains)
{
    Quendral q;
    int compared = 0;
    for (const char* c : chains) chidiff(q, c, testdata(std::string(c) + ".chi.expected"), compared);
    EXPECT_GT(compared, 400);
    if (!structtest::havebiopython()) return;
    structtest::scratchdir d;
    for (const char* c : chains) {
        std::string out = d.file(std::string(c) + ".chi");
        ASSERT_EQ(structtest::runprogram({"/usr/bin/python3", testdata("biopdb_chi.py"),
                                          testdata(std::string(c) + ".pdb")},
                                         out),
                  0);
        int live = 0;
        chidiff(q, c, out, live);
        EXPECT_GT(live, 0);
    }
}

// Every side chain rebuilt on its own N, CA, CB from its measured chi lies on
// the real one: heavy-atom RMSD per residue type below 0.3 A.
TEST(QuendralFullAtomBuilders, RebuiltSideChainsMatchRealPerType)
{
    Quendral q;
    double sum[20] = {0};
    int count[20] = {0};
    int residues[20] = {0};
    for (const char* c : chains) {
        for (realresidue& rr : goodresidues(c)) {
            int aa = rr.r.aaind;
            residueatoms built = rr.r;
            q.calchvdof(&built);
            for (int j = 5; j < residueatoms::nheavy; j++) std::memset(built.pthv()[j], 0, 12);
            q.addhvinit(&built);
            for (int j = 0; j < aminoheavy[aa][0]; j++) {
                double d = dist(built.pthv()[j], rr.r.pthv()[j]);
                if (j < 5) {
                    EXPECT_EQ(d, 0.0) << "backbone or CB moved";
                    continue;
                }
                sum[aa] += d * d;
                count[aa]++;
            }
            residues[aa]++;
        }
    }
    for (int aa = 0; aa < 20; aa++) {
        if (aa == 0 || aa == 5) continue;
        ASSERT_GT(count[aa], 0) << aad3[aa] << " not covered";
        double rmsd = std::sqrt(sum[aa] / count[aa]);
        std::printf("rebuilt %s: %d residues, side-chain RMSD %.3f A\n", aad3[aa], residues[aa], rmsd);
        EXPECT_LT(rmsd, 0.3) << aad3[aa];
    }
}

// Aromatic rings come out planar (within 0.05 A of the CG-CD1-CD2 plane, OH
// of TYR included) with ring bonds of 1.3-1.45 A.
TEST(QuendralFullAtomBuilders, AromaticRingsPlanar)
{
    struct ring {
        const char* res;
        std::vector<const char*> atoms;                          // first three span the plane
        std::vector<std::pair<const char*, const char*>> bonds;
    };
    const ring rings[] = {
        {"PHE", {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"},
         {{"CG", "CD1"}, {"CD1", "CE1"}, {"CE1", "CZ"}, {"CZ", "CE2"}, {"CE2", "CD2"}, {"CD2", "CG"}}},
        {"TYR", {"CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"},
         {{"CG", "CD1"}, {"CD1", "CE1"}, {"CE1", "CZ"}, {"CZ", "CE2"}, {"CE2", "CD2"}, {"CD2", "CG"}}},
        {"HIS", {"CG", "ND1", "CD2", "CE1", "NE2"},
         {{"CG", "ND1"}, {"ND1", "CE1"}, {"CE1", "NE2"}, {"NE2", "CD2"}, {"CD2", "CG"}}},
        {"TRP", {"CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"},
         {{"CG", "CD1"}, {"CD1", "NE1"}, {"NE1", "CE2"}, {"CE2", "CD2"}, {"CD2", "CG"},
          {"CD2", "CE3"}, {"CE3", "CZ3"}, {"CZ3", "CH2"}, {"CH2", "CZ2"}, {"CZ2", "CE2"}}},
    };
    Quendral q;
    int checked = 0;
    for (const char* c : chains) {
        for (realresidue& rr : goodresidues(c)) {
            int aa = rr.r.aaind;
            for (const ring& g : rings) {
                if (std::strcmp(aad3[aa], g.res) != 0) continue;
                residueatoms b = rr.r;
                q.calchvdof(&b);
                q.addhvinit(&b);
                const float* p0 = b.atompos[atomat(aa, g.atoms[0])];
                const float* p1 = b.atompos[atomat(aa, g.atoms[1])];
                const float* p2 = b.atompos[atomat(aa, g.atoms[2])];
                double u[3], v[3], nrm[3];
                for (int k = 0; k < 3; k++) {
                    u[k] = (double)p1[k] - p0[k];
                    v[k] = (double)p2[k] - p0[k];
                }
                nrm[0] = u[1] * v[2] - u[2] * v[1];
                nrm[1] = u[2] * v[0] - u[0] * v[2];
                nrm[2] = u[0] * v[1] - u[1] * v[0];
                double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
                ASSERT_GT(len, 0.1);
                for (const char* a : g.atoms) {
                    const float* p = b.atompos[atomat(aa, a)];
                    double off = 0;
                    for (int k = 0; k < 3; k++) off += ((double)p[k] - p0[k]) * nrm[k] / len;
                    EXPECT_LT(std::fabs(off), 0.05) << g.res << " " << rr.resno << " " << a;
                }
                for (const auto& bond : g.bonds) {
                    double d = dist(b.atompos[atomat(aa, bond.first)], b.atompos[atomat(aa, bond.second)]);
                    EXPECT_GT(d, 1.3) << g.res << " " << bond.first << "-" << bond.second;
                    EXPECT_LT(d, 1.45) << g.res << " " << bond.first << "-" << bond.second;
                }
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 40);
}

// Built from given chi, calchvdof gives the same chi back (every type, two
// sets of values), and THR's chi1 of 60 puts CG2 at 60 and OG1 at 180.
TEST(QuendralFullAtomBuilders, CalchvdofGivesBackTheChiItWasBuiltFrom)
{
    const float sets[2][5] = {{62.5f, 185.0f, 295.25f, 70.0f, 175.5f},
                              {300.0f, 65.75f, 180.0f, 290.5f, 10.0f}};
    Quendral q;
    std::vector<realresidue> res = goodresidues("eng_1gv0_A");
    std::vector<realresidue> more = goodresidues("1taw_A");
    res.insert(res.end(), more.begin(), more.end());
    bool seen[20] = {false};
    for (realresidue& rr : res) {
        int aa = rr.r.aaind;
        int m = numdof[aa][0];
        if (m == 0 || seen[aa]) continue;
        seen[aa] = true;
        for (const auto& set : sets) {
            residueatoms b = rr.r;
            for (int k = 0; k < m; k++) b.dof[k] = set[k];
            q.addhvinit(&b);
            for (int k = 0; k < m; k++) b.dof[k] = -1;
            q.calchvdof(&b);
            for (int k = 0; k < m; k++)
                EXPECT_LT(angdiff(b.dof[k], set[k]), 0.01) << aad3[aa] << " chi" << k + 1;
        }
    }
    for (int aa = 0; aa < 20; aa++)
        if (numdof[aa][0] > 0) {
            EXPECT_TRUE(seen[aa]) << aad3[aa];
        }

    for (realresidue& rr : res) {
        if (rr.r.aaind != 16) continue;
        residueatoms t = rr.r;
        t.dof[0] = 60;
        q.addhvinit(&t);
        const float(*p)[3] = t.atompos;
        EXPECT_LT(angdiff(dihedral(p[0], p[1], p[4], p[atomat(16, "CG2")]), 60), 0.01);
        EXPECT_LT(angdiff(dihedral(p[0], p[1], p[4], p[atomat(16, "OG1")]), 180), 0.01);
        t.dof[0] = 0;
        q.calchvdof(&t);
        EXPECT_LT(angdiff(t.dof[0], 60), 0.01);
        break;
    }
}

// Rotor hydrogens: a methyl or NH3 group has its first hydrogen at the
// rotor torsion and the other two at +120 and +240 degrees about the same
// axis, all three equally spaced; a hydroxyl or thiol hydrogen sits at the
// rotor torsion.
TEST(QuendralFullAtomBuilders, RotorHydrogensAtRotorTorsionAnd120Apart)
{
    struct rotor {
        const char* res;
        int k;
        const char* frame[3];
        const char* h[3];   // one or three hydrogens
    };
    const rotor rotors[] = {
        {"ALA", 0, {"N", "CA", "CB"}, {"HB1", "HB2", "HB3"}},
        {"THR", 2, {"CA", "CB", "CG2"}, {"HG21", "HG22", "HG23"}},
        {"VAL", 1, {"CA", "CB", "CG1"}, {"HG11", "HG12", "HG13"}},
        {"VAL", 2, {"CA", "CB", "CG2"}, {"HG21", "HG22", "HG23"}},
        {"ILE", 2, {"CA", "CB", "CG2"}, {"HG21", "HG22", "HG23"}},
        {"ILE", 3, {"CB", "CG1", "CD1"}, {"HD11", "HD12", "HD13"}},
        {"LEU", 2, {"CB", "CG", "CD1"}, {"HD11", "HD12", "HD13"}},
        {"LEU", 3, {"CB", "CG", "CD2"}, {"HD21", "HD22", "HD23"}},
        {"MET", 3, {"CG", "SD", "CE"}, {"HE1", "HE2", "HE3"}},
        {"LYS", 4, {"CD", "CE", "NZ"}, {"HZ1", "HZ2", "HZ3"}},
        {"CYS", 1, {"CA", "CB", "SG"}, {"HG", nullptr, nullptr}},
        {"SER", 1, {"CA", "CB", "OG"}, {"HG", nullptr, nullptr}},
        {"THR", 1, {"CA", "CB", "OG1"}, {"HG1", nullptr, nullptr}},
        {"TYR", 2, {"CE2", "CZ", "OH"}, {"HH", nullptr, nullptr}},
    };
    Quendral q;
    std::vector<realresidue> res = goodresidues("eng_1gv0_A");
    for (const rotor& r : rotors) {
        const realresidue* src = nullptr;
        for (const realresidue& rr : res)
            if (std::strcmp(aad3[(int)rr.r.aaind], r.res) == 0) src = &rr;
        ASSERT_NE(src, nullptr) << r.res;
        int aa = src->r.aaind;
        for (float value : {37.5f, 300.0f}) {
            residueatoms b = src->r;
            q.calchvdof(&b);
            b.dof[r.k] = value;
            q.addhdinitd(&b, r.k);
            const float(*p)[3] = b.atompos;
            const float* f0 = p[atomat(aa, r.frame[0])];
            const float* f1 = p[atomat(aa, r.frame[1])];
            const float* f2 = p[atomat(aa, r.frame[2])];
            for (int j = 0; j < 3 && r.h[j]; j++) {
                int hp = atomat(aa, r.h[j]);
                ASSERT_GE(hp, residueatoms::ihydro) << r.res << " " << r.h[j];
                EXPECT_LT(angdiff(dihedral(f0, f1, f2, p[hp]), value + 120.0 * j), 0.05)
                    << r.res << " " << r.h[j];
                EXPECT_NEAR(dist(f2, p[hp]), 1.0, 0.09) << r.res << " " << r.h[j];
            }
            if (r.h[1]) {
                double d01 = dist(p[atomat(aa, r.h[0])], p[atomat(aa, r.h[1])]);
                double d12 = dist(p[atomat(aa, r.h[1])], p[atomat(aa, r.h[2])]);
                double d20 = dist(p[atomat(aa, r.h[2])], p[atomat(aa, r.h[0])]);
                EXPECT_NEAR(d01, d12, 0.01) << r.res;
                EXPECT_NEAR(d12, d20, 0.01) << r.res;
            }
        }
    }
}

// Hydrogens built from an NMR model's heavy atoms (rotors set from its own
// first rotor hydrogens) lie on the model's hydrogens.
TEST(QuendralFullAtomBuilders, SideChainHydrogensMatchNmrModel)
{
    Quendral q;
    std::vector<realresidue> res = loadfullatom(testdata("2sdf_3models.pdb"));
    std::vector<double> dev;
    for (realresidue& rr : res) {
        if (!rr.complete || !rr.hcomplete) continue;
        int aa = rr.r.aaind;
        residueatoms b = rr.r;
        q.calchvdof(&b);
        // Rotor values as the model has them: the torsion of each rotor's
        // first hydrogen, measured over the builder's own frame.
        struct first { int aa, k; const char* a; const char* b; const char* c; const char* h; };
        const first firsts[] = {
            {0, 0, "N", "CA", "CB", "HB1"}, {1, 1, "CA", "CB", "SG", "HG"},
            {15, 1, "CA", "CB", "OG", "HG"}, {16, 1, "CA", "CB", "OG1", "HG1"},
            {16, 2, "CA", "CB", "CG2", "HG21"}, {17, 1, "CA", "CB", "CG1", "HG11"},
            {17, 2, "CA", "CB", "CG2", "HG21"}, {7, 2, "CA", "CB", "CG2", "HG21"},
            {7, 3, "CB", "CG1", "CD1", "HD11"}, {9, 2, "CB", "CG", "CD1", "HD11"},
            {9, 3, "CB", "CG", "CD2", "HD21"}, {10, 3, "CG", "SD", "CE", "HE1"},
            {8, 4, "CD", "CE", "NZ", "HZ1"}, {19, 2, "CE2", "CZ", "OH", "HH"}};
        for (const first& f : firsts)
            if (f.aa == aa)
                b.dof[f.k] = (float)dihedral(b.atompos[atomat(aa, f.a)], b.atompos[atomat(aa, f.b)],
                                             b.atompos[atomat(aa, f.c)], b.atompos[atomat(aa, f.h)]);
        for (int j = 0; j < residueatoms::nhydro; j++) std::memset(b.pthd()[j], 0, 12);
        q.addhdinits(&b);
        q.addhdinitd(&b);
        // Slots beyond the amide H and HA (PRO: beyond HA) are the side chain's.
        int first = aa == 12 ? 1 : 2;
        if (aa == 5) continue;
        for (int j = first; j < aminohydrogen[aa][0]; j++) {
            double d = dist(b.pthd()[j], rr.r.pthd()[j]);
            dev.push_back(d);
            EXPECT_LT(d, 0.5) << aad3[aa] << " " << rr.resno << " " << sTab4[aminohydrogen[aa][1 + j]];
        }
    }
    ASSERT_GT(dev.size(), 300u);
    std::sort(dev.begin(), dev.end());
    double median = dev[dev.size() / 2];
    std::printf("side-chain hydrogens: %zu, median deviation %.3f A\n", dev.size(), median);
    EXPECT_LT(median, 0.1);
}

// Edge cases of the builders, one table.
TEST(QuendralFullAtomBuilders, EdgeCases)
{
    Quendral q;
    std::vector<realresidue> res = goodresidues("eng_1gv0_A");
    auto find = [&res](int aa) {
        for (const realresidue& rr : res)
            if (rr.r.aaind == aa) return rr.r;
        residueatoms none;
        std::memset(&none, 0, sizeof none);
        return none;
    };
    auto same = [](const residueatoms& a, const residueatoms& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // ALA and GLY: no heavy atoms beyond CB; a type outside the tables: nothing.
    for (int aa : {0, 5}) {
        residueatoms r = find(aa), before = r;
        q.addhvinit(&r);
        EXPECT_TRUE(same(r, before)) << aad3[aa];
    }
    residueatoms odd = find(9);
    odd.aaind = 23;
    residueatoms oddbefore = odd;
    q.addhvinit(&odd);
    q.addhdinits(&odd);
    q.addhdinitd(&odd);
    q.calchvdof(&odd);
    EXPECT_TRUE(same(odd, oddbefore));
    // PRO gets CG and CD from chi1 and chi2.
    residueatoms pro = find(12);
    pro.dof[0] = 30;
    pro.dof[1] = 330;
    std::memset(pro.pthv()[5], 0, 24);
    q.addhvinit(&pro);
    EXPECT_LT(angdiff(dihedral(pro.pthv()[0], pro.pthv()[1], pro.pthv()[4], pro.pthv()[5]), 30), 0.01);
    EXPECT_LT(angdiff(dihedral(pro.pthv()[1], pro.pthv()[4], pro.pthv()[5], pro.pthv()[6]), 330), 0.01);
    // A chi index is no rotor: nothing placed; ALA's only rotor is k = 0.
    residueatoms cys = find(1), cysbefore = cys;
    q.addhdinitd(&cys, 0);
    EXPECT_TRUE(same(cys, cysbefore));
    residueatoms ala = find(0), alabefore = ala;
    for (int k = 1; k < 10; k++) q.addhdinitd(&ala, k);
    EXPECT_TRUE(same(ala, alabefore));
    q.addhdinitd(&ala, 0);
    EXPECT_FALSE(same(ala, alabefore));

    // Whole-chain builders on the first ten residues.
    std::vector<residueatoms> chain;
    for (int i = 0; i < 10; i++) chain.push_back(res[i].r);
    std::vector<residueatoms> before = chain;
    EXPECT_TRUE(q.tor2strsgful(chain.data(), 10, 5, 4));
    EXPECT_EQ(std::memcmp(chain.data(), before.data(), sizeof(residueatoms) * 10), 0);
    // tor2strp with to < n-1: no terminal O and no H of residue 0.
    for (auto& r : chain) std::memset(r.pthd()[0], 0, 12);
    for (auto& r : chain) std::memset(r.pthv()[3], 0, 12);
    EXPECT_TRUE(q.tor2strp(chain.data(), 10, 2, 6));
    for (int i = 0; i < 10; i++) {
        bool o = chain[i].pthv()[3][0] != 0, h = chain[i].pthd()[0][0] != 0;
        EXPECT_EQ(o, i >= 2 && i <= 5) << i;
        EXPECT_EQ(h, i >= 3 && i <= 6) << i;
    }
    // The carbonyl O lands near the real one.
    for (int i = 2; i <= 5; i++) EXPECT_LT(dist(chain[i].pthv()[3], res[i].r.pthv()[3]), 0.2) << i;
    EXPECT_TRUE(q.tor2strp(chain.data(), 10, 6, 9));
    EXPECT_NE(chain[9].pthv()[3][0], 0.0f);
    EXPECT_NE(chain[0].pthd()[0][0], 0.0f);
    EXPECT_FALSE(q.tor2strp(chain.data(), 10, -1, 3));
    EXPECT_FALSE(q.tor2strp(chain.data(), 10, 3, 10));
    // OXT of the last residue: 1.238 A from C.
    q.tor2cterm(chain.data(), 10);
    EXPECT_NEAR(dist(chain[9].ptoxt(), chain[9].pthv()[2]), 1.238, 1e-3);
    // Default rotors; a first residue that is PRO keeps its dof[9].
    chain[0].aaind = 12;
    chain[0].dof[9] = 12.5f;
    q.sethdinitdof(chain.data(), 10);
    EXPECT_EQ(chain[0].dof[9], 12.5f);
    chain[0].aaind = 0;
    q.sethdinitdof(chain.data(), 10);
    EXPECT_EQ(chain[0].dof[9], 300.0f);
    EXPECT_EQ(chain[0].dof[0], 300.0f);
}

// calcdof measures every residue of a chain as calchvdof does one by one.
TEST(QuendralFullAtomBuilders, CalcdofMeasuresEveryResidue)
{
    Quendral q;
    std::vector<realresidue> res = goodresidues("eng_d1crj");
    std::vector<residueatoms> chain, one;
    for (const realresidue& rr : res) chain.push_back(rr.r);
    one = chain;
    q.calcdof(chain.data(), (int)chain.size());
    for (auto& r : one) q.calchvdof(&r);
    EXPECT_EQ(std::memcmp(chain.data(), one.data(), sizeof(residueatoms) * chain.size()), 0);
    int measured = 0;
    for (const auto& r : chain) measured += numdof[(int)r.aaind][0] > 0 && r.dof[0] != 0;
    EXPECT_GT(measured, 50);
}
