// Ramachandran tables and term.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "enginefixture.h"

using namespace enginetest;

namespace {

// Three residues: residue 1 is the one scored; its class is set by its own
// type and that of residue 2.
std::vector<point3f> tripeptide(char aa1, char aa2, float phi, float psi)
{
    std::vector<point3f> m = {blankresidue(0, 'A'), blankresidue(1, aa1), blankresidue(2, aa2)};
    for (point3f& r : m) {
        // Every length, angle and torsion is set to -1 first, so that only the phi and psi set
        // below carry real values.
        r.leng[0] = r.leng[1] = r.leng[2] = -1;
        r.angl[0] = r.angl[1] = r.angl[2] = -1;
        r.tor[0] = r.tor[1] = r.tor[2] = -1;
    }
    // Residue 1's phi sits in its own tor[2] and its psi in tor[0] of residue 2, the same layout
    // used in LastResidueIsNeverScored.
    m[1].tor[2] = phi;
    m[2].tor[0] = psi;
    ParseSeq ps;
    ps.tor2str(m.data(), 3, 3);
    return m;
}

// Maps a whole-degree angle of -360 or more into [0, 360), the range the torsion fields are given
// in here: -63 becomes 297, 80 stays 80.
float deg(int a) { return static_cast<float>((a + 360) % 360); }

}  // namespace

TEST(QuendralRama, FavouredScoresBelowDisallowedPerClass)
{
    Quendral q;
    if (!q.loadramadukebn(kbfile("bnramaprob").c_str())) GTEST_SKIP() << "knowledge base not built";
    q.setinitialarray(3);
    // Each case gives the residue pair that selects the class, the expected ramaclass value and a
    // phi/psi pair expected to score below the disallowed point.
    struct {
        const char* what;
        char aa1, aa2;
        int cls;
        int fav[2];
    } cases[] = {
        {"other", 'A', 'A', 0, {-63, -43}},
        {"GLY", 'G', 'A', 1, {80, 0}},
        {"PRO", 'P', 'A', 2, {-63, -43}},
        {"pre-PRO", 'A', 'P', 3, {-63, -43}},
    };
    const int bad[2] = {0, 90};  // phi 0 lies outside every class's allowed regions
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<point3f> f = tripeptide(c.aa1, c.aa2, deg(c.fav[0]), deg(c.fav[1]));
        std::vector<point3f> d = tripeptide(c.aa1, c.aa2, deg(bad[0]), deg(bad[1]));
        // The class is asserted first, so a wrong class stops the case before its energies are
        // compared.
        ASSERT_EQ(Quendral::ramaclass(f.data(), 1), c.cls);
        double ef = 0, ed = 0;
        // energyrama returns the outlier count: 0 here, with termres[27][1] clear; the disallowed
        // call below returns 1, records residue 1 in termres[7][0] and sets termres[27][1].
        EXPECT_EQ(q.energyrama(f.data(), 3, &ef), 0);
        EXPECT_EQ(q.termres[27][1], 0);
        EXPECT_EQ(q.energyrama(d.data(), 3, &ed), 1);
        EXPECT_EQ(q.termres[7][0], 1);
        EXPECT_EQ(q.termres[27][1], 1);
        EXPECT_LT(ef, ed);
        // The energy is ln(0.0001) - ln(p), so any cell with p above 0.0001 scores below zero; for
        // p = 0.01 that is about -4.6.
        EXPECT_LT(ef, 0.0);
        // The total energy counts the same outlier: 4 per outlier in ene[4].
        double tf = q.calcrmsdenergy(f.data(), 3);
        // ene[4] is read right after each call, before the next call replaces it.
        EXPECT_EQ(q.ene[4], 0.0);
        double td = q.calcrmsdenergy(d.data(), 3);
        EXPECT_EQ(q.ene[4], 4.0);
        EXPECT_EQ(q.termnum[7], 1);
        (void)tf;
        (void)td;
    }
}

TEST(QuendralRama, ClassRules)
{
    std::vector<point3f> m = {blankresidue(0, 'A'), blankresidue(1, 'G'), blankresidue(2, 'P'),
                              blankresidue(3, 'P'), blankresidue(4, 'S'), blankresidue(5, 'P')};
    // Glycine and proline keep their own classes even before a proline; only other residues before
    // a proline become class 3.
    EXPECT_EQ(Quendral::ramaclass(m.data(), 1), 1);  // GLY before PRO stays GLY
    EXPECT_EQ(Quendral::ramaclass(m.data(), 2), 2);  // PRO before PRO stays PRO
    EXPECT_EQ(Quendral::ramaclass(m.data(), 4), 3);  // other before PRO
    EXPECT_EQ(Quendral::ramaclass(m.data(), 0), 0);
}

TEST(QuendralRama, AngleCells)
{
    struct {
        float angle;
        int cell;
    } cases[] = {{0.0f, 0}, {359.99f, 359}, {360.0f, 359}, {400.0f, 359}, {-360.0f, 0},
                 {-0.5f, 0}, {12.9f, 12}, {std::nanf(""), 0}};
    // The cell is the angle's whole part clamped to [0, 359]: -0.5 and -360 give 0, 360 and 400
    // give 359, and NaN also gives 0.
    for (auto& c : cases) EXPECT_EQ(Quendral::ramaindex(c.angle), c.cell) << c.angle;
}

TEST(QuendralRama, ShortChainsAndUnloadedTablesScoreZero)
{
    Quendral q;
    q.setinitialarray(3);
    std::vector<point3f> m = tripeptide('A', 'A', 0, 90);
    // e starts at -1 so the expectations show that energyrama writes 0 and does not just leave e
    // untouched.
    double e = -1;
    // Tables never loaded: nothing is read, nothing is flagged.
    EXPECT_EQ(q.energyrama(m.data(), 3, &e), 0);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(q.termres[27][1], 0);
    if (!q.loadramadukebn(kbfile("bnramaprob").c_str())) GTEST_SKIP() << "knowledge base not built";
    for (int n : {1, 2}) {
        e = -1;
        // With one or two residues, no residue has both neighbours, so nothing is scored.
        EXPECT_EQ(q.energyrama(m.data(), n, &e), 0);
        EXPECT_EQ(e, 0.0);
    }
}

TEST(QuendralRama, MissingBinaryFileReportsAndFails)
{
    Quendral q;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(q.loadramadukebn("/nonexistent/bnramaprob"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no rama binary file /nonexistent/bnramaprob\n");
    // A failed binary load leaves the class-0 flag table unallocated.
    EXPECT_FALSE(q.ramaflag[0]);
    EXPECT_FALSE(q.loadramaduke("/nonexistent"));
}

TEST(QuendralRama, ShortBinaryFileFailsWithZeroedTables)
{
    std::string path = std::string(REFINE_BINDIR) + "/eng_short_bnramaprob";
    {
        std::ofstream f(path, std::ios::binary);
        // Every value written is 1, so zeros read back below can only come from the loader
        // clearing the tables.
        std::vector<int32_t> flags(360 * 360 + 17, 1);  // one class and a bit
        f.write(reinterpret_cast<const char*>(flags.data()), static_cast<std::streamsize>(flags.size() * 4));
    }
    Quendral q;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(q.loadramadukebn(path.c_str()));
    testing::internal::GetCapturedStdout();
    for (int c = 0; c < NUMRAMACLASS; c++) {
        ASSERT_TRUE(q.ramaflag[c]);
        // The file had 1 here, yet the table reads 0: a short file leaves all four classes zeroed
        // rather than partly filled.
        EXPECT_EQ(q.ramaflag[c][0][0], 0);
        EXPECT_EQ(q.ramaflag[c][359][359], 0);
        EXPECT_EQ(q.ramaene[c][100][100], 0.0);
    }
    std::remove(path.c_str());
}

TEST(QuendralRama, TextAndBinaryLoadersGiveIdenticalTables)
{
    Quendral bin, text;
    testing::internal::CaptureStdout();
    bool okbin = bin.loadramadukebn(kbfile("bnramaprob").c_str());
    bool oktext = text.loadramaduke(REFINE_KBDIR);
    std::string out = testing::internal::GetCapturedStdout();
    if (!okbin || !oktext) GTEST_SKIP() << "knowledge base not built";
    // Each loader prints the same single line once on success.
    EXPECT_EQ(out, "loading four rama\nloading four rama\n");
    int diff = 0;
    for (int c = 0; c < NUMRAMACLASS; c++)
        for (int p = 0; p < RAMAGRID; p++)
            for (int s = 0; s < RAMAGRID; s++) {
                // Values must match exactly; every differing flag or energy adds one to diff.
                if (bin.ramaflag[c][p][s] != text.ramaflag[c][p][s]) diff++;
                if (bin.ramaene[c][p][s] != text.ramaene[c][p][s]) diff++;
            }
    EXPECT_EQ(diff, 0);
}

TEST(QuendralRama, LastResidueIsNeverScored)
{
    Quendral q;
    if (!q.loadramadukebn(kbfile("bnramaprob").c_str())) GTEST_SKIP() << "knowledge base not built";
    q.setinitialarray(4);
    std::vector<point3f> m = tripeptide('A', 'A', deg(-63), deg(-43));
    m.push_back(blankresidue(3, 'A'));
    m[3].tor[0] = 90.0f;  // psi of residue 2
    m[2].tor[2] = 0.0f;   // phi of residue 2: outlier
    double e;
    // With four residues, residue 2 has a next residue, so its phi 0 makes it the outlier recorded
    // in termres[7][0].
    EXPECT_EQ(q.energyrama(m.data(), 4, &e), 1);
    EXPECT_EQ(q.termres[7][0], 2);
    // On three residues only residue 1 is scored.
    EXPECT_EQ(q.energyrama(m.data(), 3, &e), 0);
}

namespace {

// File value of grid point (a, b) of class c in the synthetic text tables:
// spans every flag band of every class.
double synthetic(int c, int a, int b) { return 1e-5 * (1 + (a * 7 + b * 13 + c * 5) % 4000) * (1 + (a % 3)); }

}  // namespace

// The text loader against a plain reading of its format: file point (a, b)
// fills work cell (2a, 2b); the other cells are means of file neighbours with
// wrap-around; cell k of each axis (angle k - 179) lands at index
// (k - 179) mod 360; flags and energies follow the class thresholds.
TEST(QuendralRama, TextLoaderInterpolatesAndShiftsTheGrid)
{
    std::string dir = std::string(REFINE_BINDIR) + "/eng_rama_text";
    mkdir(dir.c_str(), 0755);
    for (int c = 0; c < 4; c++) {
        std::ofstream f(dir + "/rama500-" + std::to_string(c + 1) + ".data");
        // Six header lines come before the data, one grid point per line after them.
        for (int k = 0; k < 6; k++) f << "# header line " << k << "\n";
        char line[80];
        for (int a = 0; a < 180; a++)
            for (int b = 0; b < 180; b++) {
                // File angles run from -179 to 179 in steps of 2; %.17g writes each double so that
                // it reads back exactly.
                std::snprintf(line, sizeof line, "%d %d %.17g\n", 2 * a - 179, 2 * b - 179, synthetic(c, a, b));
                f << line;
            }
    }
    Quendral q;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(q.loadramaduke(dir.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading four rama\n");
    // Thresholds per class: below t0 the flag is 1, from t0 up to t1 it is 0, and from t1 up it is
    // -1.
    const double t0[4] = {0.00896247, 0.00503954, 0.0115491, 0.00538655};
    const double t1[4] = {0.242731, 0.0238681, 0.0425468, 0.0433809};
    // Work cell r comes from file point (r mod 360) / 2, so r + 359 stands for r - 1 with
    // wrap-around: for r = 0 it reaches file point 179.
    auto fv = [](int c, int r, int s) { return synthetic(c, (r % 360) / 2, (s % 360) / 2); };
    int diff = 0, bands[3] = {0, 0, 0};
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 360; r++)
            for (int s = 0; s < 360; s++) {
                double p;
                // Even/even cells copy a file point; cells odd on one axis take the mean of two
                // neighbours, and cells odd on both axes the mean of four.
                if (r % 2 == 0 && s % 2 == 0) p = fv(c, r, s);
                else if (r % 2 == 0) p = (fv(c, r, s + 359) + fv(c, r, s + 1)) / 2.0;
                else if (s % 2 == 0) p = (fv(c, r + 359, s) + fv(c, r + 1, s)) / 2.0;
                else
                    p = (fv(c, r + 359, s + 359) + fv(c, r + 359, s + 1) + fv(c, r + 1, s + 359) +
                         fv(c, r + 1, s + 1)) /
                        4.0;
                int flag = p < t0[c] ? 1 : (p < t1[c] ? 0 : -1);
                bands[flag + 1]++;
                // Below 0.0001 the energy is 0, not a large positive value.
                double e = p >= 0.0001 ? std::log(0.0001) - std::log(p) : 0.0;
                // Work cell r holds angle r - 179; cell 0 (angle -179) lands at index 181, and
                // cell 179 at index 0.
                int pi = ((r - 179) % 360 + 360) % 360, si = ((s - 179) % 360 + 360) % 360;
                diff += q.ramaflag[c][pi][si] != flag;
                diff += q.ramaene[c][pi][si] != e;
            }
    EXPECT_EQ(diff, 0);
    // Requiring more than 1000 cells in each band means the comparison covers all three flag
    // values.
    for (int k = 0; k < 3; k++) EXPECT_GT(bands[k], 1000) << k;
    // A missing class file: false without a message.
    std::remove((dir + "/rama500-3.data").c_str());
    Quendral q2;
    testing::internal::CaptureStdout();
    // A missing third class file makes the text loader return false without printing anything.
    EXPECT_FALSE(q2.loadramaduke(dir.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int c = 0; c < 4; c++) std::remove((dir + "/rama500-" + std::to_string(c + 1) + ".data").c_str());
    rmdir(dir.c_str());
}

// The older count list: angle x goes to index (x + 180 if x <= 180, else
// x - 180) - 1; the log of count + 2 is stored negated.
TEST(QuendralRama, CountListLoader)
{
    std::string path = std::string(REFINE_BINDIR) + "/eng_ramacounts.txt";
    {
        std::ofstream f(path);
        f << "-179 180 5\n"   // (0, 359)
          << "0 1 0\n"        // (179, 180)
          << "181 359 10\n";  // (0, 178)
    }
    Quendral q;
    testing::internal::CaptureStdout();
    // Counts 5, 0 and 10 are stored as -ln 7, -ln 2 and -ln 12, that is, count plus two.
    EXPECT_TRUE(q.loadrama(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(q.ramaseen);
    EXPECT_EQ(q.ramaseen[0][359], 1);
    EXPECT_EQ(q.ramalog[0][359], -std::log(7.0));
    EXPECT_EQ(q.ramaseen[179][180], 1);
    EXPECT_EQ(q.ramalog[179][180], -std::log(2.0));
    EXPECT_EQ(q.ramaseen[0][178], 1);
    EXPECT_EQ(q.ramalog[0][178], -std::log(12.0));
    // Cells with no line in the file stay unseen.
    EXPECT_EQ(q.ramaseen[1][1], 0);
    std::remove(path.c_str());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(q.loadrama("/nonexistent/ramacounts"));
    // Unlike the text loader, a missing count file is reported on stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no ramafile /nonexistent/ramacounts\n");
}
