// The full-atom energy of the quendral run ranks native side chains and
// native backbones first, on chains the knowledge base never saw.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/CommonPara.h"
#include "engine/Quendral.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/runinput.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"
#include "sidechain/sidechainrecords.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"
#include "pipelinetools.h"

namespace {

struct tables {
    ParseSeq ps;
    MCSimulation mc;
    Vostrim vs;
    Quendral qd;
};

class EnergyRanking : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!haveknowledgebase()) return;
        kb = new tables();
        if (!TestingFunc::loadtables(kbdir().c_str(), false, kb->ps, kb->mc, kb->vs, kb->qd)) {
            delete kb;
            kb = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete kb;
        kb = nullptr;
    }
    void SetUp() override
    {
        if (!kb) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
        scratch = maketempdir();
    }
    void TearDown() override { cleardir(scratch); }

    // Reads a complete full-atom model into the working model as the run
    // does, rebuilt from internal coordinates and ready to score.
    std::vector<residueatoms> load(const std::string& path)
    {
        ParsePDB pdb;
        EXPECT_EQ(readrunmodel(pdb, path, "model"), modelread::ok) << path;
        extractrunchain(pdb, 36);
        std::vector<boneinfo> residues = TestingFunc::residueswithca(pdb);
        std::vector<residueatoms> model(residues.size());
        EXPECT_TRUE(TestingFunc::fillmodel(pdb, residues, model.data(), path)) << path;
        const int L = static_cast<int>(model.size());
        kb->qd.fsetinitialarray(L);
        // No restraint: the decoys are judged by the knowledge-based terms alone.
        kb->qd.getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, residues.data(), L, L);
        kb->qd.wt = 0;
        kb->qd.calcdof(model.data(), L);
        kb->ps.str2tor(model.data(), L);
        kb->ps.tor2strp2(model.data(), L, 0);
        kb->qd.tor2strsgful(model.data(), L, 0, L - 1);
        return model;
    }
    double score(std::vector<residueatoms>& model)
    {
        return kb->qd.fcalcrmsdenergy(model.data(), static_cast<int>(model.size()), false);
    }
    // The main chain of a model with side chains added and packed, written
    // and read back as the run does.
    std::string repack(const std::string& path)
    {
        const std::string mainchain = scratch + "/mainchain.pdb", done = scratch + "/fulinit.pdb";
        std::string text;
        for (const std::string& line : splitlines(readfile(path))) {
            const std::string name = line.size() >= 16 ? line.substr(12, 4) : "";
            if (line.compare(0, 4, "ATOM") == 0 &&
                (name == " N  " || name == " CA " || name == " C  " || name == " O  "))
                text += line + "\n";
        }
        std::FILE* fp = std::fopen(mainchain.c_str(), "w");
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
        ExcuteFunc ef;
        std::vector<residueatoms> packed;
        EXPECT_TRUE(ef.readmodel(mainchain.c_str(), "", &packed));
        ef.packmodel(&kb->vs, packed.data(), static_cast<int>(packed.size()));
        EXPECT_TRUE(ef.writemodel(packed.data(), static_cast<int>(packed.size()), done.c_str()));
        return done;
    }

    static tables* kb;
    std::string scratch;
};

tables* EnergyRanking::kb = nullptr;

// Complete chains of the test data (every heavy atom present); the perturbed
// starts move each residue by about 1.6 A (Gaussian, 0.9 A per axis).
const char* const kNatives[] = {"pipelines/d1cih_native.pdb", "eng_d1crj.pdb", "1taw_A.pdb"};

TEST_F(EnergyRanking, NativeSideChainsBeatMostProbableRotamers)
{
    for (const char* name : kNatives) {
        SCOPED_TRACE(name);
        std::vector<residueatoms> model = load(std::string(REFINE_TESTDATA) + "/" + name);
        const int L = static_cast<int>(model.size());
        ASSERT_GT(L, 50);
        const double native = score(model);
        // Same backbone; every side chain set to the most probable rotamer of
        // its library cell.
        int changed = 0;
        for (int i = 0; i < L; i++) {
            residueatoms& r = model[i];
            if (r.aaind < 0 || r.aaind > 19 || numdof[r.aaind][0] < 1) continue;
            kb->vs.calctorbin(&r, Vostrim::numlibbin);
            const ttdoflist* cell = kb->vs.rotlib[r.aaind][r.dihbin[0]][r.dihbin[1]];
            if (!cell || numaa[r.aaind] < 1) continue;
            int best = 0;
            for (int k = 1; k < numaa[r.aaind]; k++)
                if (cell[k].probsc > cell[best].probsc) best = k;
            for (int c = 0; c < numdof[r.aaind][0]; c++) r.dof[c] = cell[best].dof[c];
            changed++;
        }
        ASSERT_GT(changed, L / 2);
        kb->qd.tor2strsgful(model.data(), L, 0, L - 1);
        const double probable = score(model);
        std::printf("%s native %.3f most-probable rotamers %.3f\n", name, native, probable);
        EXPECT_LT(native, probable);
    }
}

TEST_F(EnergyRanking, NativeBeatsPerturbedRepackedBackbones)
{
    const char* const chains[] = {"d1cih", "2drp1"};
    for (const char* chain : chains) {
        SCOPED_TRACE(chain);
        // 2drp1 lacks the side chain of Ser 117: its native is completed as a run would.
        const std::string natpath = pipelinedata(std::string(chain) + "_native.pdb");
        std::vector<residueatoms> nat = load(std::string(chain) == "2drp1" ? repack(natpath) : natpath);
        const double native = score(nat);
        std::vector<residueatoms> decoy = load(repack(pipelinedata(std::string(chain) + "_start.pdb")));
        ASSERT_EQ(decoy.size(), nat.size());
        const double perturbed = score(decoy);
        std::printf("%s native %.3f perturbed and repacked %.3f\n", chain, native, perturbed);
        EXPECT_LT(native, perturbed);
    }
}

}  // namespace
