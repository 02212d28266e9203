// Model comparison against the TMscore program, the bounded snapshot list,
// and the restraint matrix from five restraint lists.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"
#include "support/peerprogram.h"

namespace {

const std::string kData = REFINE_TESTDATA;

struct rmsdcase {
    std::string a, b;
    int common;
    double rmsd;
};

// tests/data/fragments/rmsdboth_expected.txt (made by rmsdboth_make.sh).
std::vector<rmsdcase> loadexpected()
{
    std::vector<rmsdcase> v;
    std::ifstream in(kData + "/fragments/rmsdboth_expected.txt");
    rmsdcase c;
    while (in >> c.a >> c.b >> c.common >> c.rmsd) v.push_back(c);
    return v;
}

TEST(ModelCompare, RmsdOfCommonResiduesAgreesWithTmscore)
{
    std::vector<rmsdcase> cases = loadexpected();
    ASSERT_EQ(cases.size(), 3u);
    std::string prog = findprogram("TMscore");
    ParseSeq ps;
    for (rmsdcase c : cases) {
        if (!prog.empty()) {
            // The installed program, when there is one, gives the same figure.
            std::string out = runprogram(prog, kData + "/" + c.a, kData + "/" + c.b);
            size_t p = out.find("RMSD of  the common residues=");
            ASSERT_NE(p, std::string::npos) << out;
            EXPECT_NEAR(std::atof(out.c_str() + p + 29), c.rmsd, 1e-9);
        }
        double r = ps.calcrmsdboth((kData + "/" + c.a).c_str(), (kData + "/" + c.b).c_str());
        // TMscore prints three decimals.
        EXPECT_NEAR(r, c.rmsd, 6e-4) << c.a << " " << c.b;
        // Symmetric in its two files.
        EXPECT_NEAR(ps.calcrmsdboth((kData + "/" + c.b).c_str(), (kData + "/" + c.a).c_str()), r, 1e-6);
    }
}

// Copy of a PDB file with every residue number shifted by `shift`, keeping
// only residues whose new number passes `keep`.
void renumber(const std::string& from, const std::string& to, int shift, bool (*keep)(int))
{
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ATOM", 0) != 0 || line.size() < 27) continue;
        int r = std::atoi(line.substr(22, 4).c_str()) + shift;
        if (!keep(r)) continue;
        char num[8];
        std::snprintf(num, sizeof num, "%4d", r);
        out << line.substr(0, 22) << num << line.substr(26) << "\n";
    }
    out << "END\n";
}

TEST(ModelCompare, PairsByNumberAndReportsNoCommonResidue)
{
    fragfix::scratchdir dir;
    std::string src = kData + "/tm_3znf.pdb";
    ParseSeq ps;
    // Numbers moved past the end: nothing in common.
    renumber(src, "far.pdb", 1000, [](int) { return true; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.calcrmsdboth(src.c_str(), "far.pdb"), -1.0);
    EXPECT_EQ(ps.calcrmsdboth(src.c_str(), "missing.pdb"), -1.0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no residue in common"), std::string::npos);
    // Odd residues dropped from one copy: the even ones still pair with
    // themselves (RMSD 0), the gaps do not shift the pairing.
    renumber(src, "even.pdb", 0, [](int r) { return r % 2 == 0; });
    EXPECT_NEAR(ps.calcrmsdboth(src.c_str(), "even.pdb"), 0.0, 1e-3);
    EXPECT_NEAR(ps.calcrmsdboth("even.pdb", src.c_str()), 0.0, 1e-3);
    // A shift by one pairs every residue with its neighbour: not zero.
    renumber(src, "shift.pdb", 1, [](int) { return true; });
    EXPECT_GT(ps.calcrmsdboth(src.c_str(), "shift.pdb"), 1.0);
}

TEST(SnapshotList, KeepsTheBestInAscendingOrder)
{
    const int cap = 3, nres = 2;
    std::vector<std::vector<residueatoms>> slots(cap, std::vector<residueatoms>(nres));
    std::vector<std::vector<double>> comp(cap, std::vector<double>(20, -1.0));
    residueatoms* models[cap];
    double* comps[cap];
    double scores[cap] = {0, 0, 0};
    for (int s = 0; s < cap; s++) {
        models[s] = slots[(size_t)s].data();
        comps[s] = comp[(size_t)s].data();
    }
    int count = 0;
    ParseSeq ps;
    // Offers: score and a tag carried in the model and the companion record.
    struct {
        double score;
        int tag;
    } offers[] = {{5, 1}, {3, 2}, {5, 3}, {7, 4}, {7, 5}, {1, 6}, {4, 7}};
    for (auto& o : offers) {
        std::vector<residueatoms> m(nres);
        for (auto& r : m) {
            r = residueatoms();
            r.rotind = o.tag;
        }
        std::vector<double> c(20, (double)o.tag);
        ps.insertletraj(models, &count, comps, scores, cap, nres, m.data(), c.data(), o.score);
    }
    // Sequence: [5:1] [3:2 5:1] [3:2 5:1 5:3] full; 7 rejected twice; 1 to
    // the front (5:3 dropped); 4 between (5:1 dropped).
    int want[cap] = {6, 2, 7};
    double wscore[cap] = {1, 3, 4};
    ASSERT_EQ(count, cap);
    for (int s = 0; s < cap; s++) {
        EXPECT_EQ(scores[s], wscore[s]);
        EXPECT_EQ(models[s][nres - 1].rotind, want[s]);
        EXPECT_EQ(comps[s][19], (double)want[s]);
    }
    // Equal to the last held score: rejected.
    std::vector<residueatoms> m(nres);
    std::vector<double> c(20, 99.0);
    ps.insertletraj(models, &count, comps, scores, cap, nres, m.data(), c.data(), 4.0);
    EXPECT_EQ(comps[2][0], 7.0);
}

void writelines(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(RestraintMatrix, GathersFiveKindsIntoOneMatrix)
{
    fragfix::scratchdir dir;
    writelines("k1.txt", "3\n1 2 7 5.5 0.0\n2 3 8 6.0 1.5\n9 1 1 1.0 1.0\n");
    std::string k2 = "23\n";
    for (int r = 0; r < 22; r++) k2 += "1 4 " + std::to_string(r) + ".5\n";
    k2 += "4 1 3.25\n";
    writelines("k2.txt", k2);
    writelines("k3.txt", "2\n2 2 0.25\n2 2 0.75\n");
    writelines("k5.txt", "1\n4 4 -1.5\n");
    const char* paths[5] = {"k1.txt", "k2.txt", "k3.txt", "k4-missing.txt", "k5.txt"};
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ps.loadcontall(4, paths);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(ps.numcontall, 4);
    EXPECT_NE(out.find("no k4-missing.txt"), std::string::npos);
    EXPECT_NE(out.find("1 restraints of k1.txt lie outside"), std::string::npos);
    EXPECT_NE(out.find("2 kind-2 values of k2.txt beyond 20"), std::string::npos);
    const contrec& a = ps.contall[0 * 4 + 1];
    EXPECT_EQ(a.flag[0], 1);
    EXPECT_DOUBLE_EQ(a.dist1, 5.5);
    EXPECT_DOUBLE_EQ(a.sd1, 0.01);    // raised from 0.0
    EXPECT_EQ(a.int1, 7);
    const contrec& b = ps.contall[1 * 4 + 2];
    EXPECT_DOUBLE_EQ(b.sd1, 1.5);
    const contrec& c = ps.contall[0 * 4 + 3];
    EXPECT_EQ(c.flag[1], 1);
    ASSERT_EQ(c.num2, 20);
    for (int r = 0; r < 20; r++) EXPECT_DOUBLE_EQ(c.val2[r], r + 0.5);
    EXPECT_EQ(ps.contall[3 * 4 + 0].num2, 1);
    EXPECT_DOUBLE_EQ(ps.contall[3 * 4 + 0].val2[0], 3.25);
    const contrec& d = ps.contall[1 * 4 + 1];
    EXPECT_EQ(d.flag[2], 1);
    EXPECT_DOUBLE_EQ(d.val35[2], 0.75);   // the later row wins
    EXPECT_EQ(ps.contall[3 * 4 + 3].flag[4], 1);
    EXPECT_DOUBLE_EQ(ps.contall[3 * 4 + 3].val35[4], -1.5);
    EXPECT_EQ(ps.contall[3 * 4 + 3].flag[3], 0);
    // The raised spread went back into the kind-1 list as well; the last
    // list read is kind 5's.
    EXPECT_EQ(ps.numdistinfo, 1);
}

}  // namespace
