// Fragment libraries: generated files read back field by field, slot shapes,
// missing and short files, out-of-range lengths.

#include <gtest/gtest.h>

#include <string>

#include "chain/ParseSeq.h"
#include "fragfixture.h"

using namespace fragfix;

namespace {

// Fragment f of window p comes from template "T<f%3>X" numbered from p + 41, so its residue k
// should carry index p + 41 + k; the writer and expectrecord both use this source, so the
// expectations follow from it.
fragsource realsource(int p, int f)
{
    char name[16];
    std::snprintf(name, sizeof name, "T%dX", f % 3);
    return {name, p + 41, p};
}

// Checks every field the loaders write for fragment f, residue k, window p.
void expectrecord(const point3f& r, const trace& t, int p, int f, int k)
{
    fragsource s = realsource(p, f);
    EXPECT_EQ(r.resind, s.start + k);
    EXPECT_EQ(std::string(r.name), s.name);
    EXPECT_EQ(r.aasrc, t.seq[p + k]);
    EXPECT_EQ(r.stype, t.ss[p + k]);
    EXPECT_FLOAT_EQ(r.cator, (float)libvalue(p, f, k, 0));
    EXPECT_FLOAT_EQ(r.caleng, (float)libvalue(p, f, k, 1));
    EXPECT_FLOAT_EQ(r.caangl, (float)libvalue(p, f, k, 2));
    for (int j = 0; j < 3; j++) {
        EXPECT_FLOAT_EQ(r.tor[j], (float)libvalue(p, f, k, 3 + 3 * j));
        EXPECT_FLOAT_EQ(r.leng[j], (float)libvalue(p, f, k, 4 + 3 * j));
        EXPECT_FLOAT_EQ(r.angl[j], (float)libvalue(p, f, k, 5 + 3 * j));
    }
    // The score 100 - f is checked on the fragment's first residue only.
    if (k == 0) {
        EXPECT_FLOAT_EQ(r.ptsg[0], 100.0f - f);
    }
}

}  // namespace

TEST(ParseSeqFraglib, LengthFileReadBackFieldByField)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = t.n(), l = 9, nf = 210;   // more than 200 fragments per window
    scratchdir dir;
    writelengthfile("lib9.topse", t, l, nf, realsource);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ps.loadfragd(n, l, nf, "lib9.topse"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    // The loader reports its progress on stdout, starting with the slot index 0.
    EXPECT_EQ(out.rfind("loading fragments  0 ", 0), 0u) << out;
    EXPECT_EQ(ps.fragdlen, l);
    EXPECT_EQ(ps.fraglen[0], l);
    EXPECT_EQ(ps.fragnf[0], nf);
    // A 9-residue fragment fits n - 8 windows, and each window holds nf * l rows.
    EXPECT_EQ(ps.fragwin[0], n - l + 1);
    EXPECT_EQ(ps.fraglibnum[0], nf * l);
    // The sampled fragments include 199 and 209, on both sides of 200, and the windows include the
    // last one, n - l.
    for (int p : {0, 7, n - l})
        for (int f : {0, 1, 199, nf - 1})
            for (int k : {0, 4, l - 1}) {
                SCOPED_TRACE(testing::Message() << p << " " << f << " " << k);
                // Rows are fragment-major (f * l + k) and the last index is the window.
                expectrecord(ps.fraglib[0][f * l + k][p], t, p, f, k);
            }
    // Slot checks of the users.
    EXPECT_TRUE(ps.fragslotok(0, l, nf, n, "test"));
    testing::internal::CaptureStdout();
    // A wrong fragment count, query length or fragment length is refused, and so is slot 3, which
    // was never loaded; the refusal messages are captured to keep the output quiet.
    EXPECT_FALSE(ps.fragslotok(0, l, nf + 1, n, "test"));
    EXPECT_FALSE(ps.fragslotok(0, l, nf, n + 1, "test"));
    EXPECT_FALSE(ps.fragslotok(0, 8, nf, n, "test"));
    EXPECT_FALSE(ps.fragslotok(3, 4, 1, n, "test"));
    testing::internal::GetCapturedStdout();
}

TEST(ParseSeqFraglib, MissingShortAndOutOfRange)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = 12;
    // Cutting the trace to 12 residues keeps the generated files small.
    t.ca.resize(n);
    scratchdir dir;
    ParseSeq ps;
    testing::internal::CaptureStdout();
    // Lengths 0 and 21 are refused before any file is opened; a missing file returns 0 and prints
    // the "cannot load" line.
    EXPECT_EQ(ps.loadfragb(n, 0, "x"), 0);
    EXPECT_EQ(ps.loadfragb(n, 21, "x"), 0);
    EXPECT_EQ(ps.loadfragb(n, 3, "missing.topse"), 0);
    EXPECT_EQ(ps.loadfragd(n, 3, 5, "missing.topse"), 0);
    EXPECT_EQ(ps.loadfragd(n, 0, 5, "missing.topse"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot load fragments missing.topse\n"), std::string::npos) << out;
    // Failed loads leave the length-3 slot empty.
    EXPECT_EQ(ps.fraglib[2], nullptr);

    // A file that ends inside a window: the slot stays empty.
    writelengthfile("lib3.topse", t, 3, 200, realsource);
    std::string all;
    {
        FILE* fp = std::fopen("lib3.topse", "r");
        char buf[512];
        while (std::fgets(buf, sizeof buf, fp)) all += buf;
        std::fclose(fp);
        fp = std::fopen("short.topse", "w");
        // Only the first half of the characters is kept, so the file stops partway through the
        // windows.
        std::fputs(all.substr(0, all.size() / 2).c_str(), fp);
        std::fclose(fp);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadfragb(n, 3, "short.topse"), 0);
    EXPECT_EQ(ps.fraglib[2], nullptr);
    // The complete file still loads into the same slot after the failed short load.
    EXPECT_EQ(ps.loadfragb(n, 3, "lib3.topse"), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(ps.fraglib[2], nullptr);
    // Last fragment, last residue, last window: the far corner of the slot.
    expectrecord(ps.fraglib[2][199 * 3 + 2][n - 3], t, n - 3, 199, 2);
}

TEST(ParseSeqFraglib, AllLengthsWithOneMissing)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    // With 11 residues, lengths 12 to 20 have no window at all, and fragwin clamps to 0 for them.
    int n = 11;
    t.ca.resize(n);
    scratchdir dir;
    for (int l = 1; l <= 20; l++) {
        // Length 5 gets no file, which shows that one missing length does not fail loadfraga as a
        // whole.
        if (l == 5) continue;
        writelengthfile("q" + std::to_string(l) + "seqfra.topse", t, l, 200, realsource);
    }
    ssef pred[11];
    // The predicted letters cycle C, H, E, so they can differ from the trace's own secondary
    // structure.
    for (int i = 0; i < n; i++) pred[i] = {'A', "CHE"[i % 3], {0, 0}, 0, 0, 0};
    ParseSeq ps;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.loadfraga(pred, n, "./", "q"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot load fragments ./q5seqfra.topse\n"), std::string::npos) << out;
    for (int l = 1; l <= 20; l++) {
        SCOPED_TRACE(l);
        if (l == 5) {
            EXPECT_EQ(ps.fraglib[4], nullptr);
            continue;
        }
        ASSERT_NE(ps.fraglib[l - 1], nullptr);
        EXPECT_EQ(ps.fragwin[l - 1], std::max(0, n - l + 1));
        if (n - l + 1 < 1) continue;
        // The predicted letter of query residue p + k, not the fragment's own.
        const point3f& r = ps.fraglib[l - 1][3 * l + l - 1][n - l];
        EXPECT_EQ(r.sspred, pred[n - 1].ss);
        EXPECT_EQ(r.stype, t.ss[n - 1]);
        expectrecord(r, t, n - l, 3, l - 1);
    }
}

TEST(ParseSeqFraglib, PerWindowLibraries)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    scratchdir dir;
    ParseSeq ps;
    // Eight residues: no window, nothing opened.
    EXPECT_EQ(ps.loadfrag9(nullptr, 8, "nodir/", "x"), 1);
    EXPECT_EQ(ps.frag9win, 0);
    // Per-window files "<dir><name>9seqfra<p>.topse" with 200 fragments.
    int n = 12;
    // Windows 0 to 3 are written, one file each, because 12 residues give four 9-residue windows.
    for (int p = 0; p + 9 <= n; p++) {
        char path[64];
        std::snprintf(path, sizeof path, "w9seqfra%d.topse", p);
        FILE* fp = std::fopen(path, "w");
        lcg g(p);
        for (int f = 0; f < 200; f++) {
            motion m(g);
            // Each header line holds the fragment name S<f> and its starting residue number 41 +
            // f.
            std::fprintf(fp, "S%d %d\n", f, 41 + f);
            for (int k = 0; k < 9; k++) {
                auto x = m.apply(t.ca[p + k]);
                std::fprintf(fp, "%c %.3f %.3f %.3f %c", t.seq[p + k], x[0], x[1], x[2], t.ss[p + k]);
                for (int j = 0; j < 12; j++) std::fprintf(fp, " %.3f", libvalue(p, f, k, j));
                std::fprintf(fp, "\n");
            }
        }
        std::fclose(fp);
    }
    ASSERT_EQ(ps.loadfrag9(nullptr, n, "./", "w"), 1);
    EXPECT_EQ(ps.frag9win, n - 8);
    const point3f& r = ps.frag9lib[17 * 9 + 8][3];
    // The start is 41 + 17, and residue 8 adds 8.
    EXPECT_EQ(r.resind, 41 + 17 + 8);
    EXPECT_STREQ(r.name, "S17");
    EXPECT_FLOAT_EQ(r.angl[2], (float)libvalue(3, 17, 8, 11));
    // A missing window file stops the load with 0.
    testing::internal::CaptureStdout();
    // A 13-residue query also needs window 4, whose file was never written.
    EXPECT_EQ(ps.loadfrag9(nullptr, n + 1, "./", "w"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cannot load fragments9 ./w9seqfra4.topse\n");
}
