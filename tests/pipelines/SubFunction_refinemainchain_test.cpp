// The main-chain refinement run, called in process. Runs are stopped by a
// cycle count (or end by their rejection limit), never by processor time, so
// they do the same on any machine.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chainrecords.h"
#include "pipelines/SubFunction.h"
#include "pipelinetools.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

struct runoutput {
    bool done = false;
    std::string out, err;
};

// hours -1: the 24-hour default, which a test never reaches.
runoutput runpipeline(const std::string& dir, const std::string& bin, const char* ini,
                      const char* ref, int seed, int maxcycles)
{
    runoutput r;
    SubFunction sf;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.done = sf.refinemainchain(dir.c_str(), bin.c_str(), ini, ref, seed, -1.0, maxcycles);
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

std::vector<std::string> lineswith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : splitlines(text))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

std::vector<int> residuenumbers(const std::string& path)
{
    ParsePDB pdb;
    std::string p = path;
    pdb.loadpdb(p.c_str());
    pdb.extractbb(0, 0, 1);
    std::vector<int> nums;
    for (int i = 0; i < pdb.numbb; i++) nums.push_back(pdb.bb[i].resno);
    return nums;
}

struct modelheader {
    int number = -1, n = -1;
    double energy = 0;
    std::vector<double> terms;
    std::string reformatted;
};

modelheader readheader(const std::string& path)
{
    modelheader h;
    std::vector<std::string> lines = splitlines(readfile(path));
    if (lines.empty()) return h;
    const std::string& line = lines[0];
    int used = 0;
    if (std::sscanf(line.c_str(), "MODEL %d %d %lf%n", &h.number, &h.n, &h.energy, &used) != 3)
        return h;
    const char* p = line.c_str() + used;
    double v;
    int adv;
    while (std::sscanf(p, "%lf%n", &v, &adv) == 1) {
        h.terms.push_back(v);
        p += adv;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "MODEL     %4d %4d %10.3f", h.number, h.n, h.energy);
    h.reformatted = buf;
    for (double t : h.terms) {
        std::snprintf(buf, sizeof buf, " %10.4f", t);
        h.reformatted += buf;
    }
    return h;
}

class RefineMainChain : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
        dir = maketempdir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { cleardir(dir); }
    std::string put(const std::string& dataname, const std::string& name)
    {
        copyfile(pipelinedata(dataname), dir + "/" + name);
        return dir + "/" + name;
    }
    std::string dir;
};

TEST_F(RefineMainChain, RefinesRealChainTowardsReferenceAndWritesSuperposedModel)
{
    const int kCycles = 30000;
    put("2drp1_start.pdb", "start.pdb");
    put("2drp1_native.pdb", "native.pdb");
    runoutput r = runpipeline(dir, kbdir(), "start.pdb", "native.pdb", 5, kCycles);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_EQ(r.err, "");

    // Setting line: 34 residues, the cycles asked (fewer than 30,000,000 / 34),
    // 34 x 1000 rejections, the default of 24 hours.
    std::vector<std::string> setting = lineswith(r.out, "setting seq");
    ASSERT_EQ(setting.size(), 1u);
    EXPECT_EQ(setting[0], "setting seq   34 cycle      30000 cutnum    34000 time   24.000");
    EXPECT_EQ(lineswith(r.out, "loading library files").size(), 1u);
    EXPECT_TRUE(lineswith(r.out, "only backbone").empty());

    // Snapshot lines: every 200th acceptance, in their exact format.
    std::vector<std::string> snaps = lineswith(r.out, "doing cycle");
    ASSERT_FALSE(snaps.empty()) << "no 200th accepted move within the cycles";
    int lastcycle = -1;
    for (size_t k = 0; k < snaps.size(); k++) {
        EXPECT_EQ(snaps[k], reformatsnapshot(snaps[k]));
        int cycle, eff, fail, secs, mov;
        double ene;
        ASSERT_EQ(std::sscanf(snaps[k].c_str(), "doing cycle %d eff %d fail %d time %d ene %lf mov %d",
                              &cycle, &eff, &fail, &secs, &ene, &mov), 6);
        EXPECT_EQ(eff, 200 * static_cast<int>(k + 1));
        EXPECT_EQ(fail, 0);
        EXPECT_GT(cycle, lastcycle);
        EXPECT_GE(mov, 0);
        EXPECT_LE(mov, 10);
        lastcycle = cycle;
    }

    // The final model: its header, our reader and Bio.PDB.
    const std::string mc = dir + "/mcstart.pdb";
    modelheader h = readheader(mc);
    EXPECT_EQ(h.n, 34);
    EXPECT_GE(h.number, 200 * static_cast<int>(snaps.size()));
    ASSERT_EQ(h.terms.size(), 10u);
    EXPECT_EQ(splitlines(readfile(mc))[0], h.reformatted);
    // Each write replaces the file: one model, closed by TER and ENDMDL.
    EXPECT_EQ(lineswith(readfile(mc), "MODEL").size(), 1u);
    std::vector<std::string> mclines = splitlines(readfile(mc));
    ASSERT_GE(mclines.size(), 2u);
    EXPECT_EQ(mclines[mclines.size() - 2], "TER");
    EXPECT_EQ(mclines.back(), "ENDMDL");

    std::vector<int> inputnums = residuenumbers(dir + "/start.pdb");
    std::string expected;
    for (int num : inputnums) expected += std::to_string(num) + " N CA C O\n";
    EXPECT_EQ(residuelisting(mc, true), expected);
    std::string bio = biopythonlisting(mc, dir, true);
    if (bio.empty())
        std::printf("Biopython not available under /usr/bin/python3: cross-check skipped\n");
    else
        EXPECT_EQ(bio, expected);

    // Closer to the reference than the start, and superposed onto the start.
    std::vector<double> native = readcatrace(dir + "/native.pdb");
    std::vector<double> startca = readcatrace(dir + "/start.pdb");
    std::vector<double> finalca = readcatrace(mc);
    ASSERT_EQ(finalca.size(), startca.size());
    double before = carmsd(native, startca), after = carmsd(native, finalca);
    EXPECT_LT(after, before);
    double R[9], t[3];
    cafit(startca, finalca, R, t);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(R[3 * i + j], i == j ? 1.0 : 0.0, 1e-3);
        EXPECT_NEAR(t[i], 0.0, 1e-2);
    }

    // Only the final model was added to the run directory.
    EXPECT_EQ(listdir(dir), (std::vector<std::string>{"mcstart.pdb", "native.pdb", "start.pdb"}));
}

TEST_F(RefineMainChain, CaTraceIsRebuiltWrittenAndRefined)
{
    put("2drp1_ca.pdb", "ca.pdb");
    put("2drp1_native.pdb", "native.pdb");
    runoutput r = runpipeline(dir, kbdir(), "ca.pdb", "native.pdb", 11, 300);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_EQ(lineswith(r.out, "only backbone, add main chain now").size(), 1u);

    // ncaco.pdb: model 0, energy 0, no terms, N CA C O of residues numbered 1..n.
    const std::string ncaco = dir + "/ncaco.pdb";
    std::vector<std::string> lines = splitlines(readfile(ncaco));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "MODEL        0   34      0.000");
    std::string numbered;
    for (int k = 1; k <= 34; k++) numbered += std::to_string(k) + " N CA C O\n";
    EXPECT_EQ(residuelisting(ncaco, true), numbered);

    // The refined model keeps the input's residue numbers.
    std::string expected;
    for (int num : residuenumbers(dir + "/ca.pdb")) expected += std::to_string(num) + " N CA C O\n";
    EXPECT_EQ(residuelisting(dir + "/mcca.pdb", true), expected);
    EXPECT_EQ(listdir(dir), (std::vector<std::string>{"ca.pdb", "mcca.pdb", "native.pdb", "ncaco.pdb"}));
}

TEST_F(RefineMainChain, FailuresReportOneLineAndWriteNothing)
{
    put("2drp1_start.pdb", "start.pdb");
    put("2drp1_native.pdb", "native.pdb");
    put("2drp1_ca.pdb", "ca.pdb");
    put("2drp1_ca.pdb", "ncaco.pdb");
    {
        std::FILE* fp = std::fopen((dir + "/water.pdb").c_str(), "w");
        std::fputs("HETATM    1  O   HOH A   1      10.000  10.000  10.000  1.00  0.00\n", fp);
        std::fclose(fp);
        std::string ca = readfile(dir + "/ca.pdb");
        std::vector<std::string> calines = splitlines(ca);
        fp = std::fopen((dir + "/two.pdb").c_str(), "w");
        std::fprintf(fp, "%s\n%s\n", calines[0].c_str(), calines[1].c_str());
        std::fclose(fp);
        put("2drp1_native.pdb", "mcstart2.pdb");
        put("2drp1_start.pdb", "start2.pdb");
    }
    const std::string emptykb = dir + "/nokb";
    struct {
        const char* what;
        const char* ini;
        const char* ref;
        bool emptybin;
    } cases[] = {
        {"starting model unreadable", "missing.pdb", "native.pdb", false},
        {"no residue with a CA", "water.pdb", "native.pdb", false},
        {"final model would replace the reference", "start2.pdb", "mcstart2.pdb", false},
        {"rebuilt chain would replace the starting model", "ncaco.pdb", "native.pdb", false},
        {"rebuilt chain would replace the reference", "ca.pdb", "ncaco.pdb", false},
        {"CA trace of two residues", "two.pdb", "native.pdb", false},
        {"CA trace without rebuild tables", "ca.pdb", "native.pdb", true},
    };
    const std::vector<std::string> before = listdir(dir);
    const std::string refbytes = readfile(dir + "/mcstart2.pdb");
    for (const auto& c : cases) {
        runoutput r = runpipeline(dir, c.emptybin ? emptykb : kbdir(), c.ini, c.ref, 1, 100);
        EXPECT_FALSE(r.done) << c.what;
        std::vector<std::string> errlines = splitlines(r.err);
        EXPECT_EQ(errlines.size(), 1u) << c.what << ": " << r.err;
        EXPECT_TRUE(lineswith(r.out, "setting seq").empty()) << c.what;
        EXPECT_EQ(listdir(dir), before) << c.what;
    }
    EXPECT_EQ(readfile(dir + "/mcstart2.pdb"), refbytes);
}

TEST_F(RefineMainChain, MisspeltReferenceIsAnnouncedAndTheStartingModelRestrains)
{
    // The same run twice: once with a reference name that matches no file,
    // once with the starting model named as the reference.
    put("2drp1_start.pdb", "start.pdb");
    put("2drp1_native.pdb", "native.pdb");
    runoutput r = runpipeline(dir, kbdir(), "start.pdb", "natvie.pdb", 2, 400);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_EQ(r.err, "reference model " + dir + "/natvie.pdb cannot be read; restraining to "
                     "the starting model " + dir + "/start.pdb (PDB file can not be opened " +
                     dir + "/natvie.pdb)\n");
    EXPECT_EQ(lineswith(r.out, "setting seq").size(), 1u);
    const std::string misspelt = readfile(dir + "/mcstart.pdb");
    EXPECT_EQ(residuenumbers(dir + "/mcstart.pdb"), residuenumbers(dir + "/start.pdb"));
    EXPECT_EQ(listdir(dir), (std::vector<std::string>{"mcstart.pdb", "native.pdb", "start.pdb"}));

    runoutput self = runpipeline(dir, kbdir(), "start.pdb", "start.pdb", 2, 400);
    ASSERT_TRUE(self.done) << self.err;
    EXPECT_EQ(self.err, "");
    EXPECT_EQ(readfile(dir + "/mcstart.pdb"), misspelt);

    // The real reference gives another run.
    runoutput native = runpipeline(dir, kbdir(), "start.pdb", "native.pdb", 2, 400);
    ASSERT_TRUE(native.done) << native.err;
    EXPECT_NE(readfile(dir + "/mcstart.pdb"), misspelt);
}

TEST_F(RefineMainChain, OneResidueRunEndsByRejectionsWithZeroTerms)
{
    // One residue: 30,000,000 cycles allowed, 1,000 consecutive rejections end
    // the run; nothing can be scored, so every written term is zero.
    std::vector<std::string> lines = splitlines(readfile(pipelinedata("2drp1_start.pdb")));
    std::FILE* fp = std::fopen((dir + "/one.pdb").c_str(), "w");
    for (const std::string& line : lines)
        if (line.size() > 26 && line.compare(22, 4, " 103") == 0) std::fprintf(fp, "%s\n", line.c_str());
    std::fclose(fp);
    runoutput r = runpipeline(dir, kbdir(), "one.pdb", "one.pdb", 3, -1);
    ASSERT_TRUE(r.done) << r.err;
    EXPECT_EQ(lineswith(r.out, "setting seq")[0],
              "setting seq    1 cycle   30000000 cutnum     1000 time   24.000");
    modelheader h = readheader(dir + "/mcone.pdb");
    EXPECT_EQ(h.n, 1);
    ASSERT_EQ(h.terms.size(), 10u);
    EXPECT_EQ(h.energy, 0.0);
    for (double t : h.terms) EXPECT_EQ(t, 0.0);
}

// Residue number and insertion code of each residue of the run's chain.
std::vector<std::string> residueids(const std::string& path)
{
    ParsePDB pdb;
    std::vector<std::string> ids;
    if (!pdb.loadpdb(path.c_str())) return ids;
    pdb.extractbb(0, 0, 3);
    for (int i = 0; i < pdb.numbb; i++) {
        char ic = pdb.atoms[pdb.bb[i].start].icode;
        ids.push_back(std::to_string(pdb.bb[i].resno) + (ic == ' ' ? "" : std::string(1, ic)));
    }
    return ids;
}

// The same through Bio.PDB (which merges two residues written with one number
// and one insertion code); empty when Biopython is not installed.
std::vector<std::string> biopythonids(const std::string& path, const std::string& scratch)
{
    const char* script =
        "import sys\n"
        "from Bio.PDB import PDBParser\n"
        "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
        "for r in next(s[0].get_chains()):\n"
        "    print(str(r.id[1]) + r.id[2].strip())\n";
    runresult r = runprogram({"/usr/bin/python3", "-c", script, path}, scratch);
    return r.status == 0 ? splitlines(r.out) : std::vector<std::string>();
}

bool havebiopython()
{
    struct stat st;
    return stat("/usr/bin/python3", &st) == 0 &&
           runprogram({"/usr/bin/python3", "-c", "import Bio.PDB"}, "/tmp").status == 0;
}

// Largest distance between the N and C atoms of two models of one chain.
double maxncshift(const std::string& a, const std::string& b)
{
    ParsePDB pa, pb;
    if (!pa.loadpdb(a.c_str()) || !pb.loadpdb(b.c_str())) return 1e9;
    pa.extractbb(0, 0, 3);
    pb.extractbb(0, 0, 3);
    double worst = 0;
    for (int i = 0; i < std::min(pa.numbb, pb.numbb); i++)
        for (int slot : {0, 2}) {
            const float* x = pa.atoms[pa.bb[i].indbb[slot]].xyz;
            const float* y = pb.atoms[pb.bb[i].indbb[slot]].xyz;
            double d = std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
                                 (x[2] - y[2]) * (x[2] - y[2]));
            worst = std::max(worst, d);
        }
    return worst;
}

TEST_F(RefineMainChain, IonBeforeTerIsLeftOutAndTheMainChainIsKept)
{
    // 1A8O with a calcium line (atom CA, residue CA) before TER, and the same
    // entry without it.
    const std::string withion = put("1a8o_ion.pdb", "ion.pdb");
    std::string noion;
    for (const std::string& line : splitlines(readfile(withion)))
        if (line.compare(0, 6, "HETATM") != 0 || line.compare(17, 3, " CA") != 0) noion += line + "\n";
    {
        std::FILE* fp = std::fopen((dir + "/noion.pdb").c_str(), "w");
        std::fputs(noion.c_str(), fp);
        std::fclose(fp);
    }

    // No cycle: the protein's own N and C come out as they went in.
    runresult r = runrefine(dir, kbdir(), "ion.pdb", "ion.pdb", 4, 0);
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(lineswith(r.out, "only backbone").empty());
    EXPECT_EQ(lineswith(r.out, "setting seq")[0],
              "setting seq   70 cycle          0 cutnum    70000 time   24.000");
    std::vector<std::string> protein = residueids(dir + "/noion.pdb");
    ASSERT_EQ(protein.size(), 70u);
    EXPECT_EQ(residueids(dir + "/mcion.pdb"), protein);
    EXPECT_LT(maxncshift(dir + "/mcion.pdb", dir + "/noion.pdb"), 0.01);

    // A refinement with the ion is the refinement without it, byte for byte.
    r = runrefine(dir, kbdir(), "ion.pdb", "ion.pdb", 4, 200);
    ASSERT_EQ(r.status, 1) << r.err;
    runresult plain = runrefine(dir, kbdir(), "noion.pdb", "noion.pdb", 4, 200);
    ASSERT_EQ(plain.status, 1) << plain.err;
    EXPECT_EQ(readfile(dir + "/mcion.pdb"), readfile(dir + "/mcnoion.pdb"));
    EXPECT_EQ(listdir(dir),
              (std::vector<std::string>{"ion.pdb", "mcion.pdb", "mcnoion.pdb", "noion.pdb"}));
    if (havebiopython()) {
        EXPECT_EQ(biopythonids(dir + "/mcion.pdb", dir), protein);
    }
}

TEST_F(RefineMainChain, InsertionCodesAreWrittenSoNoTwoResiduesShareANumber)
{
    // 1TAW chain A: 184A before 184, 188A before 188, 221A before 221.
    copyfile(std::string(REFINE_TESTDATA) + "/1taw_A.pdb", dir + "/taw.pdb");
    runresult r = runrefine(dir, kbdir(), "taw.pdb", "taw.pdb", 9, 100);
    ASSERT_EQ(r.status, 1) << r.err;
    std::vector<std::string> input = residueids(dir + "/taw.pdb");
    ASSERT_EQ(input.size(), 223u);
    std::vector<std::string> output = residueids(dir + "/mctaw.pdb");
    EXPECT_EQ(output, input);
    EXPECT_NE(std::find(output.begin(), output.end(), "184A"), output.end());
    // Column 27 holds the code; nothing else in the line moves.
    int written = 0;
    for (const std::string& line : lineswith(readfile(dir + "/mctaw.pdb"), "ATOM")) {
        if (line.compare(22, 5, " 184A") != 0) continue;
        EXPECT_EQ(line.substr(26, 4), "A   ");
        EXPECT_EQ(line[34], '.');  // x still in columns 31-38 with three decimals
        written++;
    }
    EXPECT_EQ(written, 4);  // N, CA, C, O
    if (havebiopython()) {
        EXPECT_EQ(biopythonids(dir + "/mctaw.pdb", dir), input);
    }
}

TEST(SuperposeOnto, CarriesTheModelOntoTheStartingTrace)
{
    if (!haveknowledgebase()) GTEST_SKIP() << "test data missing";
    std::string path = pipelinedata("2drp1_native.pdb");
    ParsePDB start;
    ASSERT_TRUE(start.loadpdb(path.c_str()));
    start.extractbb(0, 0, 3);
    int n = start.numbb;
    // The model: the start's main-chain atoms turned 90 degrees about z and
    // shifted. (The fit re-extracts the start as a CA trace, so the expected
    // positions are taken first.)
    std::vector<point3f> model(n), expected(n);
    auto move = [](const float* src, float* dst) {
        dst[0] = -src[1] + 5.0f;
        dst[1] = src[0] - 2.0f;
        dst[2] = src[2] + 7.0f;
    };
    for (int i = 0; i < n; i++) {
        const boneinfo& res = start.bb[i];
        float* own[4] = {expected[i].ptn, expected[i].ptca, expected[i].ptc, expected[i].pto};
        float* moved[4] = {model[i].ptn, model[i].ptca, model[i].ptc, model[i].pto};
        for (int k = 0; k < 4; k++) {
            int idx = res.indbb[k] != -1 ? res.indbb[k] : res.indbb[1];
            const float* xyz = start.atoms[idx].xyz;
            std::copy(xyz, xyz + 3, own[k]);
            move(xyz, moved[k]);
        }
        model[i].ptcb[0] = 99.0f;
    }
    ASSERT_TRUE(SubFunction::superposeonto(start, model.data(), n));
    for (int i = 0; i < n; i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(model[i].ptca[k], expected[i].ptca[k], 1e-3);
            EXPECT_NEAR(model[i].ptn[k], expected[i].ptn[k], 1e-3);
            EXPECT_NEAR(model[i].ptc[k], expected[i].ptc[k], 1e-3);
            EXPECT_NEAR(model[i].pto[k], expected[i].pto[k], 1e-3);
        }
        EXPECT_EQ(model[i].ptcb[0], 99.0f);  // only N, CA, C and O move
    }

    // Nothing to fit: the model stays as it is.
    ParsePDB empty;
    std::vector<point3f> copy = model;
    EXPECT_FALSE(SubFunction::superposeonto(empty, model.data(), n));
    EXPECT_EQ(std::memcmp(copy.data(), model.data(), sizeof(point3f) * n), 0);
}

}  // namespace
