// Residue descriptors of a full-atom chain: library bins, side-chain
// centroid, residue centre, burial and bounding boxes.

#include <cmath>
#include <cstdio>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

namespace {

// Number of leading heavy slots that make the backbone part of a residue:
// N, CA, C, O and, except for GLY, CB.
int backboneslots(int aa) { return aa == 5 ? 4 : 5; }

// Bin of an angle in degrees with bins of width w: truncated toward zero, so
// (-w, 0) gives bin 0; -1 for an angle of -w or below (or NaN). An angle of
// 360 or more (a float can round up to exactly 360) wraps into 0..N-1; an
// infinite angle counts as unset.
int anglebin(float angle, double w, int N)
{
    double q = (double)angle / w;
    if (!(q > -1.0) || !std::isfinite(q)) return -1;
    if (q >= N) q = std::fmod(q, (double)N);
    return (int)q;
}

void widen(float* box, const float* p)
{
    for (int k = 0; k < 3; k++) {
        if (p[k] < box[k]) box[k] = p[k];
        if (p[k] > box[3 + k]) box[3 + k] = p[k];
    }
}

void emptybox(float* box)
{
    for (int k = 0; k < 3; k++) {
        box[k] = 1e6f;
        box[3 + k] = -1e6f;
    }
}

}  // namespace

void Vostrim::calctorbin(residueatoms* r, int N)
{
    if (N < 1) {
        std::printf("calctorbin needs at least 1 bin, got %d\n", N);
        return;
    }
    double w = 360.0 / N;
    int p = anglebin(r->dih[0], w, N);
    int q = anglebin(r->dih[1], w, N);
    r->dihbin[0] = p < 0 ? N * 48 / 72 : p;
    r->dihbin[1] = q < 0 ? N * 36 / 72 : q;
}

void Vostrim::calcsg(residueatoms* r)
{
    int aa = restype(*r);
    float(*p)[3] = r->pthv();
    if (aa == 5) {
        for (int k = 0; k < 3; k++) r->ptsg[k] = p[1][k];
        return;
    }
    int c = aminoheavy[aa][0];
    double s[3] = {0, 0, 0};
    for (int j = 4; j < c; j++)
        for (int k = 0; k < 3; k++) s[k] += p[j][k];
    for (int k = 0; k < 3; k++) r->ptsg[k] = (float)(s[k] / (c - 4));
}

void Vostrim::calccenter(residueatoms* r)
{
    int aa = restype(*r);
    double w = sgatomnum[aa];
    float(*p)[3] = r->pthv();
    for (int k = 0; k < 3; k++) {
        double s = (double)p[0][k] + p[1][k] + p[2][k] + p[3][k] + w * r->ptsg[k];
        r->ptcen[k] = (float)(s / (4.0 + w));
    }
}

void Vostrim::estimatesolve(residueatoms* r, int n)
{
    if (n < 1) return;
    const double reach = 9.2;
    const double reach2 = reach * reach;   // 84.63999999999999
    const double unit = 0.00707;
    for (int i = 0; i < n; i++) r[i].solve = 0.0f;
    for (int i = 0; i < n; i++) {
        int ai = restype(r[i]);
        for (int j = i + 1; j < n; j++) {
            double dx = std::fabs((double)r[i].ptcen[0] - r[j].ptcen[0]);
            double dy = std::fabs((double)r[i].ptcen[1] - r[j].ptcen[1]);
            double dz = std::fabs((double)r[i].ptcen[2] - r[j].ptcen[2]);
            if (dx > reach || dy > reach || dz > reach) continue;
            double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 > reach2) continue;
            // Centres closer than 1 angstrom count as 1 angstrom apart.
            double f = d2 >= 1.0 ? unit / d2 : unit;
            int aj = restype(r[j]);
            r[i].solve = (float)(r[i].solve + f * asarea2[aj]);
            r[j].solve = (float)(r[j].solve + f * asarea2[ai]);
        }
    }
    for (int i = 0; i < n; i++) {
        int aa = restype(r[i]);
        r[i].solve = (float)(r[i].solve + unit * 0.0625 * asarea2[aa]);
        double v = r[i].solve * scalaa[aa];
        if (v > 1.0) v = 1.0;
        r[i].solve = (float)(1.0 - v);
    }
}

void Vostrim::calcbboxaafix(residueatoms* r)
{
    int aa = restype(*r);
    emptybox(r->bboxfix);
    for (int j = 0; j < backboneslots(aa); j++) widen(r->bboxfix, r->pthv()[j]);
}

void Vostrim::calcbboxaa(residueatoms* r, int mode)
{
    int aa = restype(*r);
    emptybox(r->bboxaa);
    if (mode >= 0) {
        for (int k = 0; k < 6; k++) r->bboxaa[k] = r->bboxfix[k];
        if (mode == 0) return;
    }
    for (int j = backboneslots(aa); j < aminoheavy[aa][0]; j++) widen(r->bboxaa, r->pthv()[j]);
    if (mode == 2 || mode == -2)
        for (int j = 0; j < aminohydrogen[aa][0]; j++) widen(r->bboxaa, r->pthd()[j]);
}
