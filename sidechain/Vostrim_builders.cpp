// Side-chain atom builders: amide H, carbonyl O and side-chain centroid of a
// residue of a chain, and the side-chain heavy atoms beyond CB from the chi
// torsions (the shared placement table hvplace).
//
// Every placement is one BasicFunc::tor2pos22 call: from placed atoms R1, R2,
// R3 it puts X at |R3-X| = length, angle R2-R3-X = angle (radians) and
// dihedral R1-R2-R3-X = torsion (radians). A failed placement prints one
// line and leaves X on R3; the builders go on.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "core/warnlimit.h"
#include "sidechain/Vostrim.h"

namespace {

constexpr double pi = 3.141592653589793;

// A row of hvplace resolved into heavy slots of its residue type.
struct hvstep {
    int x, r1, r2, r3;
    float len, ang;
    int level;
    bool chi;
    float tor;
    const char* label;
};

int heavyslot(int aa, const char* name)
{
    for (int j = 0; j < aminoheavy[aa][0]; j++)
        if (std::strcmp(sTab4[aminoheavy[aa][1 + j]], name) == 0) return j;
    return -1;
}

struct hvsteps {
    std::vector<hvstep> rows[20];
    hvsteps()
    {
        for (const hvplacerow& h : hvplace) {
            int aa = 0;
            while (aa < 20 && std::strcmp(aad3[aa], h.res) != 0) aa++;
            if (aa == 20) continue;
            hvstep s{heavyslot(aa, h.atom), heavyslot(aa, h.r1), heavyslot(aa, h.r2), heavyslot(aa, h.r3),
                     h.len, h.ang, h.level, h.chi, h.tor, h.label};
            if (s.x < 0 || s.r1 < 0 || s.r2 < 0 || s.r3 < 0) continue;
            rows[aa].push_back(s);
        }
    }
};

const std::vector<hvstep>& stepsof(int aa)
{
    static const hvsteps t;
    return t.rows[aa];
}

bool place(BasicFunc& bf, const float* a, const float* b, const float* c, float tor, float len,
           float ang, float* x)
{
    return bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], tor, len, ang, &x[0],
                        &x[1], &x[2]);
}

void runstep(BasicFunc& bf, residueatoms* r, const hvstep& s, int aa)
{
    float(*p)[3] = r->pthv();
    float tor = s.chi ? (float)(((double)r->dof[s.level] + s.tor) * pi / 180.0) : s.tor;
    if (!place(bf, p[s.r1], p[s.r2], p[s.r3], tor, s.len, s.ang, p[s.x]))
        limitedwarning("wrong to get %s %d\n", s.label, aa);
}

// Library cell of an angle in degrees (5-degree bins, truncated toward zero
// in double precision), -1 outside 0..71.
int libbin(float angle)
{
    double q = std::trunc((double)angle / 5.0);
    return q >= 0.0 && q <= 71.0 ? (int)q : -1;
}

}  // namespace

void Vostrim::addho(residueatoms* model, int n, int i, bool flag)
{
    if (!model || i < 0 || i >= n) {
        std::printf("addho: residue %d outside chain of %d\n", i, n);
        return;
    }
    residueatoms& r = model[i];
    float(*p)[3] = r.pthv();

    // Amide H (slot 0 of the hydrogens for every type, HA's slot for PRO).
    bool ok = i > 0 ? place(bf, model[i - 1].pthv()[2], p[1], p[0], 3.1384056f, 0.987f, 2.0814f, r.pthd()[0])
                    : place(bf, p[2], p[1], p[0], 1.0471976f, 0.987f, 2.0306f, r.pthd()[0]);
    if (!ok) limitedwarning("wrong front coordinates h %d\n", i);

    // Carbonyl O. A residue whose input had none (oflag -1) gets it by the
    // same rule, so that its slot never holds an unplaced value.
    ok = i < n - 1 ? place(bf, model[i + 1].pthv()[0], p[1], p[2], 3.1358593f, 1.229f, 2.0961f, p[3])
                   : place(bf, p[0], p[1], p[2], 0.0f, 1.2439f, 2.0855f, p[3]);
    if (!ok) limitedwarning("wrong front coordinates o %d\n", i);

    if (flag) return;
    // Side-chain centroid, bonded to CA: angle C-CA-centroid, torsion N-C-CA-centroid.
    int t = restype(r);
    if (t == 5) {
        for (int k = 0; k < 3; k++) r.ptsg[k] = p[1][k];
        return;
    }
    int pb = libbin(r.dih[0]), qb = libbin(r.dih[1]);
    if (sgic && pb >= 0 && qb >= 0) {
        if (!place(bf, p[0], p[2], p[1], (float)sgic[2][t][pb][qb], (float)sgic[0][t][pb][qb],
                   (float)sgic[1][t][pb][qb], r.ptsg))
            limitedwarning("wrong front coordinates full sg %d\n", i);
    } else {
        if (!place(bf, p[0], p[2], p[1], (float)(pi * sglatavg[t][2] / 180.0), (float)sglatavg[t][0],
                   (float)sglatavg[t][1], r.ptsg))
            limitedwarning("wrong front coordinates sg %d\n", i);
    }
}

void Vostrim::addhvinit2(residueatoms* residue, int k)
{
    if (!residue) return;
    int aa = restype(*residue);
    for (const hvstep& s : stepsof(aa))
        if (s.level == k) runstep(bf, residue, s, aa);
}

void Vostrim::addhvinit(residueatoms* residue)
{
    if (!residue) return;
    int aa = restype(*residue);
    for (const hvstep& s : stepsof(aa)) runstep(bf, residue, s, aa);
}
