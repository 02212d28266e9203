// ParsePDB: least-squares superposition (Kabsch, through a singular-value
// decomposition of the 3 x 3 covariance) and the RMSD after it.
// Point sets are three blocks of n doubles: all x, then all y, then all z.

#include "structure/ParsePDB.h"

#include <cmath>

#include "core/BasicFunc.h"

namespace {

void identity(double* R, double* t)
{
    for (int i = 0; i < 9; ++i) R[i] = (i % 4 == 0) ? 1.0 : 0.0;
    t[0] = t[1] = t[2] = 0.0;
}

// Squared distance between point k of a and point k of b moved by R and t.
double movedsq(const double* a, const double* b, int n, int k, const double* R, const double* t)
{
    double e = 0.0;
    for (int i = 0; i < 3; ++i) {
        double c = 0.0;
        for (int j = 0; j < 3; ++j) c += R[i * 3 + j] * b[j * n + k];
        c += t[i];
        double d = c - a[i * n + k];
        e += d * d;
    }
    return e;
}

}  // namespace

int ParsePDB::transpara(const double* a, const double* b, int n, double* R, double* t)
{
    if (n < 1) {
        identity(R, t);
        return -1;
    }
    if (n == 1) {
        identity(R, t);
        for (int i = 0; i < 3; ++i) t[i] = a[i] - b[i];
        return 1;
    }

    // Centroids.
    double ca[3], cb[3];
    for (int i = 0; i < 3; ++i) {
        double sa = 0.0, sb = 0.0;
        for (int k = 0; k < n; ++k) {
            sa += a[i * n + k];
            sb += b[i * n + k];
        }
        ca[i] = sa / n;
        cb[i] = sb / n;
    }

    // Covariance H = B A^T of the centred sets: H[i][j] = sum_k b_i[k] a_j[k].
    double H[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += (b[i * n + k] - cb[i]) * (a[j * n + k] - ca[j]);
            H[i * 3 + j] = s;
        }

    // H = U S V^T; muav leaves U in u and V^T in v.
    BasicFunc bf;
    double u[9], v[9];
    int status = bf.muav(H, 3, 3, u, v, 1e-6, 4);
    if (status == -1) {
        identity(R, t);
        return -1;
    }

    // R = V diag(1, 1, d) U^T with d = sign(det(V U^T)): the best proper
    // rotation, never a reflection (also for planar and three-point sets,
    // where det H is 0 and tells nothing).
    double V[9], Ut[9], VUt[9];
    bf.tranmat(v, 3, 3, V);
    bf.tranmat(u, 3, 3, Ut);
    bf.trmul(V, Ut, 3, 3, 3, VUt);
    double det = VUt[0] * (VUt[4] * VUt[8] - VUt[5] * VUt[7]) -
                 VUt[1] * (VUt[3] * VUt[8] - VUt[5] * VUt[6]) +
                 VUt[2] * (VUt[3] * VUt[7] - VUt[4] * VUt[6]);
    double d = det < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) V[i * 3 + 2] *= d;
    bf.trmul(V, Ut, 3, 3, 3, R);

    // t = ca - R cb.
    for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j) s += R[i * 3 + j] * cb[j];
        t[i] = ca[i] - s;
    }
    return status;
}

double ParsePDB::lsfrmsd(const double* a, const double* b, int n, double* R, double* t)
{
    transpara(a, b, n, R, t);
    if (n < 1) return 0.0;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += movedsq(a, b, n, k, R, t);
    return std::sqrt(sum / n);
}

double ParsePDB::lsfrmsd(const double* a, const double* b, int n, double d0, double* R,
                         double* t)
{
    transpara(a, b, n, R, t);
    if (n < 1) return 0.0;
    double d02 = d0 * d0;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        double e = movedsq(a, b, n, k, R, t);
        if (e >= d02) sum += e - d02;
    }
    return std::sqrt(sum / n);
}

double ParsePDB::lsfrmsdp(const double* a, const double* b, int n, double p)
{
    if (n < 1) return 0.0;
    double w = 6.283185307179586 / p;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        double e1 = std::acos(std::cos((a[k] - b[k]) * w)) / w;
        double e2 = std::acos(std::cos((a[n + k] - b[n + k]) * w)) / w;
        sum += e1 * e1 + e2 * e2;
    }
    return std::sqrt(sum / n) / 180.0;
}
