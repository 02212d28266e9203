// Last stages of the fragment decoy: fill the remaining gaps with the middle
// of a fragment superposed on both sides, then join rigid pieces that touch
// without a gap. A rigid piece is a run of residues joined by set link flags;
// moving it means R x + t on the CA of each of its residues.

#include <cmath>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "fragments/fragtools.h"

namespace {

// Shifts all nine fragment CAs so that fragment residue u lies 3.79 A from
// CA v when their distance is outside [3.6, 4.1].
void junction(point3f* frag, int u, const float* v)
{
    double s[3];
    fragtools::junctionshift(frag[u].ptca, v, s);
    for (int k = 0; k < 9; k++)
        for (int d = 0; d < 3; d++) frag[k].ptca[d] = (float)(frag[k].ptca[d] + s[d]);
}

// Adjusts t so that R x + t of CA x lands 3.79 A from CA f, on the side where
// it was, when that distance is outside [3.6, 4.1].
void endjunction(const float* x, const float* f, const double* R, double* t)
{
    float p[3];
    for (int d = 0; d < 3; d++)
        p[d] = (float)(R[3 * d] * x[0] + R[3 * d + 1] * x[1] + R[3 * d + 2] * x[2] + t[d]);
    double s[3];
    fragtools::junctionshift(p, f, s);
    for (int d = 0; d < 3; d++) t[d] += s[d];
}

// Combined RMSD of two fits of m1 and m2 points (a failed fit counts as
// rejected).
double combined(double r1, int m1, double r2, int m2)
{
    if (r1 < 0.0 || r2 < 0.0) return -1.0;
    return std::sqrt((m1 * r1 * r1 + m2 * r2 * r2) / (m1 + m2));
}

// Moves the rigid piece that starts at residue b (b and every following r
// with links[r-1] set, and placed[r] when `needplaced`).
void movepiece(point3f* decoy, int n, const bool* placed, const bool* links, int b, bool needplaced,
               const double* R, const double* t)
{
    int r = b;
    while (r < n && (r == b || links[r - 1]) && (!needplaced || placed[r])) r++;
    fragtools::movecas(decoy + b, r - b, R, t);
}

}  // namespace

int ParseSeq::fraggap123(bool* placed, bool* links)
{
    if (!fragtools::stageok(*this, placed, links, "fraggap123")) return 0;
    int n = numdecoy;
    point3f frag[9];
    double R1[9], t1[3], R2[9], t2[3];
    int counter = 0;
    for (;;) {
        int s = 0;
        while (s < n && placed[s]) s++;
        if (s == n) return 1;
        int e = s + 1;
        while (e < n && !placed[e]) e++;
        int g = e - s;
        int run = 0;
        while (e + run < n && placed[e + run]) run++;
        // Anchors a1 before and a2 after the gap, as even as the gap allows,
        // kept on placed residues inside the chain.
        int a1 = (9 - g) / 2, a2 = 9 - g - a1;
        if (a2 > run) {
            a2 = run;
            a1 = 9 - g - a2;
        }
        if (a1 > s) {
            a1 = s;
            a2 = 9 - g - a1;
        }
        if (g > 7 || a1 < 1 || a2 < 1 || a1 > s || a2 > run) {
            std::printf("fraggap123: gap %d-%d cannot be anchored\n", s, e - 1);
            decoyfailed = true;
            return 0;
        }
        int w = s - a1;
        if (!fragtools::drawfragment(*this, w, frag)) return 0;
        double r1 = fragtools::fitcas(decoy, s - a1, frag, 0, a1, R1, t1);
        fragtools::movecas(frag, 9, R1, t1);
        junction(frag, a1, decoy[s - 1].ptca);
        // The piece after the gap onto the fragment.
        double r2 = fragtools::fitcas(frag, a1 + g, decoy, e, a2, R2, t2);
        double r = combined(r1, a1, r2, a2);
        if (fragtools::rejected(r) && counter <= 29) {
            counter++;
            continue;
        }
        endjunction(decoy[e].ptca, frag[a1 + g - 1].ptca, R2, t2);
        for (int i = s; i < e; i++) {
            decoy[i] = frag[a1 + (i - s)];
            placed[i] = true;
            links[i - 1] = true;
        }
        links[e - 1] = true;
        coilwt[e - 1] += 2.0;
        coilwt[s - 1] += 2.0;
        movepiece(decoy, n, placed, links, e, true, R2, t2);
        counter = 0;
    }
}

int ParseSeq::fraggap0(bool* placed, bool* links)
{
    if (!fragtools::stageok(*this, placed, links, "fraggap0")) return 0;
    int n = numdecoy;
    for (int i = 0; i < n; i++)
        if (!placed[i]) {
            std::printf("fraggap0: residue %d is not placed\n", i);
            decoyfailed = true;
            return 0;
        }
    point3f frag[9];
    double R1[9], t1[3], R2[9], t2[3];
    int counter = 0;
    for (;;) {
        int b = 1;
        while (b < n && links[b - 1]) b++;
        if (b >= n) return 1;
        // c fragment residues before the break and 9 - c after it: 4 and 5,
        // fewer on a side that reaches a chain end.
        int c = 4;
        if (c > b) c = b;
        if (c < b + 9 - n) c = b + 9 - n;
        int w = b - c;
        if (!fragtools::drawfragment(*this, w, frag)) return 0;
        double r1 = fragtools::fitcas(decoy, b - c, frag, 0, c, R1, t1);
        fragtools::movecas(frag, 9, R1, t1);
        double r2 = fragtools::fitcas(frag, c, decoy, b, 9 - c, R2, t2);
        double r = combined(r1, c, r2, 9 - c);
        if (fragtools::rejected(r) && counter < 30) {
            counter++;
            continue;
        }
        endjunction(decoy[b].ptca, decoy[b - 1].ptca, R2, t2);
        links[b - 1] = true;
        movepiece(decoy, n, placed, links, b, false, R2, t2);
        coilwt[b - 1] += 2.0;
        counter = 0;
    }
}
