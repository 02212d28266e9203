// Main-chain Monte Carlo moves: what a rejected move leaves behind, what an
// accepted move changes, the strict acceptance test, moves that give up, and
// every move on chains of 1 to 10 residues.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Quendral_mc_fixture.h"
#include "core/CommonPara.h"

using namespace mctest;

namespace {

const double inf = std::numeric_limits<double>::infinity();

struct mcsetup {
    flattables tables;
    std::vector<point3f> ref;
    std::vector<point3f> model;
    Quendral q;
    double e = 0;
    mcsetup(int n, double noise, unsigned seed = 7) {
        ref = makechain(n);
        model = makechain(n, noise, seed);
        setupengine(q, ref, tables);
        e = q.calcrmsdenergy(model.data(), n);
    }
    int n() const { return static_cast<int>(model.size()); }
};

// Calls move until it is accepted (ecur = +inf accepts every scored trial);
// false when it gave up every time.
bool forceaccept(mcsetup& s, movefn fn, int tries = 400) {
    for (int t = 0; t < tries; t++) {
        double enew = 0;
        if ((s.q.*fn)(s.model.data(), s.n(), inf, &enew)) return true;
    }
    return false;
}

bool sameval(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Internal coordinates that differ between two chains: {residue, field}, with
// field 0-2 tor, 3-5 leng, 6-8 angl.
std::vector<std::pair<int, int>> changedinternal(const std::vector<point3f>& a,
                                                 const std::vector<point3f>& b) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < a.size(); i++)
        for (int k = 0; k < 3; k++) {
            if (!sameval(a[i].tor[k], b[i].tor[k])) out.push_back({(int)i, k});
            if (!sameval(a[i].leng[k], b[i].leng[k])) out.push_back({(int)i, 3 + k});
            if (!sameval(a[i].angl[k], b[i].angl[k])) out.push_back({(int)i, 6 + k});
        }
    return out;
}

// Largest change of a bond length measured from the coordinates.
double maxlengthchange(const std::vector<point3f>& a, const std::vector<point3f>& b) {
    std::vector<point3f> ma = a, mb = b;
    ParseSeq ps;
    ps.str2tor(ma.data(), (int)ma.size(), 3);
    ps.str2tor(mb.data(), (int)mb.size(), 3);
    double worst = 0;
    for (size_t i = 1; i < a.size(); i++)
        for (int k = 0; k < 3; k++) worst = std::max(worst, (double)std::fabs(ma[i].leng[k] - mb[i].leng[k]));
    return worst;
}

// Backbone atoms (N, CA, C) that moved: residue indices, one entry per atom.
std::vector<int> movedatoms(const std::vector<point3f>& a, const std::vector<point3f>& b) {
    std::vector<int> out;
    for (size_t i = 0; i < a.size(); i++) {
        if (std::memcmp(a[i].ptn, b[i].ptn, 12) != 0) out.push_back((int)i);
        if (std::memcmp(a[i].ptca, b[i].ptca, 12) != 0) out.push_back((int)i);
        if (std::memcmp(a[i].ptc, b[i].ptc, 12) != 0) out.push_back((int)i);
    }
    return out;
}

// Residues >= 1 whose internal coordinates changed by more than tol.
std::vector<int> changedresidues(const std::vector<point3f>& a, const std::vector<point3f>& b,
                                 double tol) {
    std::vector<int> out;
    for (size_t i = 1; i < a.size(); i++) {
        bool changed = false;
        for (int k = 0; k < 3; k++) {
            double dt = std::fabs(a[i].tor[k] - b[i].tor[k]);
            dt = std::min(dt, 360 - dt);
            changed = changed || dt > tol || std::fabs(a[i].leng[k] - b[i].leng[k]) > tol ||
                      std::fabs(a[i].angl[k] - b[i].angl[k]) > tol;
        }
        if (changed) out.push_back((int)i);
    }
    return out;
}

}  // namespace

TEST(QuendralMoves, RejectedMoveRestoresModelAndSlotsBitwise) {
    for (const namedmove& mv : allmoves()) {
        SCOPED_TRACE(mv.name);
        mcsetup s(30, 25.0);
        seedstream(4242);
        for (int call = 0; call < 40; call++) {
            snapshot before(s.q, s.model.data(), s.n());
            double enew = 12345.0;
            // No trial can fall below -inf: every move is rejected.
            int acc = (s.q.*mv.fn)(s.model.data(), s.n(), -inf, &enew);
            ASSERT_EQ(acc, 0);
            ASSERT_TRUE(before.samemodel(s.model.data())) << "call " << call;
            ASSERT_TRUE(before.sameslots(s.q)) << "call " << call;
        }
    }
}

TEST(QuendralMoves, EqualEnergyIsRejectedAndLowerIsKept) {
    mcsetup s(30, 25.0);
    // Find a draw for which the angle move scores a trial.
    double etrial = 0;
    int32_t seed = 1;
    for (;; seed++) {
        ASSERT_LT(seed, 200);
        seedstream(seed);
        double enew = std::nan("");
        s.q.movementang(s.model.data(), s.n(), -inf, &enew);
        if (!std::isnan(enew)) {
            etrial = enew;
            break;
        }
    }
    // The same draws give the same trial: equal to ecur is a rejection ...
    std::vector<point3f> before = s.model;
    seedstream(seed);
    double enew = 0;
    EXPECT_EQ(s.q.movementang(s.model.data(), s.n(), etrial, &enew), 0);
    EXPECT_EQ(enew, etrial);
    EXPECT_EQ(std::memcmp(before.data(), s.model.data(), before.size() * sizeof(point3f)), 0);
    // ... and the smallest step above it accepts the same trial.
    seedstream(seed);
    EXPECT_EQ(s.q.movementang(s.model.data(), s.n(), std::nextafter(etrial, inf), &enew), 1);
    EXPECT_EQ(enew, etrial);
    EXPECT_EQ(s.q.movestat[Quendral::msang][0] + s.q.movestat[Quendral::msang + 1][0] +
                  s.q.movestat[Quendral::msang + 2][0],
              1);
}

TEST(QuendralMoves, InternalMovesChangeOnlyTheirCoordinate) {
    struct moveCase {
        const char* name;
        movefn fn;
        int fields;     // bit mask of fields allowed to change (0-2 tor, 3-5 leng, 6-8 angl)
        int maxcount;   // at most this many entries change
        bool lengths;   // bond lengths may change
    };
    const moveCase cases[] = {
        {"ome", &Quendral::movementome, 1 << 1, 1, false},
        {"phi", &Quendral::movementphi, 1 << 2, 1, false},
        {"psi", &Quendral::movementpsi, 1 << 0, 1, false},
        {"tor", &Quendral::movementtor, (1 << 0) | (1 << 2), 2, false},
        {"len", &Quendral::movementlen, 7 << 3, 1, true},
        {"ang", &Quendral::movementang, 7 << 6, 1, false},
    };
    for (const moveCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 5; round++) {
            mcsetup s(25, 10.0, 11 + round);
            seedstream(900 + round);
            std::vector<point3f> before = s.model;
            ASSERT_TRUE(forceaccept(s, c.fn));
            auto changed = changedinternal(before, s.model);
            ASSERT_GE(changed.size(), 1u);
            ASSERT_LE((int)changed.size(), c.maxcount);
            for (auto& ch : changed) EXPECT_TRUE(c.fields & (1 << ch.second)) << "field " << ch.second;
            if (std::string(c.name) == "tor" && changed.size() == 2) {
                // phi of residue i and psi of residue i (tor[0] of i+1).
                EXPECT_EQ(changed[0].second, 2);
                EXPECT_EQ(changed[1].first, changed[0].first + 1);
            }
            if (!c.lengths) {
                EXPECT_LT(maxlengthchange(before, s.model), 2e-3);
            }
        }
    }
}

TEST(QuendralMoves, OmegaStaysNearTrans) {
    mcsetup s(20, 10.0);
    seedstream(77);
    for (int t = 0; t < 200; t++) {
        double enew = 0;
        s.q.movementome(s.model.data(), s.n(), inf, &enew);
        for (const point3f& r : s.model) {
            ASSERT_TRUE(r.tor[1] >= 170 && r.tor[1] <= 190) << r.tor[1];
        }
    }
}

TEST(QuendralMoves, CartesianMovesTouchOnlyTheirWindow) {
    struct moveCase {
        const char* name;
        movefn fn;
        int maxspan;  // span of residues whose internal coordinates may change
    };
    const moveCase cases[] = {
        {"rot", &Quendral::movementrot, 22}, {"rub", &Quendral::movementrub, 4},
        {"sft", &Quendral::movementsft, 28}, {"tra", &Quendral::movementtra, 28},
        {"lmp", &Quendral::movementlmp, 10},
    };
    for (const moveCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 4; round++) {
            mcsetup s(40, 10.0, 21 + round);
            seedstream(300 + round);
            std::vector<point3f> before = s.model;
            ASSERT_TRUE(forceaccept(s, c.fn, 2000));
            auto res = changedresidues(before, s.model, 1e-3);
            ASSERT_FALSE(res.empty());
            EXPECT_LE(res.back() - res.front() + 1, c.maxspan);
        }
    }
}

TEST(QuendralMoves, PosMovesOneAtomOffResidueZero) {
    mcsetup s(15, 10.0);
    seedstream(55);
    for (int round = 0; round < 10; round++) {
        std::vector<point3f> before = s.model;
        ASSERT_TRUE(forceaccept(s, &Quendral::movementpos));
        auto moved = movedatoms(before, s.model);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_GE(moved[0], 1);
    }
}

TEST(QuendralMoves, LmpDisplacesOneWindowAndKeepsItsAnchors) {
    mcsetup s(30, 10.0);
    seedstream(66);
    for (int round = 0; round < 6; round++) {
        std::vector<point3f> before = s.model;
        ASSERT_TRUE(forceaccept(s, &Quendral::movementlmp, 2000));
        auto moved = movedatoms(before, s.model);
        ASSERT_FALSE(moved.empty());
        // Residues start..end-1 move (w <= 7); residue 0 and the anchors stay.
        EXPECT_GE(moved.front(), 1);
        EXPECT_LE(moved.back() - moved.front() + 1, 7);
        EXPECT_LE(moved.back(), s.n() - 2);
    }
}

TEST(QuendralMoves, HelixGrowsByOneResidueWithIdealTorsions) {
    for (int round = 0; round < 8; round++) {
        mcsetup s(30, 5.0, 31 + round);
        for (point3f& r : s.model) r.sshb = 'C';
        for (int i = 10; i <= 15; i++) s.model[i].sshb = 'H';
        seedstream(500 + round);
        std::vector<point3f> before = s.model;
        ASSERT_TRUE(forceaccept(s, &Quendral::movementhel));
        // Either residue 16 joined at the C-terminal end (its own torsions set)
        // or residue 9 at the N-terminal end (torsions held by residue 10).
        auto near = [](float a, double b) {
            double d = std::fabs(a - b);
            return std::min(d, 360 - d) < 0.05;
        };
        const point3f& c16 = s.model[16];
        const point3f& c10 = s.model[10];
        bool cterm = near(c16.tor[2], 2 * torideal[0][c16.aaind][0] + 1) && near(c16.tor[1], 180) &&
                     near(c16.tor[0], 2 * torideal[0][s.model[15].aaind][1] + 1);
        bool nterm = near(c10.tor[2], 2 * torideal[0][c10.aaind][0] + 1) && near(c10.tor[1], 180) &&
                     near(c10.tor[0], 2 * torideal[0][s.model[9].aaind][1] + 1);
        EXPECT_TRUE(cterm || nterm);
        auto moved = movedatoms(before, s.model);
        ASSERT_FALSE(moved.empty());
        if (cterm && !nterm) {
            EXPECT_GE(moved.front(), 16);
        }
        if (nterm && !cterm) {
            EXPECT_LE(moved.back(), 9);
        }
    }
}

TEST(QuendralMoves, HelixMoveGivesUpWithoutHelix) {
    mcsetup s(20, 5.0);
    for (point3f& r : s.model) r.sshb = 'C';
    seedstream(8);
    double enew = 777.0;
    for (int t = 0; t < 20; t++) EXPECT_EQ(s.q.movementhel(s.model.data(), s.n(), inf, &enew), 0);
    EXPECT_EQ(enew, 777.0);
    EXPECT_EQ(s.q.movestat[Quendral::mshel][1], 20);
}

TEST(QuendralMoves, MovesGiveUpWithoutScoring) {
    // Omega far from trans: no step of +-8 degrees reaches [170, 190].
    {
        std::vector<point3f> m = makechain(12);
        for (point3f& r : m) r.tor[1] = 161.5f;
        ParseSeq ps;
        ps.tor2str(m.data(), 12, 3);
        flattables t;
        Quendral q;
        setupengine(q, m, t);
        q.calcrmsdenergy(m.data(), 12);
        for (point3f& r : m) r.sshb = 'C';
        seedstream(3);
        for (int k = 0; k < 50; k++) {
            double enew = 555.0;
            EXPECT_EQ(q.movementome(m.data(), 12, inf, &enew), 0);
            EXPECT_EQ(enew, 555.0);
        }
        EXPECT_EQ(q.movestat[Quendral::msome][1], 50);
    }
    // Sampling tables not loaded: phi, psi and tor give up.
    {
        mcsetup s(12, 5.0);
        s.q.tordis = nullptr;
        for (int g = 0; g < 8; g++)
            for (int a = 0; a < 20; a++) s.q.phipsiprob[g][a] = nullptr;
        seedstream(4);
        for (movefn fn : {&Quendral::movementphi, &Quendral::movementpsi, &Quendral::movementtor}) {
            for (int k = 0; k < 30; k++) {
                double enew = 555.0;
                EXPECT_EQ((s.q.*fn)(s.model.data(), s.n(), inf, &enew), 0);
                EXPECT_EQ(enew, 555.0);
            }
        }
    }
    // phi, psi and tor never act on a chain end: two residues never score.
    {
        mcsetup s(2, 5.0);
        seedstream(5);
        for (movefn fn : {&Quendral::movementphi, &Quendral::movementpsi, &Quendral::movementtor}) {
            double enew = 555.0;
            for (int k = 0; k < 30; k++) EXPECT_EQ((s.q.*fn)(s.model.data(), 2, inf, &enew), 0);
            EXPECT_EQ(enew, 555.0);
        }
    }
}

// Position distribution of one kind: exclusive running sums of the weights.
static void forcekind(Quendral& q, int n, int kind, const std::vector<double>& w) {
    double sum = 0;
    for (double x : w) sum += x;
    double run = 0;
    for (int i = 0; i < n; i++) {
        q.termval[kind][i] = run / sum;
        run += w[i];
    }
    q.termnum[20 + kind] = 10 * n;
}

TEST(QuendralMoves, EveryMoveOnShortChainsStaysInside) {
    // Trials scored per move over all lengths: every move must get that far.
    std::vector<int> scored(allmoves().size(), 0);
    for (int n = 1; n <= 10; n++) {
        for (size_t m = 0; m < allmoves().size(); m++) {
            const namedmove& mv = allmoves()[m];
            SCOPED_TRACE(std::string(mv.name) + " n=" + std::to_string(n));
            mcsetup s(n, 20.0, 100 + n);
            seedstream(1000 + n);
            // Natural slots, half of the calls accepting every scored trial.
            for (int k = 0; k < 60; k++) {
                double enew = 0;
                enew = std::nan("");
                (s.q.*mv.fn)(s.model.data(), n, (k % 2) ? inf : s.e, &enew);
                scored[m] += !std::isnan(enew);
                // Every third call with a helix letter run in the middle.
                for (int i = 0; i < n; i++)
                    s.model[i].sshb = (k % 3 == 0 && i >= n / 3 && i < 2 * n / 3) ? 'H' : 'C';
            }
            // Violation branches forced, with all weight spread, on the first
            // residue and on the last residue.
            for (int shape = 0; shape < 3; shape++) {
                for (int k = 0; k < 30; k++) {
                    std::vector<double> w(n, shape == 0 ? 1.0 : 0.0);
                    if (shape == 1) w[0] = 1;
                    if (shape == 2) w[n - 1] = 1;
                    for (int kind = 0; kind <= 10; kind++) forcekind(s.q, n, kind, w);
                    double enew = std::nan("");
                    (s.q.*mv.fn)(s.model.data(), n, inf, &enew);
                    scored[m] += !std::isnan(enew);
                }
            }
            for (const point3f& r : s.model)
                for (int c = 0; c < 3; c++) ASSERT_TRUE(std::isfinite(r.ptca[c]));
        }
    }
    for (size_t m = 0; m < scored.size(); m++) EXPECT_GT(scored[m], 0) << allmoves()[m].name;
}

TEST(QuendralMoves, TorsionDrawsTakeTheCellHoldingTheDraw) {
    // All the weight in one cell: running sums 0 before it, 1 from it on.
    const int phicell = 100, psicell = 200, bin = 77;
    std::vector<double> joint(360 * 360, 0.0), single(360, 0.0);
    for (int k = phicell * 360 + psicell; k < 360 * 360; k++) joint[k] = 1.0;
    joint.back() = 1.01;
    for (int k = bin; k < 360; k++) single[k] = 1.0;
    mcsetup s(20, 10.0);
    s.q.tordis = joint.data();
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) s.q.phipsiprob[g][a] = single.data();
    seedstream(12);
    int seen = 0;
    for (int round = 0; round < 5; round++) {
        std::vector<point3f> before = s.model;
        ASSERT_TRUE(forceaccept(s, &Quendral::movementtor));
        // A residue already holding the cell's values does not change.
        for (auto& ch : changedinternal(before, s.model)) {
            ASSERT_TRUE(ch.second == 0 || ch.second == 2);
            EXPECT_EQ(s.model[ch.first].tor[ch.second], ch.second == 2 ? phicell + 0.5f : psicell + 0.5f);
            seen++;
        }
    }
    EXPECT_GE(seen, 4);
    for (movefn fn : {&Quendral::movementphi, &Quendral::movementpsi}) {
        std::vector<point3f> before = s.model;
        ASSERT_TRUE(forceaccept(s, fn));
        auto changed = changedinternal(before, s.model);
        ASSERT_LE(changed.size(), 1u);
        for (auto& ch : changed) EXPECT_EQ(s.model[ch.first].tor[ch.second], bin + 0.5f);
    }
}

TEST(QuendralMoves, ShiftGivesUpAfter300TriesWhenCoilOnlyAtTheEnds) {
    const int n = 30;
    mcsetup s(n, 5.0);
    for (int i = 0; i < n; i++) s.model[i].sshb = (i >= 3 && i <= n - 4) ? 'H' : 'C';
    s.q.termnum[28] = 0;  // no violations: uniform segments only
    for (movefn fn : {&Quendral::movementsft, &Quendral::movementtra}) {
        seedstream(21);
        double enew = 555.0;
        EXPECT_EQ((s.q.*fn)(s.model.data(), n, inf, &enew), 0);
        EXPECT_EQ(enew, 555.0);
        double next = Random();
        // Each try draws the length and the start: 600 draws in all.
        seedstream(21);
        for (int k = 0; k < 600; k++) Random();
        EXPECT_EQ(next, Random());
    }
    EXPECT_EQ(s.q.movestat[Quendral::mssft][1], 2);
}

// ---- the random stream: which draws a move takes, in which order ----

namespace {

// The draws a call will see, recorded ahead from the same seed, and a cursor
// that walks them in the order the moves take them.
struct drawlog {
    std::vector<double> u;
    size_t next = 0;
    // Seeds are spread out: the first draw of a small seed is tiny.
    explicit drawlog(int32_t seed, size_t count = 20000) : u(count) {
        seed = 12345 + seed * 104729;
        seedstream(seed);
        for (double& x : u) x = Random();
        seedstream(seed);
    }
    double take() { return u.at(next++); }
    // The move consumed exactly the draws taken so far.
    bool consumedall() const { return Random() == u.at(next); }
};

// Residue choice with position kind `kind`: the violation branch when the
// kind has a count and the draw falls below count / n + 0.1 (real division),
// else a uniform residue (1..n-1 with firstres) that a helix or strand
// residue keeps only with a further draw of at most 0.1. -1: give up.
int expectedresidue(Quendral& q, const point3f* m, int n, int kind, bool firstres,
                    drawlog& d) {
    int c = q.termnum[20 + kind];
    if (c >= 1 && d.take() < (double)c / n + 0.1)
        return q.bf.posinarray(q.termval[kind].data(), n, d.take());
    int i = firstres ? (int)(d.take() * (n - 1)) + 1 : (int)(d.take() * n);
    if (m[i].sshb != 'C' && d.take() > 0.1) return -1;
    return i;
}

// Position distributions of every kind set to weights on three residues,
// each kind with count c (0: no violations, uniform branch only).
void setkinds(Quendral& q, int n, int c) {
    std::vector<double> w(static_cast<size_t>(n), 0.0);
    w[3] = 1;
    w[9] = 2;
    w[n - 2] = 1;
    for (int kind = 0; kind <= 10; kind++) {
        double run = 0;
        for (int i = 0; i < n; i++) {
            q.termval[kind][i] = run / 4;
            run += w[static_cast<size_t>(i)];
        }
        q.termnum[20 + kind] = c;
    }
}

}  // namespace

TEST(QuendralMoves, InternalMovesTakeTheirDrawsInOrder) {
    // Means and half-widths of the windows the length and angle moves sample.
    const double lenwin[3][2] = {{1.336, 0.092}, {1.459, 0.08}, {1.525, 0.104}};
    const double angwin[3][2] = {{117.2, 8.8}, {121.7, 10.0}, {111.0, 10.8}};
    const int n = 20;
    for (const char* name : {"ang", "len", "ome", "phi", "psi", "tor", "pos"}) {
        SCOPED_TRACE(name);
        std::string mv = name;
        mcsetup s(n, 8.0);
        int scored = 0, gaveup = 0;
        for (int32_t seed = 1; seed <= 120; seed++) {
            SCOPED_TRACE(seed);
            // Residues 6..12 helical; counts 0 (uniform branch) on even
            // seeds, 3 of 20 on odd ones: the violation branch then runs for
            // draws below 0.25, which integer division (3 / 20 = 0) would miss.
            for (int i = 0; i < n; i++) s.model[i].sshb = (i >= 6 && i <= 12) ? 'H' : 'C';
            setkinds(s.q, n, (seed % 2) ? 3 : 0);
            std::vector<point3f> before = s.model;
            drawlog d(seed);
            double enew = 555.0;
            int acc = 0;
            // Expected residue, coordinate and value; -1 residue: give up.
            int res = -1, field = -1;
            float value = 0;
            if (mv == "ang" || mv == "len") {
                int k = (int)(3 * d.take());
                res = expectedresidue(s.q, before.data(), n, mv == "ang" ? k : 3 + k, false, d);
                if (res >= 0) {
                    const double(*win)[2] = mv == "ang" ? angwin : lenwin;
                    value = (float)(win[k][0] + (2 * d.take() - 1) * win[k][1]);
                    field = (mv == "ang" ? 6 : 3) + k;
                }
                acc = (s.q.*(mv == "ang" ? &Quendral::movementang : &Quendral::movementlen))(
                    s.model.data(), n, inf, &enew);
            } else if (mv == "ome") {
                res = expectedresidue(s.q, before.data(), n, 6, false, d);
                if (res >= 0) {
                    double w = before[res].tor[1] + (16 * d.take() - 8);
                    if (w < 0) w += 360;
                    if (w >= 360) w -= 360;
                    value = (float)w;
                    field = 1;
                    if (value < 170 || value > 190) res = -1;
                }
                acc = s.q.movementome(s.model.data(), n, inf, &enew);
            } else if (mv == "phi" || mv == "psi") {
                res = expectedresidue(s.q, before.data(), n, 7, false, d);
                if (res == 0 || res == n - 1) res = -1;
                if (res >= 0) {
                    value = s.q.bf.findpos2(s.tables.phipsi.data(), 0, 359, d.take()) + 0.5f;
                    if (mv == "psi") res++;
                    field = mv == "phi" ? 2 : 0;
                }
                acc = (s.q.*(mv == "phi" ? &Quendral::movementphi : &Quendral::movementpsi))(
                    s.model.data(), n, inf, &enew);
            } else if (mv == "tor") {
                res = expectedresidue(s.q, before.data(), n, 7, false, d);
                if (res == 0 || res == n - 1) res = -1;
                int x = 0;
                if (res >= 0) {
                    // The cell whose interval (S(k-1), S(k)] holds the draw.
                    double u = d.take();
                    while (s.tables.joint[x] < u) x++;
                }
                acc = s.q.movementtor(s.model.data(), n, inf, &enew);
                if (res >= 0 && acc) {
                    EXPECT_EQ(s.model[res].tor[2], (float)(x / 360 + 0.5));
                    EXPECT_EQ(s.model[res + 1].tor[0], (float)(x % 360 + 0.5));
                }
            } else {  // pos
                res = expectedresidue(s.q, before.data(), n, 8, true, d);
                if (res == 0) res = -1;
                int atom = 0;
                if (res >= 0) {
                    atom = (int)(3 * d.take());
                    for (int k = 0; k < 3; k++) d.take();  // the random vector
                }
                acc = s.q.movementpos(s.model.data(), n, inf, &enew);
                if (res >= 0 && acc) {
                    auto moved = movedatoms(before, s.model);
                    ASSERT_EQ(moved.size(), 1u);
                    EXPECT_EQ(moved[0], res);
                    const float* b = atom == 0 ? before[res].ptn : atom == 1 ? before[res].ptca
                                                                             : before[res].ptc;
                    const float* a = atom == 0 ? s.model[res].ptn
                                               : atom == 1 ? s.model[res].ptca : s.model[res].ptc;
                    double dd = 0;
                    for (int k = 0; k < 3; k++) dd += (a[k] - b[k]) * (a[k] - b[k]);
                    EXPECT_GT(std::sqrt(dd), 0.0);
                    EXPECT_LE(std::sqrt(dd), 0.2 + 1e-4);
                }
            }
            EXPECT_TRUE(d.consumedall());
            if (res < 0) {
                gaveup++;
                EXPECT_EQ(acc, 0);
                EXPECT_EQ(enew, 555.0);
                EXPECT_EQ(std::memcmp(before.data(), s.model.data(), n * sizeof(point3f)), 0);
                continue;
            }
            scored++;
            EXPECT_NE(enew, 555.0);
            ASSERT_EQ(acc, 1);
            if (field >= 0) {
                auto changed = changedinternal(before, s.model);
                ASSERT_LE(changed.size(), 1u);
                const point3f& r = s.model[res];
                float got = field < 3 ? r.tor[field] : field < 6 ? r.leng[field - 3] : r.angl[field - 6];
                EXPECT_EQ(got, value) << "residue " << res << " field " << field;
            }
        }
        EXPECT_GT(scored, 20);
        EXPECT_GT(gaveup, 0);
    }
}

TEST(QuendralMoves, SegmentMovesTakeTheirDrawsInOrder) {
    const int n = 30;
    // rot without rotation or clash counts: segments drawn until they fit,
    // then one angle.
    {
        mcsetup s(n, 8.0);
        for (int32_t seed = 1; seed <= 40; seed++) {
            SCOPED_TRACE(seed);
            setkinds(s.q, n, 0);
            drawlog d(seed);
            int start, end;
            do {
                int len = (int)(20 * d.take());
                start = (int)(d.take() * (n - (len - 1) - 2)) + 1;
                end = start + len - 1;
            } while (start < 1 || end > n - 2);
            d.take();  // the angle
            double enew = 0;
            s.q.movementrot(s.model.data(), n, inf, &enew);
            EXPECT_TRUE(d.consumedall());
        }
    }
    // lmp without violations: window, start, three displacements per residue
    // of the window, then whole repair sweeps of 14 draws per link; the
    // displaced residues start..end-1 are the only ones that move.
    {
        mcsetup s(n, 8.0);
        int accepted = 0;
        for (int32_t seed = 1; seed <= 40; seed++) {
            SCOPED_TRACE(seed);
            setkinds(s.q, n, 0);
            std::vector<point3f> before = s.model;
            drawlog d(seed, 200000);
            int w = (int)(6 * d.take()) + 2;
            int start = (int)(d.take() * (n - w - 1)) + 1;
            size_t fixeddraws = d.next + 12 * static_cast<size_t>(w);
            double enew = 0;
            int acc = s.q.movementlmp(s.model.data(), n, inf, &enew);
            // The next draw tells how many the move took.
            double x = Random();
            size_t used = 0;
            while (fixeddraws + used < d.u.size() && d.u[fixeddraws + used] != x) used++;
            ASSERT_LT(fixeddraws + used, d.u.size());
            EXPECT_GT(used, 0u);
            EXPECT_EQ(used % (14 * static_cast<size_t>(w)), 0u) << used;
            if (!acc) {
                EXPECT_EQ(used, 14u * w * std::min(200 * w, 1000));
                continue;
            }
            accepted++;
            for (int i : movedatoms(before, s.model)) {
                EXPECT_GE(i, start);
                EXPECT_LT(i, start + w);
            }
        }
        EXPECT_GT(accepted, 10);
    }
}

TEST(QuendralMoves, RotationWithEmptySegmentTurnsOnePeptidePlane) {
    // Rotation counts 1 of 6 on residue 2 only: the first draw below 0.1 +
    // 1/6 takes the violation branch; a side draw below 0.5 and a length
    // draw below 0.05 give start 3, end 2, so only C(2) and N(3) turn about
    // the CA(2)-CA(3) axis before the rebuild from residue 2.
    const int n = 6;
    for (int32_t seed = 1; seed <= 4000; seed++) {
        drawlog d(seed, 8);
        if (!(d.u[0] < 1.0 / n + 0.1 && d.u[1] < 0.5 && d.u[3] < 0.05)) continue;
        mcsetup s(n, 8.0);
        std::vector<double> w(n, 0.0);
        w[2] = 1;
        for (int kind = 0; kind <= 10; kind++) {
            double run = 0;
            for (int i = 0; i < n; i++) {
                s.q.termval[kind][i] = run;
                run += w[i];
            }
            s.q.termnum[20 + kind] = kind == 9 ? 1 : 0;
        }
        std::vector<point3f> before = s.model;
        seedstream(12345 + seed * 104729);
        double enew = 555.0;
        int acc = s.q.movementrot(s.model.data(), n, inf, &enew);
        // Draws: branch test, side, position, length, angle.
        d.next = 5;
        EXPECT_TRUE(d.consumedall());
        if (!acc) continue;  // the N-CA-C angles left the 10-degree window
        // The rebuild from residue 2 re-places CA(2) and CA(3) where they
        // were (up to rounding); C(2) and N(3) turned about their axis, so
        // they keep their distances to both CAs.
        auto d3 = [](const float* a, const float* b) {
            double x = 0;
            for (int k = 0; k < 3; k++) x += ((double)a[k] - b[k]) * ((double)a[k] - b[k]);
            return std::sqrt(x);
        };
        EXPECT_LT(d3(before[2].ptca, s.model[2].ptca), 1e-3);
        EXPECT_LT(d3(before[3].ptca, s.model[3].ptca), 1e-3);
        EXPECT_GT(d3(before[2].ptc, s.model[2].ptc), 1e-3);
        EXPECT_NEAR(d3(s.model[2].ptca, s.model[2].ptc), d3(before[2].ptca, before[2].ptc), 2e-3);
        EXPECT_NEAR(d3(s.model[3].ptca, s.model[2].ptc), d3(before[3].ptca, before[2].ptc), 2e-3);
        EXPECT_NEAR(d3(s.model[2].ptca, s.model[3].ptn), d3(before[2].ptca, before[3].ptn), 2e-3);
        EXPECT_NEAR(d3(s.model[3].ptca, s.model[3].ptn), d3(before[3].ptca, before[3].ptn), 2e-3);
        // N(2) and the backbone of residues 0 and 1 stay.
        EXPECT_LT(d3(before[2].ptn, s.model[2].ptn), 1e-3);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(std::memcmp(before[i].ptn, s.model[i].ptn, 12), 0);
            EXPECT_EQ(std::memcmp(before[i].ptca, s.model[i].ptca, 12), 0);
            EXPECT_EQ(std::memcmp(before[i].ptc, s.model[i].ptc, 12), 0);
        }
        return;
    }
    GTEST_SKIP() << "no seed gave an accepted one-plane rotation";
}

TEST(QuendralMoves, ShiftAndHelixTakeTheirDrawsInOrder) {
    const int n = 30;
    // Reads how many draws the move took after d.next: the index of the
    // next draw in the recorded stream.
    auto takenafter = [](const drawlog& d) {
        double x = Random();
        size_t j = d.next;
        while (j < d.u.size() && d.u[j] != x) j++;
        return j - d.next;
    };
    // sft, with a shift count of 3 of 30 (the violation branch for a first
    // draw below 0.2): segment draws, the neighbour draw, the direction, then
    // two seam repairs over four links each (56 draws per attempt).
    {
        mcsetup s(n, 8.0);
        int shifted = 0;
        for (int32_t seed = 1; seed <= 60; seed++) {
            SCOPED_TRACE(seed);
            for (point3f& r : s.model) r.sshb = 'C';
            setkinds(s.q, n, 3);
            drawlog d(seed, 300000);
            int start = 0, end = 0;
            bool ok = true;
            if (d.take() < 3.0 / n + 0.1) {
                double side = d.take();
                int p = s.q.bf.posinarray(s.q.termval[8].data(), n, d.take());
                int len = (int)(20 * d.take());
                if (side >= 0.5) {
                    end = p;
                    start = p - 3 - len;
                } else {
                    start = p;
                    end = p + len + 3;
                }
                start = std::max(start, 3);
                end = std::min(end, n - 4);
                ok = end - start >= 3;
            } else {
                ok = false;
                for (int k = 0; k < 300 && !ok; k++) {
                    int len = (int)(20 * d.take());
                    start = (int)(d.take() * (n - (len + 3) - 6)) + 3;
                    end = start + len + 3;
                    ok = start > 2 && end <= n - 4;
                }
            }
            if (ok) {
                d.take();  // neighbours all coil: the draw is taken, nothing more
                d.take();  // direction
            }
            double enew = 555.0;
            s.q.movementsft(s.model.data(), n, inf, &enew);
            size_t used = takenafter(d);
            if (!ok) {
                EXPECT_EQ(used, 0u);
                EXPECT_EQ(enew, 555.0);
                continue;
            }
            shifted++;
            EXPECT_EQ(used % 56, 0u) << used;
            EXPECT_GE(used, 112u);
        }
        EXPECT_GT(shifted, 20);
    }
    // hel on one helix (residues 10..15) between two coil runs: the helix
    // draw, the end draw, the repair-window draw, then whole repair attempts.
    {
        int grown[2] = {0, 0};
        for (int32_t seed = 1; seed <= 40; seed++) {
            SCOPED_TRACE(seed);
            mcsetup s(n, 5.0, 40 + seed);
            for (int i = 0; i < n; i++) s.model[i].sshb = (i >= 10 && i <= 15) ? 'H' : 'C';
            drawlog d(seed);
            d.take();  // which helix (there is one)
            bool cterm = d.take() >= 0.5;
            int width;
            if (cterm) {
                // j = 16; the coil run after it ends at the last residue,
                // taken as n - 2 = 28: d = 12, drawn below 12.
                int dd = (int)(d.take() * 12);
                width = dd;  // repair of residues 17 .. 17 + dd
            } else {
                // j = 9; the coil run before it starts at 0: d = 9, drawn below 9.
                int dd = (int)(d.take() * 9);
                int st = std::max(9 - dd, 1);
                width = 9 - st;
            }
            double enew = 555.0;
            s.q.movementhel(s.model.data(), n, inf, &enew);
            EXPECT_NE(enew, 555.0);
            size_t used = takenafter(d);
            if (width == 0) {
                EXPECT_EQ(used, 0u);
            } else {
                EXPECT_EQ(used % (14 * static_cast<size_t>(width)), 0u) << used << " " << width;
                EXPECT_GE(used, 14u * width);
            }
            grown[cterm ? 1 : 0]++;
        }
        EXPECT_GT(grown[0], 5);
        EXPECT_GT(grown[1], 5);
    }
}
