// Vector arithmetic on point3d, dihedral angles, atom placement from internal
// coordinates, random directions and small rotation-matrix builders.
//
// Lengths are in angstroms; angles are radians everywhere here except the
// result of phi, which is in degrees [0, 360). Rotation matrices are nine
// doubles in row-major order and act on column vectors.

#include "core/BasicFunc.h"
#include "core/Random.h"

#include <cmath>
#include <cstdio>

namespace {
const double kPi = 3.141592653589793;
}

point3d BasicFunc::setv(double x, double y, double z)
{
    point3d r;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

point3d BasicFunc::copv(point3d a) { return a; }

point3d BasicFunc::equa(point3d a) { return a; }

point3d BasicFunc::addv(point3d a, point3d b) { return setv(a.x + b.x, a.y + b.y, a.z + b.z); }

point3d BasicFunc::minu(point3d a, point3d b) { return setv(a.x - b.x, a.y - b.y, a.z - b.z); }

point3d BasicFunc::scal(point3d a, double s) { return setv(a.x * s, a.y * s, a.z * s); }

point3d BasicFunc::tran(point3d a, double s) { return setv(a.x + s, a.y + s, a.z + s); }

double BasicFunc::dotv(point3d a, point3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point3d BasicFunc::prod(point3d a, point3d b)
{
    return setv(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double BasicFunc::squa(point3d a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

double BasicFunc::norm(point3d a) { return std::sqrt(squa(a)); }

double BasicFunc::disv(point3d a, point3d b) { return norm(minu(a, b)); }

point3d BasicFunc::unit(point3d a)
{
    double len = norm(a);
    if (len < 1e-40) return setv(0, 0, 0);
    return setv(a.x / len, a.y / len, a.z / len);
}

double BasicFunc::angv(point3d a, point3d b)
{
    double la = norm(a);
    double lb = norm(b);
    if (la < 1e-7 || lb < 1e-7) return 0;
    double c = dotv(a, b) / (la * lb);
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    return std::acos(c);
}

bool BasicFunc::equa(point3d a, point3d b)
{
    return norm(minu(unit(a), unit(b))) < 1e-7;
}

int BasicFunc::maxnormal(point3d a)
{
    double v[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    int k = 0;
    for (int i = 1; i < 3; i++)
        if (v[i] > v[k]) k = i;
    return k;
}

int BasicFunc::minnormal(point3d a)
{
    double v[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    int k = 0;
    for (int i = 1; i < 3; i++)
        if (v[i] < v[k]) k = i;
    return k;
}

point3d BasicFunc::mmat(const double r[3][3], point3d a)
{
    return setv(r[0][0] * a.x + r[0][1] * a.y + r[0][2] * a.z,
                r[1][0] * a.x + r[1][1] * a.y + r[1][2] * a.z,
                r[2][0] * a.x + r[2][1] * a.y + r[2][2] * a.z);
}

point3d BasicFunc::mmat(const double* r, point3d a)
{
    return setv(r[0] * a.x + r[1] * a.y + r[2] * a.z,
                r[3] * a.x + r[4] * a.y + r[5] * a.z,
                r[6] * a.x + r[7] * a.y + r[8] * a.z);
}

point3d BasicFunc::rotv(point3d a, const double* r) { return mmat(r, a); }

double BasicFunc::dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void BasicFunc::cross(double* c, const double* a, const double* b)
{
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    c[0] = x;
    c[1] = y;
    c[2] = z;
}

void BasicFunc::normalize(double* v)
{
    // A zero vector stays zero instead of turning into NaNs.
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < 1e-40) {
        v[0] = v[1] = v[2] = 0;
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

namespace {

// Dihedral A-B-C-D in radians in (-pi, pi], mapped by the caller.
// Returns false for a collinear triple (the caller gives 180).
bool dihedralangle(BasicFunc& bf, point3d pa, point3d pb, point3d pc, point3d pd, double* t)
{
    point3d a = bf.minu(pa, pb);
    point3d g = bf.minu(pc, pb);
    point3d h = bf.minu(pc, pd);
    point3d na = bf.prod(a, g);
    point3d nd = bf.prod(h, g);
    double la = bf.norm(na);
    double ld = bf.norm(nd);
    if (la < 1e-9 || ld < 1e-9) return false;
    double c = bf.dotv(na, nd) / (la * ld);
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    *t = std::acos(c);
    if (bf.dotv(bf.prod(na, nd), g) > 0) *t = -*t;
    return true;
}

} // namespace

double BasicFunc::phi(float xa, float ya, float za, float xb, float yb, float zb,
                      float xc, float yc, float zc, float xd, float yd, float zd)
{
    double t;
    if (!dihedralangle(*this, setv(xa, ya, za), setv(xb, yb, zb), setv(xc, yc, zc),
                       setv(xd, yd, zd), &t))
        return 180;
    // Single-precision variant: the angle and the degrees are rounded to float.
    float ft = static_cast<float>(t);
    float fk = static_cast<float>(kPi);
    if (ft <= 0) ft = -(fk + ft);
    else ft = fk - ft;
    float deg = static_cast<float>(static_cast<double>(ft) * 180.0 / kPi);
    if (deg < 0) deg += 360.0f;
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

double BasicFunc::phi(double xa, double ya, double za, double xb, double yb, double zb,
                      double xc, double yc, double zc, double xd, double yd, double zd)
{
    double t;
    if (!dihedralangle(*this, setv(xa, ya, za), setv(xb, yb, zb), setv(xc, yc, zc),
                       setv(xd, yd, zd), &t))
        return 180;
    if (t <= 0) t = -(kPi + t);
    else t = kPi - t;
    double deg = t * 57.29577951308232;
    if (deg < 0) deg += 360;
    if (deg >= 360) deg -= 360;
    return deg;
}

namespace {

// Moves the local copy of B by 0.01 A along one axis when the frame A, B, C
// cannot define a plane (coincident or collinear points). The axis is chosen
// away from the largest component of C - B so that the shift bends the line.
// Returns true when B was moved.
bool adjustframe(BasicFunc& bf, point3d pa, point3d* pb, point3d pc)
{
    point3d a = bf.minu(pa, *pb);
    point3d c = bf.minu(pc, *pb);
    double ang = bf.angv(a, c);
    if (!(bf.norm(a) < 1e-12 || bf.norm(c) < 1e-12 || ang < 1e-10 || kPi - ang < 1e-10))
        return false;
    double ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    if (az > ax && az > ay) pb->x += 0.01;
    else if (ax < ay) pb->z += 0.01;
    else pb->y += 0.01;
    return true;
}

} // namespace

bool BasicFunc::tor2pos22(float xa, float ya, float za, float xb, float yb, float zb,
                          float xc, float yc, float zc, float tor, float len, float ang,
                          float* xd, float* yd, float* zd)
{
    point3d pa = setv(xa, ya, za);
    point3d pb = setv(xb, yb, zb);
    point3d pc = setv(xc, yc, zc);
    if (adjustframe(*this, pa, &pb, pc)) std::printf("make adjustment tor2pos22\n");
    point3d a = minu(pa, pb);
    point3d c = minu(pc, pb);

    // Axis B->C, kept in single precision, and the normal of the plane A, B, C.
    point3d u = unit(c);
    u = setv(static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z));
    point3d v = unit(a);
    point3d n = unit(prod(u, v));
    if (norm(n) < 1e-7 || norm(u) < 1e-7) {
        std::printf("wrong in tor2pos22 [%f %f %f] [%f %f %f] [%f %f %f]\n",
                    pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, pc.x, pc.y, pc.z);
        *xd = xc;
        *yd = yc;
        *zd = zc;
        return false;
    }

    // C->D starts along B->C, is bent by pi - ang about the normal (bond angle
    // ang at C, D on the side of A: torsion 0), then turned by tor about B->C.
    point3d w = scal(u, len);
    double h = (kPi - static_cast<double>(ang)) / 2.0;
    double q1[4] = {std::cos(h), n.x * std::sin(h), n.y * std::sin(h), n.z * std::sin(h)};
    double r1[9];
    q2rot(q1, r1);
    point3d w1 = mmat(r1, w);
    double ht = static_cast<double>(tor) / 2.0;
    double q2[4] = {std::cos(ht), u.x * std::sin(ht), u.y * std::sin(ht), u.z * std::sin(ht)};
    double r2[9];
    q2rot(q2, r2);
    point3d d = addv(mmat(r2, w1), pc);
    *xd = static_cast<float>(d.x);
    *yd = static_cast<float>(d.y);
    *zd = static_cast<float>(d.z);
    return true;
}

bool BasicFunc::tor2pos2(float xa, float ya, float za, float xb, float yb, float zb,
                         float xc, float yc, float zc, float tor, float len, float ang,
                         float* xd, float* yd, float* zd)
{
    point3d pa = setv(xa, ya, za);
    point3d pb = setv(xb, yb, zb);
    point3d pc = setv(xc, yc, zc);
    adjustframe(*this, pa, &pb, pc);
    point3d a = minu(pa, pb);
    point3d c = minu(pc, pb);
    auto fail = [&]() {
        *xd = xc;
        *yd = yc;
        *zd = zc;
        return false;
    };
    if (norm(unit(prod(c, a))) < 1e-7) {
        std::printf("wrong in tor2pos2 [%f %f %f] [%f %f %f] [%f %f %f]\n",
                    pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, pc.x, pc.y, pc.z);
        return fail();
    }

    // Local frame with B->C along +z: G turns z onto B->C, its inverse brings
    // the world into the frame.
    double g[9];
    v2rot(c, g);
    double ginv[9];
    copymat(g, 3, 3, ginv);
    if (!rinv(ginv, 3)) {
        std::printf("wrong in rot\n");
        return fail();
    }
    // Turn about z so that A lies in the x-z half plane x > 0.
    point3d al = mmat(ginv, a);
    double rz[9];
    a2rot(-std::atan2(al.y, al.x), rz);
    double frame[9];
    trmul(rz, ginv, 3, 3, 3, frame);
    double back[9];
    copymat(frame, 3, 3, back);
    if (!rinv(back, 3)) {
        std::printf("wrong in rot3\n");
        return fail();
    }

    // In the frame, C is at the origin, B on -z and A in the plane y = 0, x > 0.
    // D's foot on the axis lies len cos(ang) back towards B; D turns from A's
    // side by tor (right-handed about B->C, which is the sign of phi).
    double l = len;
    double g0 = ang;
    double t = tor;
    point3d dl = setv(l * std::sin(g0) * std::cos(t), l * std::sin(g0) * std::sin(t),
                      -l * std::cos(g0));
    point3d d = addv(mmat(back, dl), pc);
    *xd = static_cast<float>(d.x);
    *yd = static_cast<float>(d.y);
    *zd = static_cast<float>(d.z);
    return true;
}

point3d BasicFunc::ranv(double r)
{
    double u1 = Random();
    double u2 = Random();
    double u3 = Random();
    double len = u1 * r + 1e-5;
    double t = kPi * u2;
    double p = (2 * u3 - 1) * kPi;
    return setv(len * std::sin(t) * std::cos(p), len * std::sin(t) * std::sin(p),
                len * std::cos(t));
}

point3d BasicFunc::rana(double t)
{
    double p = 2 * kPi * Random();
    return setv(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
}

point3d BasicFunc::vran()
{
    double z = 1 - 2 * Random();
    double p = Random() * 2 * kPi;
    double s = std::sqrt(1 - z * z);
    return setv(s * std::cos(p), s * std::sin(p), z);
}

void BasicFunc::q2rot(const double* q, double* r)
{
    for (int i = 0; i < 9; i++) r[i] = 0;
    double w = q[0], x = q[1], y = q[2], z = q[3];
    r[0] = w * w + x * x - y * y - z * z;
    r[1] = 2 * (x * y - w * z);
    r[2] = 2 * (x * z + w * y);
    r[3] = 2 * (x * y + w * z);
    r[4] = w * w - x * x + y * y - z * z;
    r[5] = 2 * (y * z - w * x);
    r[6] = 2 * (x * z - w * y);
    r[7] = 2 * (y * z + w * x);
    r[8] = w * w - x * x - y * y + z * z;
}

void BasicFunc::rotx(int axis, double t, double* r)
{
    double c = std::cos(t), s = std::sin(t);
    if (axis == 0) {
        double m[9] = {1, 0, 0, 0, c, -s, 0, s, c};
        copymat(m, 3, 3, r);
    } else if (axis == 1) {
        double m[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
        copymat(m, 3, 3, r);
    } else {
        double m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
        copymat(m, 3, 3, r);
    }
}

void BasicFunc::a2rot(double t, double* r) { rotx(2, t, r); }

void BasicFunc::v2rot(point3d v, double* r)
{
    double cz = v.z / norm(v);
    if (cz > 1) cz = 1;
    if (cz < -1) cz = -1;
    double th = std::acos(cz);
    double f = std::atan2(v.y, v.x) + kPi / 2;
    double cf = std::cos(f), sf = std::sin(f), ct = std::cos(th), st = std::sin(th);
    r[0] = cf;
    r[1] = -sf * ct;
    r[2] = sf * st;
    r[3] = sf;
    r[4] = cf * ct;
    r[5] = -cf * st;
    r[6] = 0;
    r[7] = st;
    r[8] = ct;
}

void BasicFunc::iv2rot(point3d v, double* r)
{
    double m[9];
    v2rot(v, m);
    tranmat(m, 3, 3, r);
}

void BasicFunc::v2vrot(point3d a, point3d b, double* r)
{
    double ra[9], rb[9];
    v2rot(a, ra);
    v2rot(b, rb);
    rinv(ra, 3);
    trmul(rb, ra, 3, 3, 3, r);
}

void BasicFunc::v22rot(point3d a, point3d b, double* r)
{
    double m[9];
    iv2rot(a, m);
    point3d bp = mmat(m, b);
    double rx[9];
    rotx(0, -std::atan2(bp.y, bp.x), rx);
    trmul(m, rx, 3, 3, 3, r);
}
