// Full-atom Monte Carlo moves of side-chain degrees of freedom: one chi angle
// from its per-degree distribution (kai), every chi from a library rotamer
// of the residue's (phi, psi) cell (kpr), and one hydrogen rotor (hyd).
// Only the moved residue's side chain changes, so only its pairs' side-chain
// groups are recomputed.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CommonPara.h"
#include "core/Random.h"
#include "engine/Quendral.h"

namespace {

// ALA and GLY have no chi angle.
inline bool nochi(int aa) { return aa == 0 || aa == 5 || aa < 0 || aa > 19; }

// Library cell of a residue's own (phi, psi), 5-degree bins kept in 0..71.
inline int dihbin(float deg)
{
    // Truncates toward zero, then clamps, so inputs are taken as 0..360 degrees: -7 gives -1 and
    // becomes 0, 357 gives 71, and 360 gives 72 and becomes 71.
    int b = static_cast<int>(deg / 5);
    return b < 0 ? 0 : (b > 71 ? 71 : b);
}

}  // namespace

// Picks a residue and a chi index, then samples that chi from its per-degree cumulative table in a
// trial copy, and leaves scoring and acceptance to fendtrial.
int Quendral::fmovementkai(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int c = static_cast<int>(4 * Random());
    int i = -1;
    int s = termnum[12] + termnum[8 + c];
    // The flagged path is taken with probability s/n + 0.1: for example, s = 5 and n = 50 gives
    // 0.2, and s >= 0.9n always takes it.
    if (s > 0 && Random() < static_cast<double>(s) / n + 0.1) {
        int m = static_cast<int>(Random() * s);
        int count = 0;
        // Per residue: its chi-c flag (only when it has chi c), then slot 12.
        for (int r = 0; r < n && i < 0; r++) {
            int aa = model[r].aaind;
            bool has = aa >= 0 && aa < 20 && c < numdof[aa][0];
            // A residue can be counted twice, once for its chi-c flag and once for slot 12, so m
            // indexes flag entries rather than residues.
            if (has && termres[8 + c][static_cast<size_t>(r)] == 1 && count++ == m) i = r;
            if (i < 0 && termres[12][static_cast<size_t>(r)] == 1 && count++ == m) i = r;
        }
        if (i < 0) return giveup(fmskai);
        int aa = model[i].aaind;
        // A residue reached through slot 12 may still lack chi c.
        if (aa < 0 || aa > 19 || c >= numdof[aa][0]) return giveup(fmskai);
    } else {
        i = static_cast<int>(Random() * n);
        if (i < 0 || i >= n) return giveup(fmskai);
        int aa = model[i].aaind;
        if (nochi(aa)) return giveup(fmskai);
        // ARG's fifth chi is never drawn.
        int q = numdof[aa][0] == 5 ? 4 : numdof[aa][0];
        // c stays within 0..3 on both paths, so the cumdof row aa*8+c never points at a fifth chi.
        c = static_cast<int>(Random() * q);
    }
    int aa = model[i].aaind;
    if (cumdof == nullptr || cumdof[aa * 8 + c] == nullptr) return giveup(fmskai);
    // The trial copy must exist before trialfa is written.
    fbegintrial(model, n);
    residueatoms& t = trialfa[static_cast<size_t>(i)];
    // Adding 0.5 places the angle mid-degree: a draw falling in bin 60 gives 60.5.
    t.dof[c] = static_cast<float>(bf.findpos2(cumdof[aa * 8 + c], 0, 359, static_cast<float>(Random())) + 0.5);
    addhvinit(&t);
    return fendtrial(model, n, ecur, enew, fmskai, incremental);
}

int Quendral::fmovementkpr(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    static const int slots[5] = {8, 9, 10, 11, 12};
    int i = 0;
    int branch = fpickresidue(model, n, slots, 5, n, false, &i);
    if (branch == -1) std::printf("fatal error %d kai\n", n);
    if (branch <= 0) return giveup(fmskpr);
    int aa = model[i].aaind;
    if (nochi(aa)) return giveup(fmskpr);
    // Indexed by the phi bin (dih[0]) and then the psi bin (dih[1]).
    const ttdoflist* cell = rotlib[aa][dihbin(model[i].dih[0])][dihbin(model[i].dih[1])];
    const int r = numaa[aa];
    if (cell == nullptr || r <= 0) return giveup(fmskpr);
    fbegintrial(model, n);
    // Cumulative values with every flat step widened by 0.01, so that each
    // record keeps a chance.
    double c[81];
    // c has 81 slots, so numaa[aa] must not exceed 81.
    for (int j = 0; j < r; j++) c[j] = cell[j].cumprob;
    for (int j = 1; j < r; j++)
        if (c[j] - c[j - 1] < 1e-7) c[j] += 0.01;
    // The draw spans [0, c[r-1]) because widening can lift the last value above 1.
    int j = bf.findpos2(c, 0, r - 1, Random() * c[r - 1]);
    j = std::max(0, std::min(j, r - 1));
    residueatoms& t = trialfa[static_cast<size_t>(i)];
    for (int d = 0; d < numdof[aa][0]; d++) t.dof[d] = cell[j].dof[d];
    // Type 14's fifth degree is set to 180 rather than taken from the record.
    if (aa == 14) t.dof[4] = 180.0f;
    addhvinit(&t);
    return fendtrial(model, n, ecur, enew, fmskpr, incremental);
}

int Quendral::fmovementhyd(residueatoms* model, int n, double ecur, double* enew, bool incremental)
{
    int h = static_cast<int>(3 * Random());
    if (termnum[33 + h] == 0) return giveup(fmshyd);
    int x = static_cast<int>(Random() * termnum[33 + h]);
    int pa = -1, pb = -1;
    int sum = 0;
    // Stops at the first pair whose running count reaches x: with 2 clashes at (0,3), 1 at (1,2)
    // and x = 2, it picks (0,3).
    for (int a = 0; a + 1 < n && pa < 0; a++)
        for (int b = a + 1; b < n; b++) {
            int v = pairat(a, b).num[13 + h];
            if (v > 0) sum += v;
            if (sum >= x) {
                pa = a;
                pb = b;
                break;
            }
        }
    if (pa < 0) return giveup(fmshyd);
    // h = 0 moves b's hydrogen, h = 1 moves a's, and h = 2 moves either one with even odds.
    int i = h == 0 ? pb : h == 1 ? pa : (Random() <= 0.5 ? pa : pb);
    int aa = model[i].aaind;
    if (aa < 0 || aa > 19) return giveup(fmshyd);
    // Residue 0 has one extra rotor, its N-terminal one, unless it is type 12; that rotor lives in
    // dof 9, while the others follow the chi dofs.
    int nh = numdof[aa][1] + ((i == 0 && aa != 12) ? 1 : 0);
    if (nh == 0) return giveup(fmshyd);
    int j = static_cast<int>(Random() * nh);
    bool nterm = i == 0 && j == numdof[aa][1];
    int k = nterm ? 9 : numdof[aa][0] + j;
    fbegintrial(model, n);
    double v;
    // Triangular density on 240..360 peaking at 300: u = 0.125 gives 270 and u = 0.5 gives 300.
    auto triangular = [&]() {
        double u = Random();
        return u <= 0.5 ? 240 + 60 * std::sqrt(2 * u) : 360 - 60 * std::sqrt(2 * (1 - u));
    };
    if (!nterm && (aa == 1 || aa == 19)) {
        v = 360 * Random();
    } else if (!nterm && aa == 15) {
        // Each test draws afresh, so the five ranges have chances 0.1, 0.36, 0.351, 0.1701 and
        // 0.0189.
        if (Random() > 0.9) v = 170 + 20 * Random();
        else if (Random() > 0.6) v = 50 + 120 * Random();
        else if (Random() > 0.35) v = 190 + 130 * Random();
        else if (Random() > 0.1) v = 320 + 40 * Random();
        else v = 50 * Random();
    } else if (!nterm && aa == 16 && k == 1) {
        if (Random() > 0.85) v = 280 + 40 * Random();
        else if (Random() > 0.7) v = 165 + 30 * Random();
        else if (Random() > 0.3) v = 40 + 125 * Random();
        else if (Random() > 0.22) v = 40 * Random();
        else if (Random() > 0.08) v = 195 + 85 * Random();
        else v = 320 + 40 * Random();
    } else {
        v = triangular();
    }
    residueatoms& t = trialfa[static_cast<size_t>(i)];
    t.dof[k] = static_cast<float>(v);
    if (nterm)
        ps.tor2nterm(&t);
    else
        addhdinitd(&t, k);
    // Makes fenergypairaah's incremental pass rescore every pair that contains i.
    termchg[13][static_cast<size_t>(i)] = 1;
    return fendtrial(model, n, ecur, enew, fmshyd, incremental);
}
