// Backbone hydrogen-bond terms of the main-chain model.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "core/CommonPara.h"
#include "enginefixture.h"

using namespace enginetest;

namespace {

// Works on its own copy of the chain and returns it after ParseSeq::tor2strsg has run on it with a
// null third argument, so the caller's input stays as it was.
std::vector<point3f> completed(std::vector<point3f> m)
{
    ParseSeq ps;
    ps.tor2strsg(m.data(), static_cast<int>(m.size()), nullptr);
    return m;
}

}  // namespace

// Chains of 1 and 5 residues are too short for any helix window, which needs at least 6. The
// letters, partners and energies are preset to non-default values, so the test shows they are all
// reset rather than left alone.
TEST(QuendralHbond, ShortChainsAreResetToCoil)
{
    for (int n : {1, 5}) {
        std::vector<point3f> m = completed(idealhelix(n));
        for (point3f& r : m) {
            r.sshb = 'H';
            r.hbpart[0] = 3;
            r.hbene[1] = 2.0f;
        }
        Quendral q;
        q.setinitialarray(n);
        // Both sums start at -1, so the expected zeros prove the call writes them even when there
        // is nothing to score.
        double h = -1, s = -1;
        EXPECT_EQ(q.energyhbondnhoc2(m.data(), n, &h, &s), 0);
        EXPECT_EQ(h, 0.0);
        EXPECT_EQ(s, 0.0);
        for (point3f& r : m) {
            EXPECT_EQ(r.sshb, 'C');
            EXPECT_EQ(r.hbpart[0], -1);
            EXPECT_EQ(r.hbpartx[1], -1);
            EXPECT_EQ(r.hbene[1], 0.0f);
        }
    }
}

TEST(QuendralHbond, OneHelixWindowMarksFourResidues)
{
    // With n = 6 the window index runs from 1 to n - 5 = 1. Residue 0 and residue 5 lie outside
    // the marked span i..i+3 and stay 'C'.
    const int n = 6;  // exactly one window, i = 1
    std::vector<point3f> m = completed(idealhelix(n));
    Quendral q;
    q.setinitialarray(n);
    double h = 0, s = 0;
    // The four marked residues give -4. The sheet pass has only the pair (1, 4), and it is skipped
    // because residue 1 is marked, so s stays 0.
    EXPECT_EQ(q.energyhbondnhoc2(m.data(), n, &h, &s), -4);
    // A window is kept only when exp(s) > 1e-7, so s exceeds ln(1e-7) ≈ -16.1181. Adding 16.118096
    // therefore makes the window's contribution positive.
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(s, 0.0);
    const char expect[] = "CHHHHC";
    for (int i = 0; i < n; i++) EXPECT_EQ(m[i].sshb, expect[i]) << i;
}

TEST(QuendralHbond, RealChainBookkeeping)
{
    std::vector<point3f> m = completed(loadchain(testdata("eng_1gv0_A.pdb")));
    int n = static_cast<int>(m.size());
    Quendral q;
    q.setinitialarray(n);
    double h = 0, s = 0;
    int r = q.energyhbondnhoc2(m.data(), n, &h, &s);
    int helix = 0, strand = 0, partners = 0;
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        if (m[i].sshb == 'H') {
            helix++;
            // Helical residues never take sheet partners.
            EXPECT_EQ(m[i].hbpart[0], -1);
            EXPECT_EQ(m[i].hbpart[1], -1);
        }
        if (m[i].sshb == 'E') strand++;
        for (int k = 0; k < 2; k++) {
            sum += m[i].hbene[k];
            if (m[i].hbpart[k] == -1) continue;
            partners++;
            EXPECT_GE(m[i].hbpart[k], 0);
            EXPECT_LT(m[i].hbpart[k], n);
            EXPECT_GE(m[i].hbpartx[k], 0);
            // hbpartx holds which of the four donor and acceptor arrangements (0 to 3) made the
            // bond.
            EXPECT_LE(m[i].hbpartx[k], 3);
            EXPECT_GT(m[i].hbene[k], 0.0f);
            // The bound is the scale factor of the sheet energy.
            EXPECT_LE(m[i].hbene[k], 16.118096f);
        }
    }
    // The return counts one per filled partner slot plus one per helix residue. Each residue
    // counts once, however many windows cover it.
    EXPECT_EQ(r, -(partners + helix));
    // Exact equality holds only if the engine adds the slot energies in this same order: residue
    // by residue, slot 0 before slot 1.
    EXPECT_EQ(s, sum);
    // A lactate dehydrogenase chain has both helices and a sheet.
    EXPECT_GT(helix, n / 5);
    EXPECT_GT(strand, n / 10);
    EXPECT_LT(q.energycontinuoushb(m.data(), n), 0);
    // The variant scoring runs the same sheet pass.
    int r2 = q.energyhbondnhoc(m.data(), n, &h, &s);
    EXPECT_LT(r2, 0);
}

TEST(QuendralHbond, LadderScore)
{
    const int n = 12;
    struct {
        const char* what;
        // Each entry encodes the row as first / 2, the slot as first % 2, and the partner residue
        // as second.
        std::vector<std::pair<int, int>> entries;  // (row * 2 + slot, partner)
        // The expected scores equal minus the sum of squared run lengths. A run of five gives -25,
        // a run of three gives -9, five isolated entries give -5, and a run that reaches the last
        // row still counts whole.
        int score;
    } cases[] = {
        {"no partners", {}, 0},
        {"parallel run of five", {{2 * 2 + 0, 7}, {3 * 2 + 1, 8}, {4 * 2 + 0, 9}, {5 * 2 + 1, 10}, {6 * 2 + 0, 11}}, -25},
        {"antiparallel run of three", {{1 * 2 + 1, 9}, {2 * 2 + 0, 8}, {3 * 2 + 1, 7}}, -9},
        {"five unrelated entries", {{0, 5}, {2 * 2 + 1, 11}, {4 * 2, 1}, {6 * 2 + 1, 2}, {9 * 2, 3}}, -5},
        {"entry on the last row", {{11 * 2, 4}}, -1},
        {"run leaving the table", {{9 * 2, 1}, {10 * 2 + 1, 2}, {11 * 2, 3}}, -9},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<point3f> m(n, blankresidue(0, 'A'));
        for (auto& e : c.entries) m[e.first / 2].hbpart[e.first % 2] = e.second;
        Quendral q;
        q.setinitialarray(n);
        EXPECT_EQ(q.energycontinuoushb(m.data(), n), c.score);
    }
}

namespace {

// The hydrogen-bond term written as plainly as possible: every pair visited,
// every bond scored in full. The engine's form skips work (CA prefilters,
// compacted candidate lists, early rejection) and must give the same bonds,
// letters and sums bit for bit.
struct plainhbond {
    BasicFunc bf;

    double dist(const float* a, const float* b)
    {
        double dx = static_cast<double>(a[0]) - b[0], dy = static_cast<double>(a[1]) - b[1],
               dz = static_cast<double>(a[2]) - b[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Returns the angle in degrees between the vectors p1 - p0 and q1 - q0.
    double angle(const float* p1, const float* p0, const float* q1, const float* q0)
    {
        point3d u = bf.setv(static_cast<double>(p1[0]) - p0[0], static_cast<double>(p1[1]) - p0[1],
                            static_cast<double>(p1[2]) - p0[2]);
        point3d v = bf.setv(static_cast<double>(q1[0]) - q0[0], static_cast<double>(q1[1]) - q0[1],
                            static_cast<double>(q1[2]) - q0[2]);
        return bf.angv(u, v) * 180.0 / 3.141592653589793;
    }
    double dihedral(const float* a, const float* b, const float* c, const float* d)
    {
        return bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
    }

    // Works in four passes: reset every residue to coil with no partners, mark helix windows, pair
    // up unmarked residues as sheet bonds, then total the slot energies and the count. The return
    // is minus that count.
    int run(point3f* m, int n, double* helixE, double* sheetE)
    {
        // Residues covered by a kept helix window are flagged here. The sheet pass skips them, and
        // each flagged residue adds one to the count.
        std::vector<int> mark(static_cast<size_t>(n), 0);
        for (int r = 0; r < n; r++) {
            m[r].sshb = 'C';
            m[r].hbpart[0] = m[r].hbpart[1] = m[r].hbpartx[0] = m[r].hbpartx[1] = -1;
            m[r].hbene[0] = m[r].hbene[1] = 0.0f;
        }
        double hsum = 0.0;
        // A window at i reads residues i-1 through i+4, which bounds i to the range 1..n-5 and
        // needs n >= 6.
        for (int i = 1; n >= 6 && i <= n - 5; i++) {
            // The CA prefilters come first. Writing each test as !(...) also rejects a NaN
            // distance.
            if (!(dist(m[i].ptca, m[i + 3].ptca) <= 6.6)) continue;
            double c12 = dist(m[i + 1].ptca, m[i + 2].ptca);
            if (!(c12 >= 3.4 && c12 <= 4.2)) continue;
            double f0 = dist(m[i - 1].ptca, m[i + 2].ptca);
            double f[2][4];
            bool ok = true;
            // Bond k = 0 is from the H of residue i+3 to the O of residue i; bond k = 1 comes from
            // residue i+4. Each bond is checked on its H–O distance, its C–O…H angle, its angle at
            // H and its N–H–O–C dihedral, each against its own window. The loop stops at the first
            // failure.
            for (int k = 0; k < 2 && ok; k++) {
                const point3f& dn = m[i + 3 + k];
                f[k][0] = dist(dn.pth, m[i].pto);
                f[k][1] = angle(m[i].ptc, m[i].pto, dn.pth, m[i].pto);
                f[k][2] = angle(dn.pth, m[i].pto, dn.pth, dn.ptn);
                f[k][3] = dihedral(dn.ptn, dn.pth, m[i].pto, m[i].ptc);
                ok = f[k][0] >= 1.6 && f[k][0] < 5.0;
                if (k == 0) ok = ok && f[0][1] >= 70 && f[0][1] <= 140 && f[0][3] >= 120 && f[0][3] <= 280;
                if (k == 1)
                    ok = ok && f[1][1] >= 100 && f[1][1] <= 170 && f[1][2] >= 100 && f[1][3] >= 100 &&
                         f[1][3] <= 230;
            }
            if (!ok) continue;
            // The window score adds squared-Gaussian terms: one for CA(i-1)–CA(i+2), then the
            // eight bond features using rows 0 and 1 of the std and mean tables.
            double s = bf.squgaussian(f0, 0.3676, 5.2172);
            for (int k = 0; k < 2; k++)
                for (int c = 0; c < 4; c++) s += bf.squgaussian(f[k][c], nhocstdval[k][c], nhocmeanval[k][c]);
            if (!(std::exp(s) > 1e-7)) continue;
            // log(exp(s)) is not always bit-equal to s, and the sums are compared with exact
            // equality.
            hsum += std::log(std::exp(s)) + 16.118096;
            for (int k = i; k <= i + 3; k++) {
                mark[static_cast<size_t>(k)] = 1;
                m[k].sshb = 'H';
            }
        }
        // The pairs are i < j with j >= i+3. Residues i-1 and j+1 are both read, which keeps j <=
        // n-2.
        for (int i = 1; n >= 6 && i <= n - 5; i++)
            for (int j = i + 3; j <= n - 2; j++) {
                if (mark[static_cast<size_t>(i)] || mark[static_cast<size_t>(j)]) continue;
                if (!(dist(m[i].ptca, m[j].ptca) <= 8.0)) continue;
                // There are four arrangements, each with two N–H donors and two O acceptors. The
                // one with the smallest sum of its two N–O distances wins; because the comparison
                // is strict, a tie keeps the lower kind.
                const int don[4][2] = {{j, i + 1}, {i, j + 1}, {j + 1, i + 1}, {j, i}};
                const int acc[4][2] = {{i - 1, j}, {j - 1, i}, {i - 1, j - 1}, {i, j}};
                int kind = 0;
                double best = 0.0;
                for (int k = 0; k < 4; k++) {
                    double sum = dist(m[don[k][0]].ptn, m[acc[k][0]].pto) + dist(m[don[k][1]].ptn, m[acc[k][1]].pto);
                    if (k == 0 || sum < best) kind = k, best = sum;
                }
                if (!(dist(m[don[kind][0]].ptn, m[acc[kind][0]].pto) <= 6.8 &&
                      dist(m[don[kind][1]].ptn, m[acc[kind][1]].pto) <= 6.8))
                    continue;
                // Kinds 0..3 use rows 2..5 of the std and mean tables.
                int row = kind + 2;
                double s = 0.0;
                for (int b = 0; b < 2; b++) {
                    const point3f& dn = m[don[kind][b]];
                    const point3f& ac = m[acc[kind][b]];
                    s += bf.squgaussian(dist(dn.pth, ac.pto), nhocstdval[row][0], nhocmeanval[row][0]);
                    s += bf.squgaussian(angle(ac.ptc, ac.pto, dn.pth, ac.pto), nhocstdval[row][1], nhocmeanval[row][1]);
                    s += bf.squgaussian(angle(dn.pth, ac.pto, dn.pth, dn.ptn), nhocstdval[row][2], nhocmeanval[row][2]);
                }
                // ln(5e-9) ≈ -19.1138 and ln(1e-9) ≈ -20.7233, so passing the threshold keeps the
                // log term above about -off. The scaled energy e is then positive, and it reaches
                // 16.118096 when the log term is 0.
                double thr = kind <= 1 ? 5e-9 : 1e-9, off = kind <= 1 ? 19.113828 : 20.723266;
                if (!(std::exp(s) > thr)) continue;
                double e = 16.118096 * (off + std::log(std::exp(s))) / off;
                // The slots for (i, j) are kind 0 → (0, 1), kind 1 → (1, 0), kind 2 → (0, 0) and
                // kind 3 → (1, 1).
                int slot[2] = {(kind == 0 || kind == 2) ? 0 : 1, (kind == 1 || kind == 2) ? 0 : 1};
                int who[2] = {i, j};
                for (int w = 0; w < 2; w++) {
                    point3f& x = m[who[w]];
                    int s0 = slot[w];
                    // A residue keeps only its strongest bond per slot. When a bond is replaced
                    // and the old partner points back through the opposite slot, that back link is
                    // cleared, and the old partner drops to 'C' if it has no other partner.
                    if (!(e > x.hbene[s0])) continue;
                    x.hbene[s0] = static_cast<float>(e);
                    int p = x.hbpart[s0];
                    if (p > 0 && m[p].hbpart[1 - s0] == who[w]) {
                        m[p].hbene[1 - s0] = 0.0f;
                        m[p].hbpart[1 - s0] = -1;
                        if (m[p].hbpart[s0] == -1) m[p].sshb = 'C';
                    }
                    x.hbpart[s0] = who[1 - w];
                    x.hbpartx[s0] = kind;
                    // Both residues become 'E' as soon as either side takes the bond.
                    m[i].sshb = m[j].sshb = 'E';
                }
            }
        double ssum = 0.0;
        int count = 0;
        for (int r = 0; r < n; r++) {
            ssum += m[r].hbene[0];
            ssum += m[r].hbene[1];
            count += (m[r].hbpart[0] != -1) + (m[r].hbpart[1] != -1) + mark[static_cast<size_t>(r)];
        }
        *helixE = hsum;
        *sheetE = ssum;
        return -count;
    }
};

// Runs the engine on m and the plain form on an identical copy. It compares the return value and
// both sums exactly, then counts every residue whose letter, partner, kind or energy differs.
void expectsamehbond(std::vector<point3f> m)
{
    int n = static_cast<int>(m.size());
    std::vector<point3f> p = m;
    Quendral q;
    q.setinitialarray(n);
    double h1, s1, h2, s2;
    int r1 = q.energyhbondnhoc2(m.data(), n, &h1, &s1);
    plainhbond plain;
    int r2 = plain.run(p.data(), n, &h2, &s2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(s1, s2);
    int diff = 0;
    for (int i = 0; i < n; i++) {
        diff += m[i].sshb != p[i].sshb;
        for (int k = 0; k < 2; k++)
            diff += (m[i].hbpart[k] != p[i].hbpart[k]) + (m[i].hbpartx[k] != p[i].hbpartx[k]) +
                    (m[i].hbene[k] != p[i].hbene[k]);
    }
    EXPECT_EQ(diff, 0);
}

}  // namespace

TEST(QuendralHbond, EqualsThePlainFormOnRealChainsAndPerturbations)
{
    // A single seeded generator serves all three chains, so each later perturbation depends on the
    // draws made before it.
    std::mt19937 rng(5);
    for (const char* name : {"eng_d1crj.pdb", "eng_1gv0_A.pdb", "1taw_A.pdb"}) {
        SCOPED_TRACE(name);
        std::vector<point3f> m = completed(loadchain(testdata(name)));
        expectsamehbond(m);
        for (double scale : {0.2, 0.6}) {
            std::vector<point3f> x = m;
            std::normal_distribution<double> g(0.0, scale);
            // The N, CA, C, O and H atoms each get independent Gaussian noise, and the chain is
            // not rebuilt. The hydrogens therefore no longer sit where a completed chain would put
            // them.
            for (point3f& r : x)
                for (float* a : {r.ptca, r.ptn, r.ptc, r.pto, r.pth})
                    for (int k = 0; k < 3; k++) a[k] = static_cast<float>(a[k] + g(rng));
            expectsamehbond(x);
        }
    }
}

namespace {

// The stored mkdssp letters of eng_1gv0_A.pdb (the last line of the file).
std::string storeddssp()
{
    // If the file is missing, the loop never runs and the result is empty, which the size
    // assertion in the test then catches.
    std::ifstream f(testdata("eng_1gv0_A.dssp.txt"));
    std::string line, last;
    while (std::getline(f, line))
        if (!line.empty() && line[0] != '#') last = line;
    return last;
}

// Counted per residue: dsspH is the residues DSSP calls 'H', foundH those of them the engine also
// calls 'H', engH the engine's 'H' residues, and engHinhelix those of them in any DSSP helix (H, G
// or I). The strand counts follow the same pattern, with E and B as the DSSP strand letters.
struct ssagreement {
    int dsspH = 0, foundH = 0, engH = 0, engHinhelix = 0;
    int dsspE = 0, foundE = 0, engE = 0, engEinstrand = 0;
};

ssagreement compare(const std::string& dssp, const std::vector<point3f>& m)
{
    ssagreement a;
    for (size_t i = 0; i < m.size() && i < dssp.size(); i++) {
        char d = dssp[i], e = m[i].sshb;
        bool helix = d == 'H' || d == 'G' || d == 'I', strand = d == 'E' || d == 'B';
        if (d == 'H') a.dsspH++, a.foundH += e == 'H';
        if (e == 'H') a.engH++, a.engHinhelix += helix;
        if (d == 'E') a.dsspE++, a.foundE += e == 'E';
        if (e == 'E') a.engE++, a.engEinstrand += strand;
    }
    return a;
}

// Runs mkdssp on a copy of the chain with the header lines it needs; returns
// the letters, or an empty string when it cannot run.
std::string runmkdssp()
{
    std::string dir = REFINE_BINDIR;
    std::string in = dir + "/eng_dssp_in.pdb", out = dir + "/eng_dssp_out.dssp";
    {
        std::ifstream src(testdata("eng_1gv0_A.pdb"));
        std::ofstream dst(in);
        // mkdssp is given a HEADER and a CRYST1 record first; only ATOM, TER and END records are
        // copied after them.
        dst << "HEADER    OXIDOREDUCTASE                          01-JAN-00   1GV0              \n";
        dst << "CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1          \n";
        std::string line;
        while (std::getline(src, line))
            if (line.rfind("ATOM", 0) == 0 || line.rfind("TER", 0) == 0 || line.rfind("END", 0) == 0)
                dst << line << "\n";
    }
    // The old output is removed so that a run which exits cleanly without writing cannot be read
    // from a leftover file.
    std::remove(out.c_str());
    pid_t pid = fork();
    // The child sends stderr to /dev/null and execs mkdssp. If the exec fails, _exit(127) leaves
    // without running the parent's exit handlers, and the non-zero status makes the parent return
    // "".
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        execl("/usr/bin/mkdssp", "mkdssp", "--output-format", "dssp", in.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait, a signal or a non-zero exit status all give an empty string.
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    std::ifstream f(out);
    std::string line, letters;
    bool body = false;
    while (std::getline(f, line)) {
        if (line.rfind("  #  RESIDUE", 0) == 0) {
            body = true;
            continue;
        }
        // Residue lines follow the "  #  RESIDUE" header. A '!' in column 13 marks a chain-break
        // line and is skipped. The structure letter sits in column 16, and a blank there is stored
        // as '-'.
        if (!body || line.size() < 17 || line[13] == '!') continue;
        letters += line[16] == ' ' ? '-' : line[16];
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return letters;
}

}  // namespace

// The helix and strand letters of the H-bond term against the secondary
// structure that mkdssp assigns to the same chain.
TEST(QuendralHbond, LettersAgreeWithDssp)
{
    std::string dssp = storeddssp();
    std::vector<point3f> m = loadchain(testdata("eng_1gv0_A.pdb"));
    ASSERT_EQ(dssp.size(), m.size());
    wiredengine w(static_cast<int>(m.size()));
    w.q->ps.tor2strsg(m.data(), static_cast<int>(m.size()), w.q->sgpos);
    double h, s;
    w.q->energyhbondnhoc2(m.data(), static_cast<int>(m.size()), &h, &s);
    ssagreement a = compare(dssp, m);
    // These guards make sure the stored letters hold enough helix and strand for the ratios below
    // to mean something.
    ASSERT_GT(a.dsspH, 100);
    ASSERT_GT(a.dsspE, 50);
    // The checks require that 95% of DSSP 'H' residues are found, that 95% of engine 'H' residues
    // lie in a DSSP helix, that 75% of DSSP 'E' residues are found, and that 90% of engine 'E'
    // residues lie in a DSSP strand.
    EXPECT_GE(a.foundH, 0.95 * a.dsspH);
    EXPECT_GE(a.engHinhelix, 0.95 * a.engH);
    EXPECT_GE(a.foundE, 0.75 * a.dsspE);
    EXPECT_GE(a.engEinstrand, 0.9 * a.engE);
}

TEST(QuendralHbond, StoredDsspLettersMatchMkdssp)
{
    // The test is skipped, not failed, when mkdssp is absent or cannot run.
    if (access("/usr/bin/mkdssp", X_OK) != 0) GTEST_SKIP() << "mkdssp not installed";
    std::string fresh = runmkdssp();
    if (fresh.empty()) GTEST_SKIP() << "mkdssp did not run";
    EXPECT_EQ(fresh, storeddssp());
}
