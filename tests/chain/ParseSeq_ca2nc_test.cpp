// Rebuilding N, C and O from a CA trace: accuracy on real chains with the
// generated tables, the chain ends, the guards, and the two table loaders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chaintest.h"

using namespace chaintest;

namespace {

std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }

// Every temporary file gets the prefix "ca2nc_test_" in the build directory, so this test's files
// do not collide with other tests writing there.
std::string tmpfile(const std::string& name)
{
    return std::string(REFINE_BINDIR) + "/ca2nc_test_" + name;
}

// Copies the first `bytes` bytes of src into dst.
void truncatedcopy(const std::string& src, const std::string& dst, size_t bytes)
{
    std::ifstream in(src, std::ios::binary);
    std::vector<char> buf(bytes);
    in.read(buf.data(), (std::streamsize)bytes);
    std::ofstream out(dst, std::ios::binary);
    // Writes only the in.gcount() bytes actually read, so a source shorter than `bytes` yields a
    // copy of the whole source, not a zero-padded buffer.
    out.write(buf.data(), in.gcount());
}

ParseSeq& loadedtables()
{
    // Function-local statics load the binary tables once per test program, and every test that
    // calls this shares one ParseSeq; EXPECT_TRUE reports a failed load on each call.
    static ParseSeq ps;
    static bool loaded = ps.loadca2ncbins2(kbfile("bnnewallbinsra").c_str());
    EXPECT_TRUE(loaded);
    return ps;
}

// CA-only copy of a real chain: every other atom and psi wiped.
std::vector<point3f> catrace(const std::vector<point3f>& pts)
{
    std::vector<point3f> ca = pts;
    for (point3f& p : ca) {
        for (int k = 0; k < 3; k++) p.ptn[k] = p.ptc[k] = p.pto[k] = 0;
        // Wiping tor[0] to -360 means any psi read back after ca2nc comes from ca2nc itself, not
        // from the real chain.
        p.tor[0] = -360;
    }
    return ca;
}

}  // namespace

TEST(ParseSeqCa2nc, RebuildsRealBackboneWithinTolerance)
{
    ParseSeq& ps = loadedtables();
    ASSERT_TRUE(ps.ca2ncready);
    const char* chains[] = {"kb_cytc_bb.pdb", "kb_trypsin_bb.pdb", "1nn6_A.pdb", "1taw_A.pdb", "3p7m_D.pdb"};
    for (const char* name : chains) {
        SCOPED_TRACE(name);
        std::vector<point3f> pts;
        std::vector<realres> real;
        ASSERT_TRUE(loadchain(datapath(name), pts, real));
        std::vector<point3f> ca = catrace(pts);
        int n = (int)ca.size();
        ASSERT_TRUE(ps.ca2nc(ca.data(), n));
        std::vector<double> ec, en, eo, epsi;
        for (int i = 0; i < n; i++) {
            // realres pos slots follow the backbone roles: 0 N, 1 CA, 2 C, 3 O.
            ec.push_back(dist(ca[i].ptc, real[i].pos[2]));
            en.push_back(dist(ca[i].ptn, real[i].pos[0]));
            // O of the last residue is skipped, and so is any residue whose real O is missing.
            if (real[i].has[3] && i < n - 1) eo.push_back(dist(ca[i].pto, real[i].pos[3]));
            if (i > 0) {
                // The reference is the real psi of residue i-1 (N, CA, C of i-1 and N of i),
                // compared with what ca2nc leaves in tor[0] of residue i; residue 0 has no
                // predecessor and is checked against 180 below.
                double psi = BasicFunc().phi(real[i - 1].pos[0][0], real[i - 1].pos[0][1], real[i - 1].pos[0][2],
                                             real[i - 1].pos[1][0], real[i - 1].pos[1][1], real[i - 1].pos[1][2],
                                             real[i - 1].pos[2][0], real[i - 1].pos[2][1], real[i - 1].pos[2][2],
                                             real[i].pos[0][0], real[i].pos[0][1], real[i].pos[0][2]);
                epsi.push_back(angdiff(ca[i].tor[0], psi));
            }
        }
        // Medians let a few badly fitting residues pass while a systematic error still fails.
        EXPECT_LT(median(ec), 0.15);
        EXPECT_LT(median(en), 0.15);
        EXPECT_LT(median(eo), 0.35);
        EXPECT_LT(median(epsi), 20.0);
        EXPECT_FLOAT_EQ(ca[0].tor[0], 180.0f);
        // CA-C and N-CA bond lengths of the rebuilt atoms stay near ideal.
        for (int i = 1; i + 1 < n; i++) {
            EXPECT_NEAR(dist(ca[i].ptca, ca[i].ptc), 1.52, 0.1) << i;
            EXPECT_NEAR(dist(ca[i].ptn, ca[i].ptca), 1.46, 0.01) << i;
        }
    }
}

TEST(ParseSeqCa2nc, ThreeResidueTraceUsesEndCellsAndFixedRules)
{
    ParseSeq& ps = loadedtables();
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("kb_cytc_bb.pdb"), pts, real));
    // Three residues are the shortest trace ca2nc accepts; two is rejected further down.
    std::vector<point3f> ca = catrace(std::vector<point3f>(pts.begin() + 10, pts.begin() + 13));
    ASSERT_TRUE(ps.ca2nc(ca.data(), 3));
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(dist(ca[i].ptn, ca[i].ptca), 1.46, 0.01) << i;
        EXPECT_GT(dist(ca[i].ptc, ca[i].ptca), 1.3) << i;
        // The last residue's C=O length (1.2439) differs from the inner ones (1.229).
        EXPECT_NEAR(dist(ca[i].pto, ca[i].ptc), i < 2 ? 1.229 : 1.2439, 0.001) << i;
    }
    // C(2) from the fixed rule: 1.525 A from CA(2).
    EXPECT_NEAR(dist(ca[2].ptc, ca[2].ptca), 1.525, 0.001);
    EXPECT_FLOAT_EQ(ca[0].tor[0], 180.0f);
}

TEST(ParseSeqCa2nc, NoPlacementReachesAcrossAChainBreak)
{
    // 1EZ4 A residues 80-160 lack 99-108: CA 98 to CA 109 is 7.0 A. Every
    // atom of the trace comes out as if each side had been rebuilt alone.
    ParseSeq& ps = loadedtables();
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("brk_1ez4_A.pdb"), pts, real));
    std::vector<point3f> ca = catrace(pts);
    const int n = (int)ca.size(), cut = 19;  // residues 0..18 are 80..98
    // Guards that the data really holds a gap, so the comparison below tests a break and not a
    // continuous chain.
    ASSERT_GT(dist(ca[cut - 1].ptca, ca[cut].ptca), 4.5);
    std::vector<point3f> left(ca.begin(), ca.begin() + cut), right(ca.begin() + cut, ca.end());
    // Exact equality with each half rebuilt alone shows that no atom placement uses a CA from
    // across the break.
    ASSERT_TRUE(ps.ca2nc(ca.data(), n));
    ASSERT_TRUE(ps.ca2nc(left.data(), cut));
    ASSERT_TRUE(ps.ca2nc(right.data(), n - cut));
    for (int i = 0; i < n; i++) {
        const point3f& alone = i < cut ? left[i] : right[i - cut];
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(ca[i].ptn[k], alone.ptn[k]) << i;
            EXPECT_EQ(ca[i].ptc[k], alone.ptc[k]) << i;
            EXPECT_EQ(ca[i].pto[k], alone.pto[k]) << i;
        }
    }
    // C of residue 98 and N of residue 109 stay far apart.
    EXPECT_GT(dist(ca[cut - 1].ptc, ca[cut].ptn), 4.2);
}

TEST(ParseSeqCa2nc, RejectsShortChainsAndMissingTables)
{
    std::vector<point3f> pts;
    std::vector<realres> real;
    ASSERT_TRUE(loadchain(datapath("kb_cytc_bb.pdb"), pts, real));
    std::vector<point3f> ca = catrace(pts);
    ParseSeq empty;
    EXPECT_FALSE(empty.ca2nc(ca.data(), (int)ca.size()));
    ParseSeq& ps = loadedtables();
    EXPECT_FALSE(ps.ca2nc(ca.data(), 2));
    EXPECT_FALSE(ps.ca2nc(ca.data(), 0));
    // ptn was zeroed by catrace, so a zero here shows the rejected calls wrote nothing.
    EXPECT_FLOAT_EQ(ca[0].ptn[0], 0.0f);  // nothing written
}

TEST(ParseSeqCa2nc, BinaryLoaderChecksTheFile)
{
    const std::string full = kbfile("bnnewallbinsra");
    const std::string shortf = tmpfile("short.bin");
    const std::string longf = tmpfile("long.bin");
    // The short file is a prefix of the real one and the long file is the real one plus one byte,
    // so the loader must reject both a short size and an over-long size.
    truncatedcopy(full, shortf, 7056000 * 3 + 100);
    {
        std::ifstream in(full, std::ios::binary);
        std::ofstream out(longf, std::ios::binary);
        out << in.rdbuf() << 'x';
    }
    struct loadcase {
        std::string path;
        bool ok;
    } cases[] = {{full, true}, {tmpfile("missing.bin"), false}, {shortf, false}, {longf, false}};
    for (const loadcase& c : cases) {
        SCOPED_TRACE(c.path);
        ParseSeq ps;
        EXPECT_EQ(ps.loadca2ncbins2(c.path.c_str()), c.ok);
        EXPECT_EQ(ps.ca2ncready, c.ok);
        // ca2ncbin[1] may be null when loading failed before any table was allocated, as with a
        // missing file.
        if (!c.ok && ps.ca2ncbin[1]) {
            EXPECT_EQ(ps.ca2ncbin[1][0][0][0], 0.0f);  // zeroed, not half-read
            EXPECT_EQ(ps.ca2ncbin[11][104][104][159], 0.0f);
        }
        if (c.ok) {
            EXPECT_GT(ps.ca2ncbin[1][26][26][21], 1.3f);
            // A loaded object does not read again.
            EXPECT_TRUE(ps.loadca2ncbins2(tmpfile("missing.bin").c_str()));
        }
    }
    std::remove(shortf.c_str());
    std::remove(longf.c_str());
}

TEST(ParseSeqCa2nc, TextLoaderFillsAllThirteenSlotsInCellOrder)
{
    // Full-length text form: slot 0 holds a, slot 2 b, slot 4 c, slot s
    // (other) the value s, so the cell order and the slot order both show.
    const std::string f = tmpfile("full.txt");
    {
        FILE* fp = std::fopen(f.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        for (int a = 0; a < 105; a++)
            for (int b = 0; b < 105; b++)
                for (int c = 0; c < 160; c++)
                    std::fprintf(fp, "%d %d %d %d 1 %d 3 %d 5 6 7 8 9 10 11 12\n", a, b, c, a, b, c);
        std::fclose(fp);
    }
    ParseSeq ps;
    ASSERT_TRUE(ps.loadca2ncbins(f.c_str()));
    EXPECT_TRUE(ps.ca2ncready);
    EXPECT_EQ(ps.ca2ncbin[0][104][3][7], 104.0f);
    EXPECT_EQ(ps.ca2ncbin[2][104][3][7], 3.0f);
    EXPECT_EQ(ps.ca2ncbin[4][104][3][159], 159.0f);
    for (int s : {1, 3, 5, 6, 12}) EXPECT_EQ(ps.ca2ncbin[s][50][60][70], (float)s);
    std::remove(f.c_str());
}

TEST(ParseSeqCa2nc, TextLoaderChecksEveryLine)
{
    const std::string good = tmpfile("short.txt");
    const std::string bad = tmpfile("bad.txt");
    {
        std::ofstream out(good);
        // These five lines are well formed but far too few, so the file counts as short.
        for (int k = 0; k < 5; k++) out << "0 0 " << k << " 0 1.5 0 0.35 0 200 0 1.46 0 0.3 0 170 0\n";
        std::ofstream outb(bad);
        // This line has only 7 of the 16 numbers a line needs.
        outb << "0 0 0 0 1.5 0 0.35\n";
    }
    struct loadcase {
        std::string path;
    } cases[] = {{tmpfile("missing.txt")}, {good}, {bad}};
    for (const loadcase& c : cases) {
        SCOPED_TRACE(c.path);
        ParseSeq ps;
        EXPECT_FALSE(ps.loadca2ncbins(c.path.c_str()));
        EXPECT_FALSE(ps.ca2ncready);
        if (ps.ca2ncbin[1]) {
            EXPECT_EQ(ps.ca2ncbin[1][0][0][1], 0.0f);
        }
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}
