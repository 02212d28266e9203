// Residue-pair distance statistics: the pair file read back by loadpaa, the
// indexed all-lengths form against a brute-force pass that compares every
// name pair, alignment-file edges (9.0 ignored, ties to the lower bin),
// pdb2cont against a brute-force count on a CA-only file, selecttop, and
// tables outside their range.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragfixture.h"

using namespace fragfix;

namespace {

// Three templates whose numbering follows the query (start p + 41), so that
// fragments of one template at different windows meet.
fragsource threetemplates(int p, int f)
{
    char name[16];
    std::snprintf(name, sizeof name, "T%dX", f % 3);
    return {name, p + 41, p};
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Templates whose numbering is offset from the query by -4..4, differently
// for every window and fragment, so that two fragments of one template
// disagree on the offset (template minus query separation c != 0).
fragsource offsettemplates(int p, int f)
{
    fragsource s = threetemplates(p, f);
    s.start += (p * 7 + f * 3) % 9 - 4;
    return s;
}

// The plain form of the fragment observations: every fragment pair compared
// by name, in the order slot, window, fragment, then slot, window, fragment.
struct plainsums {
    int n;
    std::vector<int> cnt;
    std::vector<double> sum, sq;
    std::vector<std::array<int, 18>> hist;
    long offset = 0;   // rule-2 observations of fragment pairs with c != 0
    explicit plainsums(int nn) : n(nn), cnt(nn * nn), sum(nn * nn), sq(nn * nn), hist(nn * nn) {}
    void observe(int i, int j, double d)
    {
        if (!(d < 9.0)) return;
        sum[i * n + j] += d;
        sq[i * n + j] += d * d;
        cnt[i * n + j]++;
        hist[i * n + j][(int)(2.0 * d)]++;
    }
    // The first most populated bin.
    int mbin(int i, int j) const
    {
        int best = 0, bin = 0;
        for (int b = 0; b < 18; b++)
            if (hist[i * n + j][b] > best) {
                best = hist[i * n + j][b];
                bin = b;
            }
        return bin;
    }
};

double dist(const point3f& a, const point3f& b)
{
    double dx = (double)a.ptca[0] - b.ptca[0], dy = (double)a.ptca[1] - b.ptca[1],
           dz = (double)a.ptca[2] - b.ptca[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Rule 1 inside every fragment of the given slots, rule 2 between every two
// fragments of one name: of every slot and window (later false) or of the
// same slot at a later window (later true).
plainsums plainfrag(const ParseSeq& ps, const std::vector<int>& slots, int n, int nf, double D, bool later)
{
    plainsums s(n);
    for (int k1 : slots) {
        int l1 = ps.fraglen[k1];
        for (int p = 0; p + l1 <= n; p++)
            for (int f = 0; f < nf; f++) {
                const point3f* X[20];
                for (int a = 0; a < l1; a++) X[a] = &ps.fraglib[k1][f * l1 + a][p];
                for (int a = 0; a < l1; a++)
                    for (int b = a + 5; b < l1; b++) s.observe(p + a, p + b, dist(*X[a], *X[b]));
                for (int k2 : slots) {
                    if (later && k2 != k1) continue;
                    int l2 = ps.fraglen[k2];
                    for (int q = later ? p + 1 : 0; q + l2 <= n; q++)
                        for (int g = 0; g < nf; g++) {
                            if (std::strcmp(X[0]->name, ps.fraglib[k2][g * l2][q].name) != 0) continue;
                            int c = (ps.fraglib[k2][g * l2][q].resind - q) - (X[0]->resind - p);
                            for (int a = 0; a < l1; a++)
                                for (int b = 0; b < l2; b++) {
                                    const point3f& y = ps.fraglib[k2][g * l2 + b][q];
                                    int sep = (q + b) - (p + a);
                                    int dt = y.resind - X[a]->resind;
                                    if (sep >= 5 && dt > 4 && std::abs(dt - sep) <= sep / D) {
                                        int before = s.cnt[(p + a) * n + q + b];
                                        s.observe(p + a, q + b, dist(*X[a], y));
                                        if (c != 0) s.offset += s.cnt[(p + a) * n + q + b] - before;
                                    }
                                }
                        }
                }
            }
    }
    return s;
}

// Every pair with observations is kept exactly when the member's test
// passes (count > 0, modal bin <= 16), with the brute force's count, mean
// and sd (bitwise: the sums run in the same order). The number kept.
int expectsums(const ParseSeq& ps, const plainsums& ref, int n)
{
    int kept = 0;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            int c = ref.cnt[i * n + j];
            const paainfo& r = ps.paa[i * n + j];
            EXPECT_EQ(r.flag, c > 0 && ref.mbin(i, j) <= 16) << i << " " << j;
            if (!r.flag) continue;
            kept++;
            EXPECT_EQ(r.count, c);
            double mean = ref.sum[i * n + j] / c;
            double var = ref.sq[i * n + j] / c - mean * mean;
            EXPECT_EQ(r.mean, mean) << i << " " << j;
            EXPECT_EQ(r.sd, std::sqrt(var < 0 ? 0 : var)) << i << " " << j;
            EXPECT_EQ(r.mbin, ref.mbin(i, j)) << i << " " << j;
        }
    return kept;
}

}  // namespace

TEST(ParseSeqEstpaa, PairFileReadBackByLoadpaa)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = t.n(), l = 9, nf = 20;
    scratchdir dir;
    writelengthfile("lib.topse", t, l, nf, threetemplates);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ps.loadfragd(n, l, nf, "lib.topse"), 1);
    testing::internal::GetCapturedStdout();
    ps.estpaa(t.seq.c_str(), n, l, nf, 8, "pairs.txt");
    ASSERT_NE(ps.paa, nullptr);
    ASSERT_EQ(ps.numpaa, n);

    ParseSeq back;
    ASSERT_EQ(back.loadpaa("pairs.txt", n), 1);
    int kept = 0;
    for (int k = 0; k < n * n; k++) {
        const paainfo& a = ps.paa[k];
        const paainfo& b = back.paa[k];
        ASSERT_EQ(a.flag, b.flag) << k;
        if (!a.flag) continue;
        kept++;
        EXPECT_NEAR(a.mean, b.mean, 5e-4);
        EXPECT_NEAR(a.sd, b.sd, 5e-4);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.mbin, b.mbin);
        EXPECT_EQ(a.mode, b.mode);
        for (int h = 0; h < 20; h++) EXPECT_EQ(a.hist[h], b.hist[h]) << k << " bin " << h;
        EXPECT_LE(a.mbin, 16);
        EXPECT_EQ(a.hist[18], a.mbin);
        EXPECT_LT(k / n, k % n);
    }
    EXPECT_GT(kept, 20);
    // Columns 19 and 20 of a line hold the modal bin and its count.
    std::string first = slurp("pairs.txt").substr(0, 200);
    int i, j, c, v[20];
    double mean, sd, mode;
    char li, lj;
    ASSERT_EQ(std::sscanf(first.c_str(), "%4d%c%4d%c%lf %lf %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %lf",
                          &i, &li, &j, &lj, &mean, &sd, &c, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                          &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                          &v[16], &v[17], &v[18], &v[19], &mode),
              28);
    EXPECT_EQ(li, t.seq[i]);
    EXPECT_EQ(v[18], ps.paa[i * n + j].mbin);
    EXPECT_EQ(v[19], v[v[18]]);
    EXPECT_EQ(mode, (v[18] + 0.5) * 0.5);
}

TEST(ParseSeqEstpaa, AllLengthsIndexedEqualsEveryNamePair)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = t.n(), nf = 4;
    scratchdir dir;
    ParseSeq ps;
    testing::internal::CaptureStdout();
    for (int l = 20; l >= 1; l--) {
        std::string path = "lib" + std::to_string(l) + ".topse";
        writelengthfile(path, t, l, nf, threetemplates, 100 + l);
        // Slot l-1 with length l: loaded through slot 0 and moved, as
        // loadfraga would fill it with nf fragments.
        ASSERT_EQ(ps.loadfragd(n, l, nf, path.c_str()), 1);
        std::swap(ps.fraglib[0], ps.fraglib[l - 1]);
        std::swap(ps.fraglibnum[0], ps.fraglibnum[l - 1]);
        std::swap(ps.fraglen[0], ps.fraglen[l - 1]);
        std::swap(ps.fragnf[0], ps.fragnf[l - 1]);
        std::swap(ps.fragwin[0], ps.fragwin[l - 1]);
    }
    ps.fragdlen = 0;
    ps.estpaa5(t.seq.c_str(), n, nf, "pairs5.txt");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("doing fragment 20 position 10\n"), std::string::npos);
    ASSERT_NE(ps.paa, nullptr);
    std::vector<int> all;
    for (int k = 0; k < 20; k++) all.push_back(k);
    plainsums ref = plainfrag(ps, all, n, nf, 5.0, false);
    EXPECT_GT(expectsums(ps, ref, n), 50);
}

// Rule 2 with template numbering offset from the query: the shortcut for
// fragments that run on by one per residue (one constant c per fragment
// pair) against the brute force, for divisors from 1e-07 (every c passes
// the separation test) to 9 (a c of 1 passes only from separation 9 on).
TEST(ParseSeqEstpaa, OffsetNumberingMatchesTheBruteForce)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = t.n(), l = 9, nf = 12;
    scratchdir dir;
    writelengthfile("lib.topse", t, l, nf, offsettemplates);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ps.loadfragd(n, l, nf, "lib.topse"), 1);
    testing::internal::GetCapturedStdout();
    struct tcase {
        int t;
        double D;
    } cases[] = {{0, 0.2}, {4, 1.0}, {8, 5.0}, {10, 1e-07}, {14, 9.0}};
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.t);
        ps.estpaa(t.seq.c_str(), n, l, nf, c.t, "pairs.txt");
        ASSERT_NE(ps.paa, nullptr);
        plainsums ref = plainfrag(ps, {0}, n, nf, c.D, true);
        EXPECT_GT(ref.offset, 0);
        EXPECT_GT(expectsums(ps, ref, n), 20);
    }
}

TEST(ParseSeqEstpaa, AlignmentEdges)
{
    scratchdir dir;
    const int n = 12;
    {
        FILE* fp = std::fopen("query.fasta", "w");
        std::fprintf(fp, ">q\nACDEFGHIKLMN\n");
        std::fclose(fp);
    }
    struct placed {
        int resno;
        double x;
    };
    std::vector<std::vector<placed>> templates = {
        {{1, 0.0}, {6, 9.0}, {7, 8.99}, {99, 1.0}},   // (0,5) at 9.0 ignored; (0,6) bin 17
        {{2, 0.0}, {8, 4.2}},                          // (1,7) bin 8
        {{2, 0.0}, {8, 6.3}},                          // (1,7) bin 12: tie, lower bin wins
    };
    {
        FILE* fp = std::fopen("ali.txt", "w");
        std::fprintf(fp, "%zu\n", templates.size());
        for (auto& tp : templates) {
            std::fprintf(fp, "%zu 0.5 10 tmpl x\n", tp.size());
            for (auto& r : tp)
                std::fprintf(fp, "ATOM  %5d  CA  ALA  %4d    %8.3f%8.3f%8.3f\n", r.resno, r.resno, r.x, 0.0, 0.0);
            std::fprintf(fp, "TER\n");
        }
        std::fclose(fp);
    }
    ParseSeq ps;
    testing::internal::CaptureStdout();
    double score = ps.estpaa21("query.fasta", "ali.txt", 10, "p21.txt");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("1 alignment rows without a residue in 1..12 skipped"), std::string::npos) << out;
    ASSERT_EQ(ps.numpaa, n);
    EXPECT_EQ(ps.paa[0 * n + 5].flag, 0);
    const paainfo& a = ps.paa[0 * n + 6];
    EXPECT_EQ(a.flag, 1);
    EXPECT_EQ(a.mbin, 17);
    const paainfo& b = ps.paa[1 * n + 7];
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.mbin, 8);
    EXPECT_EQ(b.hist[19], 1);
    EXPECT_NEAR(b.mean, 5.25, 1e-6);   // coordinates are stored as float
    EXPECT_NEAR(b.sd, 1.05, 1e-6);
    // S = 3 counts, P = (12-5)(12-4)/2 = 28, T = 3.
    EXPECT_NEAR(score, 3.0 / (28 * 3) * std::pow(3 / 110.0, 0.76), 1e-12);
    // estpaa2 keeps only pairs seen more than 16 times; T = 0 or a missing
    // file changes nothing.
    ps.estpaa2("query.fasta", "ali.txt", "p2.txt");
    for (int k = 0; k < n * n; k++) EXPECT_EQ(ps.paa[k].flag, 0);
    paainfo* before = ps.paa;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.estpaa21("query.fasta", "ali.txt", 0, "p0.txt"), 0.0);
    EXPECT_EQ(ps.estpaa21("query.fasta", "missing.txt", 5, "p0.txt"), 0.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.paa, before);
}

TEST(ParseSeqEstpaa, Pdb2contAgainstBruteForceOnCaOnlyFile)
{
    std::string path = datapath("1ard_ca.pdb");
    ParsePDB pdb;
    ASSERT_TRUE(pdb.loadpdb(path.c_str()));
    pdb.extractbb(0, 0, 1);
    ASSERT_EQ(pdb.bb[0].indbb[1], 0);   // the first residue's CA is atom 0
    // Brute force from the file text itself.
    struct ca {
        int resno;
        double x[3];
    };
    std::vector<ca> cas;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("ATOM", 0) == 0 && line.substr(12, 4) == " CA ")
            cas.push_back({std::stoi(line.substr(22, 4)),
                           {std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                            std::stod(line.substr(46, 8))}});
    ASSERT_EQ((int)cas.size(), pdb.numbb);
    for (int n : {200, cas[9].resno}) {
        int expect = 0, firstres = 0;
        std::vector<char> want(n * n, 0);
        for (size_t u = 0; u < cas.size(); u++)
            for (size_t v = u + 1; v < cas.size(); v++) {
                if (cas[u].resno > n || cas[v].resno > n) continue;
                double d = 0;
                for (int k = 0; k < 3; k++) d += (cas[u].x[k] - cas[v].x[k]) * (cas[u].x[k] - cas[v].x[k]);
                if (std::sqrt(d) <= 8.0) {
                    expect++;
                    want[(cas[u].resno - 1) * n + cas[v].resno - 1] = 1;
                    if (u == 0) firstres++;
                }
            }
        ParseSeq ps;
        testing::internal::CaptureStdout();
        int got = ps.pdb2cont(n, pdb.atoms, pdb.bb, pdb.numbb);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, expect);
        EXPECT_GT(firstres, 0);
        EXPECT_EQ(out.rfind("correct 102 103\n", 0), 0u) << out.substr(0, 40);
        for (int k = 0; k < n * n; k++) ASSERT_EQ(ps.paa[k].flag, want[k]) << k;
    }
}

TEST(ParseSeqEstpaa, SelectTopKeepsTheLargestModesInTheWindow)
{
    ParseSeq ps;
    const int n = 10;
    ps.emptypaa(n);
    // Pairs (0, j) with separation j and mode j.
    for (int j = 1; j < n; j++) {
        ps.paa[j].flag = 1;
        ps.paa[j].mode = j;
    }
    EXPECT_EQ(ps.selecttop(100, n, 3, 7), 5);   // more room than pairs: only the window
    for (int j = 1; j < n; j++) EXPECT_EQ(ps.paa[j].flag, j >= 3 && j <= 7) << j;
    EXPECT_EQ(ps.selecttop(2, n, 3, 7), 2);
    for (int j = 1; j < n; j++) EXPECT_EQ(ps.paa[j].flag, j >= 6 && j <= 7) << j;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ps.selecttop(2, n + 1, 3, 7), 0);   // another shape: refused
    testing::internal::GetCapturedStdout();
    ParseSeq empty;
    EXPECT_EQ(empty.selecttop(5, n, 0, 9), 0);
}

TEST(ParseSeqEstpaa, EmptySlotsAndOutOfRangeTables)
{
    trace t = loadtrace(datapath("tm_3znf.pdb"));
    int n = t.n();
    scratchdir dir;
    ParseSeq ps;
    // Empty slot: nothing happens, no file.
    ps.estpaa(t.seq.c_str(), n, "none.txt", 2);
    ps.estpaa(t.seq.c_str(), n, 9, "none.txt");
    ps.estpaa(t.seq.c_str(), n, 9, 5, 8, "none.txt");
    EXPECT_EQ(ps.paa, nullptr);
    EXPECT_EQ(std::fopen("none.txt", "r"), nullptr);

    writelengthfile("lib20.topse", t, 20, 5, threetemplates);
    testing::internal::CaptureStdout();
    ASSERT_EQ(ps.loadfragd(n, 20, 5, "lib20.topse"), 1);
    ps.estpaa(t.seq.c_str(), n, 20, "x.txt");            // l = 20: past the threshold table
    ps.estpaa(t.seq.c_str(), n, 20, 5, 15, "x.txt");     // t = 15: past the divisor table
    ps.estpaa(t.seq.c_str(), n, 20, 5, -1, "x.txt");
    ps.estpaa(t.seq.c_str(), n, 20, 6, 4, "x.txt");      // more fragments than loaded
    ps.estpaa(t.seq.c_str(), n + 3, 20, 5, 4, "x.txt");  // another query length
    ps.estpaa4(t.seq.c_str(), n, 21, "x.txt");
    ps.estpaa3(t.seq.c_str(), n, 0, "x.txt");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.paa, nullptr);
    EXPECT_NE(out.find("outside the threshold table"), std::string::npos) << out;
    EXPECT_NE(out.find("divisor index 15 outside 0..14"), std::string::npos) << out;
    // In range: a 20-residue library, no window shorter than the chain.
    ps.estpaa(t.seq.c_str(), n, 20, 5, 4, "ok.txt");
    EXPECT_EQ(ps.numpaa, n);
    // estpaa3 with minlen above 20 reads no slot: an empty file, all clear.
    ps.estpaa3(t.seq.c_str(), n, 21, "empty.txt");
    EXPECT_EQ(slurp("empty.txt"), "");
    for (int k = 0; k < n * n; k++) EXPECT_EQ(ps.paa[k].flag, 0);
}
