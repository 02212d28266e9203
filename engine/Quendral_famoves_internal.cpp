// Full-atom Monte Carlo moves that change the backbone through its internal
// coordinates (a bond angle, a bond length, omega, phi, psi, or phi and psi
// together) or re-place one peptide bond from the CA trace.
//
// Conventions: tor of residue i holds psi(i-1), omega(i), phi(i) in degrees
// [0, 360); leng holds C(i-1)-N, N-CA, CA-C (angstroms); angl holds
// CA(i-1)-C(i-1)-N, C(i-1)-N-CA, N-CA-C (degrees).

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Random.h"
#include "engine/Quendral.h"

namespace {

// {mean, tol, min, max} of the length and angle draws (mean +- tol).
const double falenwin[3][4] = {
    {1.336, 0.092, 1.244, 1.428},  // C(i-1)-N
    {1.459, 0.08, 1.379, 1.539},   // N-CA
    {1.525, 0.104, 1.421, 1.629},  // CA-C
};
const double faangwin[3][4] = {
    {117.2, 8.8, 108.4, 126.0},    // CA(i-1)-C(i-1)-N
    {121.7, 10.0, 111.7, 131.7},   // C(i-1)-N-CA
    {111.0, 10.8, 100.2, 121.8},   // N-CA-C
};

constexpr int torcells = 360 * 360;
constexpr double pi = 3.141592653589793;

float wrapdegrees(double a)
{
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return static_cast<float>(a);
}

const int torslots[2] = {7, 12};
const int omeslots[2] = {6, 12};
const int ancslots[8] = {0, 1, 2, 3, 4, 5, 7, 12};

}  // namespace

// ---- torsion moves (never the first or last residue) ----

int Quendral::fmovementphi(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int i = 0;
    int branch = fpickresidue(model, n, torslots, 2, n, true, &i);
    if (branch == -1) std::printf("fatal error %d phi\n", n);
    if (branch <= 0 || i == 0 || i == n - 1) return giveup(msphi);
    double* table = phipsiprob[3][model[i].aaind];
    if (table == nullptr) return giveup(msphi);
    fbegintrial(model, n);
    int b = bf.findpos2(table, 0, 359, Random());
    trialfa[static_cast<size_t>(i)].tor[2] = wrapdegrees(b + 0.5);
    if (!keeplinks(model, n)) return giveup(msphi);
    frebuildfrom(n, i, "phi");
    return fendtrial(model, n, ecur, enew, msphi, incremental);
}

int Quendral::fmovementpsi(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int i = 0;
    int branch = fpickresidue(model, n, torslots, 2, n, true, &i);
    if (branch == -1) std::printf("fatal error %d psi\n", n);
    if (branch <= 0 || i == 0 || i == n - 1) return giveup(mspsi);
    double* table = phipsiprob[7][model[i].aaind];
    if (table == nullptr) return giveup(mspsi);
    fbegintrial(model, n);
    int b = bf.findpos2(table, 0, 359, Random());
    // psi of residue i is the first torsion of residue i+1.
    trialfa[static_cast<size_t>(i) + 1].tor[0] = wrapdegrees(b + 0.5);
    if (!keeplinks(model, n)) return giveup(mspsi);
    frebuildfrom(n, i + 1, "psi");
    return fendtrial(model, n, ecur, enew, mspsi, incremental);
}

int Quendral::fmovementtor(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int i = 0;
    int branch = fpickresidue(model, n, torslots, 2, n, true, &i);
    if (branch == -1) std::printf("fatal error %d tor\n", n);
    if (branch <= 0 || i == 0 || i == n - 1) return giveup(mstor);
    if (tordis == nullptr) return giveup(mstor);
    fbegintrial(model, n);
    // The table holds inclusive running sums S(k) of the cells in phi-major
    // order; the drawn cell is the one whose interval (S(k-1), S(k)] holds u.
    double u = Random();
    int x = static_cast<int>(std::lower_bound(tordis, tordis + torcells, u) - tordis);
    if (x > torcells - 1) x = torcells - 1;
    trialfa[static_cast<size_t>(i)].tor[2] = static_cast<float>(x / 360 + 0.5);
    trialfa[static_cast<size_t>(i) + 1].tor[0] = static_cast<float>(x % 360 + 0.5);
    if (!keeplinks(model, n)) return giveup(mstor);
    frebuildfrom(n, i, "tor");
    return fendtrial(model, n, ecur, enew, mstor, incremental);
}

// ---- omega and bond-geometry moves (may act on residue 0) ----

int Quendral::fmovementome(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int i = 0;
    int branch = fpickresidue(model, n, omeslots, 2, n, true, &i);
    if (branch == -1) std::printf("fatal error %d ome\n", n);
    if (branch <= 0) return giveup(msome);
    fbegintrial(model, n);
    float w = wrapdegrees(trialfa[static_cast<size_t>(i)].tor[1] + (16 * Random() - 8));
    // Omega stays near trans, or near 0 for a cis peptide of the input.
    if (iscis(i) ? (w > 10 && w < 350) : (w < 170 || w > 190)) return giveup(msome);
    trialfa[static_cast<size_t>(i)].tor[1] = w;
    if (!keeplinks(model, n)) return giveup(msome);
    frebuildfrom(n, i, "ome");
    return fendtrial(model, n, ecur, enew, msome, incremental);
}

int Quendral::fmovementlen(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int k = static_cast<int>(3 * Random());
    int idx = mslen + k;
    const int slots[3] = {3 + k, 6, 12};
    int i = 0, m = 0, reached = 0;
    int branch = fpickresidue(model, n, slots, 3, n, true, &i, &m, &reached);
    if (branch == -1)
        std::printf("fatal error %d %d %d %d %d len\n", n, m, reached, termnum[3 + k], termnum[6]);
    if (branch <= 0) return giveup(idx);
    // A CA(i-1)-CA(i) violation with the CA-C bond drawn: the bond of the
    // residue before moves CA(i).
    if (branch == 1 && termres[6][static_cast<size_t>(i)] == 1 && i >= 1 && k == 2) i--;
    fbegintrial(model, n);
    trialfa[static_cast<size_t>(i)].leng[k] =
        static_cast<float>(falenwin[k][0] + (2 * Random() - 1) * falenwin[k][1]);
    if (!keeplinks(model, n)) return giveup(idx);
    frebuildfrom(n, i, "len");
    return fendtrial(model, n, ecur, enew, idx, incremental);
}

int Quendral::fmovementang(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int k = static_cast<int>(3 * Random());
    int idx = msang + k;
    const int slots[3] = {k, 6, 12};
    int i = 0;
    int branch = fpickresidue(model, n, slots, 3, n, true, &i);
    if (branch == -1) std::printf("fatal error %d ang\n", n);
    if (branch <= 0) return giveup(idx);
    if (branch == 1 && termres[6][static_cast<size_t>(i)] == 1 && i >= 1 && k == 2) i--;
    fbegintrial(model, n);
    trialfa[static_cast<size_t>(i)].angl[k] =
        static_cast<float>(faangwin[k][0] + (2 * Random() - 1) * faangwin[k][1]);
    if (!keeplinks(model, n)) return giveup(idx);
    frebuildfrom(n, i, "ang");
    return fendtrial(model, n, ecur, enew, idx, incremental);
}

// ---- one peptide bond re-placed from the CA trace ----

int Quendral::fmovementanc(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    // Four consecutive CA atoms are needed.
    if (n < 4) return giveup(fmsanc);
    int s = 0;
    int sum = 0;
    for (int slot : ancslots) sum += termnum[slot];
    if (sum > 0 && Random() < static_cast<double>(sum) / n + 0.1) {
        int m = static_cast<int>(Random() * sum);
        int i = fwalk(n, ancslots, 8, m, nullptr);
        int p = i < 0 ? n - 1 : i - 1;
        s = p - static_cast<int>(2 * Random());
        s = std::max(0, std::min(s, n - 4));
    } else {
        s = static_cast<int>(Random() * (n - 3));
        if (s < 0 || s > n - 4) return giveup(fmsanc);
        if (model[s].sshb != 'C' && Random() > 0.1) return giveup(fmsanc);
    }
    for (int slot : {1, 3, 5, 7, 9, 11})
        if (ca2ncbins[slot] == nullptr) return giveup(fmsanc);
    fbegintrial(model, n);
    residueatoms* t = trialfa.data();
    double a[4][3];
    for (int k = 0; k < 4; k++)
        for (int x = 0; x < 3; x++) a[k][x] = t[s + k].pthv()[1][x];
    auto diff = [&](int p, int q) { return bf.setv(a[p][0] - a[q][0], a[p][1] - a[q][1], a[p][2] - a[q][2]); };
    int ba = static_cast<int>(50 * bf.angv(diff(0, 1), diff(2, 1))) - 53;
    int bb = static_cast<int>(50 * bf.angv(diff(1, 2), diff(3, 2))) - 53;
    ba = std::max(0, std::min(ba, 102));
    bb = std::max(0, std::min(bb, 102));
    double dh = bf.phi(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2],
                       a[3][0], a[3][1], a[3][2]);
    int bc = static_cast<int>(dh * pi / 180.0 * 25);
    bc = std::max(0, std::min(bc, 159));
    const float* A0 = t[s].pthv()[1];
    const float* A1 = t[s + 1].pthv()[1];
    const float* A2 = t[s + 2].pthv()[1];
    const float* A3 = t[s + 3].pthv()[1];
    float* c1 = t[s + 1].pthv()[2];
    float* n2 = t[s + 2].pthv()[0];
    bf.tor2pos22(A0[0], A0[1], A0[2], A2[0], A2[1], A2[2], A1[0], A1[1], A1[2],
                 static_cast<float>(ca2ncbins[5][ba][bb][bc] * pi / 180.0), ca2ncbins[1][ba][bb][bc],
                 ca2ncbins[3][ba][bb][bc], &c1[0], &c1[1], &c1[2]);
    bf.tor2pos22(A3[0], A3[1], A3[2], A1[0], A1[1], A1[2], A2[0], A2[1], A2[2],
                 static_cast<float>(ca2ncbins[11][ba][bb][bc] * pi / 180.0), ca2ncbins[7][ba][bb][bc],
                 ca2ncbins[9][ba][bb][bc], &n2[0], &n2[1], &n2[2]);
    ps.str2torp(t, n, s + 1, s + 3);
    // A peptide bond across a break is never placed from the CA trace.
    if (!keeplinks(model, n)) return giveup(fmsanc);
    ps.tor2strp2p2(t, n, s + 1, s + 2);
    addhvinit(&t[s + 1]);
    addhvinit(&t[s + 2]);
    return fendtrial(model, n, ecur, enew, fmsanc, incremental);
}
