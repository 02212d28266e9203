// Quality of the side-chain addition on real chains that the knowledge base
// never saw, stripped to N, CA, C and O: side-chain torsions against the
// native ones and clashes against the library's most probable rotamers.

#include <gtest/gtest.h>

#include <utility>
#include <cstdio>

#include "packtest.h"
#include "sidechain/ExcuteFunc.h"
#include "structure/structtesthelp.h"

namespace {

// Every residue with a library cell on its most probable record (the first
// of equal probsc), ARG's fifth torsion 180.
void mostprobable(Vostrim* v, std::vector<residueatoms>& m)
{
    for (residueatoms& r : m) {
        int aa = r.aaind;
        if (aa == 0 || aa == 5) continue;
        const ttdoflist* cell = v->rotlib[aa][r.dihbin[0]][r.dihbin[1]];
        int best = 0;
        for (int c = 1; c < numaa[aa]; c++)
            if (cell[c].probsc > cell[best].probsc) best = c;
        for (int k = 0; k < numdof[aa][0]; k++) r.dof[k] = aa == 14 && k == 4 ? 180.0f : cell[best].dof[k];
        v->addhvinit(&r);
    }
}

// Native disulfides (SG-SG below 2.3 A) of a chain: pairs of residue indices.
std::vector<std::pair<int, int>> disulfides(const std::vector<sctest::realresidue>& c)
{
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < c.size(); i++)
        for (size_t j = i + 1; j < c.size(); j++)
            if (c[i].r.aaind == 1 && c[j].r.aaind == 1 && c[i].complete && c[j].complete &&
                sctest::dist(c[i].r.pthv()[5], c[j].r.pthv()[5]) < 2.3)
                out.push_back({(int)i, (int)j});
    return out;
}

// Per chain: chi1 and chi1+2 agreement with the native side chains (40
// degrees, two-fold symmetric torsions modulo 180), clashes of the packed
// model against those of the library's most probable rotamers on the same
// main chain, and native disulfides bonded again (SG-SG below 2.5 A; the
// library's three cysteine rotamers bring only some of them within reach of
// the narrow disulfide term). The figures are printed;
// the bounds sit a little under what the current library reaches, so that a
// fault in the packing (which drops them by tens of percent) shows.
TEST(ExcuteFuncQuality, PackedChainsAgainstNative)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    structtest::scratchdir d;
    struct {
        const char* name;
        double chi1, chi12;   // lower bounds
    } chains[] = {
        {"eng_d1crj.pdb", 0.72, 0.55},
        {"eng_1gv0_A.pdb", 0.72, 0.55},
        {"1taw_A.pdb", 0.80, 0.72},
        {"pipelines/1a5z_native.pdb", 0.72, 0.53},
        // A zinc finger without its zinc: the cysteines and histidines
        // point at an ion that is not there; clashes only.
        {"1ard.pdb", 0.0, 0.0},
    };
    for (const auto& ch : chains) {
        std::vector<sctest::realresidue> c = sctest::loadchain(ch.name);
        std::string bb = d.file("bb.pdb");
        structtest::writefile(bb, packtest::backbonetext(c));
        ExcuteFunc ef;
        std::vector<residueatoms> m;
        ASSERT_TRUE(ef.readmodel(bb.c_str(), "", &m));
        ASSERT_EQ(m.size(), c.size());
        ef.packmodel(v, m.data(), (int)m.size());
        packtest::quality q = packtest::comparechi(m, c);
        std::vector<residueatoms> base = m;
        mostprobable(v, base);
        packtest::quality qb = packtest::comparechi(base, c);
        int clash = packtest::clashes(m), clashbase = packtest::clashes(base);
        int ss = 0, ssback = 0;
        for (const auto& p : disulfides(c)) {
            ss++;
            ssback += sctest::dist(m[p.first].pthv()[5], m[p.second].pthv()[5]) < 2.5;
        }
        std::printf("%s: %zu residues, chi1 %.3f (%d/%d) chi1+2 %.3f (%d/%d), clashes %d; most probable rotamer: "
                    "chi1 %.3f chi1+2 %.3f clashes %d; native clashes %d; disulfides bonded %d/%d\n",
                    ch.name, m.size(), q.chi1(), q.ok1, q.n1, q.chi12(), q.ok12, q.n12, clash, qb.chi1(),
                    qb.chi12(), clashbase, packtest::clashes(sctest::records(c)), ssback, ss);
        EXPECT_GE(q.chi1(), ch.chi1) << ch.name;
        EXPECT_GE(q.chi12(), ch.chi12) << ch.name;
        EXPECT_LT(clash, clashbase) << ch.name;
        EXPECT_GE(2 * ssback, ss) << ch.name;
    }
}

}  // namespace
