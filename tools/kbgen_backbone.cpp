// Backbone statistics tables: the joint phi/psi distribution
// (prob-phipsi-360.txt), the per-residue phi and psi sampling tables
// (phipsiaass.txt), the phi/psi log tables by residue and secondary structure
// (phipsilogss.txt), and the polarity and solvation tables (sgpolarity5.txt,
// sgsolve.txt).

#include "tools/kbmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

// Integer weights summing to exactly 2^24 in proportion to p (largest
// remainders first, ties by index), so that the running sum of the written
// values k / 2^24 ends at exactly 1.
std::vector<int64_t> dyadic(const std::vector<double>& p)
{
    const int64_t total = int64_t(1) << 24;
    double s = 0;
    for (double v : p) s += v;
    std::vector<int64_t> q(p.size());
    std::vector<std::pair<double, size_t>> rest(p.size());
    int64_t used = 0;
    for (size_t k = 0; k < p.size(); k++) {
        double x = p[k] / s * static_cast<double>(total);
        q[k] = static_cast<int64_t>(std::floor(x));
        used += q[k];
        rest[k] = {-(x - static_cast<double>(q[k])), k};
    }
    std::sort(rest.begin(), rest.end());
    for (size_t k = 0; used < total; k++, used++) q[rest[k % rest.size()].second] += 1;
    return q;
}

bool writetordis(const kbstats& st, const std::string& dir)
{
    // All residues; a small uniform share keeps every row well above zero.
    std::vector<double> dens = ramadensity(st, 4);
    kbwriter w(dir + "/prob-phipsi-360.txt");
    if (!w.ok()) return false;
    for (double v : dens) w.printf("%.8g\n", v);
    return w.close();
}

bool writephipsiaass(const kbstats& st, const std::string& dir)
{
    kbwriter w(dir + "/phipsiaass.txt");
    if (!w.ok()) return false;
    // Group g: 0..3 phi, 4..7 psi; within each, coil, helix, strand, all.
    for (int g = 0; g < 8; g++)
        for (int aa = 0; aa < 20; aa++) {
            std::vector<double> h(360, 0.0);
            int count = 0;
            for (const kbresidue& r : st.res) {
                double ang = g < 4 ? r.phi : r.psi;
                if (r.aa != aa || ang > 360 || (g % 4 != 3 && r.ss != g % 4)) continue;
                h[static_cast<int>(ang) % 360] += 1.0;
                count++;
            }
            smooth1(h, count > 500 ? 5.0 : 10.0);
            double s = 0;
            for (double v : h) s += v;
            for (double& v : h) v = (s > 0 ? 0.998 * v / s : 0.0) + (s > 0 ? 0.002 : 1.0) / 360.0;
            for (int64_t q : dyadic(h)) w.printf("%.17g\n", static_cast<double>(q) / 16777216.0);
        }
    return w.close();
}

bool writephipsilogss(const kbstats& st, const std::string& dir)
{
    kbwriter w(dir + "/phipsilogss.txt");
    if (!w.ok()) return false;
    // Table 3 aa + ss (ss: coil, helix, strand) on a 2-degree grid, phi rows.
    for (int t = 0; t < 60; t++) {
        int aa = t / 3, ss = t % 3;
        std::vector<double> all(180 * 180, 0.0), own(180 * 180, 0.0);
        double nall = 0, nown = 0;
        for (const kbresidue& r : st.res) {
            if (r.aa != aa || r.phi > 360 || r.psi > 360) continue;
            int idx = (static_cast<int>(r.phi) % 360 / 2) * 180 + static_cast<int>(r.psi) % 360 / 2;
            all[idx] += 1;
            nall += 1;
            if (r.ss == ss) {
                own[idx] += 1;
                nown += 1;
            }
        }
        // Sparse tables lean on the residue's own distribution.
        for (size_t k = 0; k < own.size(); k++) own[k] += nall > 0 ? 20.0 * all[k] / nall : 20.0 / own.size();
        smooth2(own, 180, 4.0);
        double s = 0;
        for (double v : own) s += v;
        for (double v : own) w.printf("%.5f\n", std::log(std::max(v / s, 0.00001)) + 11.51293);
    }
    return w.close();
}

bool writepolarity(const std::string& dir)
{
    kbwriter w(dir + "/sgpolarity5.txt");
    if (!w.ok()) return false;
    // Cell j: polar neighbours (0..99); entry k: contact shell (0..60). Buried
    // hydrophobic side chains with few polar neighbours score low.
    for (int aa = 0; aa < 20; aa++)
        for (int j = 0; j < 100; j++)
            for (int k = 0; k < 61; k++) {
                double v = -3.65 + 0.05 * hydropathy(aa) * (j / 100.0 - 0.3) * std::exp(-k / 20.0);
                w.printf("%.6f\n", v);
            }
    return w.close();
}

bool writesolve(const std::string& dir)
{
    kbwriter w(dir + "/sgsolve.txt");
    if (!w.ok()) return false;
    // Burial index k = 0..100: hydrophobic residues gain by burial, polar lose.
    for (int aa = 0; aa < 20; aa++)
        for (int k = 0; k <= 100; k++) w.printf("%.6f\n", -0.1 * hydropathy(aa) * (k / 100.0 - 0.35));
    return w.close();
}

}  // namespace

bool writebackbone(const kbstats& st, const std::string& dir)
{
    return writetordis(st, dir) && writephipsiaass(st, dir) && writephipsilogss(st, dir) &&
           writepolarity(dir) && writesolve(dir);
}

}  // namespace kbgen
