#pragma once
// Shared parts of the chain builders (main-chain point3f and full-atom
// residueatoms records): atom access by role, atom placement, measurement of
// one residue's internal coordinates and the builder defaults.
// Internal to the chain sources.

#include <cmath>
#include <cstdio>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/corerecords.h"
#include "core/warnlimit.h"

namespace chainbuild {

constexpr double pi = 3.141592653589793;
// Degrees to radians and back, evaluated left to right (deg * pi / 180,
// rad * 180 / pi) so that every builder rounds the same way.
inline double torad(double deg) { return deg * pi / 180.0; }
inline double todeg(double rad) { return rad * 180.0 / pi; }

// Defaults written into unset (negative) internal coordinates.
constexpr float defleng[3] = {1.338f, 1.46f, 1.525f};
constexpr float defangl[3] = {116.617f, 121.614f, 111.008f};
constexpr float defomega = 180.0f;
constexpr float defphi = 290.0f;
inline float defpsi(char stype) { return stype == 'H' ? 300.0f : 120.0f; }

// N-CA-C angle of the fixed frames, radians (111.008 degrees).
constexpr double tfixed = 1.9374551525128803;

// Atom roles of the two record kinds.
inline float* atn(point3f& p) { return p.ptn; }
inline float* atca(point3f& p) { return p.ptca; }
inline float* atc(point3f& p) { return p.ptc; }
inline float* ato(point3f& p) { return p.pto; }
inline float* atcb(point3f& p) { return p.ptcb; }
inline float* ath(point3f& p) { return p.pth; }
inline float* atn(residueatoms& r) { return r.pthv()[0]; }
inline float* atca(residueatoms& r) { return r.pthv()[1]; }
inline float* atc(residueatoms& r) { return r.pthv()[2]; }
inline float* ato(residueatoms& r) { return r.pthv()[3]; }
inline float* atcb(residueatoms& r) { return r.pthv()[4]; }
inline float* ath(residueatoms& r) { return r.pthd()[0]; }

inline void setp(float* d, double x, double y, double z)
{
    d[0] = (float)x;
    d[1] = (float)y;
    d[2] = (float)z;
}

inline void copyp(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

inline point3d vec(const float* a)
{
    point3d v;
    v.x = a[0];
    v.y = a[1];
    v.z = a[2];
    return v;
}

// b - a in double precision.
inline point3d diff(const float* b, const float* a)
{
    point3d v;
    v.x = (double)b[0] - a[0];
    v.y = (double)b[1] - a[1];
    v.z = (double)b[2] - a[2];
    return v;
}

inline double dist(const float* a, const float* b)
{
    point3d v = diff(b, a);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Places d from a, b, c: torsion a-b-c-d, bond length c-d, bond angle b-c-d
// (torsion and angle in radians). On failure d sits on c and the result is false.
inline bool place(BasicFunc& bf, const float* a, const float* b, const float* c,
                  double tor, double len, double ang, float* d)
{
    float x, y, z;
    bool ok = bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2],
                           tor, len, ang, &x, &y, &z);
    d[0] = x;
    d[1] = y;
    d[2] = z;
    return ok;
}

// A torsion in [0, 360): the float dihedral can round up to exactly 360.
inline float wrap360(float t) { return t >= 360.0f ? t - 360.0f : t; }

// Dihedral a-b-c-d in degrees [0, 360).
inline float dihedral(BasicFunc& bf, const float* a, const float* b, const float* c,
                      const float* d)
{
    float t = bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
    return wrap360(t);
}

// Angle a-b-c in degrees.
inline float angle3(BasicFunc& bf, const float* a, const float* b, const float* c)
{
    return (float)todeg(bf.angv(diff(a, b), diff(c, b)));
}

// Residue-0 treatment: a virtual previous residue when psi or the C-N bond is
// unset, then the residue's own N-CA, CA-C and N-CA-C.
template <typename R>
void measurefirst(BasicFunc& bf, R& r0)
{
    if (r0.tor[0] < 0 || r0.leng[0] < 0) {
        r0.tor[0] = 180.0f;
        r0.tor[1] = 180.0f;
        r0.tor[2] = 180.0f;
        r0.leng[0] = 2.46f;
        r0.angl[0] = 116.617f;
        r0.angl[1] = 121.614f;
    }
    r0.leng[1] = (float)dist(atn(r0), atca(r0));
    r0.leng[2] = (float)dist(atc(r0), atca(r0));
    r0.angl[2] = angle3(bf, atn(r0), atca(r0), atc(r0));
}

// All nine internal coordinates of residue cur (i >= 1) against prev.
template <typename R>
void measurenext(BasicFunc& bf, R& prev, R& cur)
{
    cur.leng[0] = (float)dist(atn(cur), atc(prev));
    cur.angl[0] = angle3(bf, atca(prev), atc(prev), atn(cur));
    cur.tor[0] = dihedral(bf, atn(prev), atca(prev), atc(prev), atn(cur));
    cur.leng[1] = (float)dist(atca(cur), atn(cur));
    cur.angl[1] = angle3(bf, atc(prev), atn(cur), atca(cur));
    cur.tor[1] = dihedral(bf, atca(prev), atc(prev), atn(cur), atca(cur));
    cur.leng[2] = (float)dist(atc(cur), atca(cur));
    cur.angl[2] = angle3(bf, atn(cur), atca(cur), atc(cur));
    cur.tor[2] = dihedral(bf, atc(prev), atn(cur), atca(cur), atc(cur));
}

// Writes the defaults into the unset internal coordinates of residue i >= 1.
template <typename R>
void applydefaults(R& r)
{
    for (int k = 0; k < 3; k++) {
        if (r.leng[k] < 0) r.leng[k] = defleng[k];
        if (r.angl[k] < 0) r.angl[k] = defangl[k];
    }
    if (r.tor[0] < 0) r.tor[0] = defpsi(r.stype);
    if (r.tor[1] < 0) r.tor[1] = defomega;
    if (r.tor[2] < 0) r.tor[2] = defphi;
}

// First frame of residue 0 from its own N-CA, CA-C and N-CA-C (defaults
// where unset): N at the origin, CA on the x axis, C in the xy plane.
template <typename R>
void firstframe(R& r0)
{
    if (r0.leng[1] < 0) r0.leng[1] = defleng[1];
    if (r0.leng[2] < 0) r0.leng[2] = defleng[2];
    if (r0.angl[2] < 0) r0.angl[2] = defangl[2];
    double a = torad(r0.angl[2]);
    setp(atn(r0), 0, 0, 0);
    setp(atca(r0), r0.leng[1], 0, 0);
    setp(atc(r0), r0.leng[1] - r0.leng[2] * std::cos(a), r0.leng[2] * std::sin(a), 0);
}

// Residue 0 placed against a fixed virtual previous residue with its torsion
// triple and fixed lengths and angles. Returns false when a placement failed.
template <typename R>
bool virtualframe(BasicFunc& bf, R& r0)
{
    float vn[3] = {0.0f, 0.0f, 0.0f};
    float vca[3] = {1.46f, 0.0f, 0.0f};
    float vc[3];
    setp(vc, 1.46 + 1.525 * std::sin(tfixed), -1.525 * std::cos(tfixed), 0);
    if (r0.tor[1] < 0) r0.tor[1] = defomega;
    bool ok = true;
    if (!place(bf, vn, vca, vc, torad(r0.tor[0]), 1.338, torad(116.617), atn(r0))) {
        limitedwarning("wrong front coordinates n %d\n", 0);
        ok = false;
    }
    if (!place(bf, vca, vc, atn(r0), torad(r0.tor[1]), 1.46, torad(121.614), atca(r0))) {
        limitedwarning("wrong front coordinates ca %d\n", 0);
        ok = false;
    }
    if (!place(bf, vc, atn(r0), atca(r0), torad(r0.tor[2]), 1.525, torad(111.008), atc(r0))) {
        limitedwarning("wrong front coordinates c %d\n", 0);
        ok = false;
    }
    return ok;
}

// N, CA, C of residue i from residue i-1, defaults applied first. `tag` is
// inserted after "coordinates" in the failure lines ("" or "p").
template <typename R>
bool placenext(BasicFunc& bf, R& prev, R& cur, int i, const char* tag)
{
    applydefaults(cur);
    bool ok = true;
    if (!place(bf, atn(prev), atca(prev), atc(prev), torad(cur.tor[0]), cur.leng[0],
               torad(cur.angl[0]), atn(cur))) {
        limitedwarning("wrong front coordinates%s n %d %f %f %f\n", tag, i, cur.tor[0], cur.leng[0],
                    cur.angl[0]);
        ok = false;
    }
    if (!place(bf, atca(prev), atc(prev), atn(cur), torad(cur.tor[1]), cur.leng[1],
               torad(cur.angl[1]), atca(cur))) {
        limitedwarning("wrong front coordinates%s ca %d %f %f %f\n", tag, i, cur.tor[1], cur.leng[1],
                    cur.angl[1]);
        ok = false;
    }
    if (!place(bf, atc(prev), atn(cur), atca(cur), torad(cur.tor[2]), cur.leng[2],
               torad(cur.angl[2]), atc(cur))) {
        limitedwarning("wrong front coordinates%s c %d %f %f %f\n", tag, i, cur.tor[2], cur.leng[2],
                    cur.angl[2]);
        ok = false;
    }
    return ok;
}

// Fixed carbonyl and amide geometry (radians, angstroms).
// O(i-1) from N(i), CA(i-1), C(i-1); anti to N(i) in the peptide plane.
inline bool placeo(BasicFunc& bf, const float* ni, const float* caprev, const float* cprev, float* o)
{
    return place(bf, ni, caprev, cprev, 3.1358593, 1.229, 2.0961, o);
}
// Amide H(i) from C(i-1), CA(i), N(i).
inline bool placeh(BasicFunc& bf, const float* cprev, const float* ca, const float* n, float* h)
{
    return place(bf, cprev, ca, n, 3.1384056, 0.987, 2.0814, h);
}
// Terminal O of the last residue, cis to its own N.
inline bool placeoterm(BasicFunc& bf, const float* n, const float* ca, const float* c, float* o)
{
    return place(bf, n, ca, c, 0.0, 1.2439, 2.0855, o);
}
// Amide H of residue 0.
inline bool placehfirst(BasicFunc& bf, const float* c, const float* ca, const float* n, float* h)
{
    return place(bf, c, ca, n, 1.0471976, 0.987, 2.0306, h);
}

}  // namespace chainbuild
