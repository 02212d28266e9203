// Secondary-structure letters and weights of a full-atom chain from the
// geometry of its backbone hydrogen bonds.
//
// A bond runs from the O of residue p to the H-N of residue q. Its features
// are the H...O distance, the C=O...H angle, the N-H...O angle (180 for a
// straight bond) and the torsion N-H...O-C; each is scored by a Gaussian
// log-likelihood -(x - mean)^2 / (2 sd^2) with the means and spreads of
// nhocmeanval / nhocstdval (row 0 helix i -> i+3, row 1 helix i -> i+4,
// rows 2..5 the four strand pairing forms).

#include <cmath>
#include <vector>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"

namespace {

constexpr double rad2deg = 180.0 / 3.141592653589793;

struct hbondgeom {
    double d;     // H...O, angstrom
    double coh;   // C=O...H, degrees
    double nho;   // N-H...O, degrees
    double tor;   // N-H...O-C, degrees [0, 360)
};

point3d at(BasicFunc& bf, const float* p) { return bf.setv(p[0], p[1], p[2]); }

double dist(BasicFunc& bf, const float* a, const float* b)
{
    return bf.norm(bf.minu(at(bf, a), at(bf, b)));
}

// Geometry of the bond from O of residue p to the H-N of residue q.
hbondgeom bondgeom(BasicFunc& bf, const residueatoms& p, const residueatoms& q)
{
    const float* o = p.pthv()[3];
    const float* c = p.pthv()[2];
    const float* h = q.pthd()[0];
    const float* nq = q.pthv()[0];
    point3d po = at(bf, o), pc = at(bf, c), ph = at(bf, h), pn = at(bf, nq);
    hbondgeom g;
    g.d = bf.norm(bf.minu(ph, po));
    g.coh = bf.angv(bf.minu(pc, po), bf.minu(ph, po)) * rad2deg;
    g.nho = bf.angv(bf.minu(ph, po), bf.minu(ph, pn)) * rad2deg;
    g.tor = bf.phi(nq[0], nq[1], nq[2], h[0], h[1], h[2], o[0], o[1], o[2], c[0], c[1], c[2]);
    return g;
}

// Log-likelihood of the first `cols` features of a bond under table row `row`.
double bondscore(BasicFunc& bf, const hbondgeom& g, int row, int cols)
{
    const double x[4] = {g.d, g.coh, g.nho, g.tor};
    double s = 0.0;
    for (int c = 0; c < cols; c++) s += bf.squgaussian(x[c], nhocstdval[row][c], nhocmeanval[row][c]);
    return s;
}

}  // namespace

void Vostrim::estimatesse2(residueatoms* r, int n)
{
    if (n < 1) return;
    std::vector<double> helixev(n, 0.00015), strandev(n, 8e-05);
    std::vector<double> helixevc(n, 1e-10), strandevc(n, 1e-10);
    for (int i = 0; i < n; i++) r[i].sshb = 'C';
    auto ca = [&](int i) { return r[i].pthv()[1]; };

    if (n >= 6) {
        // Helix: residues k .. k+5, bonds O(i) -> H-N(i+3) and O(i) -> H-N(i+4), i = k+1.
        for (int k = 0; k <= n - 6; k++) {
            int i = k + 1;
            if (dist(bf, ca(i), ca(i + 3)) > 6.6) continue;
            double d12 = dist(bf, ca(i + 1), ca(i + 2));
            if (d12 < 3.4 || d12 > 4.2) continue;
            hbondgeom b3 = bondgeom(bf, r[i], r[i + 3]);
            if (b3.d < 1.6 || b3.d >= 5.0 || b3.coh < 70 || b3.coh > 140 || b3.tor < 120 ||
                b3.tor > 280)
                continue;
            hbondgeom b4 = bondgeom(bf, r[i], r[i + 4]);
            if (b4.d < 1.6 || b4.d >= 5.0 || b4.coh < 100 || b4.coh > 170 || b4.nho < 100 ||
                b4.tor < 100 || b4.tor > 230)
                continue;
            double s = bf.squgaussian(dist(bf, ca(k), ca(k + 3)), 0.3676, 5.2172) +
                       bondscore(bf, b3, 0, 4) + bondscore(bf, b4, 1, 4);
            double p = std::exp(s);
            for (int j = i; j <= i + 3; j++) {
                if (p > 1e-7) r[j].sshb = 'H';
                if (p > helixev[j]) helixev[j] = p;
                if (p > helixevc[j]) helixevc[j] = p;
            }
        }

        // Strand: pairings of a with m >= a + 3; Hbond(x, y) runs from O(x) to N(y).
        auto on = [&](int x, int y) { return dist(bf, r[x].pthv()[3], r[y].pthv()[0]); };
        for (int a = 1; a <= n - 5; a++) {
            for (int m = a + 3; m <= n - 2; m++) {
                if (dist(bf, ca(a), ca(m)) > 8.0) continue;
                // The two bonds (O residue, N residue) of each pairing form:
                // 0, 1 parallel, 2, 3 antiparallel.
                const int form[4][2][2] = {{{a - 1, m}, {m, a + 1}},
                                           {{m - 1, a}, {a, m + 1}},
                                           {{a - 1, m + 1}, {m - 1, a + 1}},
                                           {{a, m}, {m, a}}};
                double d[4][2];
                int t = 0;
                for (int f = 0; f < 4; f++) {
                    d[f][0] = on(form[f][0][0], form[f][0][1]);
                    d[f][1] = on(form[f][1][0], form[f][1][1]);
                    if (d[f][0] + d[f][1] < d[t][0] + d[t][1]) t = f;
                }
                if (d[t][0] > 6.8 || d[t][1] > 6.8) continue;
                double s = 0.0;
                for (int b = 0; b < 2; b++) {
                    hbondgeom g = bondgeom(bf, r[form[t][b][0]], r[form[t][b][1]]);
                    s += bondscore(bf, g, t + 2, 3);
                }
                double p = std::exp(s);
                double c = t < 2 ? 5e-09 : 1e-09;
                if (p > c) r[a].sshb = r[m].sshb = 'E';
                double q = p * 1e-07 / c;
                if (q > strandev[a]) strandev[a] = q;
                if (q > strandev[m]) strandev[m] = q;
                if (q > strandevc[m]) strandevc[m] = q;
            }
        }
    }

    // Weights against the evidence floor K; 0.7499999999999999 is the
    // largest double below 0.75.
    const double K = 1e-07;
    const double lnhelix = std::log(0.7499999999999999), lnstrand = std::log(0.4);
    const double lncoil = std::log(5e-07);
    for (int i = 0; i < n; i++) {
        double w[3];
        if (r[i].sshb == 'C') {
            w[0] = -lncoil;
            w[1] = std::log(helixevc[i] / K) - lncoil;
            w[2] = std::log(strandevc[i] / K) - lncoil;
        } else {
            w[0] = r[i].sshb == 'H' ? -lnhelix : -lnstrand;
            w[1] = std::log(helixev[i] / K) - lnhelix;
            w[2] = std::log(strandev[i] / K) - lnstrand;
        }
        double s = w[0] + w[1] + w[2];
        for (int k = 0; k < 3; k++) r[i].ssprob[k] = (float)(w[k] / s);
    }
}
