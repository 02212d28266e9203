// Candidate neighbours from the slab grid: every pair within the reach is a
// candidate, on compact, spread-out and degenerate point sets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/slabgrid.h"

namespace {

struct pointset {
    std::vector<double> x, y, z;
    int n() const { return static_cast<int>(x.size()); }
    void add(double a, double b, double c) {
        x.push_back(a);
        y.push_back(b);
        z.push_back(c);
    }
};

// Points q of the set whose distance to point p is within reach, and all
// points when p or q has a coordinate that is not finite, must be
// candidates of p; returns the pairs missed and counts the candidates.
int missedpairs(const pointset& s, double reach, long* candidates) {
    slabgrid g;
    g.build(s.x.data(), s.y.data(), s.z.data(), s.n(), reach);
    std::vector<uint64_t> bits(static_cast<size_t>(g.words()));
    int missed = 0;
    *candidates = 0;
    for (int p = 0; p < s.n(); p++) {
        g.candidates(p, bits.data());
        for (int q = 0; q < s.n(); q++) {
            bool in = bits[static_cast<size_t>(q) / 64] >> (q % 64) & 1;
            *candidates += in;
            double dx = s.x[p] - s.x[q], dy = s.y[p] - s.y[q], dz = s.z[p] - s.z[q];
            double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            bool finite = std::isfinite(s.x[p] + s.y[p] + s.z[p]) && std::isfinite(s.x[q] + s.y[q] + s.z[q]);
            if ((d <= reach || !finite) && !in) missed++;
        }
        // No bit past the last point.
        if (s.n() % 64) {
            EXPECT_EQ(bits.back() >> (s.n() % 64), 0u) << p;
        }
    }
    return missed;
}

}  // namespace

TEST(SlabGrid, EveryPairWithinReachIsACandidate) {
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct gridCase {
        const char* name;
        int n;
        double size;    // points uniform in a cube of this side (angstroms)
        double reach;
        bool chain;     // a random walk of 3.8 A steps instead
    };
    const gridCase cases[] = {
        {"compact", 108, 30.0, 8.01, false}, {"compact wide reach", 130, 25.0, 11.5, false},
        {"walk", 200, 0.0, 8.01, true},      {"spread out", 70, 1e6, 8.01, false},
        {"one point", 1, 1.0, 8.0, false},   {"word boundary", 64, 20.0, 6.0, false},
        {"all in one spot", 65, 0.0, 5.0, false},
    };
    for (const gridCase& c : cases) {
        SCOPED_TRACE(c.name);
        pointset s;
        double px = 0, py = 0, pz = 0;
        for (int i = 0; i < c.n; i++) {
            if (c.chain) {
                double a = 2 * M_PI * u(gen), b = std::acos(2 * u(gen) - 1);
                px += 3.8 * std::sin(b) * std::cos(a);
                py += 3.8 * std::sin(b) * std::sin(a);
                pz += 3.8 * std::cos(b);
                s.add(px, py, pz);
            } else {
                s.add(c.size * u(gen), c.size * u(gen), c.size * u(gen));
            }
        }
        // Pairs exactly at the reach along an axis.
        if (c.n > 2) {
            s.x[1] = s.x[0] + c.reach;
            s.y[1] = s.y[0];
            s.z[1] = s.z[0];
        }
        long cand = 0;
        EXPECT_EQ(missedpairs(s, c.reach, &cand), 0);
        if (std::string(c.name) == "compact") {
            // The box holds far fewer points than the whole set.
            EXPECT_LT(cand, static_cast<long>(c.n) * c.n / 2);
        }
    }
    // Points that are not finite are candidates of every point and have every
    // point as candidate.
    pointset s;
    for (int i = 0; i < 70; i++) s.add(i * 1.5, 0.5 * i, -i);
    s.x[3] = nan;
    s.y[40] = inf;
    s.z[66] = -inf;
    s.x[10] = 1e300;  // finite but far out (its squared distances overflow)
    long cand = 0;
    EXPECT_EQ(missedpairs(s, 4.0, &cand), 0);
    slabgrid g;
    g.build(s.x.data(), s.y.data(), s.z.data(), s.n(), 4.0);
    std::vector<uint64_t> bits(static_cast<size_t>(g.words()));
    for (int p : {3, 40, 66}) {
        g.candidates(p, bits.data());
        for (int q = 0; q < s.n(); q++) EXPECT_TRUE(bits[static_cast<size_t>(q) / 64] >> (q % 64) & 1);
    }
    g.candidates(20, bits.data());
    for (int q : {3, 40, 66}) EXPECT_TRUE(bits[static_cast<size_t>(q) / 64] >> (q % 64) & 1);
    // An empty set has no words.
    g.build(nullptr, nullptr, nullptr, 0, 8.0);
    EXPECT_EQ(g.words(), 0);
}
