// Template segment searches on a small synthetic segment database whose
// scores are known by hand: the per-window lists, their order, left-out
// chains, short chains, blocks, and databases that do not match the list.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"
#include "segfixture.h"

namespace {

using segfix::ssrow;

const int kN = 6;   // query residues

// Query files: checkpoint (every row value 0 of the 20 set to 0.5, letter
// A), ss2 (coil), solvent 0, phi 90 degrees and psi 90 degrees; the readers
// set the first phi to 0.825 and the last psi to 0.875 turns.
void writequery()
{
    FILE* fp = std::fopen("q.chk", "wb");
    int32_t n = kN;
    std::fwrite(&n, 4, 1, fp);
    for (int i = 0; i < kN; i++) std::fputc('A', fp);
    for (int i = 0; i < kN; i++) {
        double v[20] = {0.5};
        std::fwrite(v, sizeof v, 1, fp);
    }
    std::fclose(fp);
    segfix::writess2("q.ss2", kN, [](int) { return ssrow{'A', 'C', 1, 0, 0}; });
    std::ofstream sol("q.sol");
    sol << kN << "\n";
    for (int i = 0; i < kN; i++) sol << i + 1 << " 0.0 -1.0\n";
    std::ofstream phi("q.phi"), psi("q.psi");
    for (int i = 0; i < kN; i++) {
        phi << i + 1 << " 90.0\n";
        psi << i + 1 << " 90.0\n";
    }
}

struct chain {
    std::string name;
    std::vector<float> delta;   // added to profile value 7 of the query's row
    std::vector<float> freq;    // template frequency of residue A
};

// Segment database: per chain a profile equal to the query's rows plus
// delta at value 7, coil SS rows with letters K, L, M, ... and H/E, solvent
// 0, phi and psi 0.25 turns, and a frequency profile.
void writedb(const std::string& path, const spdf& qrow, const std::vector<chain>& chains,
             size_t cutbytes = 0)
{
    std::string bytes;
    auto put = [&](const void* p, size_t k) { bytes.append((const char*)p, k); };
    for (const chain& c : chains) {
        size_t len = c.delta.size();
        for (size_t j = 0; j < len; j++) {
            spdf r = qrow;
            r.val[7] += c.delta[j];
            put(&r, sizeof r);
        }
        for (size_t j = 0; j < len; j++) {
            ssef s = ssef();
            s.aa = (char)('K' + j);
            s.ss = "HE"[j % 2];
            s.pc = 1;
            put(&s, sizeof s);
        }
        for (int a = 0; a < 3; a++)
            for (size_t j = 0; j < len; j++) {
                double v = a == 0 ? 0.0 : 0.25;
                put(&v, sizeof v);
            }
        for (size_t j = 0; j < len; j++) {
            spdf f = spdf();
            f.val[0] = c.freq[j];
            put(&f, sizeof f);
        }
    }
    if (cutbytes) bytes.resize(bytes.size() - cutbytes);
    std::ofstream(path, std::ios::binary) << bytes;
}

struct lists {
    int W, K;
    std::vector<std::vector<seginfo>> rec;
    std::vector<seginfo*> ptr;
    lists(int w, int k) : W(w), K(k), rec((size_t)w, std::vector<seginfo>((size_t)k)), ptr((size_t)w)
    {
        for (int q = 0; q < w; q++) {
            for (auto& r : rec[(size_t)q]) {
                r = seginfo();
                r.start = -5;   // caller's contents
            }
            ptr[(size_t)q] = rec[(size_t)q].data();
        }
    }
};

spdf queryrow()
{
    ParseSeq ps;
    ps.loadchk("q.chk");
    return ps.prof[0];
}

TEST(SegSearch, DatabaseSearchKeepsTheBestSegmentsPerWindow)
{
    fragfix::scratchdir dir;
    writequery();
    spdf q = queryrow();
    // A: starts score 0.5, 0.5, 1.0; B: shorter than L; C: would score 0
    // but is left out; D: -4 x 0.25 = -1.0.
    std::vector<chain> chains = {{"1aaaA", {0, 0.5f, 0, 0, 1.0f}, {0, 0, 0, 0, 0}},
                                 {"1bbbB", {0, 0}, {0, 0}},
                                 {"1cccC", {0, 0, 0, 0}, {0, 0, 0, 0}},
                                 {"1dddD", {0, 0, 0}, {0.25f, 0, 0}}};
    writedb("seg.db", q, chains);
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 5}, {"1bbbB", 2}, {"1cccC", 4}, {"1dddD", 3}});
    ps.numhomo = 1;
    ps.homolist = new int[1]{2};
    const int L = 3, K = 5;
    lists out(kN - L + 1, K);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(out.ptr.data(), kN, "unused", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi",
                     "seg.db", L, K);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("doing block    4/   4"), std::string::npos);
    EXPECT_EQ(text.find("not equal"), std::string::npos) << text;
    // Window 0 carries the first-phi term 0.5 x (1 - 0.575); window 3 the
    // last-psi term 0.07 x (1 - 0.625).
    const float extra[4] = {0.5f * 0.425f, 0, 0, 0.07f * 0.375f};
    struct {
        const char* name;
        int start, listind;
        float score;
    } want[4] = {{"1dddD", 0, 3, -1.0f}, {"1aaaA", 0, 0, 0.5f}, {"1aaaA", 1, 0, 0.5f},
                 {"1aaaA", 2, 0, 1.0f}};
    for (int w = 0; w < out.W; w++) {
        const std::vector<seginfo>& l = out.rec[(size_t)w];
        for (int p = 0; p < 4; p++) {
            EXPECT_STREQ(l[(size_t)p].name, want[p].name) << w << " " << p;
            EXPECT_EQ(l[(size_t)p].start, want[p].start) << w << " " << p;
            EXPECT_EQ(l[(size_t)p].listind, want[p].listind);
            EXPECT_NEAR(l[(size_t)p].score, want[p].score + extra[w], 1e-5) << w << " " << p;
            std::string seq(l[(size_t)p].seq, L), ss(l[(size_t)p].ss, L);
            std::string wseq, wss;
            for (int k = 0; k < L; k++) {
                wseq += (char)('K' + want[p].start + k);
                wss += "HE"[(want[p].start + k) % 2];
            }
            EXPECT_EQ(seq, wseq);
            EXPECT_EQ(ss, wss);
        }
        // Beyond the fill the caller's record stays.
        EXPECT_EQ(l[4].start, -5);
    }

    // A full list of 2 keeps the first of the two equal A segments.
    lists two(kN - L + 1, 2);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(two.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi", "seg.db",
                     L, 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(two.rec[1][1].start, 0);
    EXPECT_STREQ(two.rec[1][1].name, "1aaaA");
}

TEST(SegSearch, DatabaseThatDoesNotMatchTheListStops)
{
    fragfix::scratchdir dir;
    writequery();
    spdf q = queryrow();
    std::vector<chain> chains = {{"1aaaA", {0, 0, 0}, {0, 0, 0}}, {"1dddD", {0, 0, 0}, {0.25f, 0, 0}}};
    writedb("short.db", q, chains, 8);
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 3}, {"1dddD", 3}});
    lists out(kN - 2, 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ps.calcsegdist12(out.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi",
                     "short.db", 3, 3);
    ps.calcsegdist12(out.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi",
                     "none.db", 3, 3);
    std::string text = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("does not match the template list at 1dddD"), std::string::npos);
    EXPECT_NE(err.find("no dbfile"), std::string::npos);
    // Only the chain read whole was searched.
    EXPECT_STREQ(out.rec[0][0].name, "1aaaA");
    EXPECT_EQ(out.rec[0][1].start, -5);
}

TEST(SegSearch, QueryCountsThatDifferAreReportedAndPadded)
{
    fragfix::scratchdir dir;
    writequery();
    spdf q = queryrow();
    writedb("seg.db", q, {{"1aaaA", {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}});
    ParseSeq ps;
    segfix::setlist(ps, {{"1aaaA", 7}});
    // The query files hold 6 rows; searching 7 pads the seventh with zeros.
    lists out(7 - 3 + 1, 2);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(out.ptr.data(), 7, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi", "seg.db", 3, 2);
    std::string text = testing::internal::GetCapturedStdout();
    for (const char* m : {"not equal chk 6 7", "not equal ss2 6 7", "not equal sol 6 7",
                          "not equal phi 6 7", "not equal psi 6 7"})
        EXPECT_NE(text.find(m), std::string::npos) << m;
    EXPECT_STREQ(out.rec[4][0].name, "1aaaA");
}

TEST(SegSearch, ManyChainsAreSearchedInBlocks)
{
    fragfix::scratchdir dir;
    writequery();
    std::ofstream("empty.db").close();   // 2009 chains of length 0
    ParseSeq ps;
    std::vector<std::pair<std::string, int>> names;
    for (int i = 0; i < 2009; i++) names.push_back({"c" + std::to_string(i), 0});
    segfix::setlist(ps, names);
    lists out(kN - 2, 1);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(out.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi",
                     "empty.db", 3, 1);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("doing block 2008/2009\ndoing block 2009/2009\n"), std::string::npos);
    EXPECT_EQ(out.rec[0][0].start, -5);
}

TEST(SegSearch, RefusesSegmentsLongerThanARecord)
{
    ParseSeq ps;
    lists out(1, 1);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(out.ptr.data(), 1001, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi", "x.db",
                     1001, 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("above 1000"), std::string::npos);
}

}  // namespace
