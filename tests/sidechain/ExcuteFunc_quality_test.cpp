// Quality of the side-chain addition on real chains that the knowledge base
// never saw, stripped to N, CA, C and O: side-chain torsions against the
// native ones and clashes against the library's most probable rotamers.

#include <gtest/gtest.h>

#include <chrono>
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

TEST(ExcuteFuncQuality, PackedChainsAgainstNative)
{
    PACKTEST_NEEDS_LIBRARY();
    structtest::scratchdir d;
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb", "1taw_A.pdb", "pipelines/1a5z_native.pdb", "1ard.pdb"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(name);
        std::string bb = d.file("bb.pdb");
        structtest::writefile(bb, packtest::backbonetext(c));
        ExcuteFunc ef;
        std::vector<residueatoms> m;
        ASSERT_TRUE(ef.readmodel(bb.c_str(), "", &m));
        ASSERT_EQ(m.size(), c.size());
        auto t0 = std::chrono::steady_clock::now();
        ef.packmodel(packtest::library(), m.data(), (int)m.size());
        double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        packtest::quality q = packtest::comparechi(m, c);
        std::vector<residueatoms> base = m;
        mostprobable(packtest::library(), base);
        packtest::quality qb = packtest::comparechi(base, c);
        std::vector<residueatoms> nat = sctest::records(c);
        std::printf("%s: %zu residues, chi1 %.3f (%d/%d) chi1+2 %.3f (%d/%d), clashes %d; most probable: chi1 %.3f chi1+2 %.3f clashes %d; native clashes %d; %.3f s\n",
                    name, m.size(), q.chi1(), q.ok1, q.n1, q.chi12(), q.ok12, q.n12, packtest::clashes(m), qb.chi1(), qb.chi12(),
                    packtest::clashes(base), packtest::clashes(nat), sec);
    }
}

}  // namespace
