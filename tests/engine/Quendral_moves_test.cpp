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
