// Quality of the side-chain addition on real chains that the knowledge base
// never saw, stripped to N, CA, C and O: side-chain torsions against the
// native ones and clashes against the library's most probable rotamers.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

#include "packtest.h"
#include "sidechain/ExcuteFunc.h"
#include "structure/structtesthelp.h"
#include "support/peerprogram.h"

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

// The clash program of the king-probe package (installed as probe or
// king-probe); "" when neither is there.
std::string probeprogram()
{
    std::string p = findprogram("probe");
    return p.empty() ? findprogram("king-probe") : p;
}

// Clashes by probe between side chains and everything else of a heavy-atom
// model written by our writer: atom pairs whose van der Waals shells overlap
// by 0.4 A or more ("bo" contacts of its raw output, hydrogens implicit),
// each unordered pair once; main chain against main chain left out. -1 when
// the model cannot be written.
int probeclashes(const std::string& prog, const std::vector<residueatoms>& m, const std::string& path)
{
    ExcuteFunc ef;
    if (!ef.writemodel(m.data(), (int)m.size(), path.c_str())) return -1;
    std::string out = runprogram({prog, "-quiet", "-u", "-condense", "-self", "-implicit", "all", path});
    std::set<std::pair<std::string, std::string>> pairs;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        std::string x;
        while (std::getline(ls, x, ':')) f.push_back(x);
        if (f.size() < 5 || f[2] != "bo") continue;
        pairs.insert(f[3] < f[4] ? std::make_pair(f[3], f[4]) : std::make_pair(f[4], f[3]));
    }
    return (int)pairs.size();
}

// Per chain: chi1 and chi1+2 agreement with the native side chains (40
// degrees, two-fold symmetric torsions modulo 180), clashes of the packed
// model against those of the library's most probable rotamers on the same
// main chain (our 2.5 A count, and probe's when it is installed), and
// native disulfides bonded again (SG-SG below 2.5 A; with three cysteine
// rotamers per cell no pair of library records comes within the 0.04 A-wide
// disulfide term of the ideal bridge, so only some come back, by their
// contacts). The figures are printed; the bounds sit a little under what
// the current library reaches, so that a fault in the packing or a lost
// statistic (which drop them by several percent) shows.
struct qualitycase {
    const char* name;
    double chi1, chi12;   // lower bounds
};

class ExcuteFuncQuality : public ::testing::TestWithParam<qualitycase> {};

TEST_P(ExcuteFuncQuality, PackedChainAgainstNative)
{
    PACKTEST_NEEDS_LIBRARY();
    Vostrim* v = packtest::library();
    structtest::scratchdir d;
    const std::string probe = probeprogram();
    const qualitycase& ch = GetParam();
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
    if (!probe.empty()) {
        int pm = probeclashes(probe, m, d.file("packed.pdb"));
        int pb = probeclashes(probe, base, d.file("base.pdb"));
        int pn = probeclashes(probe, sctest::records(c), d.file("native.pdb"));
        std::printf("%s: probe clashes packed %d, most probable rotamer %d, native %d\n", ch.name, pm, pb, pn);
        EXPECT_LT(pm, pb) << ch.name;
    }
    EXPECT_GE(q.chi1(), ch.chi1) << ch.name;
    EXPECT_GE(q.chi12(), ch.chi12) << ch.name;
    EXPECT_LT(clash, clashbase) << ch.name;
    EXPECT_GE(2 * ssback, ss) << ch.name;
}

// One test per chain, so that they run side by side.
const qualitycase qualitycases[] = {
    {"eng_d1crj.pdb", 0.74, 0.53},
    {"eng_1gv0_A.pdb", 0.75, 0.61},
    {"1taw_A.pdb", 0.85, 0.78},
    {"pipelines/1a5z_native.pdb", 0.73, 0.57},
    {"3p7m_D.pdb", 0.82, 0.72},
    {"pipelines/d1cih_native.pdb", 0.78, 0.55},
    // A zinc finger without its zinc: the cysteines and histidines point at
    // an ion that is not there; clashes only.
    {"1ard.pdb", 0.0, 0.0},
};
// Test names from the file names, letters and digits only (eng_d1crj).
std::string casename(const ::testing::TestParamInfo<qualitycase>& info)
{
    std::string n = info.param.name;
    size_t slash = n.find_last_of('/');
    if (slash != std::string::npos) n = n.substr(slash + 1);
    n = n.substr(0, n.find('.'));
    for (char& ch : n)
        if (!std::isalnum((unsigned char)ch)) ch = '_';
    return n;
}
// gtest prints a parameter it cannot name as raw bytes; the file name says it.
void PrintTo(const qualitycase& c, std::ostream* os) { *os << c.name; }
INSTANTIATE_TEST_SUITE_P(Chains, ExcuteFuncQuality, ::testing::ValuesIn(qualitycases), casename);

}  // namespace
