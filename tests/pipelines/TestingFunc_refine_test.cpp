// The Monte Carlo refinement of the quendral run, called in process. Runs are
// stopped by a cycle count, never by processor time, so they do the same on
// any machine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/BasicFunc.h"
#include "pipelines/TestingFunc.h"
#include "structure/ParsePDB.h"
#include "pipelinetools.h"

namespace {

const char kStart[] = "2drp1_start.pdb";
const char kNative[] = "2drp1_native.pdb";
const char kOut[] = "em2drp1_start.pdb";

struct refinerun {
    bool done = false;
    std::string out, err, model;  // printed text and the written "em" file
};

// A fresh run directory with the start and native models, refined with the
// 24-hour default (hours -1) and at most maxcycles cycles.
refinerun runrefinement(const std::string& dir, int seed, int maxcycles)
{
    copyfile(pipelinedata(kStart), dir + "/" + kStart);
    copyfile(pipelinedata(kNative), dir + "/" + kNative);
    refinerun r;
    TestingFunc tf;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.done = tf.quendral(dir.c_str(), kbdir().c_str(), kStart, kNative, 50, seed, -1.0, maxcycles);
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.model = readfile(dir + "/" + kOut);
    return r;
}

std::vector<std::string> lineswith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : splitlines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

class Refinement : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
        scratch = maketempdir();
    }
    void TearDown() override
    {
        for (const std::string& d : dirs) cleardir(d);
        if (!scratch.empty()) cleardir(scratch);
    }
    std::string newdir()
    {
        dirs.push_back(maketempdir());
        return dirs.back();
    }
    std::string scratch;
    std::vector<std::string> dirs;
};

// Numbers of the header line of a written model: model number, residue
// count, energy and the terms.
std::vector<double> headerfields(const std::string& model)
{
    std::vector<double> v;
    std::istringstream in(splitlines(model).at(0));
    std::string word;
    in >> word;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Root mean square distance of two CA traces as they stand (no fitting).
double rawrmsd(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0;
    for (size_t k = 0; k < a.size(); k++) s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s / (a.size() / 3));
}

TEST_F(Refinement, SnapshotsEvery200AcceptedMovesAndFinalModelSuperposedOntoStart)
{
    const std::string d = newdir();
    refinerun r = runrefinement(d, 7, 2100);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_NE(r.out.find("setting seq   34 cycle       2100 cutnum    34000 time   24.000 "
                         "wt [2500.000,10000.000]"),
              std::string::npos)
        << r.out;

    // One snapshot line per 200 accepted moves, each right after an acceptance.
    const std::vector<std::string> snaps = lineswith(r.out, "doing cycle");
    ASSERT_GE(snaps.size(), 1u) << r.out;
    for (size_t k = 0; k < snaps.size(); k++) {
        EXPECT_EQ(reformatsnapshot(snaps[k]), snaps[k]);
        int cycle = 0, eff = 0;
        std::sscanf(snaps[k].c_str(), "doing cycle %d eff %d", &cycle, &eff);
        EXPECT_EQ(eff, 200 * static_cast<int>(k + 1)) << snaps[k];
    }

    // The "last accepted" line: total, twenty components, a count.
    const std::vector<std::string> last = lineswith(r.out, "last accepted");
    ASSERT_EQ(last.size(), 1u) << r.out;
    double v[21];
    int count = -1;
    char reprinted[600];
    const char* fmt21 = "last accepted    %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf "
                        "%lf %lf %lf %lf %lf %lf %lf %d";
    ASSERT_EQ(std::sscanf(last[0].c_str(), fmt21, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                          &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                          &v[16], &v[17], &v[18], &v[19], &v[20], &count),
              22)
        << last[0];
    int at = std::snprintf(reprinted, sizeof reprinted, "last accepted    %.3f", v[0]);
    for (int k = 1; k <= 20; k++) at += std::snprintf(reprinted + at, sizeof reprinted - at, " %.3f", v[k]);
    std::snprintf(reprinted + at, sizeof reprinted - at, " %4d", count);
    EXPECT_EQ(last[0], reprinted);

    // The final model: header with the accepted-move count, 34 residues, the
    // energy and twenty terms, which are the last accepted components.
    const std::vector<double> h = headerfields(r.model);
    ASSERT_EQ(h.size(), 23u) << splitlines(r.model).at(0);
    EXPECT_EQ(static_cast<int>(h[0]) / 200, static_cast<int>(snaps.size()));
    EXPECT_EQ(h[1], 34);
    for (int k = 1; k <= 20; k++) EXPECT_NEAR(h[2 + k], v[k], 0.0006) << "term " << k - 1;

    // Superposed onto the starting CA trace: no motion brings it closer.
    const std::vector<double> startca = readcatrace(d + "/" + kStart);
    const std::vector<double> finalca = readcatrace(d + "/" + kOut);
    ASSERT_EQ(finalca.size(), startca.size());
    const double fitted = carmsd(startca, finalca), asis = rawrmsd(startca, finalca);
    EXPECT_GT(fitted, 0.01);
    EXPECT_NEAR(asis, fitted, 0.002);

    // Read back by our reader and by Bio.PDB: same residues, same atoms, the
    // starting model's residue numbers.
    const std::string ours = residuelisting(d + "/" + kOut, false);
    EXPECT_EQ(splitlines(ours).size(), 34u);
    EXPECT_EQ(ours.substr(0, 4), splitlines(residuelisting(d + "/" + kStart, false))[0].substr(0, 4));
    const std::string bio = biopythonlisting(d + "/" + kOut, scratch, false);
    if (!bio.empty()) {
        EXPECT_EQ(bio, ours);
    }

    // The same seed stopped right after the first snapshot: the same line,
    // and the model written then carries 200 accepted moves.
    int firstcycle = 0;
    std::sscanf(snaps[0].c_str(), "doing cycle %d", &firstcycle);
    refinerun prefix = runrefinement(newdir(), 7, firstcycle + 1);
    ASSERT_TRUE(prefix.done) << prefix.err;
    EXPECT_EQ(lineswith(prefix.out, "doing cycle"), std::vector<std::string>{snaps[0]});
    EXPECT_EQ(headerfields(prefix.model).at(0), 200);
}

TEST_F(Refinement, SameSeedSameBytes)
{
    refinerun a = runrefinement(newdir(), 11, 900);
    refinerun b = runrefinement(newdir(), 11, 900);
    refinerun c = runrefinement(newdir(), 12, 900);
    ASSERT_TRUE(a.done && b.done && c.done) << a.err << b.err << c.err;
    ASSERT_FALSE(a.model.empty());
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.model, c.model);
}

TEST_F(Refinement, NoCycleWritesTheStartingModelSuperposed)
{
    // With no cycle the final model is the rebuilt start, energy as scored.
    const std::string d = newdir();
    refinerun r = runrefinement(d, 5, 0);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_TRUE(lineswith(r.out, "doing cycle").empty());
    ASSERT_EQ(lineswith(r.out, "last accepted").size(), 1u);
    const std::vector<double> h = headerfields(r.model);
    ASSERT_EQ(h.size(), 23u);
    EXPECT_EQ(h[0], 0);
    double sum = 0;
    for (int k = 3; k < 23; k++) sum += h[k];
    EXPECT_NEAR(h[2], sum, 0.01);
    const std::vector<double> startca = readcatrace(d + "/" + kStart);
    const std::vector<double> finalca = readcatrace(d + "/" + kOut);
    ASSERT_EQ(finalca.size(), startca.size());
    EXPECT_NEAR(rawrmsd(startca, finalca), carmsd(startca, finalca), 0.002);
}

// A real chain with a break and a cis peptide (1EZ4 A, residues 80-160:
// 99-108 missing, Asn 138 - Pro 139 cis), refined against a perturbed copy of
// itself so that moves are accepted all along the chain: the refined model
// keeps the gap's width, the cis peptide and every proline's negative phi.
TEST_F(Refinement, GapCisPeptideAndProlinesSurviveTheRun)
{
    constexpr int before = 98, after = 109, cispro = 139;
    const std::string data = std::string(REFINE_TESTDATA) + "/";
    backbone in = readbackbone(data + "brk_1ez4_A.pdb");
    ASSERT_EQ(in.ca.size(), 71u);
    const double gap = dist(in.c.at(before), in.n.at(after));
    ASSERT_GT(gap, 7.0);
    for (int seed : {2, 3}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string d = newdir();
        copyfile(data + "brk_1ez4_A.pdb", d + "/start.pdb");
        copyfile(data + "brk_1ez4_A_ref.pdb", d + "/ref.pdb");
        TestingFunc tf;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool done = tf.quendral(d.c_str(), kbdir().c_str(), "start.pdb", "ref.pdb", 50, seed, -1.0, 1500);
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << err;
        backbone res = readbackbone(d + "/emstart.pdb");
        ASSERT_EQ(res.ca.size(), in.ca.size());
        EXPECT_NEAR(dist(res.c.at(before), res.n.at(after)), gap, 0.01);
        EXPECT_LT(std::fabs(omega(res, cispro)), 30.0);
        for (const auto& [r, aa] : in.aa) {
            if (aa != 'P' || !in.c.count(r - 1) || r == after) continue;
            if (phiof(in, r) < 0) {
                EXPECT_LT(phiof(res, r), 0.0) << "proline " << r;
            }
        }
    }
}

}  // namespace
