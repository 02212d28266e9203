// The phi/psi distribution: loading the 360 x 360 table, row normalisation,
// the cumulative table, and files that are missing, short or not numbers.
// Fixtures are written by the tests (one value per line, row major).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "structtesthelp.h"
#include "structure/MCSimulation.h"

using namespace structtest;

namespace {

// Entries in the distribution, one per line of the file; the empty-file message below puts it at
// 129600, the 360 × 360 phi/psi table.
const int cells = MCSimulation::tordiscells;

// The text of a distribution file whose line k holds value(k).
template <class F>
std::string distribution(F value)
{
    std::string text;
    // A uniform line is fifteen characters of "%.9e" plus the newline, so 18 bytes per entry
    // leaves room without regrowing.
    text.reserve(static_cast<size_t>(cells) * 18);
    char buf[64];
    for (int k = 0; k < cells; ++k) {
        // The 64-byte buffer would cut a longer value; every value the tests write is far shorter.
        std::snprintf(buf, sizeof(buf), "%s\n", value(k).c_str());
        text += buf;
    }
    return text;
}

std::string uniformline(int)
{
    char buf[32];
    // Each cell holds 1/cells, so every row sums to 360/cells and the whole file to 1 within
    // rounding.
    std::snprintf(buf, sizeof(buf), "%.9e", 1.0 / cells);
    return buf;
}

}  // namespace

TEST(MCSimulationTordis, UniformFileGivesRunningSums)
{
    scratchdir d;
    const std::string path = d.file("prob-phipsi-360.txt");
    writefile(path, distribution(uniformline));
    MCSimulation mc;
    // The cumulative table is allocated only by lineartordis, so it is null right after
    // construction.
    EXPECT_EQ(mc.tordislin, nullptr);
    std::string out = capture([&] {
        EXPECT_EQ(mc.loadtordis(path.c_str()), 1);
        mc.lineartordis();
    });
    // The printed value is the last cumulative entry, which lineartordis sets to 1.01 rather than
    // the true sum of about 1.
    EXPECT_EQ(out, "last value: 1.01000000\n");
    // The loader keeps each value at float precision, so the stored double is the float rounding
    // of 1/cells.
    const double v = static_cast<double>(static_cast<float>(1.0 / cells));
    for (int i = 0; i < 360; i += 37)
        for (int j = 0; j < 360; j += 41) {
            EXPECT_EQ(mc.tordis[i][j], v);
            // Each row is divided by its own sum, 360/cells here, which leaves 1/360 in every
            // cell.
            EXPECT_NEAR(mc.tordisnorm[i][j], 1.0 / 360.0, 1e-15);
        }
    ASSERT_NE(mc.tordislin, nullptr);
    for (int k = 0; k < cells - 1; k += 997)
        EXPECT_NEAR(mc.tordislin[k], (k + 1) / static_cast<double>(cells), 1e-6);
    EXPECT_NEAR(mc.tordislin[cells - 2], 1.0 - 1.0 / cells, 1e-6);
    EXPECT_EQ(mc.tordislin[cells - 1], 1.01);
    // Non-decreasing: every draw in (0, 1) finds a cell.
    for (int k = 1; k < cells; ++k) ASSERT_GE(mc.tordislin[k], mc.tordislin[k - 1]);
}

TEST(MCSimulationTordis, ZeroRowAndExtraNumbers)
{
    // Row 0 all zeros; line 360 (row 1, column 0) holds two numbers.
    scratchdir d;
    const std::string path = d.file("dist.txt");
    writefile(path, distribution([](int k) -> std::string {
                  if (k < 360) return "0";
                  if (k == 360) return "0.5 0.25";
                  return "1e-6";
              }));
    MCSimulation mc;
    std::string out = capture([&] {
        EXPECT_EQ(mc.loadtordis(path.c_str()), 1);
        mc.lineartordis();
    });
    // A zero row is reported by its index and normalised to 1/360 per cell instead of being
    // divided by zero; its cumulative entries stay at 0.
    EXPECT_EQ(out, "line 0 equal to zero\nlast value: 1.01000000\n");
    for (int j = 0; j < 360; ++j) {
        EXPECT_EQ(mc.tordisnorm[0][j], 1.0 / 360.0);
        EXPECT_EQ(mc.tordislin[j], 0.0);  // flat across the empty row
    }
    // Only the first number on a line is read: tordis[1][0] is 0.5, and the running sum after the
    // first 361 cells is 0 + 0.5, with the 0.25 ignored.
    EXPECT_EQ(mc.tordis[1][0], 0.5);
    EXPECT_DOUBLE_EQ(mc.tordislin[360], 0.5);
    // Row 1 sums to 0.5 + 359 × 1e-6 = 0.500359, so its first cell normalises to about 0.99928.
    EXPECT_NEAR(mc.tordisnorm[1][0], 0.5 / (0.5 + 359 * 1e-6), 1e-7);
}

TEST(MCSimulationTordis, BadFilesLeaveNoTable)
{
    scratchdir d;
    const std::string good = distribution(uniformline);
    struct bad {
        const char* what;
        std::string text;  // empty name: the file is not written
        const char* message;
    };
    std::string notnumber = good;
    notnumber.replace(notnumber.find('\n') + 1, 3, "abc");
    const bad cases[] = {
        {"missing file", "", "no torsion distribution file"},
        {"empty file", "\x01", "is short: 0 of 129600 lines"},
        {"short file", good.substr(0, good.size() / 2), "is short"},
        {"line without a number", notnumber, "no number on line 2"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = d.file(std::string(c.what) + ".txt");
        // An empty text leaves the file absent; the one-byte text \x01 writes a zero-byte file.
        if (!c.text.empty()) writefile(path, c.text == "\x01" ? std::string() : c.text);
        MCSimulation mc;
        int r = -1;
        std::string out = capture([&] {
            r = mc.loadtordis(path.c_str());
            // lineartordis after a failed load must leave the cumulative table unallocated.
            mc.lineartordis();
        });
        EXPECT_EQ(r, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(path), std::string::npos) << out;
        // A failed load allocates none of the row arrays, so their first pointers stay null.
        EXPECT_EQ(mc.tordis[0], nullptr);
        EXPECT_EQ(mc.tordisnorm[0], nullptr);
        EXPECT_EQ(mc.tordislin, nullptr);
    }

    // A failed second load keeps the table of the first.
    const std::string path = d.file("good.txt");
    writefile(path, good);
    MCSimulation mc;
    capture([&] { ASSERT_EQ(mc.loadtordis(path.c_str()), 1); });
    // The row pointer is kept to show that a failed reload neither frees nor reallocates the
    // table.
    const double* row = mc.tordis[5];
    capture([&] { EXPECT_EQ(mc.loadtordis(d.file("none.txt").c_str()), 0); });
    EXPECT_EQ(mc.tordis[5], row);
    EXPECT_EQ(mc.tordis[5][7], static_cast<double>(static_cast<float>(1.0 / cells)));
}

TEST(MCSimulationTordis, CumulativeTableOutlivesItsObject)
{
    scratchdir d;
    const std::string path = d.file("dist.txt");
    writefile(path, distribution(uniformline));
    double* lin = nullptr;
    {
        MCSimulation mc;
        capture([&] {
            mc.loadtordis(path.c_str());
            mc.lineartordis();
            mc.lineartordis();  // a second call reuses the table
        });
        // The pointer is read after mc goes out of scope, so destroying the object leaves the
        // cumulative table allocated.
        lin = mc.tordislin;
    }
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(lin[cells - 1], 1.01);
    // After the first row of 360 uniform cells the running sum is 360/cells.
    EXPECT_NEAR(lin[359], 360.0 / cells, 1e-6);
}
