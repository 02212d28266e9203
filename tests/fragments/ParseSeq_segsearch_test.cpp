// Template segment searches on a small synthetic segment database whose
// scores are known by hand: the per-window lists, their order, left-out
// chains, short chains, blocks, and databases that do not match the list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"
#include "segfixture.h"
#include "structure/ParsePDB.h"

namespace {

using segfix::ssrow;

const int kN = 6;   // query residues

// Query files: checkpoint (every row value 0 of the 20 set to 0.5, letter
// A), ss2 (coil), solvent 0, phi 90 degrees and psi 90 degrees; the readers
// set the first phi to 0.825 and the last psi to 0.875 turns.
void writequery(int qn = kN, const std::string& pre = "q")
{
    FILE* fp = std::fopen((pre + ".chk").c_str(), "wb");
    int32_t n = qn;
    std::fwrite(&n, 4, 1, fp);
    for (int i = 0; i < qn; i++) std::fputc('A', fp);
    for (int i = 0; i < qn; i++) {
        double v[20] = {0.5};
        std::fwrite(v, sizeof v, 1, fp);
    }
    std::fclose(fp);
    segfix::writess2(pre + ".ss2", qn, [](int) { return ssrow{'A', 'C', 1, 0, 0}; });
    std::ofstream sol(pre + ".sol");
    sol << qn << "\n";
    for (int i = 0; i < qn; i++) sol << i + 1 << " 0.0 -1.0\n";
    std::ofstream phi(pre + ".phi"), psi(pre + ".psi");
    for (int i = 0; i < qn; i++) {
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

    // A phi file that cannot be read gives zeros, not the phi values the
    // object still holds from the search before: each of the 3 residues of
    // a middle window adds 0.5 x 0.25.
    lists again(kN - 3 + 1, 1);
    testing::internal::CaptureStdout();
    ps.calcsegdist12(again.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "none.phi", "q.psi",
                     "seg.db", 3, 1);
    text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("not equal phi 0 6"), std::string::npos) << text;
    ASSERT_EQ(ps.numphi, 6);
    EXPECT_NEAR(again.rec[1][0].score, 3 * 0.5 * 0.25, 1e-6);
    EXPECT_NEAR(again.rec[2][0].score, 3 * 0.5 * 0.25, 1e-6);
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

// Query and template: the real chain of tm_3znf.pdb with identical
// features, so only the CA RMSD term (and the first-phi, last-psi terms)
// separate the segments: every window's best segment is itself.
TEST(SegSearch, CaRmsdTermPicksTheMatchingStretch)
{
    fragfix::scratchdir dir;
    std::string model = fragfix::datapath("tm_3znf.pdb");
    fragfix::trace t = fragfix::loadtrace(model);
    int n = t.n();
    ASSERT_GE(n, 20);
    writequery(n);
    spdf q = queryrow();
    writedb("seg.db", q, {{"3znfA", std::vector<float>((size_t)n, 0), std::vector<float>((size_t)n, 0)}});
    {
        std::ofstream ca("ca.db", std::ios::binary);
        for (int r = 0; r < n; r++) {
            unsigned char rec[156] = {0};
            float x[3] = {(float)t.ca[(size_t)r][0], (float)t.ca[(size_t)r][1], (float)t.ca[(size_t)r][2]};
            std::memcpy(rec + 16, x, sizeof x);
            ca.write((const char*)rec, sizeof rec);
        }
    }
    ParseSeq ps;
    segfix::setlist(ps, {{"3znfA", n}});
    const int L = 5;
    lists out(n - L + 1, 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ps.calcsegdist15(out.ptr.data(), model.c_str(), n, "", "q.chk", "q.ss2", "q.sol", "q.phi",
                     "q.psi", "seg.db", "ca.db", L, 3);
    ps.calcsegdist15(out.ptr.data(), model.c_str(), n, "", "q.chk", "q.ss2", "q.sol", "q.phi",
                     "q.psi", "seg.db", "noca.db", L, 3);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no dbffile"), std::string::npos);
    for (int w = 0; w + L <= n; w++) {
        EXPECT_EQ(out.rec[(size_t)w][0].start, w);
        // The runner-up's score is 1.6 x its CA RMSD plus the torsion terms,
        // which both segments share except at the chain ends.
        int s = out.rec[(size_t)w][1].start;
        std::vector<double> a(3 * L), b(3 * L);
        for (int k = 0; k < L; k++)
            for (int d = 0; d < 3; d++) {
                a[(size_t)(d * L + k)] = (float)t.ca[(size_t)(w + k)][d];
                b[(size_t)(d * L + k)] = (float)t.ca[(size_t)(s + k)][d];
            }
        ParsePDB pdb;
        double R[9], tr[3];
        double rmsd = pdb.lsfrmsd(a.data(), b.data(), L, R, tr);
        float base = out.rec[(size_t)w][0].score;
        if (w > 0 && w + L < n && s > 0 && s + L < n) {
            EXPECT_NEAR(out.rec[(size_t)w][1].score - base, 1.6 * rmsd, 1e-4) << w;
        }
        EXPECT_GT(out.rec[(size_t)w][1].score, base);
    }
}

// Eight-array database: P20 over values 0..19 only, SS rows normalised
// (the query's 2, 0, 0 becomes coil 1), solvent weight 2.0, phi 0.4, psi 0.
TEST(SegSearch, EightArrayDatabaseUsesItsOwnWeights)
{
    fragfix::scratchdir dir;
    writequery();
    segfix::writess2("q2.ss2", kN, [](int) { return ssrow{'A', 'C', 2, 0, 0}; });
    std::ofstream pq("q.psi");
    for (int i = 0; i < kN; i++) pq << i + 1 << (i == kN - 1 ? " 300.0\n" : " 90.0\n");
    pq.close();
    spdf q = queryrow();
    std::string bytes;
    auto put = [&](const void* p, size_t k) { bytes.append((const char*)p, k); };
    const int len = 3;
    for (int a = 0; a < 3; a++)
        for (int j = 0; j < len; j++) {
            spdf r = a == 0 ? q : spdf();
            if (a == 0 && j == 0) r.val[7] += 0.5f;
            if (a == 0) r.val[22] += 9.0f;   // beyond the 20 values compared
            put(&r, sizeof r);
        }
    for (int j = 0; j < len; j++) {
        ssef s = ssef();
        s.aa = 'K';
        s.ss = 'C';
        s.pc = 1;
        put(&s, sizeof s);
    }
    for (int a = 0; a < 3; a++)
        for (int j = 0; j < len; j++) {
            double v = a == 0 ? 0.1 : 0.25;
            put(&v, sizeof v);
        }
    for (int j = 0; j < len; j++) {
        spdf r = spdf();
        put(&r, sizeof r);
    }
    std::ofstream("db8", std::ios::binary) << bytes;
    ParseSeq ps;
    segfix::setlist(ps, {{"1eeeE", len}});
    lists out(kN - len + 1, 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ps.calcsegdist16(out.ptr.data(), kN, "none.seq", "none.blast", "q.chk", "none.mtx", "q2.ss2",
                     "q.sol", "q.phi", "q.psi", "db8", len, 1);
    std::string text = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("not equal mtx 0 6"), std::string::npos);
    // 0.5 (profile) + 3 x 2.0 x 0.1 (solvent); window 0 adds 0.4 x 0.425.
    EXPECT_NEAR(out.rec[1][0].score, 1.1f, 1e-5);
    EXPECT_NEAR(out.rec[0][0].score, 1.1f + 0.4f * 0.425f, 1e-5);
    EXPECT_NEAR(out.rec[3][0].score, 1.1f, 1e-5);
}

// Directory member: template feature files named from the chain names; a
// chain whose files are missing or shorter than the chain is skipped with a
// message.
TEST(SegSearch, DirectorySearchReadsPerChainFiles)
{
    fragfix::scratchdir dir;
    writequery();
    mkdir("db", 0755);
    // The templates have the query's own features; 1bbbB's phi file lacks
    // its last row.
    for (const std::string name : {"1aaaA", "1bbbB"}) {
        std::string pre = "db/" + name;
        writequery(kN, pre);
        std::ofstream sas(pre + ".sas");
        sas << "header\n";
        for (int i = 0; i < kN; i++) sas << i + 1 << " A 0.0\n";
        segfix::writefreq(pre + ".freq", kN, [](int, int) { return 0.0f; });
    }
    // Torsions that differ from residue to residue tell the stretches apart.
    for (const char* f : {"q.phi", "db/1aaaA.phi", "db/1bbbB.phi"}) {
        std::ofstream phi(f);
        int rows = std::string(f) == "db/1bbbB.phi" ? kN - 1 : kN;
        for (int i = 0; i < rows; i++) phi << i + 1 << " " << 25 * i << ".0\n";
    }
    ParseSeq ps;
    segfix::setlist(ps, {{"1zzzZ", kN}, {"1aaaA", kN}, {"1bbbB", kN}});
    const int L = 3;
    lists out(kN - L + 1, 2);
    testing::internal::CaptureStdout();
    ps.calcsegdist11(out.ptr.data(), kN, "", "q.chk", "q.ss2", "q.sol", "q.phi", "q.psi", "db/",
                     "db/", "db/", "db/", "db/", L, 2);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("template 1zzzZ skipped"), std::string::npos);
    EXPECT_NE(text.find("template 1bbbB skipped"), std::string::npos);
    for (int w = 0; w + L <= kN; w++) {
        EXPECT_STREQ(out.rec[(size_t)w][0].name, "1aaaA");
        EXPECT_STREQ(out.rec[(size_t)w][1].name, "1aaaA");
        EXPECT_EQ(out.rec[(size_t)w][0].start, w);
        EXPECT_NEAR(out.rec[(size_t)w][0].score, 0.0f, 1e-6);
        EXPECT_GT(out.rec[(size_t)w][1].score, 0.0f);
    }
}

// BLAST-profile member on a real PSI-BLAST report: the template's profile
// is the query's own BLAST profile, so each score is 0.08 times minus the
// dot products of the two stretches (plus the first-phi and last-psi terms).
TEST(SegSearch, BlastProfileTermOnARealReport)
{
    fragfix::scratchdir dir;
    std::string seq = fragfix::datapath("seqdata/blast_query.fa");
    std::string blast = fragfix::datapath("seqdata/blast_psiblast.txt");
    ParseSeq ref;
    ASSERT_TRUE(ref.loadseq(seq.c_str()));
    ASSERT_TRUE(ref.loadblast(blast.c_str()));
    ASSERT_GE(ref.blast2prf2("ttt.txt", 0.001), 0.0);
    const int n = ref.seqnum;
    ASSERT_EQ(n, 29);
    std::vector<spdf> pb(ref.prof, ref.prof + n);
    writequery(n);
    // Database of one chain: the BLAST profile rows, coil, solvent 0,
    // torsions 0.25 turns, a zero frequency profile.
    std::string bytes;
    auto put = [&](const void* p, size_t k) { bytes.append((const char*)p, k); };
    for (int j = 0; j < n; j++) put(&pb[(size_t)j], sizeof(spdf));
    for (int j = 0; j < n; j++) {
        ssef r = ssef();
        r.aa = 'A';
        r.ss = 'C';
        r.pc = 1;
        put(&r, sizeof r);
    }
    for (int a = 0; a < 3; a++)
        for (int j = 0; j < n; j++) {
            double v = a == 0 ? 0.0 : 0.25;
            put(&v, sizeof v);
        }
    for (int j = 0; j < n; j++) {
        spdf z = spdf();
        put(&z, sizeof z);
    }
    std::ofstream("blast.db", std::ios::binary) << bytes;
    ParseSeq ps;
    segfix::setlist(ps, {{"1sp1A", n}});
    const int L = 4, W = n - L + 1;
    lists out(W, W);
    testing::internal::CaptureStdout();
    ps.calcsegdist14(out.ptr.data(), n, seq.c_str(), blast.c_str(), "q.ss2", "q.sol", "q.phi",
                     "q.psi", "blast.db", L, W);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.find("not equal"), std::string::npos) << text;
    for (int q = 0; q < W; q++) {
        float prev = -1e30f;
        for (int p = 0; p < W; p++) {
            const seginfo& r = out.rec[(size_t)q][(size_t)p];
            double want = 0.0;
            for (int k = 0; k < L; k++) {
                double dot = 0.0;
                for (int c = 0; c < 20; c++)
                    dot += (double)pb[(size_t)(q + k)].val[c] * pb[(size_t)(r.start + k)].val[c];
                want += -0.08 * dot;
            }
            if (q == 0) want += 0.5 * 0.425;
            if (q == W - 1) want += 0.07 * 0.375;
            EXPECT_NEAR(r.score, want, 1e-3 + 1e-5 * std::fabs(want)) << q << " " << r.start;
            EXPECT_GE(r.score, prev);
            prev = r.score;
        }
    }
}

}  // namespace
