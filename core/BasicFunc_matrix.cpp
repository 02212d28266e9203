// Dense linear algebra on small matrices of doubles: products, determinant,
// inversion, singular-value decomposition, symmetric eigen-solvers and the
// eigenvector form of least-squares superposition.
//
// Unless a routine takes row pointers (double**), a matrix is a flat
// row-major array: element (i, j) of an m x n matrix is at i*n + j.

#include "core/BasicFunc.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// Computes c = a b for an m x n matrix a and an n x k matrix b; c is m x k. Each c entry is stored
// as soon as its sum is done while later sums still read a and b, so c must not share storage with
// either input.
void BasicFunc::trmul(const double* a, const double* b, int m, int n, int k, double* c)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < k; j++) {
            double s = 0;
            for (int l = 0; l < n; l++) s += a[i * n + l] * b[l * k + j];
            c[i * k + j] = s;
        }
}

// Computes the same product as the flat version, on row-pointer matrices; each of a, b and c must
// supply the rows its shape needs.
void BasicFunc::trmul(double** a, double** b, int m, int n, int k, double** c)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < k; j++) {
            double s = 0;
            for (int l = 0; l < n; l++) s += a[i][l] * b[l][j];
            c[i][j] = s;
        }
}

// Computes the matrix-vector product c = a b: a is m x n given by row pointers, b has n entries
// and c receives m.
void BasicFunc::trmul(double** a, double* b, int m, int n, double* c)
{
    for (int i = 0; i < m; i++) {
        double s = 0;
        for (int l = 0; l < n; l++) s += a[i][l] * b[l];
        c[i] = s;
    }
}

// Writes the n x m transpose of a into b. For example, with a 2 x 3, a(0,2) at index 2 lands at b
// index 2*2+0 = 4.
void BasicFunc::tranmat(const double* a, int m, int n, double* b)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) b[j * m + i] = a[i * n + j];
}

void BasicFunc::copymat(const double* a, int m, int n, double* b)
{
    for (int i = 0; i < m * n; i++) b[i] = a[i];
}

// Sets ones on the leading diagonal (i == j) and zeros elsewhere, so a non-square m x n matrix
// gets min(m, n) ones.
void BasicFunc::unitmat(double* a, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) a[i * n + j] = (i == j) ? 1.0 : 0.0;
}

void BasicFunc::zeromat(double* a, int m, int n)
{
    for (int i = 0; i < m * n; i++) a[i] = 0;
}

void BasicFunc::addmat(const double* a, const double* b, int m, int n, double* c)
{
    for (int i = 0; i < m * n; i++) c[i] = a[i] + b[i];
}

void BasicFunc::submat(const double* a, const double* b, int m, int n, double* c)
{
    for (int i = 0; i < m * n; i++) c[i] = a[i] - b[i];
}

void BasicFunc::minmat(const double* a, int m, int n, double* b)
{
    for (int i = 0; i < m * n; i++) b[i] = -a[i];
}

// Scales a in place; the other element-wise routines above write to a separate output.
void BasicFunc::smat(double s, double* a, int m, int n)
{
    for (int i = 0; i < m * n; i++) a[i] *= s;
}

void BasicFunc::q2mat(const double* q, double* r) { q2rot(q, r); }

// Builds a skew-symmetric 4 x 4 matrix whose first row is (0, -v) and first column (0, v); its
// lower-right 3 x 3 block is the negated cross-product matrix of v.
void BasicFunc::v2mat(const double* v, double* m)
{
    double x = v[0], y = v[1], z = v[2];
    double t[16] = {0, -x, -y, -z, x, 0, z, -y, y, -z, 0, x, z, y, -x, 0};
    for (int i = 0; i < 16; i++) m[i] = t[i];
}

// Differs from v2mat only in that lower-right block, which here is the cross-product matrix of v
// itself (row 1 is 0, -z, y).
void BasicFunc::v2mat2(const double* v, double* m)
{
    double x = v[0], y = v[1], z = v[2];
    double t[16] = {0, -x, -y, -z, x, 0, -z, y, y, z, 0, -x, z, -y, x, 0};
    for (int i = 0; i < 16; i++) m[i] = t[i];
}

// Computes the determinant by Gaussian elimination with full pivoting and overwrites a. Each row
// or column exchange flips the sign f. For example, a = {0,2,3,4}: the pivot 4 at (1,1) costs a
// row and a column swap (f back to +1), giving {4,3,2,0}. Elimination leaves last = -1.5, so the
// result is 4 * -1.5 = -6.
double BasicFunc::sdet(double* a, int n)
{
    double f = 1.0, det = 1.0;
    for (int k = 0; k < n - 1; k++) {
        // Full pivoting: largest entry of the remaining block.
        double q = 0.0;
        int is = k, js = k;
        for (int i = k; i < n; i++)
            for (int j = k; j < n; j++) {
                double d = std::fabs(a[i * n + j]);
                if (d > q) {
                    q = d;
                    is = i;
                    js = j;
                }
            }
        // The singularity test is absolute: a remaining block whose largest entry is too small to
        // change 1.0 when added makes the result 0, whatever the scale of the matrix.
        if (q + 1.0 == 1.0) return 0.0;
        if (is != k) {
            f = -f;
            for (int j = k; j < n; j++) std::swap(a[k * n + j], a[is * n + j]);
        }
        if (js != k) {
            f = -f;
            for (int i = k; i < n; i++) std::swap(a[i * n + js], a[i * n + k]);
        }
        det *= a[k * n + k];
        for (int i = k + 1; i < n; i++) {
            double d = a[i * n + k] / a[k * n + k];
            for (int j = k + 1; j < n; j++) a[i * n + j] -= d * a[k * n + j];
        }
    }
    // Returns the empty product 1 for n < 1. For n == 1 the loop does not run, and the single
    // entry is returned unless it is negligible.
    if (n < 1) return 1.0;
    double last = a[n * n - 1];
    if (last + 1.0 == 1.0) return 0.0;
    return f * det * last;
}

// Works on a copy, so the caller's matrix survives; sdet itself destroys its input.
double BasicFunc::sdet2(const double* a, int n)
{
    std::vector<double> copy(a, a + n * n);
    return sdet(copy.data(), n);
}

namespace {

// Gauss-Jordan inversion with full pivoting on an element accessor.
template <class At>
bool gaussjordan(At at, int n)
{
    // Records the pivot row and column chosen at each step. The final loop needs both lists to
    // undo the exchanges once the inverse has been built in place.
    std::vector<int> is(n), js(n);
    for (int k = 0; k < n; k++) {
        double d = 0.0;
        for (int i = k; i < n; i++)
            for (int j = k; j < n; j++) {
                double p = std::fabs(at(i, j));
                if (p > d) {
                    d = p;
                    is[k] = i;
                    js[k] = j;
                }
            }
        // Uses the same absolute threshold as sdet. On failure the matrix is left partly
        // transformed, not restored.
        if (d + 1.0 == 1.0) {
            std::printf("err**not inv\n");
            return false;
        }
        if (is[k] != k)
            for (int j = 0; j < n; j++) std::swap(at(k, j), at(is[k], j));
        if (js[k] != k)
            for (int i = 0; i < n; i++) std::swap(at(i, k), at(i, js[k]));
        // Replaces the pivot by its reciprocal in place. The next loops scale the pivot row,
        // update every other entry, and scale the pivot column, so no second n x n buffer is
        // needed.
        at(k, k) = 1.0 / at(k, k);
        for (int j = 0; j < n; j++)
            if (j != k) at(k, j) *= at(k, k);
        for (int i = 0; i < n; i++)
            if (i != k)
                for (int j = 0; j < n; j++)
                    if (j != k) at(i, j) -= at(i, k) * at(k, j);
        for (int i = 0; i < n; i++)
            if (i != k) at(i, k) = -at(i, k) * at(k, k);
    }
    // Undo the exchanges in reverse order (rows of the pivots become columns).
    for (int k = n - 1; k >= 0; k--) {
        if (js[k] != k)
            for (int j = 0; j < n; j++) std::swap(at(k, j), at(js[k], j));
        if (is[k] != k)
            for (int i = 0; i < n; i++) std::swap(at(i, k), at(i, is[k]));
    }
    return true;
}

} // namespace

// The accessor returns a reference, so every swap and update in gaussjordan writes straight into
// a.
bool BasicFunc::rinv(double* a, int n)
{
    return gaussjordan([a, n](int i, int j) -> double& { return a[i * n + j]; }, n);
}

bool BasicFunc::rinv(double** a, int n)
{
    return gaussjordan([a](int i, int j) -> double& { return a[i][j]; }, n);
}

// Computes a Givens rotation from fg = (f, g). cs gets c = f/r and s = g/r, with -s f + c g = 0,
// and r takes the sign of whichever of f, g is larger in magnitude. fg becomes (r, z), where z
// encodes the rotation. For example, f = 3 and g = 4 give r = 5, c = 0.6, s = 0.8 and z = 1/0.6. f
// = g = 0 gives the identity (c = 1, s = 0).
void BasicFunc::sss(double* fg, double* cs)
{
    double f = fg[0], g = fg[1];
    double r, z;
    if (f == 0.0 && g == 0.0) {
        cs[0] = 1.0;
        cs[1] = 0.0;
        r = 0.0;
        z = 0.0;
    } else {
        r = std::sqrt(f * f + g * g);
        double roe = (std::fabs(f) > std::fabs(g)) ? f : g;
        if (roe < 0) r = -r;
        cs[0] = f / r;
        cs[1] = g / r;
        if (std::fabs(f) > std::fabs(g)) z = cs[1];
        else if (cs[0] != 0.0) z = 1.0 / cs[0];
        else z = 1.0;
    }
    fg[0] = r;
    fg[1] = z;
}

// Writes the diagonal s and superdiagonal e into a, which muav has just zeroed. When m < n, row
// i-1 also takes e[i-1] one column right of the diagonal. It then transposes the n x n v in place,
// turning the accumulated V into V^T.
void BasicFunc::ppp(double* a, double* e, double* s, double* v, int m, int n)
{
    int i = (m >= n) ? n : m;
    for (int j = 1; j <= i - 1; j++) {
        a[(j - 1) * n + j - 1] = s[j - 1];
        a[(j - 1) * n + j] = e[j - 1];
    }
    if (i >= 1) {
        a[(i - 1) * n + i - 1] = s[i - 1];
        if (m < n) a[(i - 1) * n + i] = e[i - 1];
    }
    for (int r = 0; r < n - 1; r++)
        for (int c = r + 1; c < n; c++) std::swap(v[r * n + c], v[c * n + r]);
}

int BasicFunc::muav(double* a, int m, int n, double* u, double* v, double eps, int ka)
{
    // Householder reduction to bidiagonal form, then implicitly shifted QR
    // sweeps on the bidiagonal (Golub-Kahan-Reinsch). Indices below are
    // 1-based to keep the bookkeeping of the classic formulation readable.
    if (m < 1 || n < 1) return -1;
    // Raises ka to max(m, n) + 1 when the caller passes less, so the work vectors below are always
    // long enough.
    int need = (m > n ? m : n) + 1;
    if (ka < need) ka = need;
    // s collects the diagonal and e the superdiagonal of the bidiagonal form, and w is scratch for
    // applying the row reflectors.
    std::vector<double> sv(ka + 1, 0.0), ev(ka + 1, 0.0), wv(ka + 1, 0.0);
    double* s = sv.data();
    double* e = ev.data();
    double* w = wv.data();
    auto A = [a, n](int i, int j) -> double& { return a[(i - 1) * n + (j - 1)]; };
    auto U = [u, m](int i, int j) -> double& { return u[(i - 1) * m + (j - 1)]; };
    auto V = [v, n](int i, int j) -> double& { return v[(i - 1) * n + (j - 1)]; };
    auto S = [s](int i) -> double& { return s[i - 1]; };
    auto E = [e](int i) -> double& { return e[i - 1]; };
    auto W = [w](int i) -> double& { return w[i - 1]; };
    // Returns |x| with the sign of y; y == 0 counts as positive.
    auto sign = [](double x, double y) { return y >= 0 ? std::fabs(x) : -std::fabs(x); };
    // Plane rotation of two columns: x <- c x + s y, y <- c y - s x.
    auto rotcols = [](auto M, int rows, int k1, int k2, double c, double sn) {
        for (int i = 1; i <= rows; i++) {
            double t = c * M(i, k1) + sn * M(i, k2);
            M(i, k2) = c * M(i, k2) - sn * M(i, k1);
            M(i, k1) = t;
        }
    };

    // nct counts the column (left) reflectors and nrt the row (right) ones. For example, m = 4 and
    // n = 3 give nct = 3, nrt = 1 and lu = 3; a 3 x 3 matrix gives nct = 2, nrt = 1.
    int nct = (m - 1 < n) ? m - 1 : n;
    int nrt = n - 2 < m ? n - 2 : m;
    if (nrt < 0) nrt = 0;
    int lu = nct > nrt ? nct : nrt;
    for (int l = 1; l <= lu; l++) {
        if (l <= nct) {
            // Builds the reflector that zeroes column l below the diagonal. The norm takes the
            // sign of A(l,l) so the added 1.0 cannot cancel, and the negated norm is the new
            // diagonal entry.
            double t = 0;
            for (int i = l; i <= m; i++) t += A(i, l) * A(i, l);
            S(l) = std::sqrt(t);
            if (S(l) != 0.0) {
                if (A(l, l) != 0.0) S(l) = sign(S(l), A(l, l));
                for (int i = l; i <= m; i++) A(i, l) /= S(l);
                A(l, l) += 1.0;
            }
            S(l) = -S(l);
        }
        // Applies the column reflector to each later column, then copies row l into E for the row
        // reflector.
        for (int j = l + 1; j <= n; j++) {
            if (l <= nct && S(l) != 0.0) {
                double t = 0;
                for (int i = l; i <= m; i++) t += A(i, l) * A(i, j);
                t = -t / A(l, l);
                for (int i = l; i <= m; i++) A(i, j) += t * A(i, l);
            }
            E(j) = A(l, j);
        }
        // Keeps the reflector vector in U; the backward accumulation further down expands it into
        // U's columns.
        if (l <= nct)
            for (int i = l; i <= m; i++) U(i, l) = A(i, l);
        // Builds the row reflector from E(l+1..n), which zeroes row l right of the superdiagonal.
        // E(l) becomes the superdiagonal entry.
        if (l <= nrt) {
            double t = 0;
            for (int i = l + 1; i <= n; i++) t += E(i) * E(i);
            E(l) = std::sqrt(t);
            if (E(l) != 0.0) {
                if (E(l + 1) != 0.0) E(l) = sign(E(l), E(l + 1));
                for (int i = l + 1; i <= n; i++) E(i) /= E(l);
                E(l + 1) += 1.0;
            }
            E(l) = -E(l);
            // Applies the row reflector to rows l+1..m: W first collects A times the reflector
            // vector, then each column gets its rank-one update.
            if (l + 1 <= m && E(l) != 0.0) {
                for (int i = l + 1; i <= m; i++) W(i) = 0.0;
                for (int j = l + 1; j <= n; j++)
                    for (int i = l + 1; i <= m; i++) W(i) += E(j) * A(i, j);
                for (int j = l + 1; j <= n; j++) {
                    double t2 = -E(j) / E(l + 1);
                    for (int i = l + 1; i <= m; i++) A(i, j) += t2 * W(i);
                }
            }
            for (int i = l + 1; i <= n; i++) V(i, l) = E(i);
        }
    }

    // The final bidiagonal matrix of order mm.
    int mm = (n < m + 1) ? n : m + 1;
    // Fills the last diagonal and superdiagonal entries that no reflector produced. For a 3 x 3
    // matrix, mm = 3, S(3) = A(3,3) and E(2) = A(2,3).
    if (nct < n) S(nct + 1) = A(nct + 1, nct + 1);
    if (m < mm) S(mm) = 0.0;
    if (nrt + 1 < mm) E(nrt + 1) = A(nrt + 1, mm);
    E(mm) = 0.0;

    // Left transformations, accumulated into U (m x m).
    for (int j = nct + 1; j <= m; j++) {
        // Columns of U past nct belong to no reflector and start as identity columns.
        for (int i = 1; i <= m; i++) U(i, j) = 0.0;
        U(j, j) = 1.0;
    }
    // Applies the reflectors in reverse order, so each column can be expanded in place from the
    // vector stored there.
    for (int l = nct; l >= 1; l--) {
        if (S(l) != 0.0) {
            for (int j = l + 1; j <= m; j++) {
                double t = 0;
                for (int i = l; i <= m; i++) t += U(i, l) * U(i, j);
                t = -t / U(l, l);
                for (int i = l; i <= m; i++) U(i, j) += t * U(i, l);
            }
            for (int i = l; i <= m; i++) U(i, l) = -U(i, l);
            U(l, l) += 1.0;
            for (int i = 1; i <= l - 1; i++) U(i, l) = 0.0;
        } else {
            for (int i = 1; i <= m; i++) U(i, l) = 0.0;
            U(l, l) = 1.0;
        }
    }
    // Right transformations, accumulated into V (n x n, columns).
    for (int l = n; l >= 1; l--) {
        // Column l of V holds reflector l in rows l+1..n. After it is applied to the later
        // columns, column l becomes the unit vector, because reflector l never acts on coordinate
        // l.
        if (l <= nrt && E(l) != 0.0) {
            for (int j = l + 1; j <= n; j++) {
                double t = 0;
                for (int i = l + 1; i <= n; i++) t += V(i, l) * V(i, j);
                t = -t / V(l + 1, l);
                for (int i = l + 1; i <= n; i++) V(i, j) += t * V(i, l);
            }
        }
        for (int i = 1; i <= n; i++) V(i, l) = 0.0;
        V(l, l) = 1.0;
    }

    // QR sweeps; each singular value gets at most 60.
    const int maxit = 60;
    int p = mm;
    int iter = 0;
    double fg[2], cs[2];
    while (p > 0) {
        // iter counts the QR steps spent on the current trailing value and is reset when that
        // value converges. More than 60 steps abandons the whole decomposition with -1.
        if (iter >= maxit) return -1;
        int l;
        // Negligible super-diagonal element: the matrix splits at l.
        for (l = p - 1; l >= 1; l--) {
            double test = std::fabs(S(l)) + std::fabs(S(l + 1));
            if (std::fabs(E(l)) <= eps * test) {
                E(l) = 0.0;
                break;
            }
        }
        if (l < 0) l = 0;
        int kase;
        // A zero E(p-1) means S(p) is already isolated.
        if (l == p - 1) {
            kase = 4;
        } else {
            int ls;
            // Searches the active block for a negligible diagonal entry. None (ls == l) calls for
            // a QR step, one at p for case 1, and one inside the block for case 2 starting at ls.
            for (ls = p; ls >= l + 1; ls--) {
                double test = 0.0;
                if (ls != p) test += std::fabs(E(ls));
                if (ls != l + 1) test += std::fabs(E(ls - 1));
                if (std::fabs(S(ls)) <= eps * test) {
                    S(ls) = 0.0;
                    break;
                }
            }
            if (ls == l) kase = 3;
            else if (ls == p) kase = 1;
            else {
                kase = 2;
                l = ls;
            }
        }
        // l now indexes the first row of the active block.
        l = l + 1;
        switch (kase) {
        case 1: { // S(p) negligible: chase E(p-1) away.
            double f = E(p - 1);
            E(p - 1) = 0.0;
            for (int k = p - 1; k >= l; k--) {
                fg[0] = S(k);
                fg[1] = f;
                sss(fg, cs);
                S(k) = fg[0];
                if (k != l) {
                    f = -cs[1] * E(k - 1);
                    E(k - 1) = cs[0] * E(k - 1);
                }
                // Case 1 zeroes E(p-1) through right-hand rotations, so they go into V.
                rotcols(V, n, k, p, cs[0], cs[1]);
            }
            break;
        }
        case 2: { // S(l-1) negligible: split.
            double f = E(l - 1);
            E(l - 1) = 0.0;
            for (int k = l; k <= p; k++) {
                fg[0] = S(k);
                fg[1] = f;
                sss(fg, cs);
                S(k) = fg[0];
                f = -cs[1] * E(k);
                E(k) = cs[0] * E(k);
                // Case 2 works from the left, so its rotations go into U, pairing column l-1 with
                // each k.
                rotcols(U, m, k, l - 1, cs[0], cs[1]);
            }
            break;
        }
        case 3: { // One QR step with the shift from the trailing 2 x 2 block.
            // Divides every entry used for the shift by the largest of them, so the squares below
            // cannot overflow or underflow.
            double scale = std::fabs(S(p));
            double cand[4] = {std::fabs(S(p - 1)), std::fabs(E(p - 1)), std::fabs(S(l)),
                              std::fabs(E(l))};
            for (double c : cand)
                if (c > scale) scale = c;
            double sp = S(p) / scale, spm1 = S(p - 1) / scale, epm1 = E(p - 1) / scale;
            double sl = S(l) / scale, el = E(l) / scale;
            // Computes b and c from the trailing 2 x 2 block of B^T B. shift = c / (b + sign(b)
            // sqrt(b^2 + c)) is the eigenvalue of that block nearer its last diagonal entry,
            // written to avoid cancellation; b = c = 0 gives no shift.
            double b = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) / 2.0;
            double c = (sp * epm1) * (sp * epm1);
            double shift = 0.0;
            if (b != 0.0 || c != 0.0) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0) shift = -shift;
                shift = c / (b + shift);
            }
            // Starts the bulge chase with the first column of the shifted B^T B restricted to rows
            // l and l+1.
            double f = (sl + sp) * (sl - sp) + shift;
            double g = sl * el;
            // At each k a right rotation (into V) makes a bulge below the diagonal, and a left
            // rotation (into U) pushes it one place further down.
            for (int k = l; k <= p - 1; k++) {
                fg[0] = f;
                fg[1] = g;
                sss(fg, cs);
                if (k != l) E(k - 1) = fg[0];
                f = cs[0] * S(k) + cs[1] * E(k);
                E(k) = cs[0] * E(k) - cs[1] * S(k);
                g = cs[1] * S(k + 1);
                S(k + 1) = cs[0] * S(k + 1);
                rotcols(V, n, k, k + 1, cs[0], cs[1]);
                fg[0] = f;
                fg[1] = g;
                sss(fg, cs);
                S(k) = fg[0];
                f = cs[0] * E(k) + cs[1] * S(k + 1);
                S(k + 1) = -cs[1] * E(k) + cs[0] * S(k + 1);
                g = cs[1] * E(k + 1);
                E(k + 1) = cs[0] * E(k + 1);
                // When m < n, U has only m columns, so the left rotation is skipped for k + 1 > m.
                if (k < m) rotcols(U, m, k, k + 1, cs[0], cs[1]);
            }
            E(p - 1) = f;
            iter++;
            break;
        }
        default: { // Converged: make S(l) non-negative and move it into order.
            // Negating column l of V together with S(l) keeps A = U S V^T unchanged.
            if (S(l) < 0.0) {
                S(l) = -S(l);
                for (int i = 1; i <= n; i++) V(i, l) = -V(i, l);
            }
            // Bubbles the new value down past smaller ones, swapping the matching U and V columns.
            // The guards skip columns beyond U's m or V's n.
            while (l != mm) {
                if (S(l) >= S(l + 1)) break;
                std::swap(S(l), S(l + 1));
                if (l < n)
                    for (int i = 1; i <= n; i++) std::swap(V(i, l), V(i, l + 1));
                if (l < m)
                    for (int i = 1; i <= m; i++) std::swap(U(i, l), U(i, l + 1));
                l++;
            }
            // The next value starts a fresh iteration count, and p-- shrinks the active block.
            iter = 0;
            p--;
            break;
        }
        }
    }

    // a becomes S (zeros off the bidiagonal), v becomes V^T.
    zeromat(a, m, n);
    // Writes S into the zeroed a and turns v into V^T.
    ppp(a, e, s, v, m, n);
    return 1;
}

// Runs classic Jacobi on a symmetric a, rotating the largest lower-triangle entry each step.
// Eigenvalues end on a's diagonal and eigenvectors in v's columns. Returns 1 once every
// off-diagonal entry is below eps, or -1 when more than jt rotations would be needed.
int BasicFunc::jcbi(double* a, int n, double* v, double eps, int jt)
{
    unitmat(v, n, n);
    int l = 1;
    while (true) {
        double fm = 0.0;
        int p = 0, q = 0;
        for (int i = 1; i < n; i++)
            for (int j = 0; j < i; j++) {
                double d = std::fabs(a[i * n + j]);
                if (i != j && d > fm) {
                    fm = d;
                    p = i;
                    q = j;
                }
            }
        // Tests convergence before counting a rotation, so an already diagonal matrix returns 1
        // with v the identity.
        if (fm < eps) return 1;
        if (l > jt) return -1;
        l++;
        // omega is sin 2θ for the angle that zeroes a(p,q). Since 2(1 + cos 2θ) = 4 cos^2 θ, sn =
        // sin 2θ / sqrt(2(1 + cos 2θ)) = sin θ.
        double x = -a[p * n + q];
        double y = (a[q * n + q] - a[p * n + p]) / 2.0;
        double omega = x / std::sqrt(x * x + y * y);
        if (y < 0.0) omega = -omega;
        double sn = 1.0 + std::sqrt(1.0 - omega * omega);
        sn = omega / std::sqrt(2.0 * sn);
        double cn = std::sqrt(1.0 - sn * sn);
        double fm2 = a[p * n + p];
        // Forms both new diagonal entries from the old a(p,p) kept in fm2 before either is
        // overwritten, then zeroes the pair exactly.
        a[p * n + p] = fm2 * cn * cn + a[q * n + q] * sn * sn + a[p * n + q] * omega;
        a[q * n + q] = fm2 * sn * sn + a[q * n + q] * cn * cn - a[p * n + q] * omega;
        a[p * n + q] = 0.0;
        a[q * n + p] = 0.0;
        // Rotates rows p and q, then columns p and q, outside the pivot pair, and finally the same
        // two columns of v.
        for (int j = 0; j < n; j++)
            if (j != p && j != q) {
                fm2 = a[p * n + j];
                a[p * n + j] = fm2 * cn + a[q * n + j] * sn;
                a[q * n + j] = -fm2 * sn + a[q * n + j] * cn;
            }
        for (int i = 0; i < n; i++)
            if (i != p && i != q) {
                fm2 = a[i * n + p];
                a[i * n + p] = fm2 * cn + a[i * n + q] * sn;
                a[i * n + q] = -fm2 * sn + a[i * n + q] * cn;
            }
        for (int i = 0; i < n; i++) {
            fm2 = v[i * n + p];
            v[i * n + p] = fm2 * cn + v[i * n + q] * sn;
            v[i * n + q] = -fm2 * sn + v[i * n + q] * cn;
        }
    }
}

bool BasicFunc::jacobi(int n, double* a, double* d, double* v)
{
    // Cyclic Jacobi sweeps on the upper triangle of a (which is destroyed);
    // eigenvalues into d, eigenvectors into the columns of v.
    std::vector<double> b(n), z(n, 0.0);
    // Reads and writes only the diagonal and upper triangle of a; entries below the diagonal are
    // never touched.
    unitmat(v, n, n);
    for (int ip = 0; ip < n; ip++) {
        // b holds the diagonal as of the last sweep, and z sums the shifts made during the current
        // sweep. Folding z into b once per sweep keeps d from collecting rounding.
        b[ip] = d[ip] = a[ip * n + ip];
    }
    // Gives up with false after 50 sweeps, leaving d and v as they stand.
    for (int sweep = 1; sweep <= 50; sweep++) {
        double sm = 0.0;
        for (int ip = 0; ip < n - 1; ip++)
            for (int iq = ip + 1; iq < n; iq++) sm += std::fabs(a[ip * n + iq]);
        if (sm == 0.0) return true;
        // During the first three sweeps, entries below a fifth of the mean off-diagonal size are
        // skipped, so the large ones are handled first.
        double tresh = (sweep < 4) ? 0.2 * sm / (n * n) : 0.0;
        for (int ip = 0; ip < n - 1; ip++) {
            for (int iq = ip + 1; iq < n; iq++) {
                double g = 100.0 * std::fabs(a[ip * n + iq]);
                // After four sweeps, an entry too small to change either diagonal value is set to
                // zero without a rotation.
                if (sweep > 4 && std::fabs(d[ip]) + g == std::fabs(d[ip]) &&
                    std::fabs(d[iq]) + g == std::fabs(d[iq])) {
                    a[ip * n + iq] = 0.0;
                } else if (std::fabs(a[ip * n + iq]) > tresh) {
                    double h = d[iq] - d[ip];
                    double t;
                    // When h dwarfs a(ip,iq), t = a/h avoids squaring a huge theta.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[ip * n + iq] / h;
                    } else {
                        double theta = 0.5 * h / a[ip * n + iq];
                        // t is the smaller root of t^2 + 2 θ t - 1 = 0, which keeps the angle at
                        // most π/4. For a = [[2,1],[1,2]], theta = 0, t = 1, c = s = 1/√2 and h =
                        // 1, so d becomes {1, 3}.
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    double c = 1.0 / std::sqrt(1 + t * t);
                    double s = t * c;
                    double tau = s / (1.0 + c);
                    h = t * a[ip * n + iq];
                    z[ip] -= h;
                    z[iq] += h;
                    d[ip] -= h;
                    d[iq] += h;
                    a[ip * n + iq] = 0.0;
                    auto rot = [s, tau](double& x, double& y) {
                        double gg = x, hh = y;
                        x = gg - s * (hh + gg * tau);
                        y = hh + s * (gg - hh * tau);
                    };
                    // The three ranges visit every upper-triangle entry in rows or columns ip and
                    // iq, so the lower triangle is never used.
                    for (int j = 0; j < ip; j++) rot(a[j * n + ip], a[j * n + iq]);
                    for (int j = ip + 1; j < iq; j++) rot(a[ip * n + j], a[j * n + iq]);
                    for (int j = iq + 1; j < n; j++) rot(a[ip * n + j], a[iq * n + j]);
                    for (int j = 0; j < n; j++) rot(v[j * n + ip], v[j * n + iq]);
                }
            }
        }
        for (int ip = 0; ip < n; ip++) {
            b[ip] += z[ip];
            d[ip] = b[ip];
            z[ip] = 0.0;
        }
    }
    return false;
}

bool BasicFunc::diagonalize_symmetric(const double* m, double* vec, double* val)
{
    // Eigenvalues of the symmetric 3 x 3 matrix m in descending order; row k
    // of vec is the unit eigenvector of val[k]. m is left unchanged.
    double a[9], v[9];
    // Jacobi destroys its matrix, so it runs on a copy and m stays intact.
    copymat(m, 3, 3, a);
    if (!jacobi(3, a, val, v)) {
        std::printf("convergence failed\n");
        return false;
    }
    // A selection sort of the three values into descending order, swapping the matching
    // eigenvector columns.
    for (int i = 0; i < 3; i++) {
        int k = i;
        for (int j = i + 1; j < 3; j++)
            if (val[j] > val[k]) k = j;
        if (k != i) {
            std::swap(val[i], val[k]);
            for (int r = 0; r < 3; r++) std::swap(v[r * 3 + i], v[r * 3 + k]);
        }
    }
    // The transpose turns the eigenvector columns of v into rows of vec.
    tranmat(v, 3, 3, vec);
    return true;
}

void BasicFunc::setup_rotation(const double* ref, const double* mov, int n, double* movcom,
                               double* movtoref, double* corr, double* e0)
{
    // ref and mov hold n points each as blocks x[0..n-1], y[0..n-1], z[0..n-1].
    double refcom[3] = {0, 0, 0};
    // With n == 0 both centroids stay zero, which avoids dividing by zero.
    for (int k = 0; k < 3; k++) {
        movcom[k] = 0;
        for (int i = 0; i < n; i++) {
            movcom[k] += mov[k * n + i];
            refcom[k] += ref[k * n + i];
        }
        if (n > 0) {
            movcom[k] /= n;
            refcom[k] /= n;
        }
        // movtoref is the translation from the moving centroid to the reference centroid.
        movtoref[k] = refcom[k] - movcom[k];
    }
    // Correlation corr[i][j] = sum of mov_i * ref_j over the centred points,
    // and E0 = half the sum of both sets' squared norms.
    *e0 = 0;
    zeromat(corr, 3, 3);
    for (int p = 0; p < n; p++) {
        double r[3], m[3];
        for (int k = 0; k < 3; k++) {
            r[k] = ref[k * n + p] - refcom[k];
            m[k] = mov[k * n + p] - movcom[k];
            *e0 += r[k] * r[k] + m[k] * m[k];
        }
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) corr[i * 3 + j] += m[i] * r[j];
    }
    *e0 *= 0.5;
}

bool BasicFunc::calculate_rotation_matrix(const double* corr, double* rot, double e0, double* residual)
{
    // corr = A S B^T with A in the moving and B in the reference space; the
    // best rotation is B A^T, mapping centred moving points onto the
    // reference. B comes from the eigenvectors of corr^T corr, A from
    // corr b_k / s_k. Both triads are completed right-handed with a cross
    // product, so rot is always a proper rotation (det +1) and planar or
    // collinear sets need no special sign handling.
    double ct[9], rtr[9];
    // rtr = corr^T corr is symmetric; its eigenvalues are the squared singular values of corr, and
    // its eigenvectors are the vectors b_k.
    tranmat(corr, 3, 3, ct);
    trmul(ct, corr, 3, 3, 3, rtr);
    double bvec[9], lam[3];
    if (!diagonalize_symmetric(rtr, bvec, lam)) return false;
    // Rounding can make an eigenvalue slightly negative; clamping keeps sqrt defined.
    for (int k = 0; k < 3; k++)
        if (lam[k] < 0) lam[k] = 0;

    double* b[3] = {bvec, bvec + 3, bvec + 6};
    // Replaces the third eigenvector by b_1 x b_2, so B is right-handed whatever sign jacobi gave
    // it.
    cross(b[2], b[0], b[1]);
    normalize(b[2]);
    double avec[9];
    double* av[3] = {avec, avec + 3, avec + 6};
    // An eigenvalue counts as zero below 1e-12 times the largest one, and never below 1e-12.
    const double tiny = 1e-12 * (lam[0] > 1 ? lam[0] : 1);
    for (int k = 0; k < 2; k++) {
        double s = std::sqrt(lam[k]);
        // a_k = corr b_k; it is divided by s_k only when the eigenvalue is significant.
        for (int i = 0; i < 3; i++) av[k][i] = corr[i * 3 + 0] * b[k][0] + corr[i * 3 + 1] * b[k][1] +
                                            corr[i * 3 + 2] * b[k][2];
        if (lam[k] > tiny) {
            for (int i = 0; i < 3; i++) av[k][i] /= s;
            normalize(av[k]);
        } else if (k == 0) {
            // All points at their centroid: any rotation fits.
            unitmat(rot, 3, 3);
            *residual = e0;
            return true;
        } else {
            // Collinear points: any unit vector perpendicular to the first.
            double e[3] = {0, 0, 0};
            point3d a0 = setv(av[0][0], av[0][1], av[0][2]);
            // The cross product of a_1 with the unit axis e that minnormal selects gives a vector
            // perpendicular to a_1.
            e[minnormal(a0)] = 1;
            cross(av[1], av[0], e);
            normalize(av[1]);
        }
    }
    // Keep a_2 orthogonal to a_1 against rounding before completing the triad.
    double d01 = dot(av[0], av[1]);
    // Gram-Schmidt step removes the a_1 component of a_2; a_3 then comes from a cross product.
    for (int i = 0; i < 3; i++) av[1][i] -= d01 * av[0][i];
    normalize(av[1]);
    cross(av[2], av[0], av[1]);
    normalize(av[2]);

    // rot = sum over k of b_k a_k^T, so rot a_k = b_k and a centred moving point x goes to sum of
    // b_k (a_k . x).
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            rot[i * 3 + j] = b[0][i] * av[0][j] + b[1][i] * av[1][j] + b[2][i] * av[2][j];

    // Residual E0 - trace(rot corr), which is E0 - (s1 + s2 + sign(det corr) s3)
    // formed without the square root of a near-zero eigenvalue.
    double tr = 0;
    // Sums rot(i,k) corr(k,i), which is trace(rot corr).
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) tr += rot[i * 3 + k] * corr[k * 3 + i];
    *residual = e0 - tr;
    return true;
}

double BasicFunc::calculate_rotation_rmsd(const double* ref, const double* mov, int n, double* movcom,
                                          double* movtoref, double* rot)
{
    double corr[9], e0, residual;
    setup_rotation(ref, mov, n, movcom, movtoref, corr, &e0);
    // Returns -1 when the eigen-solve fails; rot may then be unset.
    if (!calculate_rotation_matrix(corr, rot, e0, &residual)) return -1;
    if (n < 1) return 0;
    // The residual is half the least sum of squared deviations, so msd = 2 residual / n. For
    // example, n = 2 with residual 1 gives an RMSD of 1. A negative msd from rounding gives 0.
    double msd = 2.0 * residual / n;
    return msd > 0 ? std::sqrt(msd) : 0.0;
}

// Computes the same RMSD as calculate_rotation_rmsd without building a rotation or calling jacobi.
double BasicFunc::fast_rmsd(const double* ref, const double* mov, int n)
{
    double movcom[3], movtoref[3], corr[9], e0;
    setup_rotation(ref, mov, n, movcom, movtoref, corr, &e0);
    if (n < 1) return 0;
    double ct[9], m[9];
    tranmat(corr, 3, 3, ct);
    trmul(ct, corr, 3, 3, 3, m);
    // Eigenvalues of the symmetric m from its characteristic cubic in
    // trigonometric form.
    double q = (m[0] + m[4] + m[8]) / 3.0;
    double p1 = m[1] * m[1] + m[2] * m[2] + m[5] * m[5];
    double p2 = (m[0] - q) * (m[0] - q) + (m[4] - q) * (m[4] - q) + (m[8] - q) * (m[8] - q) +
                2 * p1;
    double lam[3];
    // When m is almost q I, all three eigenvalues are taken as q.
    if (p2 <= 1e-30 * (q * q + 1e-300)) {
        lam[0] = lam[1] = lam[2] = q;
    } else {
        double p = std::sqrt(p2 / 6.0);
        double bm[9];
        for (int i = 0; i < 9; i++) bm[i] = m[i] / p;
        for (int i = 0; i < 3; i++) bm[i * 4] -= q / p;
        // r = det((m - qI)/p) / 2 lies in [-1, 1] apart from rounding, which the clamps remove
        // before acos.
        double r = sdet2(bm, 3) / 2.0;
        if (r > 1) r = 1;
        if (r < -1) r = -1;
        // With ph in [0, π/3], lam[0] >= lam[1] >= lam[2]; the constant is 2π/3, and lam[1]
        // follows from the trace. For m = diag(3,2,1): q = 2, p = sqrt(1/3), r = 0 and ph = π/6,
        // so lam = {3, 2, 1}.
        double ph = std::acos(r) / 3.0;
        lam[0] = q + 2 * p * std::cos(ph);
        lam[2] = q + 2 * p * std::cos(ph + 2.0943951023931957);
        lam[1] = 3 * q - lam[0] - lam[2];
    }
    for (double& l : lam)
        if (l < 0) l = 0;
    // The smallest singular value, with the sign of det(corr), from the
    // determinant: the square root of a near-zero eigenvalue is inaccurate.
    double s1 = std::sqrt(lam[0]), s2 = std::sqrt(lam[1]);
    double det = sdet2(corr, 3);
    // det(corr) = ± s1 s2 s3, so dividing by s1 s2 gives s3 with the sign that a proper rotation
    // requires.
    double s3 = (s1 * s2 > 0) ? det / (s1 * s2) : 0.0;
    // Gives the same residual as E0 - trace(rot corr) in calculate_rotation_matrix.
    double residual = e0 - s1 - s2 - s3;
    double msd = 2.0 * residual / n;
    return msd > 0 ? std::sqrt(msd) : 0.0;
}
