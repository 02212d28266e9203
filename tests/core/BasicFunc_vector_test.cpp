// Vector routines, dihedrals and atom placement.

#include "core/BasicFunc.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kPi = 3.141592653589793;

// Difference of two angles in degrees, taken across the 0/360 seam.
double angdiff(double a, double b)
{
    // fmod puts the gap in [0, 360) and the next line folds it into [0, 180]; for example, 359
    // against 1 gives 358, then 2.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

struct quad {
    // A takes indices 0..2, B 3..5, C 6..8 and D 9..11.
    double p[12]; // A, B, C, D
    double deg;   // dihedral A-B-C-D from Bio.PDB
};

// Backbone dihedrals of real entries with Bio.PDB's values
// (tests/data/bf_dihedral_make.py).
std::vector<quad> loadquads()
{
    std::vector<quad> q;
    // A missing file yields an empty list, which the callers' size assertions catch.
    std::ifstream in(std::string(REFINE_TESTDATA) + "/bf_dihedral_expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        quad x;
        for (double& v : x.p) ss >> v;
        ss >> x.deg;
        // A line is kept only if all 13 numbers parsed; hitting the end of the line after the last
        // number does not fail the stream.
        if (ss) q.push_back(x);
    }
    return q;
}

double angledeg(BasicFunc& bf, point3d b, point3d c, point3d d)
{
    // Both differences take c second, so the angle at c is the same whichever way minu subtracts.
    return bf.angv(bf.minu(b, c), bf.minu(d, c)) * 180.0 / kPi;
}

} // namespace

TEST(BasicFuncVector, PhiKnownArrangements)
{
    BasicFunc bf;
    struct {
        double p[12];
        double deg;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1}, 270},  // reference quarter turn
        {{1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0}, 0},    // cis
        {{1, 0, 0, 0, 0, 0, 0, 1, 0, -1, 1, 0}, 180}, // trans
        {{0, 0, 1, 0, 0, 0, 0, 0, -2, 5, 3, 1}, 180}, // A, B, C collinear
        {{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0}, 180},  // B, C, D collinear
        {{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, -1}, 90},
    };
    for (auto& c : cases) {
        const double* p = c.p;
        // The next call casts every argument to float to reach the float overload, which is held
        // to a looser tolerance.
        double d = bf.phi(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
        double f = bf.phi((float)p[0], (float)p[1], (float)p[2], (float)p[3], (float)p[4],
                          (float)p[5], (float)p[6], (float)p[7], (float)p[8], (float)p[9],
                          (float)p[10], (float)p[11]);
        EXPECT_NEAR(d, c.deg, 1e-9);
        EXPECT_NEAR(f, c.deg, 1e-4);
        // Results lie in [0, 360): the quarter turn with D at +z reads 270 while its mirror at -z
        // reads 90, and collinear frames read 180.
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 360.0);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 360.0);
    }
}

TEST(BasicFuncVector, PhiMatchesBioPdbOnRealBackbones)
{
    BasicFunc bf;
    std::vector<quad> qs = loadquads();
    ASSERT_GT(qs.size(), 100u);
    for (const quad& q : qs) {
        const double* p = q.p;
        double d = bf.phi(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
        double f = bf.phi((float)p[0], (float)p[1], (float)p[2], (float)p[3], (float)p[4],
                          (float)p[5], (float)p[6], (float)p[7], (float)p[8], (float)p[9],
                          (float)p[10], (float)p[11]);
        // angdiff compares modulo 360, so a reference near the seam or outside [0, 360) still
        // matches.
        EXPECT_LT(angdiff(d, q.deg), 1e-3) << d << " vs " << q.deg;
        EXPECT_LT(angdiff(f, q.deg), 2e-3) << f << " vs " << q.deg;
    }
}

TEST(BasicFuncVector, Tor2pos22RebuildsRealAtoms)
{
    // Internal coordinates measured on real backbones place D back where it
    // was, and the placed atom reproduces torsion, length and angle.
    BasicFunc bf;
    std::vector<quad> qs = loadquads();
    ASSERT_FALSE(qs.empty());
    for (const quad& q : qs) {
        const double* p = q.p;
        point3d b = bf.setv(p[3], p[4], p[5]);
        point3d c = bf.setv(p[6], p[7], p[8]);
        point3d d = bf.setv(p[9], p[10], p[11]);
        // tor2pos22 takes radians; len and ang are measured on the real atoms, so D itself should
        // be rebuilt.
        double tor = q.deg * kPi / 180.0;
        double len = bf.disv(c, d);
        double ang = bf.angv(bf.minu(b, c), bf.minu(d, c));
        float x, y, z;
        ASSERT_TRUE(bf.tor2pos22(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], tor, len,
                                 ang, &x, &y, &z));
        point3d got = bf.setv(x, y, z);
        EXPECT_LT(bf.disv(got, d), 2e-3);
        EXPECT_NEAR(bf.disv(got, c), len, 1e-4);
        EXPECT_NEAR(angledeg(bf, b, c, got), ang * 180 / kPi, 1e-3);
        // Casting to double selects the double overload of phi to measure the torsion again.
        double back = bf.phi(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], (double)x,
                             (double)y, (double)z);
        EXPECT_LT(angdiff(back, q.deg), 5e-3);

        // The second construction gives the same atom.
        float x2, y2, z2;
        ASSERT_TRUE(bf.tor2pos2(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], tor, len,
                                ang, &x2, &y2, &z2));
        EXPECT_LT(bf.disv(bf.setv(x2, y2, z2), got), 1e-3);
    }
}

TEST(BasicFuncVector, Tor2pos22TorsionSweep)
{
    // Torsions over the whole turn, given in (-2 pi, 2 pi): the placed atom's
    // dihedral is the torsion taken into [0, 360).
    BasicFunc bf;
    const float a[3] = {1.2f, -0.4f, 0.3f}, b[3] = {0.1f, 0.2f, -0.1f}, c[3] = {-0.3f, 1.6f, 0.4f};
    // Steps of 12.5 degrees from -350 to 350 cover torsions beyond half a turn in both signs.
    for (double deg = -350; deg <= 350; deg += 12.5) {
        double tor = deg * kPi / 180;
        float x, y, z;
        ASSERT_TRUE(bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], tor, 1.53f,
                                 1.9f, &x, &y, &z));
        double got = bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], x, y, z);
        // Adding 720 keeps fmod's argument positive: -350 becomes 370, then 10.
        double want = std::fmod(deg + 720, 360);
        EXPECT_LT(angdiff(got, want), 2e-3) << deg;
        point3d pc = bf.setv(c[0], c[1], c[2]);
        // The bond length of 1.53 and the angle of 1.9 rad at C must hold for every torsion.
        EXPECT_NEAR(bf.disv(bf.setv(x, y, z), pc), 1.53, 1e-5);
        EXPECT_NEAR(angledeg(bf, bf.setv(b[0], b[1], b[2]), pc, bf.setv(x, y, z)),
                    1.9 * 180 / kPi, 1e-3);
    }
    // Torsion 0 is cis, pi trans.
    float x, y, z;
    // With A = (1, 0, 0), B at the origin, C = (0, 1, 0), length 1 and a right angle, torsion 0
    // puts D at (1, 1, 0), on A's side.
    bf.tor2pos22(1, 0, 0, 0, 0, 0, 0, 1, 0, 0.0f, 1.0f, (float)(kPi / 2), &x, &y, &z);
    EXPECT_NEAR(bf.phi(1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, x, y, z), 0.0, 1e-3);
    EXPECT_NEAR(x, 1.0, 1e-6);
    EXPECT_NEAR(y, 1.0, 1e-6);
    // Torsion pi puts D at (-1, 1, 0), opposite A.
    bf.tor2pos22(1, 0, 0, 0, 0, 0, 0, 1, 0, (float)kPi, 1.0f, (float)(kPi / 2), &x, &y, &z);
    EXPECT_NEAR(bf.phi(1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, x, y, z), 180.0, 1e-3);
    EXPECT_NEAR(x, -1.0, 1e-6);
}

TEST(BasicFuncVector, Tor2pos22SameBitsWithAndWithoutPlacementMemory)
{
    // Each placement made fresh, then again from memory, then with the
    // memory off: the same bits every time.
    BasicFunc bf;
    const float a[3] = {1.2f, -0.4f, 0.3f}, b[3] = {0.1f, 0.2f, -0.1f}, c[3] = {-0.3f, 1.6f, 0.4f};
    for (double deg = -350; deg <= 350; deg += 37.5) {
        const float tor = static_cast<float>(deg * kPi / 180);
        float p[3][3];
        // The first placement is made fresh with memory on, the second is repeated with memory on,
        // and the third has memory off.
        const bool modes[3] = {true, true, false};
        for (int k = 0; k < 3; k++) {
            // rememberplacements is static and returns the previous setting; restoring it after
            // the call leaves the setting unchanged for later code.
            bool was = BasicFunc::rememberplacements(modes[k]);
            ASSERT_TRUE(bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], tor, 1.53f,
                                     1.9f, &p[k][0], &p[k][1], &p[k][2]));
            BasicFunc::rememberplacements(was);
        }
        // memcmp requires identical bits, not merely close values.
        EXPECT_EQ(std::memcmp(p[0], p[1], sizeof p[0]), 0) << deg;
        EXPECT_EQ(std::memcmp(p[0], p[2], sizeof p[0]), 0) << deg;
    }
    // Setting true returns the prior value, which after all the restores is the default.
    EXPECT_TRUE(BasicFunc::rememberplacements(true));  // on by default
}

TEST(BasicFuncVector, Tor2pos22DegenerateFrames)
{
    BasicFunc bf;
    float x, y, z;

    // A on the line B-C: one adjustment line, still a valid placement.
    testing::internal::CaptureStdout();
    // A, B and C all lie on the z axis; one adjustment line is printed, and D still sits 1.2 from
    // C = (0, 0, 1.5).
    bool ok = bf.tor2pos22(0, 0, -1, 0, 0, 0, 0, 0, 1.5f, 1.0f, 1.2f, 2.0f, &x, &y, &z);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "make adjustment tor2pos22\n");
    EXPECT_NEAR(std::sqrt(x * x + y * y + (z - 1.5) * (z - 1.5)), 1.2, 1e-5);

    // B = C: B's copy moves by +0.01 in y.
    testing::internal::CaptureStdout();
    ok = bf.tor2pos22(1, 0, 0, 2, 2, 2, 2, 2, 2, 1.0f, 1.0f, 2.0f, &x, &y, &z);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "make adjustment tor2pos22\n");
    EXPECT_NEAR(std::sqrt((x - 2) * (x - 2) + (y - 2) * (y - 2) + (z - 2) * (z - 2)), 1.0, 1e-5);
    // The bond angle is measured against the shifted B, which lies along +y.
    point3d d = bf.setv(x - 2, y - 2, z - 2);
    // Shifted B minus C is (0, 0.01, 0); the angle between it and D - C must equal the requested
    // 2.0 rad.
    EXPECT_NEAR(bf.angv(bf.setv(0, 0.01, 0), d), 2.0, 1e-4);

    // A = B = C: the shift cannot help; D stays on C.
    testing::internal::CaptureStdout();
    // With all three points equal, the shift to (3, 4.01, 5) is not enough: the call fails, prints
    // A, shifted B and C, and leaves D on C.
    ok = bf.tor2pos22(3, 4, 5, 3, 4, 5, 3, 4, 5, 1.0f, 1.0f, 2.0f, &x, &y, &z);
    out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "make adjustment tor2pos22\n"
                   "wrong in tor2pos22 [3.000000 4.000000 5.000000] [3.000000 4.010000 5.000000] "
                   "[3.000000 4.000000 5.000000]\n");
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, 5.0f);

    testing::internal::CaptureStdout();
    ok = bf.tor2pos2(3, 4, 5, 3, 4, 5, 3, 4, 5, 1.0f, 1.0f, 2.0f, &x, &y, &z);
    out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    // rfind at position 0 checks only that the message starts with this prefix.
    EXPECT_EQ(out.rfind("wrong in tor2pos2 [", 0), 0u);
    EXPECT_EQ(x, 3.0f);
}

TEST(BasicFuncVector, VectorEdgeCases)
{
    BasicFunc bf;
    // A vector of length 1e-41 normalises to zero rather than to (1, 0, 0).
    point3d z = bf.unit(bf.setv(1e-41, 0, 0));
    EXPECT_EQ(z.x, 0.0);
    // The angle with a zero vector is 0, and opposite vectors give pi.
    EXPECT_EQ(bf.angv(bf.setv(0, 0, 0), bf.setv(1, 0, 0)), 0.0);
    EXPECT_NEAR(bf.angv(bf.setv(1, 0, 0), bf.setv(-2, 0, 0)), kPi, 1e-12);
    // The index of the largest or smallest absolute component is returned, with ties going to the
    // lower index: (1, -3, 3) and (2, 1, -1) both give 1.
    EXPECT_EQ(bf.maxnormal(bf.setv(1, -1, 0)), 0);
    EXPECT_EQ(bf.minnormal(bf.setv(0, 0, 5)), 0);
    EXPECT_EQ(bf.maxnormal(bf.setv(1, -3, 3)), 1);
    EXPECT_EQ(bf.minnormal(bf.setv(2, 1, -1)), 1);
    // equa compares direction, not length: (1, 2, 3) and (2, 4, 6) are equal, but opposite vectors
    // are not.
    EXPECT_TRUE(bf.equa(bf.setv(1, 2, 3), bf.setv(2, 4, 6)));
    EXPECT_FALSE(bf.equa(bf.setv(1, 2, 3), bf.setv(-1, -2, -3)));

    point3d c = bf.prod(bf.setv(1, 0, 0), bf.setv(0, 1, 0));
    EXPECT_EQ(c.z, 1.0);
    double a[3] = {1, 2, 3}, b[3] = {-2, 0, 1}, r[3];
    // (1, 2, 3) x (-2, 0, 1) = (2, -7, 4), and the dot product is -2 + 0 + 3 = 1.
    bf.cross(r, a, b);
    EXPECT_DOUBLE_EQ(r[0], 2);
    EXPECT_DOUBLE_EQ(r[1], -7);
    EXPECT_DOUBLE_EQ(r[2], 4);
    EXPECT_DOUBLE_EQ(bf.dot(a, b), 1);
    bf.cross(a, a, b); // output may alias an input
    EXPECT_DOUBLE_EQ(a[1], -7);

    double v[3] = {3, 0, 4};
    // (3, 0, 4) has length 5, so x becomes 0.6.
    bf.normalize(v);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    double zero[3] = {0, 0, 0};
    // A zero vector stays all zeros.
    bf.normalize(zero);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);
    EXPECT_EQ(zero[2], 0.0);

    point3d t = bf.tran(bf.setv(1, 2, 3), 0.5);
    EXPECT_EQ(t.z, 3.5);
}

TEST(BasicFuncVector, RandomDirections)
{
    BasicFunc bf;
    SelectStream(0);
    PutSeed(12345);
    point3d v = bf.ranv(0);
    // Radius 0 still gives length 1e-5, the same slack the radius-2 bound below allows.
    EXPECT_NEAR(bf.norm(v), 1e-5, 1e-15);
    for (int i = 0; i < 200; i++) {
        EXPECT_NEAR(bf.norm(bf.vran()), 1.0, 1e-12);
        point3d r = bf.rana(0.7);
        EXPECT_NEAR(bf.norm(r), 1.0, 1e-12);
        // rana(0.7) is a unit vector at polar angle 0.7 from +z, so its z is cos 0.7.
        EXPECT_NEAR(r.z, std::cos(0.7), 1e-12);
        double len = bf.norm(bf.ranv(2.0));
        EXPECT_GT(len, 0.0);
        EXPECT_LE(len, 2.0 + 1e-5);
    }
}

TEST(BasicFuncVector, RotationBuilders)
{
    BasicFunc bf;
    // q2rot of an axis quaternion agrees with rotx about that axis.
    for (int axis = 0; axis < 3; axis++) {
        double t = 0.83;
        // The quaternion is scalar first: (cos t/2, sin t/2 times the unit axis).
        double q[4] = {std::cos(t / 2), 0, 0, 0};
        q[1 + axis] = std::sin(t / 2);
        double r1[9], r2[9];
        bf.q2rot(q, r1);
        // rotx with axis 0, 1 or 2 agrees with the quaternion about x, y or z.
        bf.rotx(axis, t, r2);
        for (int i = 0; i < 9; i++) EXPECT_NEAR(r1[i], r2[i], 1e-12);
        double m[9];
        bf.q2mat(q, m);
        // q2mat must give exactly the same values as q2rot.
        for (int i = 0; i < 9; i++) EXPECT_EQ(m[i], r1[i]);
    }
    double ra[9], rz[9];
    bf.a2rot(0.4, ra);
    bf.rotx(7, 0.4, rz);
    // a2rot(0.4) equals rotx with axis argument 7, bit for bit.
    for (int i = 0; i < 9; i++) EXPECT_EQ(ra[i], rz[i]);

    point3d dirs[] = {bf.setv(1, 2, 3), bf.setv(-0.5, 0.1, -2), bf.setv(0, 0, 1),
                      bf.setv(3, -4, 0)};
    for (point3d v : dirs) {
        double r[9], ri[9];
        bf.v2rot(v, r);
        // v2rot carries +z onto the unit direction of v.
        point3d z = bf.mmat(r, bf.setv(0, 0, 1));
        point3d u = bf.unit(v);
        EXPECT_NEAR(z.x, u.x, 1e-12);
        EXPECT_NEAR(z.y, u.y, 1e-12);
        EXPECT_NEAR(z.z, u.z, 1e-12);
        bf.iv2rot(v, ri);
        // iv2rot does the reverse: v lands on +z with its length kept.
        point3d back = bf.rotv(v, ri);
        EXPECT_NEAR(back.x, 0, 1e-12);
        EXPECT_NEAR(back.y, 0, 1e-12);
        EXPECT_NEAR(back.z, bf.norm(v), 1e-12);
        for (point3d w : dirs) {
            double rv[9];
            bf.v2vrot(v, w, rv);
            // v2vrot turns v's direction onto w's, and equa ignores their different lengths.
            EXPECT_TRUE(bf.equa(bf.mmat(rv, v), w));
        }
    }
    // The 3 x 3 array form of mmat agrees with the flat one.
    double r[9];
    bf.rotx(1, 1.1, r);
    double r33[3][3];
    // The layout is row-major: flat index i is row i / 3, column i % 3.
    for (int i = 0; i < 9; i++) r33[i / 3][i % 3] = r[i];
    point3d p = bf.mmat(r33, bf.setv(1, 2, 3));
    point3d q = bf.mmat(r, bf.setv(1, 2, 3));
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.z, q.z);
}
