// Matrix products, determinant, inverse, SVD, eigen-solvers and the
// eigenvector superposition.

#include "core/BasicFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// m x n matrix, row-major, with entries drawn uniformly from [-3, 3).
std::vector<double> randmat(std::mt19937& g, int m, int n)
{
    std::uniform_real_distribution<double> u(-3, 3);
    std::vector<double> a(m * n);
    for (double& v : a) v = u(g);
    return a;
}

// Element-wise comparison that reports the index of each mismatch.
void expectnear(const double* a, const double* b, int n, double tol)
{
    for (int i = 0; i < n; i++) EXPECT_NEAR(a[i], b[i], tol) << "entry " << i;
}

// Checks q^T q = I for an n x n matrix.
void expectorthogonal(BasicFunc& bf, double* q, int n)
{
    // Forms q^T with tranmat, multiplies it by q with trmul(m = n, n = n, k = n), and compares the
    // product with the identity from unitmat.
    std::vector<double> qt(n * n), p(n * n), id(n * n);
    bf.tranmat(q, n, n, qt.data());
    bf.trmul(qt.data(), q, n, n, n, p.data());
    bf.unitmat(id.data(), n, n);
    expectnear(p.data(), id.data(), n * n, 1e-10);
}

} // namespace

TEST(BasicFuncMatrix, ProductsAndElementwise)
{
    BasicFunc bf;
    double a[6] = {1, 2, 3, 4, 5, 6};    // 2 x 3
    double b[6] = {7, 8, 9, 10, 11, 12}; // 3 x 2
    double c[4];
    // trmul(a, b, m, n, k, c) multiplies an m x n matrix a by an n x k matrix b into the m x k
    // matrix c, all row-major. For example c[0] = 1*7 + 2*9 + 3*11 = 58.
    bf.trmul(a, b, 2, 3, 2, c);
    double want[4] = {58, 64, 139, 154};
    expectnear(c, want, 4, 0);

    double col[3] = {1, 0, -1}, cv[2];
    bf.trmul(a, col, 2, 3, 1, cv); // k = 1: times a column vector
    // Rows of a times (1, 0, -1): 1 - 3 = -2 and 4 - 6 = -2.
    EXPECT_EQ(cv[0], -2);
    EXPECT_EQ(cv[1], -2);

    // The row-pointer overloads take arrays of row starts and must give the same product; the
    // four-size-argument form with a plain vector returns a vector.
    double* ar[2] = {a, a + 3};
    double* br[3] = {b, b + 2, b + 4};
    double c0[2], c1[2];
    double* cr[2] = {c0, c1};
    bf.trmul(ar, br, 2, 3, 2, cr);
    EXPECT_EQ(c0[1], 64);
    EXPECT_EQ(c1[0], 139);
    double v2[2];
    bf.trmul(ar, col, 2, 3, v2);
    EXPECT_EQ(v2[1], -2);

    double t[6];
    bf.tranmat(a, 2, 3, t);
    double tw[6] = {1, 4, 2, 5, 3, 6};
    expectnear(t, tw, 6, 0);

    double s[6], d[6], mneg[6];
    // Element-wise sum, difference and negation, e.g. s[5] = 6 + 12 = 18 and d[0] = 1 - 7 = -6.
    // smat then scales s in place by 2, giving s[5] = 36.
    bf.addmat(a, b, 2, 3, s);
    bf.submat(a, b, 2, 3, d);
    bf.minmat(a, 2, 3, mneg);
    EXPECT_EQ(s[5], 18);
    EXPECT_EQ(d[0], -6);
    EXPECT_EQ(mneg[4], -5);
    bf.smat(2, s, 2, 3);
    EXPECT_EQ(s[5], 36);
    double u[6];
    // On a non-square 2 x 3 matrix, unitmat puts 1 only where the row equals the column.
    bf.unitmat(u, 2, 3);
    double uw[6] = {1, 0, 0, 0, 1, 0};
    expectnear(u, uw, 6, 0);
    bf.zeromat(u, 2, 3);
    EXPECT_EQ(u[0], 0);
    bf.copymat(a, 2, 3, u);
    expectnear(u, a, 6, 0);
}

TEST(BasicFuncMatrix, QuaternionProductMatrices)
{
    // v2mat is right and v2mat2 left multiplication by the pure quaternion (0, v).
    BasicFunc bf;
    double v[3] = {0.3, -1.2, 2.0};
    double q[4] = {0.5, 1.5, -0.7, 0.2};
    // Hamilton product of quaternions stored as (w, x, y, z).
    auto qmul = [](const double* a, const double* b, double* r) {
        r[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
        r[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
        r[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
        r[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
    };
    double pv[4] = {0, v[0], v[1], v[2]};
    double right[4], left[4], m[16], mq[4];
    qmul(q, pv, right);
    qmul(pv, q, left);
    bf.v2mat(v, m);
    // Applying the 4 x 4 matrix to q as a column (k = 1) must equal the quaternion product with
    // (0, v) on the matching side.
    bf.trmul(m, q, 4, 4, 1, mq);
    expectnear(mq, right, 4, 1e-12);
    bf.v2mat2(v, m);
    bf.trmul(m, q, 4, 4, 1, mq);
    expectnear(mq, left, 4, 1e-12);
}

TEST(BasicFuncMatrix, Determinants)
{
    BasicFunc bf;
    // The 4 x 4 case is diag(2, 3, 5, 7) with its last two rows exchanged: -(2*3*5*7) = -210. The
    // 1 x 1 case is its single entry.
    struct {
        std::vector<double> a;
        int n;
        double det;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 1},
        {{1, 2, 3, 4, 5, 6, 1, 2, 3}, 3, 0},      // two equal rows
        {{0, 1, 0, 1, 0, 0, 0, 0, 1}, 3, -1},     // one exchange
        {{2, 1, 3, 0, -1, 4, 1, 2, 0}, 3, -9},
        {{4, 7, 2, 6}, 2, 10},
        {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 5, 0, 0, 7, 0}, 4, -210},
        {{-2.5}, 1, -2.5},
    };
    for (auto& c : cases) {
        std::vector<double> keep = c.a;
        // sdet2 is checked first and must keep its input; sdet is then run on the same data.
        EXPECT_NEAR(bf.sdet2(c.a.data(), c.n), c.det, 1e-12);
        EXPECT_EQ(c.a, keep); // sdet2 leaves the matrix as it was
        EXPECT_NEAR(bf.sdet(c.a.data(), c.n), c.det, 1e-12);
    }
}

TEST(BasicFuncMatrix, Inverse)
{
    BasicFunc bf;
    double d[4] = {2, 0, 0, 4};
    // rinv inverts in place and returns true. For [[4, 7], [2, 6]] the determinant is 10, so the
    // inverse is [[6, -7], [-2, 4]] / 10.
    ASSERT_TRUE(bf.rinv(d, 2));
    double dw[4] = {0.5, 0, 0, 0.25};
    expectnear(d, dw, 4, 1e-15);

    double a[4] = {4, 7, 2, 6};
    ASSERT_TRUE(bf.rinv(a, 2));
    double aw[4] = {0.6, -0.7, -0.2, 0.4};
    expectnear(a, aw, 4, 1e-15);

    testing::internal::CaptureStdout();
    double z[9] = {0};
    // A singular input returns false after printing exactly "err**not inv\n": first the zero
    // matrix, then a matrix whose second row is twice its first.
    EXPECT_FALSE(bf.rinv(z, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "err**not inv\n");
    testing::internal::CaptureStdout();
    double sing[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    EXPECT_FALSE(bf.rinv(sing, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "err**not inv\n");

    // Random matrices (pivoting exchanges rows and columns) and the row-pointer form.
    std::mt19937 g(7);
    for (int n = 2; n <= 6; n++) {
        std::vector<double> m = randmat(g, n, n), inv = m, p(n * n), id(n * n);
        ASSERT_TRUE(bf.rinv(inv.data(), n));
        bf.trmul(m.data(), inv.data(), n, n, n, p.data());
        bf.unitmat(id.data(), n, n);
        expectnear(p.data(), id.data(), n * n, 1e-10);

        std::vector<double> r = m;
        std::vector<double*> rows(n);
        for (int i = 0; i < n; i++) rows[i] = r.data() + i * n;
        ASSERT_TRUE(bf.rinv(rows.data(), n));
        // The row-pointer form must give the same inverse as the flat form, to 1e-12.
        expectnear(r.data(), inv.data(), n * n, 1e-12);
    }
}

TEST(BasicFuncMatrix, PlaneRotationSss)
{
    // sss takes (f, g) in fg and overwrites it with (r, z), writing (c, s) into cs. In the (-2,
    // -2) case the magnitudes are equal, and z = 1/c = sqrt(2), the same rule as the |g|-larger
    // case.
    BasicFunc bf;
    struct {
        double f, g, r, c, s, z;
    } cases[] = {
        {3, 4, 5, 0.6, 0.8, 1 / 0.6},   // |g| larger: z = 1 / c
        {-4, 3, -5, 0.8, -0.6, -0.6},   // |f| larger: sign of f, z = s
        {0, 2, 2, 0, 1, 1},             // c = 0: z = 1
        {0, 0, 0, 1, 0, 0},
        {-2, -2, -2.8284271247461903, 0.7071067811865475, 0.7071067811865475, 1.4142135623730951},
    };
    for (auto& c : cases) {
        double fg[2] = {c.f, c.g}, cs[2];
        bf.sss(fg, cs);
        EXPECT_NEAR(fg[0], c.r, 1e-12);
        EXPECT_NEAR(fg[1], c.z, 1e-12);
        EXPECT_NEAR(cs[0], c.c, 1e-12);
        EXPECT_NEAR(cs[1], c.s, 1e-12);
    }
}

TEST(BasicFuncMatrix, SvdOfDiagonalOrdersValues)
{
    BasicFunc bf;
    double a[9] = {1, 0, 0, 0, 3, 0, 0, 0, 2}, keep[9];
    bf.copymat(a, 3, 3, keep);
    double u[9], vt[9];
    // muav overwrites a with the singular values on its diagonal in descending order (3, 2, 1) and
    // returns 1. For this diagonal input u and vt hold only 0 and +-1.
    ASSERT_EQ(bf.muav(a, 3, 3, u, vt, 1e-6, 4), 1);
    double sw[9] = {3, 0, 0, 0, 2, 0, 0, 0, 1};
    expectnear(a, sw, 9, 1e-14);
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(std::fabs(u[i]) * (1 - std::fabs(u[i])), 0, 1e-14); // 0 or +-1
        EXPECT_NEAR(std::fabs(vt[i]) * (1 - std::fabs(vt[i])), 0, 1e-14);
    }
    double us[9], usv[9];
    bf.trmul(u, a, 3, 3, 3, us);
    bf.trmul(us, vt, 3, 3, 3, usv);
    // u * S * vt must rebuild the original matrix.
    expectnear(usv, keep, 9, 1e-14);
}

TEST(BasicFuncMatrix, SvdHandCaseAndRankDeficient)
{
    BasicFunc bf;
    // [[3, 0], [4, 5]]: singular values 3 sqrt(5) and sqrt(5).
    double a[4] = {3, 0, 4, 5}, u[4], vt[4];
    ASSERT_EQ(bf.muav(a, 2, 2, u, vt, 1e-12, 3), 1);
    // A^T A = [[25, 20], [20, 25]] has eigenvalues 45 and 5, so the singular values are sqrt(45) =
    // 3 sqrt(5) and sqrt(5).
    EXPECT_NEAR(a[0], 3 * std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(a[3], std::sqrt(5.0), 1e-12);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 0);

    // Rank 2: the last singular value is 0 and the call still succeeds.
    double r[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1}, keep[9];
    bf.copymat(r, 3, 3, keep);
    double ur[9], vr[9];
    ASSERT_EQ(bf.muav(r, 3, 3, ur, vr, 1e-6, 4), 1);
    EXPECT_GT(r[4], 1e-3);
    EXPECT_NEAR(r[8], 0, 1e-12);
    double us[9], usv[9];
    bf.trmul(ur, r, 3, 3, 3, us);
    bf.trmul(us, vr, 3, 3, 3, usv);
    expectnear(usv, keep, 9, 1e-9);
}

TEST(BasicFuncMatrix, SvdRandomShapes)
{
    // a = U S V^T with orthogonal U, V and S non-negative, descending, for
    // tall, wide and square matrices.
    BasicFunc bf;
    std::mt19937 g(11);
    int shapes[][2] = {{3, 3}, {4, 3}, {3, 4}, {5, 2}, {2, 5}, {6, 6}, {1, 3}, {3, 1}};
    for (auto& sh : shapes) {
        int m = sh[0], n = sh[1];
        for (int rep = 0; rep < 5; rep++) {
            std::vector<double> a = randmat(g, m, n), keep = a, u(m * m), vt(n * n);
            // ka is passed as max(m, n) + 1, as in the 3 x 3 (4) and 2 x 2 (3) calls above.
            int ka = (m > n ? m : n) + 1;
            ASSERT_EQ(bf.muav(a.data(), m, n, u.data(), vt.data(), 1e-12, ka), 1);
            int k = m < n ? m : n;
            for (int i = 0; i < m; i++)
                for (int j = 0; j < n; j++) {
                    double s = a[i * n + j];
                    // Every off-diagonal entry must be exactly 0 and every diagonal entry
                    // non-negative, for tall, wide and square shapes alike.
                    if (i != j) EXPECT_EQ(s, 0.0);
                    else EXPECT_GE(s, 0.0);
                }
            for (int i = 1; i < k; i++) EXPECT_GE(a[(i - 1) * n + i - 1], a[i * n + i]);
            expectorthogonal(bf, u.data(), m);
            expectorthogonal(bf, vt.data(), n);
            std::vector<double> us(m * n), usv(m * n);
            // u is m x m, the diagonal matrix m x n and vt n x n; their product is compared with
            // the saved input.
            bf.trmul(u.data(), a.data(), m, m, n, us.data());
            bf.trmul(us.data(), vt.data(), m, n, n, usv.data());
            expectnear(usv.data(), keep.data(), m * n, 1e-9);
        }
    }
}

TEST(BasicFuncMatrix, SymmetricEigenSolvers)
{
    BasicFunc bf;
    double m[9] = {2, 1, 0, 1, 2, 0, 0, 0, 5};
    double vec[9], val[3];
    // The eigenvalues are returned in descending order, 5, 3, 1: the [[2, 1], [1, 2]] block gives
    // 3 and 1, and the isolated entry gives 5. Eigenvector k is the row at vec + 3k.
    ASSERT_TRUE(bf.diagonalize_symmetric(m, vec, val));
    EXPECT_NEAR(val[0], 5, 1e-12);
    EXPECT_NEAR(val[1], 3, 1e-12);
    EXPECT_NEAR(val[2], 1, 1e-12);
    for (int k = 0; k < 3; k++) {
        double mv[3];
        bf.trmul(m, vec + 3 * k, 3, 3, 1, mv);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(mv[i], val[k] * vec[3 * k + i], 1e-12);
    }

    std::mt19937 g(3);
    for (int n = 2; n <= 5; n++) {
        std::vector<double> r = randmat(g, n, n), s(n * n);
        // r + r^T makes a random symmetric matrix.
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) s[i * n + j] = r[i * n + j] + r[j * n + i];
        // Cyclic sweeps: columns of v are eigenvectors of the values in d.
        std::vector<double> a = s, d(n), v(n * n);
        ASSERT_TRUE(bf.jacobi(n, a.data(), d.data(), v.data()));
        // Classical Jacobi: the values on the diagonal of a.
        std::vector<double> b = s, w(n * n);
        ASSERT_EQ(bf.jcbi(b.data(), n, w.data(), 1e-13, 1000), 1);
        for (int k = 0; k < n; k++)
            for (int i = 0; i < n; i++) {
                double sv = 0, sw = 0;
                for (int j = 0; j < n; j++) {
                    sv += s[i * n + j] * v[j * n + k];
                    sw += s[i * n + j] * w[j * n + k];
                }
                EXPECT_NEAR(sv, d[k] * v[i * n + k], 1e-10);
                // jcbi leaves eigenvalue k on the diagonal b[k][k] with its eigenvector in column
                // k of w, and returns 1 on success.
                EXPECT_NEAR(sw, b[k * n + k] * w[i * n + k], 1e-10);
            }
    }
    // jcbi gives up after jt steps.
    double h[4] = {1, 2, 2, 1}, hv[4];
    // With jt = 0 and a non-diagonal input, jcbi returns -1.
    EXPECT_EQ(bf.jcbi(h, 2, hv, 1e-12, 0), -1);
}

namespace {

// Point sets as x, y, z blocks.
struct cloud {
    // All n x values first, then all y, then all z.
    std::vector<double> xyz;
    int n;
};

// Uniform coordinates in [-5, 5). Planar sets start with z = 0, and the shear below tilts that
// plane.
cloud makecloud(std::mt19937& g, int n, bool planar)
{
    std::uniform_real_distribution<double> u(-5, 5);
    cloud c{std::vector<double>(3 * n), n};
    for (int i = 0; i < n; i++) {
        double x = u(g), y = u(g), z = planar ? 0.0 : u(g);
        // Tilt the plane so that it is not a coordinate plane.
        c.xyz[i] = x + 0.3 * z;
        c.xyz[n + i] = y - 0.2 * x;
        c.xyz[2 * n + i] = z + 0.5 * x + 0.1 * y;
    }
    return c;
}

// Optionally negates z, an improper step, then applies r with mmat and adds t, giving an exact
// copy or a mirror copy of the set.
cloud transform(BasicFunc& bf, const cloud& c, const double* r, const double* t, bool mirror)
{
    cloud o = c;
    for (int i = 0; i < c.n; i++) {
        point3d p = bf.setv(c.xyz[i], c.xyz[c.n + i], c.xyz[2 * c.n + i]);
        if (mirror) p.z = -p.z;
        point3d q = bf.mmat(const_cast<double*>(r), p);
        o.xyz[i] = q.x + t[0];
        o.xyz[c.n + i] = q.y + t[1];
        o.xyz[2 * c.n + i] = q.z + t[2];
    }
    return o;
}

// RMSD after the best proper rotation from the SVD of the covariance with the
// reflection sign d = sign(det(V U^T)).
double svdrmsd(BasicFunc& bf, const cloud& ref, const cloud& mov)
{
    int n = ref.n;
    double cr[3] = {0, 0, 0}, cm[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < n; i++) {
            cr[k] += ref.xyz[k * n + i] / n;
            cm[k] += mov.xyz[k * n + i] / n;
        }
    // Cross-covariance of the centred sets: h[a][b] sums ref coordinate a times mov coordinate b.
    double h[9] = {0};
    for (int i = 0; i < n; i++)
        for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++)
                h[a * 3 + b] += (ref.xyz[a * n + i] - cr[a]) * (mov.xyz[b * n + i] - cm[b]);
    double u[9], vt[9];
    EXPECT_EQ(bf.muav(h, 3, 3, u, vt, 1e-12, 4), 1);
    double rot[9], v[9], ut[9];
    bf.tranmat(vt, 3, 3, v);
    bf.tranmat(u, 3, 3, ut);
    double vu[9];
    bf.trmul(v, ut, 3, 3, 3, vu);
    // d is -1 when V U^T is a reflection; the last singular direction is then flipped so that rot
    // stays a proper rotation.
    double d = bf.sdet2(vu, 3) < 0 ? -1 : 1;
    double dm[9] = {1, 0, 0, 0, 1, 0, 0, 0, d}, ud[9];
    bf.trmul(u, dm, 3, 3, 3, ud);
    bf.trmul(ud, vt, 3, 3, 3, rot); // maps centred mov onto centred ref
    EXPECT_NEAR(bf.sdet2(rot, 3), 1.0, 1e-10);
    double s = 0;
    for (int i = 0; i < n; i++) {
        point3d p = bf.setv(mov.xyz[i] - cm[0], mov.xyz[n + i] - cm[1], mov.xyz[2 * n + i] - cm[2]);
        point3d q = bf.mmat(rot, p);
        point3d r = bf.setv(ref.xyz[i] - cr[0], ref.xyz[n + i] - cr[1], ref.xyz[2 * n + i] - cr[2]);
        s += bf.squa(bf.minu(q, r));
    }
    return std::sqrt(s / n);
}

} // namespace

TEST(BasicFuncMatrix, SuperpositionIsAlwaysProperRotation)
{
    // Planar sets, three-point sets and mirrored sets: the rotation has
    // determinant +1, maps the moving set onto the reference as well as the
    // best proper rotation can, and fast_rmsd agrees.
    BasicFunc bf;
    std::mt19937 g(5);
    // Normalised before q2rot, so rot is a proper rotation.
    double q[4] = {0.8, 0.2, -0.5, 0.26};
    double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& x : q) x /= qn;
    double rot[9];
    bf.q2rot(q, rot);
    double t[3] = {3, -1, 7};
    struct {
        int n;
        bool planar, mirror;
        double noise;
    } cases[] = {{3, true, false, 0},  {3, true, true, 0},    {12, true, false, 0},
                 {12, true, true, 0},  {12, false, false, 0}, {12, false, true, 0},
                 {20, false, false, 0.3}, {4, true, true, 0.2}, {2, false, false, 0}};
    for (auto& c : cases) {
        cloud ref = makecloud(g, c.n, c.planar);
        cloud mov = transform(bf, ref, rot, t, c.mirror);
        // normal_distribution needs a positive deviation, so noise 0 uses 1, but no sample is
        // drawn in that case.
        std::normal_distribution<double> nd(0, c.noise > 0 ? c.noise : 1);
        if (c.noise > 0)
            for (double& v : mov.xyz) v += nd(g);
        double movcom[3], movtoref[3], u[9];
        // The returned RMSD must match the fit u * (mov - movcom) + movcom + movtoref against ref,
        // as the loop below rebuilds it.
        double rmsd = bf.calculate_rotation_rmsd(ref.xyz.data(), mov.xyz.data(), c.n, movcom,
                                                 movtoref, u);
        EXPECT_NEAR(bf.sdet2(u, 3), 1.0, 1e-10) << c.n << c.planar << c.mirror;
        expectorthogonal(bf, u, 3);
        // The reported RMSD is the one the rotation achieves.
        double s = 0;
        for (int i = 0; i < c.n; i++) {
            point3d p = bf.setv(mov.xyz[i] - movcom[0], mov.xyz[c.n + i] - movcom[1],
                                mov.xyz[2 * c.n + i] - movcom[2]);
            point3d m = bf.addv(bf.addv(bf.mmat(u, p), bf.setv(movcom[0], movcom[1], movcom[2])),
                                bf.setv(movtoref[0], movtoref[1], movtoref[2]));
            s += bf.squa(bf.minu(m, bf.setv(ref.xyz[i], ref.xyz[c.n + i], ref.xyz[2 * c.n + i])));
        }
        double achieved = std::sqrt(s / c.n);
        EXPECT_NEAR(rmsd, achieved, 1e-6);
        // Agrees with svdrmsd, the separate SVD best-proper-rotation reference, and fast_rmsd must
        // agree to 1e-5.
        EXPECT_NEAR(rmsd, svdrmsd(bf, ref, mov), 1e-6);
        EXPECT_NEAR(bf.fast_rmsd(ref.xyz.data(), mov.xyz.data(), c.n), rmsd, 1e-5);
        // A mirrored plane is still matched exactly: a reflection of a planar set equals a proper
        // rotation of it, because reflecting across its own plane fixes every point. The 3-point
        // sets are planar, and the 2-point set is not mirrored.
        if (c.noise == 0 && (c.planar || !c.mirror)) {
            EXPECT_LT(rmsd, 1e-6);
        }
        // A mirrored non-planar set of four or more points cannot be matched by any proper
        // rotation, so its RMSD stays above 0.1.
        if (!c.planar && c.mirror && c.n > 3) {
            EXPECT_GT(rmsd, 0.1);
        }
    }
}
