// Ramachandran tables: the four text tables "rama500-%d.data" and the binary
// "bnramaprob" built from them exactly as the text loader builds its tables, so
// that both loaders give the same flags and energies.

#include "tools/kbmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

// Outlier and favoured thresholds per class (general, GLY, PRO, pre-PRO).
const double kthreshold[4][2] = {
    {0.00896247, 0.242731}, {0.00503954, 0.0238681}, {0.0115491, 0.0425468}, {0.00538655, 0.0433809}};

// Fraction of the observed residues of a class that lie in favoured cells.
constexpr double kfavouredfraction = 0.98;
// Fraction of the observed residues of a class that lie in outlier cells.
constexpr double koutlierfraction = 0.0005;

// Values are multiples of 2^-30 so that the half and quarter sums of the
// interpolation are exact in any order of addition.
double quantize(double p)
{
    const double scale = 1073741824.0;
    return std::round(p * scale) / scale;
}

// Probability of class c on the 2-degree grid of the text table: entry [a][b]
// stands for phi = 2a - 179, psi = 2b - 179 degrees.
std::vector<double> ramagrid(const kbstats& st, int c)
{
    std::vector<double> dens = ramadensity(st, c);
    std::vector<double> seen;
    for (const kbresidue& r : st.res) {
        if (r.phi > 360 || r.psi > 360) continue;
        int rc = r.aa == 5 ? 1 : (r.aa == 12 ? 2 : (r.prepro ? 3 : 0));
        if (rc != c) continue;
        seen.push_back(dens[(static_cast<int>(r.phi) % 360) * 360 + static_cast<int>(r.psi) % 360]);
    }
    std::sort(seen.begin(), seen.end());
    // Power law through two anchors: the density below which 2 % of the
    // observed residues lie becomes the favoured threshold, the one below which
    // 0.05 % lie the outlier threshold.
    double qfav = seen[static_cast<size_t>((1.0 - kfavouredfraction) * seen.size())];
    double qout = seen[static_cast<size_t>(koutlierfraction * seen.size())];
    double k = qfav > 1.5 * qout ? std::log(kthreshold[c][1] / kthreshold[c][0]) / std::log(qfav / qout) : 1.0;
    k = std::max(0.3, std::min(k, 3.0));
    std::vector<double> grid(180 * 180);
    for (int a = 0; a < 180; a++)
        for (int b = 0; b < 180; b++) {
            int pi = ((2 * a - 179) % 360 + 360) % 360;
            int si = ((2 * b - 179) % 360 + 360) % 360;
            grid[a * 180 + b] = quantize(std::min(kthreshold[c][1] * std::pow(dens[pi * 360 + si] / qfav, k), 64.0));
            // A proline's ring holds phi near -65: a positive phi is never
            // seen in a sound structure (the few in the statistics are
            // errors), so those cells are outliers whatever the smoothing left.
            if (c == 2 && 2 * a - 179 > 0) grid[a * 180 + b] = 0.0;
        }
    return grid;
}

}  // namespace

bool writerama(const kbstats& st, const std::string& dir)
{
    std::vector<int32_t> flags(4 * 360 * 360);
    std::vector<double> energy(4 * 360 * 360);
    for (int c = 0; c < 4; c++) {
        std::vector<double> grid = ramagrid(st, c);
        char name[64];
        std::snprintf(name, sizeof name, "/rama500-%d.data", c + 1);
        kbwriter w(dir + name);
        if (!w.ok()) return false;
        const char* cname[4] = {"general", "glycine", "proline", "pre-proline"};
        w.printf("# Ramachandran probability, %s residues\n", cname[c]);
        w.printf("# smoothed from the statistics of public structures\n");
        w.printf("# 2-degree grid, phi outer, psi inner, angles -179..179\n");
        w.printf("# columns: phi psi probability\n");
        w.printf("# thresholds: outlier below %g, favoured from %g\n", kthreshold[c][0], kthreshold[c][1]);
        w.printf("#\n");
        for (int a = 0; a < 180; a++)
            for (int b = 0; b < 180; b++)
                w.printf("%d %d %.17g\n", 2 * a - 179, 2 * b - 179, grid[a * 180 + b]);
        if (!w.close()) return false;

        // The same tables as the text loader makes: file values on the even
        // cells, means of file neighbours (with wrap-around) on the others.
        std::vector<double> work(360 * 360, 0.0);
        for (int a = 0; a < 180; a++)
            for (int b = 0; b < 180; b++) work[(2 * a) * 360 + 2 * b] = grid[a * 180 + b];
        auto at = [&](int r, int col) { return work[((r + 360) % 360) * 360 + (col + 360) % 360]; };
        for (int r = 0; r < 360; r++)
            for (int col = 0; col < 360; col++) {
                if (r % 2 == 0 && col % 2 == 1)
                    work[r * 360 + col] = (at(r, col - 1) + at(r, col + 1)) / 2;
                else if (r % 2 == 1 && col % 2 == 0)
                    work[r * 360 + col] = (at(r - 1, col) + at(r + 1, col)) / 2;
                else if (r % 2 == 1 && col % 2 == 1)
                    work[r * 360 + col] =
                        (at(r - 1, col - 1) + at(r - 1, col + 1) + at(r + 1, col - 1) + at(r + 1, col + 1)) / 4;
            }
        for (int kp = 0; kp < 360; kp++)
            for (int ks = 0; ks < 360; ks++) {
                double p = work[kp * 360 + ks];
                int flag = p < kthreshold[c][0] ? 1 : (p < kthreshold[c][1] ? 0 : -1);
                double e = p >= 0.0001 ? std::log(0.0001) - std::log(p) : 0.0;
                size_t idx = static_cast<size_t>(c) * 129600 + ((kp + 181) % 360) * 360 + (ks + 181) % 360;
                flags[idx] = flag;
                energy[idx] = e;
            }
    }
    static_assert(sizeof(int32_t) == 4 && sizeof(double) == 8, "fixed-width records");
    kbwriter w(dir + "/bnramaprob");
    if (!w.ok()) return false;
    w.write(flags.data(), flags.size() * sizeof(int32_t));
    w.write(energy.data(), energy.size() * sizeof(double));
    return w.close();
}

}  // namespace kbgen
