// Main-chain Monte Carlo moves that change one internal coordinate (a bond
// angle, a bond length, omega, phi, psi, or phi and psi together), and the
// frame that every main-chain move shares: where to act, the trial copy with
// the saved term slots, greedy acceptance and restoring on rejection.
//
// Conventions: tor of residue i holds psi(i-1), omega(i), phi(i) in degrees
// [0, 360); leng holds C(i-1)-N, N-CA, CA-C (angstroms); angl holds
// CA(i-1)-C(i-1)-N, C(i-1)-N-CA, N-CA-C (degrees).

#include "engine/Quendral.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Random.h"

namespace {

// Windows the length and angle moves sample from: {mean, tol, min, max};
// a new value is uniform in mean +- tol, whatever the old value was.
const double lenwin[3][4] = {
    {1.336, 0.092, 1.244, 1.428},  // C(i-1)-N
    {1.459, 0.08, 1.379, 1.539},   // N-CA
    {1.525, 0.104, 1.421, 1.629},  // CA-C
};
const double angwin[3][4] = {
    {117.2, 8.8, 108.4, 126.0},    // CA(i-1)-C(i-1)-N
    {121.7, 10.0, 111.7, 131.7},   // C(i-1)-N-CA
    {111.0, 10.8, 100.2, 121.8},   // N-CA-C
};

// Cells of the joint phi/psi table: 360 phi rows of 360 psi columns.
constexpr int torcells = 360 * 360;

float wrapdegrees(double a) {
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return (float)a;
}

}  // namespace

// ---- the frame shared by all main-chain moves ----

int Quendral::pickresidue(point3f* model, int n, int kind, int firstres, int* pos) {
    int c = termnum[20 + kind];
    if (c >= 1 && Random() < (double)c / n + 0.1) {
        // Violation branch: residue i with probability K(i) / count.
        *pos = bf.posinarray(termval[kind].data(), n, Random());
        return 1;
    }
    int i = firstres ? (int)(Random() * (n - 1)) + 1 : (int)(Random() * n);
    // Only a one-residue chain with firstres 1 lands outside the chain.
    if (i >= n) return 0;
    *pos = i;
    // Residues inside a helix or strand move only one time in ten.
    if (model[i].sshb != 'C' && Random() > 0.1) return 0;
    return 2;
}

// Slots of the main-chain evaluation: bond-angle and bond-length lists 0-6,
// Ramachandran 7 and clash 8 with their per-residue flags 20-28; the eleven
// position distributions in termval 0-10.
const int Quendral::trialres[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 23, 24, 25, 26, 27, 28};
const int Quendral::trialval[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

void Quendral::begintrial(point3f* model, int n) {
    std::copy(model, model + n, trialmc.begin());
}

void Quendral::savetermslots(int n) {
    std::memcpy(termnumbak, termnum, sizeof(termnum));
    std::memcpy(termenebak, termene, sizeof(termene));
    const size_t un = static_cast<size_t>(n);
    for (int k : trialres) {
        // The flags (slots 20-28) are rewritten whole for residues 0..n-1 by
        // the evaluation, so when they cover exactly the chain the current
        // values move to the saved copy by a swap instead of a copy. The
        // lists (0-8) are rewritten only up to their counts and are copied.
        if (k >= 20 && termres[k].size() == un && termresbak[k].size() == un)
            termres[k].swap(termresbak[k]);
        else
            std::copy(termres[k].begin(), termres[k].end(), termresbak[k].begin());
    }
    // The position distributions are rewritten whole as well.
    for (int k : trialval) {
        if (termval[k].size() == un && termvalbak[k].size() == un)
            termval[k].swap(termvalbak[k]);
        else
            std::copy(termval[k].begin(), termval[k].end(), termvalbak[k].begin());
    }
}

int Quendral::endtrial(point3f* model, int n, double ecur, double* enew, int idx) {
    savetermslots(n);
    intrial = true;
    double e = calcrmsdenergy(trialmc.data(), n);
    intrial = false;
    *enew = e;
    if (e < ecur) {
        commitcaches();
        movestat[idx][0] += 1;
        std::copy(trialmc.begin(), trialmc.begin() + n, model);
        return 1;
    }
    std::memcpy(termnum, termnumbak, sizeof(termnum));
    std::memcpy(termene, termenebak, sizeof(termene));
    // The saved copies become the slots again; the trial's values left in
    // the saved copies are overwritten by the next begintrial.
    for (int k : trialres) termres[k].swap(termresbak[k]);
    for (int k : trialval) termval[k].swap(termvalbak[k]);
    movestat[idx][1] += 1;
    return 0;
}

int Quendral::giveup(int idx) {
    movestat[idx][1] += 1;
    return 0;
}

void Quendral::rebuildfrom(int n, int r, int limit, const char* what) {
    // A rebuilt tail has new coordinates: none of its placements was made
    // before, so the placement memory is not consulted.
    const bool remember = BasicFunc::rememberplacements(false);
    bool ok = r >= limit ? ps.tor2strp(trialmc.data(), n, r) : ps.tor2str(trialmc.data(), n, 3);
    BasicFunc::rememberplacements(remember);
    if (!ok) std::printf("tor2str wrong in %s %d\n", what, r);
}

// ---- torsion moves (position kind 7; never the first or last residue) ----

int Quendral::movementphi(point3f* model, int n, double ecur, double* enew) {
    int i = 0;
    int branch = pickresidue(model, n, 7, 0, &i);
    if (branch == 0) return giveup(msphi);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d phi\n", i);
        return giveup(msphi);
    }
    if (i == 0 || i == n - 1) return giveup(msphi);
    double* table = phipsiprob[3][model[i].aaind];
    if (table == nullptr) return giveup(msphi);
    begintrial(model, n);
    int b = bf.findpos2(table, 0, 359, Random());
    trialmc[i].tor[2] = wrapdegrees(b + 0.5);
    if (!keeplinks(model, n)) return giveup(msphi);
    rebuildfrom(n, i, 1, "phi");
    return endtrial(model, n, ecur, enew, msphi);
}

int Quendral::movementpsi(point3f* model, int n, double ecur, double* enew) {
    int i = 0;
    int branch = pickresidue(model, n, 7, 0, &i);
    if (branch == 0) return giveup(mspsi);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d psi\n", i);
        return giveup(mspsi);
    }
    if (i == 0 || i == n - 1) return giveup(mspsi);
    double* table = phipsiprob[7][model[i].aaind];
    if (table == nullptr) return giveup(mspsi);
    begintrial(model, n);
    int b = bf.findpos2(table, 0, 359, Random());
    // psi of residue i is the first torsion of residue i+1.
    trialmc[i + 1].tor[0] = wrapdegrees(b + 0.5);
    if (!keeplinks(model, n)) return giveup(mspsi);
    rebuildfrom(n, i + 1, 1, "psi");
    return endtrial(model, n, ecur, enew, mspsi);
}

int Quendral::movementtor(point3f* model, int n, double ecur, double* enew) {
    int i = 0;
    int branch = pickresidue(model, n, 7, 0, &i);
    if (branch == 0) return giveup(mstor);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d tor\n", i);
        return giveup(mstor);
    }
    if (i == 0 || i == n - 1) return giveup(mstor);
    if (tordis == nullptr) return giveup(mstor);
    begintrial(model, n);
    // The table holds inclusive running sums S(k) of the cells in phi-major
    // order; the drawn cell is the one whose interval (S(k-1), S(k)] holds u.
    double u = Random();
    int x = (int)(std::lower_bound(tordis, tordis + torcells, u) - tordis);
    if (x > torcells - 1) x = torcells - 1;
    trialmc[i].tor[2] = (float)(x / 360 + 0.5);
    trialmc[i + 1].tor[0] = (float)(x % 360 + 0.5);
    if (!keeplinks(model, n)) return giveup(mstor);
    rebuildfrom(n, i, 1, "tor");
    return endtrial(model, n, ecur, enew, mstor);
}

// ---- omega and bond-geometry moves (may act on residue 0) ----

int Quendral::movementome(point3f* model, int n, double ecur, double* enew) {
    int i = 0;
    int branch = pickresidue(model, n, 6, 0, &i);
    if (branch == 0) return giveup(msome);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d ome\n", i);
        return giveup(msome);
    }
    begintrial(model, n);
    float w = wrapdegrees(trialmc[i].tor[1] + (16 * Random() - 8));
    // Omega stays near trans, or near 0 for a cis peptide of the input.
    if (iscis(i) ? (w > 10 && w < 350) : (w < 170 || w > 190)) return giveup(msome);
    trialmc[i].tor[1] = w;
    if (!keeplinks(model, n)) return giveup(msome);
    rebuildfrom(n, i, 1, "ome");
    return endtrial(model, n, ecur, enew, msome);
}

int Quendral::movementlen(point3f* model, int n, double ecur, double* enew) {
    int k = (int)(3 * Random());
    int idx = mslen + k;
    int i = 0;
    int branch = pickresidue(model, n, 3 + k, 0, &i);
    if (branch == 0) return giveup(idx);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d len\n", i);
        return giveup(idx);
    }
    begintrial(model, n);
    trialmc[i].leng[k] = (float)(lenwin[k][0] + (2 * Random() - 1) * lenwin[k][1]);
    if (!keeplinks(model, n)) return giveup(idx);
    rebuildfrom(n, i, 1, "len");
    return endtrial(model, n, ecur, enew, idx);
}

int Quendral::movementang(point3f* model, int n, double ecur, double* enew) {
    int k = (int)(3 * Random());
    int idx = msang + k;
    int i = 0;
    int branch = pickresidue(model, n, k, 0, &i);
    if (branch == 0) return giveup(idx);
    if (branch == 1 && (i < 0 || i >= n)) {
        std::printf("fatal error %d ang\n", i);
        return giveup(idx);
    }
    begintrial(model, n);
    trialmc[i].angl[k] = (float)(angwin[k][0] + (2 * Random() - 1) * angwin[k][1]);
    if (!keeplinks(model, n)) return giveup(idx);
    rebuildfrom(n, i, 1, "ang");
    return endtrial(model, n, ecur, enew, idx);
}
