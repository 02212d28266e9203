// Scores of two already superposed point sets (TM-score, MaxSub, distance
// counts) and constructions on points, lines, circles and spheres.
// Lengths in angstroms, angles in radians.

#include "core/BasicFunc.h"

#include <cmath>
#include <utility>

namespace {
const double kPi = 3.141592653589793;
}

void BasicFunc::tmscore(const point3s* a, const point3s* b, int n, int len, double dcut, double d0,
                        int* cnt05, int* cnt1, int* cnt2, int* cnt4, int* cnt8, double* maxsub,
                        double* tm, double* tm10, int* nsel, bool* sel)
{
    // Position i of a is matched with position i of b; nothing is fitted here.
    *cnt05 = *cnt1 = *cnt2 = *cnt4 = *cnt8 = 0;
    *nsel = 0;
    *maxsub = *tm = *tm10 = 0;
    for (int i = 0; i < n; i++) {
        double dx = static_cast<double>(b[i].x) - a[i].x;
        double dy = static_cast<double>(b[i].y) - a[i].y;
        double dz = static_cast<double>(b[i].z) - a[i].z;
        double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        sel[i] = (d <= dcut);
        if (sel[i]) (*nsel)++;
        if (d <= 8) {
            (*cnt8)++;
            if (d <= 4) {
                (*cnt4)++;
                if (d <= 2) {
                    (*cnt2)++;
                    if (d <= 1) {
                        (*cnt1)++;
                        if (d <= 0.5) (*cnt05)++;
                    }
                }
            }
        }
        if (d <= 3.5) *maxsub += 1.0 / (1.0 + (d / 3.5) * (d / 3.5));
        double term = 1.0 / (1.0 + (d / d0) * (d / d0));
        *tm += term;
        if (d <= 10) *tm10 += term;
    }
    *maxsub /= len;
    *tm /= len;
    *tm10 /= len;
}

double BasicFunc::footpoint(point3d a, point3d b, point3d p, point3d* f, double* t)
{
    // Foot f of p on the line a-b, t its signed distance from a towards b;
    // returns the distance of p from the line.
    point3d ap = minu(p, a);
    point3d ab = minu(b, a);
    double ang = angv(ap, ab);
    if (ang < 1e-7) {
        *f = p;
        *t = norm(ap);
        return 0;
    }
    if (ang > kPi - 1e-7) {
        *f = p;
        *t = -norm(ap);
        return 0;
    }
    double lab = norm(ab);
    double k = dotv(ap, ab) / (lab * lab);
    *f = addv(a, scal(ab, k));
    *t = k * lab;
    return norm(minu(p, *f));
}

void BasicFunc::calccircle(point3d c, point3d axis, point3d v, int n, double r, point3d* out)
{
    // n points a turn of 2 pi / n apart about the unit axis through c, the
    // first at c + r v.
    for (int k = 0; k < n; k++) {
        double h = k * kPi / n;
        double q[4] = {std::cos(h), axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h)};
        double rot[9];
        q2rot(q, rot);
        out[k] = addv(c, scal(mmat(rot, v), r));
    }
}

double BasicFunc::hsphericalcap(double r1, double r2, double d, double* h2)
{
    // Heights of the two caps cut off by the plane of intersection of two
    // spheres; the first sphere's is returned, the second's goes to h2.
    if (d >= r1 + r2) return 0;
    if (r1 - r2 >= d || r2 - r1 >= d || d < 1e-7) return 0;
    double s = std::sqrt((r1 + d - r2) * (r2 + d - r1) * (r1 + r2 - d) * (r1 + r2 + d));
    double sg = s / (2 * d) / r1;
    if (sg > 1) sg = 1;
    double g = std::asin(sg);
    if (d * d + r1 * r1 < r2 * r2) g = kPi - g;
    *h2 = r2 - (d - r1 * std::cos(g));
    return r1 - r1 * std::cos(g);
}

int BasicFunc::solveequation(double s, const double* a, double b1, const double* c, double b2, double* out)
{
    // Points x with |x|^2 = s, a.x = b1 and c.x = b2. The first plane gives
    // the first coordinate, the second plane one of the other two, leaving a
    // quadratic in the remaining one.
    double p[3] = {a[0], a[1], a[2]};
    double q[3] = {c[0], c[1], c[2]};
    int perm[3] = {0, 1, 2};
    if (std::fabs(p[0]) < 0.01 || std::fabs(q[0]) < 0.01) {
        int k = (std::fabs(p[1]) >= 0.01 && std::fabs(q[1]) >= 0.01) ? 1 : 2;
        std::swap(perm[0], perm[k]);
    }
    double pa[3], qa[3];
    for (int i = 0; i < 3; i++) {
        pa[i] = p[perm[i]];
        qa[i] = q[perm[i]];
    }
    // Second plane without the first coordinate: k1 y + k2 z = k3.
    double k1 = qa[1] - qa[0] * pa[1] / pa[0];
    double k2 = qa[2] - qa[0] * pa[2] / pa[0];
    double k3 = b2 - qa[0] * b1 / pa[0];
    int iy = 1, iz = 2; // iy is eliminated, iz is the free coordinate
    if (std::fabs(k1) < 0.01) {
        std::swap(k1, k2);
        std::swap(iy, iz);
    }
    if (k1 == 0.0) return 0;
    // Every coordinate as base + slope * t, with t the free coordinate.
    double base[3], slope[3];
    base[iz] = 0;
    slope[iz] = 1;
    base[iy] = k3 / k1;
    slope[iy] = -k2 / k1;
    base[0] = (b1 - pa[iy] * base[iy]) / pa[0];
    slope[0] = (-pa[iy] * slope[iy] - pa[iz]) / pa[0];
    double qa2 = 0, qb = 0, qc = -s;
    for (int i = 0; i < 3; i++) {
        qa2 += slope[i] * slope[i];
        qb += 2 * base[i] * slope[i];
        qc += base[i] * base[i];
    }
    auto put = [&](double t, double* o) {
        double x[3];
        for (int i = 0; i < 3; i++) x[i] = base[i] + slope[i] * t;
        for (int i = 0; i < 3; i++) o[perm[i]] = x[i];
    };
    if (qa2 != 0.0) {
        double disc = std::sqrt(qb * qb - 4 * qa2 * qc);
        put((-qb + disc) / (2 * qa2), out);
        put((-qb - disc) / (2 * qa2), out + 3);
        return 2;
    }
    if (qb != 0.0) {
        put(-qc / qb, out);
        return 1;
    }
    return 0;
}

namespace {

// 0 within [0, 1], 1 below 0, 2 above 1, -1 for NaN.
int classof(double v)
{
    if (v >= 0 && v <= 1) return 0;
    if (v < 0) return 1;
    if (v > 1) return 2;
    return -1;
}

} // namespace

int BasicFunc::linecross(point3d a, point3d b, point3d c, point3d d, point3d* p1, point3d* p2,
                         double* dist)
{
    point3d e1 = minu(b, a);
    point3d e2 = minu(d, c);
    double ang = angv(e1, e2);
    if (ang < 1e-7 || ang > kPi - 1e-7) {
        // Parallel: an end point whose foot falls within the other segment.
        struct trial {
            point3d s0, s1, p;
        } trials[4] = {{a, b, c}, {a, b, d}, {c, d, a}, {c, d, b}};
        for (const trial& tr : trials) {
            point3d f;
            double t;
            footpoint(tr.s0, tr.s1, tr.p, &f, &t);
            if (t >= 0 && t <= disv(tr.s1, tr.s0)) {
                *p1 = tr.p;
                *p2 = f;
                *dist = disv(tr.p, f);
                return 9;
            }
        }
        // Otherwise the closest pair of end points.
        point3d pairs[4][2] = {{a, c}, {a, d}, {b, c}, {b, d}};
        int k = 0;
        double best = disv(a, c);
        for (int i = 1; i < 4; i++) {
            double dd = disv(pairs[i][0], pairs[i][1]);
            if (dd < best) {
                best = dd;
                k = i;
            }
        }
        *p1 = pairs[k][0];
        *p2 = pairs[k][1];
        *dist = best;
        return 10 + k;
    }

    point3d n = prod(e1, e2);
    // Crossing of a + s e1 with c + u e2 solved in the coordinate plane
    // perpendicular to the largest component of n; both parameters are
    // signed (u < 0 before c, u > 1 past d).
    auto crossing = [&](point3d from, double* s, double* u) {
        int k = maxnormal(n);
        int i0 = (k == 0) ? 1 : 0;
        int i1 = (k == 2) ? 1 : 2;
        double ev1[3] = {e1.x, e1.y, e1.z};
        double ev2[3] = {e2.x, e2.y, e2.z};
        double w[3] = {c.x - from.x, c.y - from.y, c.z - from.z};
        double r1[3] = {ev1[i0], -ev2[i0], w[i0]};
        double r2[3] = {ev1[i1], -ev2[i1], w[i1]};
        double su[2];
        if (!solve21(r1, r2, su)) {
            // Cramer's rule with the exact determinant (nonzero: n[k] is the
            // largest component of a non-zero normal).
            double det = r1[0] * r2[1] - r2[0] * r1[1];
            su[0] = (r1[2] * r2[1] - r2[2] * r1[1]) / det;
            su[1] = (r1[0] * r2[2] - r2[0] * r1[2]) / det;
        }
        *s = su[0];
        *u = su[1];
    };

    double m[9] = {e1.x, e1.y, e1.z, c.x - a.x, c.y - a.y, c.z - a.z, d.x - a.x, d.y - a.y, d.z - a.z};
    double s, u;
    if (std::fabs(sdet2(m, 3)) < 1e-7) {
        crossing(a, &s, &u);
        *p1 = addv(a, scal(e1, s));
        *p2 = *p1;
        *dist = 0;
        int cs = classof(s), cu = classof(u);
        if (cs < 0 || cu < 0) return 100;
        return 14 + 3 * cu + cs;
    }

    // Skew: move line a-b along n onto the plane of c-d, cross there, move back.
    point3d nu = unit(n);
    double off = dotv(minu(c, a), nu);
    *dist = std::fabs(off);
    point3d shift = scal(nu, off);
    point3d am = addv(a, shift);
    crossing(am, &s, &u);
    *p2 = addv(am, scal(e1, s));
    *p1 = minu(*p2, shift);
    int cs = classof(s), cu = classof(u);
    if (cs < 0 || cu < 0) return 100;
    return 3 * cu + cs;
}
