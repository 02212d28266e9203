// Vector arithmetic on point3d, dihedral angles, atom placement from internal
// coordinates, random directions and small rotation-matrix builders.
//
// Lengths are in angstroms; angles are radians everywhere here except the
// result of phi, which is in degrees [0, 360). Rotation matrices are nine
// doubles in row-major order and act on column vectors.

#include "core/BasicFunc.h"
#include "core/Random.h"
#include "core/warnlimit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

namespace {

// True when A, B, C cannot define a plane: the test of adjustframe without
// its arc cosine. adjustframe asks for |B->A| < 1e-12, |B->C| < 1e-12, or an
// angle below 1e-10 or above pi - 1e-10 (or a length below 1e-7, where angv
// gives 0). For a clamped cosine c < 1 the angle is at least acos(1 - 2^-53)
// = 1.49e-8, and for c > -1 it is at most pi - 1.49e-8 (doubles next to +-1
// lie 2^-53 away, acos is monotonic), while acos(1) = 0 and acos(-1) is pi
// as a double. So the angle tests hold exactly when the cosine, before
// clamping, is at least 1 or at most -1; a NaN cosine fails both tests in
// either form. la and lc are |B->A| and |B->C| as norm computes them.
bool degenerateframe(const point3d& a, const point3d& c, double la, double lc)
{
    if (la < 1e-7 || lc < 1e-7) return true;
    double cs = (a.x * c.x + a.y * c.y + a.z * c.z) / (la * lc);
    return cs >= 1 || cs <= -1;
}

// Cosine and sine of half an angle given in single precision, remembered per
// angle: the builders place most atoms with a few fixed angles and with the
// chain's own torsions, which change one residue at a time. The entry for
// an angle holds exactly what cos and sin return for it.
struct halftrig {
    uint32_t key;   // bits of the angle
    uint32_t used;  // 1 once filled
    double c, s;
};
constexpr int kTrigBits = 12;

// Results of earlier placements, by the bits of all twelve inputs: the chain
// completion places the same O, H, CB and centroid again and again while
// only a few residues move between two evaluations. Only clean placements
// are kept (no frame adjustment, no failure), so every message a placement
// prints is printed again when it recurs.
struct placement {
    uint32_t key[12];
    float d[3];
    uint32_t used;
};
constexpr int kPlaceBits = 13;

struct placementcache {
    halftrig angle[1 << kTrigBits];
    halftrig torsion[1 << kTrigBits];
    placement done[1 << kPlaceBits];
};

thread_local uint64_t placementnotes = 0;
thread_local bool placementsremembered = true;

// One cache per thread, made on first use (about 700 KB).
placementcache& cachefor()
{
    thread_local std::unique_ptr<placementcache> c;
    if (!c) c.reset(new placementcache());
    return *c;
}

uint32_t floatbits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// cos(x / 2) and sin(x / 2) with x / 2 formed as the placement forms it.
void halfangle(halftrig* table, float x, double h, double* c, double* s)
{
    uint32_t k = floatbits(x);
    halftrig& e = table[(k * 2654435761u) >> (32 - kTrigBits)];
    if (e.used && e.key == k) {
        *c = e.c;
        *s = e.s;
        return;
    }
    double ch = std::cos(h), sh = std::sin(h);
    e.key = k;
    e.used = 1;
    e.c = ch;
    e.s = sh;
    *c = ch;
    *s = sh;
}

// Rotation matrix of a unit quaternion (w, x, y, z) applied to v: the
// arithmetic of q2rot and mmat.
inline point3d quatrotate(double w, double x, double y, double z, const point3d& v)
{
    double r0 = w * w + x * x - y * y - z * z;
    double r1 = 2 * (x * y - w * z);
    double r2 = 2 * (x * z + w * y);
    double r3 = 2 * (x * y + w * z);
    double r4 = w * w - x * x + y * y - z * z;
    double r5 = 2 * (y * z - w * x);
    double r6 = 2 * (x * z - w * y);
    double r7 = 2 * (y * z + w * x);
    double r8 = w * w - x * x - y * y + z * z;
    point3d o;
    o.x = r0 * v.x + r1 * v.y + r2 * v.z;
    o.y = r3 * v.x + r4 * v.y + r5 * v.z;
    o.z = r6 * v.x + r7 * v.y + r8 * v.z;
    return o;
}

// x rounded to single precision. The round trip goes through a volatile
// float: GCC 12 at -O2 drops the rounding of two such conversions when it
// vectorizes them as a pair (the x and y of the axis below), which changes
// the placed atom by many units in the last place.
double tofloat(double x)
{
    volatile float f = static_cast<float>(x);
    return f;
}

// unit() of a vector whose norm is already known.
point3d unitwith(const point3d& a, double len)
{
    point3d r;
    if (len < 1e-40) {
        r.x = r.y = r.z = 0;
        return r;
    }
    r.x = a.x / len;
    r.y = a.y / len;
    r.z = a.z / len;
    return r;
}

} // namespace

bool BasicFunc::tor2pos22(float xa, float ya, float za, float xb, float yb, float zb,
                          float xc, float yc, float zc, float tor, float len, float ang,
                          float* xd, float* yd, float* zd)
{
    placementcache& cache = cachefor();
    const bool remember = placementsremembered;
    const float in[12] = {xa, ya, za, xb, yb, zb, xc, yc, zc, tor, len, ang};
    uint32_t key[12];
    placement* slot = nullptr;
    if (remember) {
        std::memcpy(key, in, sizeof key);
        uint64_t words[6];
        std::memcpy(words, in, sizeof words);
        uint64_t hash = words[0] * 0x9E3779B97F4A7C15ull + words[1] * 0xC2B2AE3D27D4EB4Full +
                        words[2] * 0x165667B19E3779F9ull + words[3] * 0xD6E8FEB86659FD93ull +
                        words[4] * 0xFF51AFD7ED558CCDull + words[5] * 0xC4CEB9FE1A85EC53ull;
        hash ^= hash >> 32;
        hash *= 0x9E3779B97F4A7C15ull;
        slot = &cache.done[hash >> (64 - kPlaceBits)];
        if (slot->used && std::memcmp(slot->key, key, sizeof key) == 0) {
            *xd = slot->d[0];
            *yd = slot->d[1];
            *zd = slot->d[2];
            return true;
        }
    }

    point3d pa = setv(xa, ya, za);
    point3d pb = setv(xb, yb, zb);
    point3d pc = setv(xc, yc, zc);
    point3d a = minu(pa, pb);
    point3d c = minu(pc, pb);
    double la = norm(a);
    double lc = norm(c);
    bool clean = true;
    if (degenerateframe(a, c, la, lc)) {
        // The frame is moved by adjustframe, which decides the same way.
        if (adjustframe(*this, pa, &pb, pc)) {
            limitedwarning("make adjustment tor2pos22\n");
            placementnotes++;
            clean = false;
        }
        a = minu(pa, pb);
        c = minu(pc, pb);
        la = norm(a);
        lc = norm(c);
    }

    // Axis B->C, kept in single precision, and the normal of the plane A, B, C.
    point3d u = unitwith(c, lc);
    u = setv(tofloat(u.x), tofloat(u.y), tofloat(u.z));
    point3d v = unitwith(a, la);
    point3d m = prod(u, v);
    double lm = norm(m);
    point3d n = unitwith(m, lm);
    // The test of |n| < 1e-7 or |u| < 1e-7, decided on the lengths before
    // normalising: unit() gives the zero vector for a length below 1e-40,
    // and otherwise a vector whose largest component is at least 0.57 (the
    // squared length is then at least 1e-80, so that component's square is
    // a normal number), also after rounding u to float; a NaN length gives
    // NaN components, which fail the norm test as they fail this one. The
    // inputs are floats, so no length here overflows.
    if (lm < 1e-40 || lc < 1e-40) {
        limitedwarning("wrong in tor2pos22 [%f %f %f] [%f %f %f] [%f %f %f]\n",
                    pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, pc.x, pc.y, pc.z);
        placementnotes++;
        *xd = xc;
        *yd = yc;
        *zd = zc;
        return false;
    }

    // C->D starts along B->C, is bent by pi - ang about the normal (bond angle
    // ang at C, D on the side of A: torsion 0), then turned by tor about B->C.
    point3d w = scal(u, len);
    double ch, sh;
    halfangle(cache.angle, ang, (kPi - static_cast<double>(ang)) / 2.0, &ch, &sh);
    point3d w1 = quatrotate(ch, n.x * sh, n.y * sh, n.z * sh, w);
    double ct, st;
    halfangle(cache.torsion, tor, static_cast<double>(tor) / 2.0, &ct, &st);
    point3d d = addv(quatrotate(ct, u.x * st, u.y * st, u.z * st, w1), pc);
    *xd = static_cast<float>(d.x);
    *yd = static_cast<float>(d.y);
    *zd = static_cast<float>(d.z);
    if (clean && slot) {
        std::memcpy(slot->key, key, sizeof key);
        slot->d[0] = *xd;
        slot->d[1] = *yd;
        slot->d[2] = *zd;
        slot->used = 1;
    }
    return true;
}

uint64_t BasicFunc::tor2pos22notes() { return placementnotes; }

bool BasicFunc::rememberplacements(bool on)
{
    bool was = placementsremembered;
    placementsremembered = on;
    return was;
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
        limitedwarning("wrong in tor2pos2 [%f %f %f] [%f %f %f] [%f %f %f]\n",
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
        limitedwarning("wrong in rot\n");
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
        limitedwarning("wrong in rot3\n");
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
