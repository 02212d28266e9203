// Atom-pair distance counts (data.dat): counts of heavy-atom pairs of
// different residues per 0.5 A bin, by the residue-specific atom types 1..158.
// Sparse type pairs get pseudo-counts from the distance profile of their
// chemical classes, so that every pair has a positive count in the reference
// bin (14.5-15 A) and its energies stay finite. The table is symmetric.

#include "tools/kbmodel.h"

#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

// Chemical class of each atom type 1..158 (0 N, 1 sp3 C, 2 sp2 C, 3 carbonyl
// O, 4 S of CYS, 5 carboxylate O, 6 aromatic C, 7 amine N of LYS, 8 S of MET,
// 9 hydroxyl O); entries 0 and 159 are unused.
const int kclass[160] = {
    0,
    0, 1, 2, 3, 1,                          // ALA 1-5
    0, 1, 2, 3, 1, 4,                       // CYS 6-11
    0, 1, 2, 3, 1, 2, 5,                    // ASP 12-18
    0, 1, 2, 3, 1, 1, 2, 5,                 // GLU 19-26
    0, 1, 2, 3, 1, 6, 6, 6, 6,              // PHE 27-35
    0, 1, 2, 3,                             // GLY 36-39
    0, 1, 2, 3, 1, 2, 0, 2, 2, 0,           // HIS 40-49
    0, 1, 2, 3, 1, 1, 1, 1,                 // ILE 50-57
    0, 1, 2, 3, 1, 1, 1, 1, 7,              // LYS 58-66
    0, 1, 2, 3, 1, 1, 1,                    // LEU 67-73
    0, 1, 2, 3, 1, 1, 8, 1,                 // MET 74-81
    0, 1, 2, 3, 1, 2, 3, 0,                 // ASN 82-89
    0, 1, 2, 3, 1, 1, 1,                    // PRO 90-96
    0, 1, 2, 3, 1, 1, 2, 3, 0,              // GLN 97-105
    0, 1, 2, 3, 1, 1, 1, 0, 6, 0,           // ARG 106-115
    0, 1, 2, 3, 1, 9,                       // SER 116-121
    0, 1, 2, 3, 1, 9, 1,                    // THR 122-128
    0, 1, 2, 3, 1, 1,                       // VAL 129-134
    0, 1, 2, 3, 1, 2, 2, 2, 0, 2, 6, 6, 6, 6,  // TRP 135-148
    0, 1, 2, 3, 1, 6, 6, 6, 2, 9,           // TYR 149-158
    0};

constexpr double kpseudo = 30.0;  // pseudo-counts spread over the bins of a pair

// Reference state of data.dat's loader: counts against the reference bin 29,
// scaled by the distance factor ((b + 0.5) / 29.5)^1.61; a bin never seen
// scores 0.1.
constexpr double kpairexp = 1.61;
constexpr double kpairref = 29.5;
constexpr double kpairscale = -0.009999290388000001;

}  // namespace

int atomclass(int t) { return t >= 0 && t < kntypes ? kclass[t] : 0; }

double pairenergy(double n, double nref, int b)
{
    if (n <= 0) return 0.1;
    if (nref < 1.0) nref = 1.0;
    return kpairscale * std::log(n / std::pow((b + 0.5) / kpairref, kpairexp) / nref);
}

std::vector<int64_t> paircounts(const kbstats& st)
{
    // Distance profile of each class pair, normalised over the bins.
    double prof[10][10][knbins] = {};
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++)
            for (int b = 0; b < knbins; b++) prof[kclass[i]][kclass[j]][b] += static_cast<double>(st.pair(i, j, b));
    for (auto& row : prof)
        for (auto& p : row) {
            double s = 0;
            for (double v : p) s += v;
            for (double& v : p) v = s > 0 ? v / s : 1.0 / knbins;
        }

    std::vector<int64_t> n(static_cast<size_t>(kntypes) * kntypes * knbins, 0);
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++) {
            const double* p = prof[kclass[i]][kclass[j]];
            int64_t* out = &n[(static_cast<size_t>(i) * kntypes + j) * knbins];
            bool any = false;
            for (int b = 0; b < knbins; b++) {
                out[b] = st.pair(i, j, b) + static_cast<int64_t>(std::llround(kpseudo * p[b]));
                any = any || out[b] > 0;
            }
            if (any && out[knbins - 1] < 1) out[knbins - 1] = 1;
        }
    return n;
}

bool writepairs(const kbstats& st, const std::string& dir)
{
    std::vector<int64_t> n = paircounts(st);
    kbwriter w(dir + "/data.dat");
    if (!w.ok()) return false;
    for (int b = 0; b < knbins; b++) {
        w.printf("distance bin %d: %.2f-%.2f A\n", b, 0.5 * b, 0.5 * b + 0.5);
        for (int i = 1; i <= 158; i++) {
            // Field j of line i is the count of the pair (j, i).
            for (int j = 1; j <= 158; j++) w.printf("%10lld", static_cast<long long>(n[(static_cast<size_t>(j) * kntypes + i) * knbins + b]));
            w.printf("\n");
        }
        w.printf("end of bin %d\n", b);
    }
    return w.close();
}

}  // namespace kbgen
