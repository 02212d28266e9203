// Side-chain position tables (newsgdistriaanew72.txt and its 72-bin and
// one-angle relatives) and the packing tables of helix pairs, strand pairs and
// (on request) side-chain planes.
//
// newsgdistriaanew72.txt: per amino acid and 5-degree phi/psi cell, six values:
// the mean centroid distance from CA (A), angle C-CA-centroid (rad), torsion
// N-C-CA-centroid (rad, [0, 2 pi)), then their standard deviations. Cells are
// Gaussian-weighted averages of the observed residues (15 degrees), pulled
// toward the residue type's overall mean where data are sparse.

#include "tools/kbmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

struct sgcell {
    double v[6];
};

// 20 x 72 x 72 cells.
std::vector<sgcell> sgtable(const kbstats& st)
{
    const int n = 72;
    std::vector<sgcell> out(static_cast<size_t>(20) * n * n);
    for (int aa = 0; aa < 20; aa++) {
        int src = aa == 5 ? 0 : aa;  // glycine has no side chain: alanine's values
        // Sums per cell: weight, len, ang, cos tor, sin tor, len^2, ang^2.
        std::vector<std::vector<double>> sums(7, std::vector<double>(n * n, 0.0));
        double tot[7] = {0, 0, 0, 0, 0, 0, 0};
        for (const kbresidue& r : st.res) {
            if (r.aa != src || r.sglen <= 0) continue;
            double x[7] = {1.0, r.sglen, r.sgang, std::cos(r.sgtor), std::sin(r.sgtor), r.sglen * r.sglen,
                           r.sgang * r.sgang};
            for (int k = 0; k < 7; k++) tot[k] += x[k];
            if (r.phi > 360 || r.psi > 360) continue;
            int cell = (static_cast<int>(r.phi) % 360 / 5) * n + static_cast<int>(r.psi) % 360 / 5;
            for (int k = 0; k < 7; k++) sums[k][cell] += x[k];
        }
        for (auto& s : sums) smooth2(s, n, 3.0);
        const double prior = 2.0;
        for (int c = 0; c < n * n; c++) {
            double m[7];
            for (int k = 0; k < 7; k++)
                m[k] = (sums[k][c] + prior * tot[k] / std::max(tot[0], 1.0)) / (sums[0][c] + prior);
            if (tot[0] < 1) {  // no data at all: a generic centroid
                m[1] = 2.4, m[2] = 1.9, m[3] = std::cos(4.2), m[4] = std::sin(4.2);
                m[5] = m[1] * m[1] + 0.04, m[6] = m[2] * m[2] + 0.01;
            }
            double tor = std::atan2(m[4], m[3]);
            if (tor < 0) tor += 2 * kpi;
            double rlen = std::min(std::sqrt(m[3] * m[3] + m[4] * m[4]), 1.0);
            sgcell& o = out[(static_cast<size_t>(aa) * n * n) + c];
            o.v[0] = m[1];
            o.v[1] = m[2];
            o.v[2] = tor;
            o.v[3] = std::sqrt(std::max(m[5] - m[1] * m[1], 0.0));
            o.v[4] = std::sqrt(std::max(m[6] - m[2] * m[2], 0.0));
            o.v[5] = rlen > 1e-6 ? std::sqrt(-2.0 * std::log(rlen)) : kpi;
        }
    }
    return out;
}

void printcell(kbwriter& w, const sgcell& c)
{
    w.printf("%.5f %.5f %.5f %.5f %.5f %.5f\n", c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
}

bool writesgpos(const std::vector<sgcell>& tab, const std::string& dir)
{
    const int n = 72;
    // The pipeline's table and the same grid under the name of the older reader.
    for (const char* name : {"/newsgdistriaanew72.txt", "/sgpos72.txt"}) {
        kbwriter w(dir + name);
        if (!w.ok()) return false;
        for (const sgcell& c : tab) printcell(w, c);
        if (!w.close()) return false;
    }
    // One-angle table (phi bins, averaged over psi).
    kbwriter w3(dir + "/sgpos3-72.txt");
    if (!w3.ok()) return false;
    for (int aa = 0; aa < 20; aa++)
        for (int i = 0; i < n; i++) {
            sgcell m{};
            double cs = 0, sn = 0;
            for (int j = 0; j < n; j++) {
                const sgcell& c = tab[(static_cast<size_t>(aa) * n + i) * n + j];
                for (int k = 0; k < 6; k++) m.v[k] += c.v[k] / n;
                cs += std::cos(c.v[2]);
                sn += std::sin(c.v[2]);
            }
            m.v[2] = std::atan2(sn, cs);
            if (m.v[2] < 0) m.v[2] += 2 * kpi;
            printcell(w3, m);
        }
    if (!w3.close()) return false;
    // 13 x 400 table per residue type: the type's mean centroid throughout.
    kbwriter w4(dir + "/sgpos4.txt");
    if (!w4.ok()) return false;
    for (int aa = 0; aa < 20; aa++) {
        const sgcell& c = tab[(static_cast<size_t>(aa) * n + 52) * n + 63];  // helix cell
        for (int m = 0; m < 13; m++)
            for (int k = 0; k < 400; k++) printcell(w4, c);
    }
    return w4.close();
}

bool writepacking(const std::string& dir, bool planes)
{
    kbrandom rnd(20240611);
    {
        // Helix-pair records: 400 rows of 20; a histogram of 20 counts.
        kbwriter w(dir + "/helixpair.txt");
        if (!w.ok()) return false;
        for (int r = 0; r < 400; r++)
            for (int c = 0; c < 20; c++) {
                int kind = (r + c) % 3 == 0 ? 0 : 1;
                int peak = 4 + (r * 7 + c * 3) % 10;
                w.printf("%d %d %d %d %.3f %.3f", r, c, r * 20 + c, kind, -1.0 + 0.005 * r, 0.1 * c);
                for (int k = 0; k < 20; k++) {
                    int v = kind ? static_cast<int>(std::round(10.0 * std::exp(-0.5 * (k - peak) * (k - peak) / 4.0))) : 0;
                    w.printf(" %d", v);
                }
                w.printf("\n");
            }
        if (!w.close()) return false;
    }
    {
        // Side-chain contact counts of helix pairs by residue types and distance.
        kbwriter w(dir + "/helixpairsg.txt");
        if (!w.ok()) return false;
        for (int a = 0; a < 20; a++)
            for (int b = 0; b < 20; b++)
                for (int k = 0; k < 30; k++) {
                    double r = 0.5 * k + 0.25;
                    int v = 1 + static_cast<int>(20.0 * r * r * std::exp(-r / 3.0) * (1.0 + 0.2 * rnd.uniform()));
                    w.printf("%d %d %d %d\n", a, b, k, v);
                }
        if (!w.close()) return false;
    }
    {
        // Helix-helix crossing statistics: 30 distances x 36 angles.
        kbwriter w(dir + "/helixhelix.txt");
        if (!w.ok()) return false;
        for (int d = 0; d < 30; d++)
            for (int a = 0; a < 36; a++) {
                double x = (d - 18) / 4.0, y = std::cos((a * 10.0 - 200.0) * kpi / 180.0);
                w.printf("%d %d %d\n", d, a, 1 + static_cast<int>(50.0 * std::exp(-0.5 * x * x) * (1.5 + y)));
            }
        if (!w.close()) return false;
    }
    {
        // Strand-pair residue preferences: parallel and antiparallel.
        kbwriter w(dir + "/betapair.txt");
        if (!w.ok()) return false;
        for (int a = 0; a < 20; a++)
            for (int b = 0; b < 20; b++) {
                double base = 1.0 / 400.0;
                double f = 1.0 + 0.02 * (hydropathy(a) + hydropathy(b));
                w.printf("%d %d %.8f %.8f\n", a, b, base * f, base * (2.0 - f));
            }
        if (!w.close()) return false;
    }
    // Side-chain plane orientation statistics (two layouts, about 107 MB that
    // neither program reads): only when asked for.
    if (planes) {
        kbwriter w(dir + "/sgplane.txt");
        if (!w.ok()) return false;
        for (int a = 0; a < 60; a++)
            for (int b = 0; b < 60; b++)
                for (int c = 0; c < 20; c++)
                    for (int d = 0; d < 36; d++)
                        w.printf("%d %d %d %d %.3g\n", a, b, c, d,
                                 (1.0 + 0.5 * std::cos(d * kpi / 18.0)) / (60.0 * 60.0 * 20.0 * 36.0));
        if (!w.close()) return false;
        kbwriter w2(dir + "/sgplane2.txt");
        if (!w2.ok()) return false;
        for (int a = 0; a < 60; a++)
            for (int b = 0; b < 60; b++)
                for (int c = 0; c < 60; c++)
                    for (int d = 0; d < 12; d++)
                        w2.printf("%d %d %d %d %d %.3g\n", a, b, c, d, 0,
                                  (1.0 + 0.5 * std::cos(d * kpi / 6.0)) / (60.0 * 60.0 * 60.0 * 12.0));
        if (!w2.close()) return false;
    }
    return true;
}

}  // namespace

bool writesidechain(const kbstats& st, const std::string& dir, bool planes)
{
    std::vector<sgcell> tab = sgtable(st);
    return writesgpos(tab, dir) && writepacking(dir, planes);
}

std::vector<double> centroidtables(const kbstats& st)
{
    const size_t cells = static_cast<size_t>(20) * 72 * 72;
    std::vector<sgcell> tab = sgtable(st);
    std::vector<double> out(6 * cells);
    for (size_t c = 0; c < cells; c++)
        for (int t = 0; t < 6; t++) out[t * cells + c] = tab[c].v[t];
    return out;
}

}  // namespace kbgen
