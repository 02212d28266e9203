// Heavy-atom pair energy of two residues: overlap against the squared
// contact distance of each atom-type pair, the binned statistical pair
// potential, hydrogen bonds and a contact energy of Lennard-Jones shape.
//
// The costly parts run only for close atoms: a per-axis 15 A test before the
// squared distance, the square root only within 15 A, the contact energy
// within 5 A and the hydrogen-bond test within 3.5 A.

#include <cmath>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

namespace {

constexpr double halfpi = 1.5707963267948966;

// Heavy slots [first, last) of a residue of type aa picked by a selector:
// -1 backbone (N, CA, C, O and CB except for GLY), -2 side chain beyond CB,
// -3 every heavy atom, k >= 0 slot k alone. A slot the type lacks, or an
// unknown selector, gives an empty range.
void slotrange(int aa, int sel, int* first, int* last)
{
    int c = aminoheavy[aa][0];
    int bb = aa == 5 ? 4 : 5;
    *first = 0;
    *last = 0;
    if (sel == -1) {
        *last = bb;
    } else if (sel == -2) {
        *first = 5;
        *last = c > 5 ? c : 5;
    } else if (sel == -3) {
        *last = c;
    } else if (sel >= 0 && sel < c) {
        *first = sel;
        *last = sel + 1;
    }
}

// Position (1-based) of atom id `id` in a {count, ids...} row, 0 when absent.
template <int W>
int rowpos(const int (&row)[W], int id)
{
    for (int m = 1; m <= row[0] && m < W; m++)
        if (row[m] == id) return m;
    return 0;
}

}  // namespace

bool Vostrim::energyhb(residueatoms d, residueatoms acc, int sd, int sa, double /*dist*/)
{
    return hbterm(d, acc, sd, sa);
}

bool Vostrim::hbterm(const residueatoms& d, const residueatoms& acc, int sd, int sa)
{
    int td = restype(d), tc = restype(acc);
    if (sd < 0 || sd >= aminoheavy[td][0] || sa < 0 || sa >= aminoheavy[tc][0]) return false;
    if (!rowpos(scdonor[td], aminoheavy[td][1 + sd])) return false;
    int m = rowpos(scaccept[tc], aminoheavy[tc][1 + sa]);
    if (!m) return false;
    int base = atominresidue[tc][scacceptca[tc][m]] - 1;
    const float* pd = d.pthv()[sd];
    const float* pa = acc.pthv()[sa];
    const float* pb = acc.pthv()[base];
    point3d D = bf.setv(pd[0], pd[1], pd[2]);
    point3d A = bf.setv(pa[0], pa[1], pa[2]);
    point3d B = bf.setv(pb[0], pb[1], pb[2]);
    return bf.angv(bf.minu(D, A), bf.minu(B, A)) > halfpi;
}

void Vostrim::energyhvpair(residueatoms a, residueatoms b, int ia, int ib, int sela, int selb,
                           double* e1, double* e2, double* e3, double* e4, double* e5)
{
    double e[5];
    hvterms(a, b, ia, ib, sela, selb, e);
    *e1 = e[0];
    *e2 = e[1];
    *e3 = e[2];
    *e4 = e[3];
    *e5 = e[4];
}

void Vostrim::hvterms(const residueatoms& a, const residueatoms& b, int ia, int ib, int sela, int selb,
                      double* e)
{
    e[0] = e[1] = e[2] = e[3] = e[4] = 0.0;
    int ta = restype(a), tb = restype(b);
    int a0, a1, b0, b1;
    slotrange(ta, sela, &a0, &a1);
    slotrange(tb, selb, &b0, &b1);
    // Without the library tables the overlap and potential terms are 0.
    bool tables = pairpot && pairdist[0];
    for (int i = a0; i < a1; i++) {
        const float* pa = a.pthv()[i];
        int ya = Tab5[ta][aminoheavy[ta][1 + i]];
        for (int j = b0; j < b1; j++) {
            const float* pb = b.pthv()[j];
            double dx = (double)pa[0] - pb[0], dy = (double)pa[1] - pb[1], dz = (double)pa[2] - pb[2];
            if (std::fabs(dx) > 15.0 || std::fabs(dy) > 15.0 || std::fabs(dz) > 15.0) continue;
            double d2 = dx * dx + dy * dy + dz * dz;
            int yb = Tab5[tb][aminoheavy[tb][1 + j]];
            // The row is the type of the atom of the residue earlier in the chain.
            double T = !tables ? 0.0 : ia <= ib ? pairdist[ya][yb] : pairdist[yb][ya];
            if (d2 < T) {
                if (d2 >= 1.0) {
                    e[0] += T - d2;
                } else {
                    // Nearly coinciding atoms count as 0.1 A apart from here on.
                    if (d2 < 0.01) d2 = 0.01;
                    e[0] += (T - 1.0) / d2;
                }
            }
            if (!(d2 <= 225.0)) continue;   // also skips NaN coordinates
            double dd = std::sqrt(d2);
            int bin = (int)(2.0 * dd);
            if (bin > 29) continue;
            if (tables) e[1] += pairpot[ya][yb][bin];
            if (dd > 5.0) continue;
            if ((ya == 10 && yb == 11) || (ya == 11 && yb == 10))
                e[3] += 2.5 * bf.enelj(amberatom[ya], amberatom[yb], dd, 2.5);
            else
                e[3] += bf.enelj(amberatom[ya], amberatom[yb], dd);
            if (dd > 3.5) continue;
            if (hbterm(a, b, i, j)) e[2] -= 1.0;
            if (hbterm(b, a, j, i)) e[2] -= 1.0;
        }
    }
}
