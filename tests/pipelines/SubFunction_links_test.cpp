// The main-chain run on a real chain with a chain break and a cis proline:
// the gap keeps its width, the cis peptide stays cis, no proline turns to a
// positive phi, also from a CA trace; the outputs read back by our reader
// and by Bio.PDB.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/BasicFunc.h"
#include "pipelines/SubFunction.h"
#include "pipelinetools.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

// Residues 80-160 of 1EZ4 chain A: 99-108 missing, Asn 138 - Pro 139 cis.
const char kEntry[] = "brk_1ez4_A.pdb";
const char kTrace[] = "brk_1ez4_A_ca.pdb";
// The same residues perturbed (about 1.3 A CA RMSD): as the reference it keeps
// the restraint pulling, so that moves are accepted all along the chain.
const char kReference[] = "brk_1ez4_A_ref.pdb";
constexpr int kBefore = 98, kAfter = 109;  // the residues on both sides of the gap
constexpr int kCisPro = 139;               // the residue after the cis peptide bond

std::string entrypath(const char* name) { return std::string(REFINE_TESTDATA) + "/" + name; }

// Gap width, cis omega and proline phi angles of a file, through Bio.PDB:
// "gap <d>", "omega <w>", then "pro <resno> <phi>" lines. Empty when
// Biopython is not installed.
std::string biopythonlinks(const std::string& path, const std::string& scratch)
{
    const char* script =
        "import sys, math\n"
        "from Bio.PDB import PDBParser\n"
        "from Bio.PDB.vectors import calc_dihedral\n"
        "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
        "ch = next(s[0].get_chains())\n"
        "r = {x.id[1]: x for x in ch}\n"
        "a, b, p = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
        "print('gap %.4f' % (r[a]['C'] - r[b]['N']))\n"
        "v = lambda x: x.get_vector()\n"
        "w = calc_dihedral(v(r[p-1]['CA']), v(r[p-1]['C']), v(r[p]['N']), v(r[p]['CA']))\n"
        "print('omega %.3f' % math.degrees(w))\n"
        "for k in sorted(r):\n"
        "    if r[k].get_resname() == 'PRO' and k - 1 in r and k - 1 != a:\n"
        "        f = calc_dihedral(v(r[k-1]['C']), v(r[k]['N']), v(r[k]['CA']), v(r[k]['C']))\n"
        "        print('pro %d %.3f' % (k, math.degrees(f)))\n";
    runresult rr = runprogram({"/usr/bin/python3", "-c", script, path, std::to_string(kBefore),
                               std::to_string(kAfter), std::to_string(kCisPro)},
                              scratch);
    return rr.status == 0 ? rr.out : std::string();
}

class ChainLinks : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
        dir = maketempdir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { cleardir(dir); }
    bool run(const char* ini, int seed, int cycles)
    {
        SubFunction sf;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool done =
            sf.refinemainchain(dir.c_str(), kbdir().c_str(), ini, "ref.pdb", seed, -1.0, cycles);
        std::fflush(stdout);
        out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return done;
    }
    std::string dir, out;
};

// Cycles of each run: a few hundred accepted moves on the 71-residue
// excerpt. Before breaks and cis peptides were kept, every one of the seeds
// below closed the gap and turned the cis peptide within these cycles.
constexpr int kCycles = 4000;

TEST_F(ChainLinks, GapCisPeptideAndProlinesSurviveTheRun)
{
    copyfile(entrypath(kEntry), dir + "/start.pdb");
    copyfile(entrypath(kReference), dir + "/ref.pdb");
    backbone in = readbackbone(dir + "/start.pdb");
    ASSERT_TRUE(in.ok);
    const double gap = dist(in.c.at(kBefore), in.n.at(kAfter));
    ASSERT_GT(gap, 7.0);
    ASSERT_LT(std::fabs(omega(in, kCisPro)), 30.0);
    ASSERT_EQ(in.aa.at(kCisPro), 'P');

    for (int seed : {2, 3, 4}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(run("start.pdb", seed, kCycles));
        backbone res = readbackbone(dir + "/mcstart.pdb");
        ASSERT_TRUE(res.ok);
        ASSERT_EQ(res.ca.size(), in.ca.size());
        EXPECT_NEAR(dist(res.c.at(kBefore), res.n.at(kAfter)), gap, 0.01);
        EXPECT_LT(std::fabs(omega(res, kCisPro)), 30.0);
        for (const auto& [r, aa] : in.aa) {
            if (aa != 'P' || !in.c.count(r - 1) || r == kAfter) continue;
            if (phiof(in, r) < 0) {
                EXPECT_LT(phiof(res, r), 0.0) << "proline " << r;
            }
        }

        // Bio.PDB reads the same file and measures the same.
        std::string bio = biopythonlinks(dir + "/mcstart.pdb", dir);
        if (bio.empty()) continue;
        std::istringstream is(bio);
        std::string key;
        while (is >> key) {
            if (key == "gap") {
                double d;
                is >> d;
                EXPECT_NEAR(d, gap, 0.01);
            } else if (key == "omega") {
                double w;
                is >> w;
                EXPECT_LT(std::fabs(w), 30.0);
            } else if (key == "pro") {
                int r;
                double f;
                is >> r >> f;
                if (phiof(in, r) < 0) {
                    EXPECT_LT(f, 0.0) << "proline " << r << " by Bio.PDB";
                }
            }
        }
    }
}

TEST_F(ChainLinks, CaTraceIsNotBridgedAcrossTheGap)
{
    copyfile(entrypath(kTrace), dir + "/ca.pdb");
    copyfile(entrypath(kReference), dir + "/ref.pdb");
    backbone in = readbackbone(dir + "/ca.pdb");
    ASSERT_TRUE(in.ok);
    const double cagap = dist(in.ca.at(kBefore), in.ca.at(kAfter));
    ASSERT_GT(cagap, 4.5);

    // Half the cycles suffice: without the break kept, the gap closes early.
    ASSERT_TRUE(run("ca.pdb", 3, kCycles / 2));
    backbone rebuilt = readbackbone(dir + "/ncaco.pdb");
    ASSERT_TRUE(rebuilt.ok);
    ASSERT_EQ(rebuilt.ca.size(), in.ca.size());
    // ncaco.pdb numbers the residues 1..n in the order of the trace.
    const int before = 1 + (int)std::distance(in.ca.begin(), in.ca.find(kBefore));
    const int after = 1 + (int)std::distance(in.ca.begin(), in.ca.find(kAfter));
    ASSERT_EQ(after, before + 1);
    // The rebuilt C and N of the gap sit with their own residues, not on a
    // peptide bond across the gap.
    const double cngap = dist(rebuilt.c.at(before), rebuilt.n.at(after));
    EXPECT_GT(cngap, 4.2);
    EXPECT_NEAR(dist(rebuilt.ca.at(before), rebuilt.c.at(before)), 1.52, 0.1);
    EXPECT_NEAR(dist(rebuilt.ca.at(after), rebuilt.n.at(after)), 1.46, 0.1);

    backbone res = readbackbone(dir + "/mcca.pdb");
    ASSERT_TRUE(res.ok);
    EXPECT_NEAR(dist(res.c.at(kBefore), res.n.at(kAfter)), cngap, 0.01);
    EXPECT_NEAR(dist(res.ca.at(kBefore), res.ca.at(kAfter)), cagap, 0.05);
    std::string bio = biopythonlinks(dir + "/mcca.pdb", dir);
    if (!bio.empty()) {
        double d = 0;
        ASSERT_EQ(std::sscanf(bio.c_str(), "gap %lf", &d), 1);
        EXPECT_NEAR(d, cngap, 0.01);
    }
}

}  // namespace
