// CA-trace rebuild tables (bnnewallbinsra).
//
// For four consecutive CA atoms CA(k)..CA(k+3) the cell is
//   a = (int)(angle CA(k)-CA(k+1)-CA(k+2) [rad] x 50) - 53, clamped to 0..102,
//   b = (int)(angle CA(k+1)-CA(k+2)-CA(k+3) [rad] x 50) - 53, clamped to 0..102,
//   c = (int)(dihedral CA(k)..CA(k+3) [rad, 0..2 pi] x 25).
// Each cell holds the mean internal coordinates of the carbonyl C(k+1) in the
// frame (CA(k), CA(k+2), CA(k+1)) -- length, angle (rad), torsion (deg) -- and
// of the amide N(k+2) in the frame (CA(k+3), CA(k+1), CA(k+2)).
//
// Backbones are sampled with ideal bond geometry (small Gaussian spread): the
// phi/psi/omega sequences of the observed chains with a few degrees of jitter,
// and chains whose residues draw (phi, psi) independently from the observed
// Ramachandran density. Cells with few samples are pooled with their
// neighbours; empty cells take the mean of their filled neighbours, layer by
// layer, until the whole grid is filled.
//
// File: six blocks (C length, C angle, C torsion, N length, N angle, N
// torsion), each 105 x 105 x 160 float32, little-endian, [a][b][c] with c
// fastest.

#include "tools/kbmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

constexpr int kna = 105, knc = 160;     // file dimensions
constexpr int kua = 103, kuc = 158;     // cells that a lookup can reach
constexpr int knacc = 9;                // count, then 4 sums for C and 4 for N
constexpr int kpooled = 8;              // cells with fewer samples are pooled

struct accum {
    std::vector<float> v;  // [a][b][c][knacc] over the reachable cells
    accum() : v(static_cast<size_t>(kua) * kua * kuc * knacc, 0.0f) {}
    float* at(int a, int b, int c) { return &v[((static_cast<size_t>(a) * kua + b) * kuc + c) * knacc]; }
};

int anglebin(double ang)
{
    int a = static_cast<int>(ang * 50.0) - 53;
    return std::max(0, std::min(a, kua - 1));
}

int torsionbin(double deg)
{
    int c = static_cast<int>(deg * kpi / 180.0 * 25.0);
    return std::max(0, std::min(c, kuc - 1));
}

// Internal coordinates of D in the frame (A, B, C): length C-D, angle B-C-D
// (rad), torsion A-B-C-D (rad).
void internal(const vec3& a, const vec3& b, const vec3& c, const vec3& d, float* sums)
{
    double len = norm(d - c);
    double ang = angle(b, c, d);
    double tor = dihedral(a, b, c, d) * kpi / 180.0;
    sums[0] += static_cast<float>(len);
    sums[1] += static_cast<float>(ang);
    sums[2] += static_cast<float>(std::cos(tor));
    sums[3] += static_cast<float>(std::sin(tor));
}

struct residuegeom {
    double phi, psi, omega;  // degrees
};

// Builds a chain with near-ideal geometry and adds every CA quadruple to acc.
void buildchain(const std::vector<residuegeom>& g, kbrandom& rnd, accum& acc)
{
    size_t n = g.size();
    std::vector<vec3> N(n), CA(n), C(n);
    auto jit = [&](double mean, double sd) { return mean + sd * rnd.gauss(); };
    const double d2r = kpi / 180.0;
    N[0] = {0, 0, 0};
    CA[0] = {1.458, 0, 0};
    double tau = jit(111.2, 2.5) * d2r;
    C[0] = {1.458 - 1.525 * std::cos(tau), 1.525 * std::sin(tau), 0};
    for (size_t i = 1; i < n; i++) {
        N[i] = place(N[i - 1], CA[i - 1], C[i - 1], g[i - 1].psi * d2r, jit(1.329, 0.01), jit(116.2, 1.5) * d2r);
        CA[i] = place(CA[i - 1], C[i - 1], N[i], g[i].omega * d2r, jit(1.458, 0.01), jit(121.7, 1.5) * d2r);
        C[i] = place(C[i - 1], N[i], CA[i], g[i].phi * d2r, jit(1.525, 0.01), jit(111.2, 2.5) * d2r);
    }
    for (size_t k = 0; k + 3 < n; k++) {
        int a = anglebin(angle(CA[k], CA[k + 1], CA[k + 2]));
        int b = anglebin(angle(CA[k + 1], CA[k + 2], CA[k + 3]));
        int c = torsionbin(dihedral(CA[k], CA[k + 1], CA[k + 2], CA[k + 3]));
        float* s = acc.at(a, b, c);
        s[0] += 1.0f;
        internal(CA[k], CA[k + 2], CA[k + 1], C[k + 1], s + 1);
        internal(CA[k + 3], CA[k + 1], CA[k + 2], N[k + 2], s + 5);
    }
}

void sample(const kbstats& st, accum& acc)
{
    kbrandom rnd(0x5eed0ca2ULL);
    // Observed phi/psi/omega sequences, jittered, rebuilt with ideal geometry.
    std::vector<double> dens = ramadensity(st, 4);
    kbsampler ramasampler(dens);
    auto drawres = [&](residuegeom& r) {
        int cell = ramasampler.draw(rnd);
        r.phi = cell / 360 + rnd.uniform();
        r.psi = cell % 360 + rnd.uniform();
        r.omega = 180.0 + 4.0 * rnd.gauss();
    };
    const int passes = 60;
    for (int pass = 0; pass < passes; pass++) {
        for (size_t c = 0; c + 1 < st.chainstart.size(); c++) {
            std::vector<residuegeom> g;
            for (int i = st.chainstart[c]; i < st.chainstart[c + 1]; i++) {
                const kbresidue& r = st.res[i];
                residuegeom x;
                if (r.phi > 360 || r.psi > 360) {
                    drawres(x);
                } else {
                    x.phi = r.phi + 4.0 * rnd.gauss();
                    x.psi = r.psi + 4.0 * rnd.gauss();
                    x.omega = (r.omega > 360 ? 180.0 : r.omega) + 2.0 * rnd.gauss();
                }
                g.push_back(x);
            }
            buildchain(g, rnd, acc);
        }
    }
    // Independent residues under the Ramachandran prior, for the rarer cells.
    const int chains = 20000, len = 40;
    std::vector<residuegeom> g(len);
    for (int c = 0; c < chains; c++) {
        for (residuegeom& r : g) drawres(r);
        buildchain(g, rnd, acc);
    }
}

}  // namespace

bool writeca2nc(const kbstats& st, const std::string& dir)
{
    accum acc;
    sample(st, acc);

    // Per-cell means; sparse cells pooled over their 3 x 3 x 3 neighbourhood.
    const size_t ncell = static_cast<size_t>(kua) * kua * kuc;
    std::vector<float> mean(ncell * 8, 0.0f);
    std::vector<char> filled(ncell, 0);
    for (int a = 0; a < kua; a++)
        for (int b = 0; b < kua; b++)
            for (int c = 0; c < kuc; c++) {
                float* s = acc.at(a, b, c);
                if (s[0] < 0.5f) continue;
                double sum[knacc] = {};
                if (s[0] >= kpooled) {
                    for (int k = 0; k < knacc; k++) sum[k] = s[k];
                } else {
                    for (int da = -1; da <= 1; da++)
                        for (int db = -1; db <= 1; db++)
                            for (int dc = -1; dc <= 1; dc++) {
                                int aa = a + da, bb = b + db, cc = (c + dc + kuc) % kuc;
                                if (aa < 0 || aa >= kua || bb < 0 || bb >= kua) continue;
                                float* t = acc.at(aa, bb, cc);
                                double wgt = (da == 0 && db == 0 && dc == 0) ? 4.0 : 1.0;
                                for (int k = 0; k < knacc; k++) sum[k] += wgt * t[k];
                            }
                }
                size_t idx = (static_cast<size_t>(a) * kua + b) * kuc + c;
                for (int k = 0; k < 8; k++) mean[idx * 8 + k] = static_cast<float>(sum[k + 1] / sum[0]);
                filled[idx] = 1;
            }

    // Fill empty cells from filled neighbours, one layer at a time.
    std::vector<size_t> frontier;
    for (size_t idx = 0; idx < ncell; idx++)
        if (!filled[idx]) frontier.push_back(idx);
    while (!frontier.empty()) {
        std::vector<size_t> next, done;
        std::vector<float> vals;
        for (size_t idx : frontier) {
            int c = static_cast<int>(idx % kuc), b = static_cast<int>(idx / kuc % kua), a = static_cast<int>(idx / kuc / kua);
            double sum[8] = {};
            int nn = 0;
            const int nb[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (const auto& d : nb) {
                int aa = a + d[0], bb = b + d[1], cc = (c + d[2] + kuc) % kuc;
                if (aa < 0 || aa >= kua || bb < 0 || bb >= kua) continue;
                size_t j = (static_cast<size_t>(aa) * kua + bb) * kuc + cc;
                if (!filled[j]) continue;
                for (int k = 0; k < 8; k++) sum[k] += mean[j * 8 + k];
                nn++;
            }
            if (nn == 0) {
                next.push_back(idx);
                continue;
            }
            done.push_back(idx);
            for (int k = 0; k < 8; k++) vals.push_back(static_cast<float>(sum[k] / nn));
        }
        if (done.empty()) {
            std::printf("ca2nc tables: no sampled cell\n");
            return false;
        }
        for (size_t i = 0; i < done.size(); i++) {
            for (int k = 0; k < 8; k++) mean[done[i] * 8 + k] = vals[i * 8 + k];
            filled[done[i]] = 1;
        }
        frontier.swap(next);
    }

    // Six blocks over the full file grid; rows and planes beyond the reachable
    // cells repeat the nearest reachable one.
    static_assert(sizeof(float) == 4, "float32 records");
    kbwriter w(dir + "/bnnewallbinsra");
    if (!w.ok()) return false;
    std::vector<float> row(knc);
    for (int blk = 0; blk < 6; blk++) {
        int atom = blk / 3, item = blk % 3;
        for (int a = 0; a < kna; a++)
            for (int b = 0; b < kna; b++) {
                int ua = std::min(a, kua - 1), ub = std::min(b, kua - 1);
                for (int c = 0; c < knc; c++) {
                    int uc = std::min(c, kuc - 1);
                    const float* m = &mean[((static_cast<size_t>(ua) * kua + ub) * kuc + uc) * 8 + atom * 4];
                    float v;
                    if (item == 0) {
                        v = m[0];
                    } else if (item == 1) {
                        v = m[1];
                    } else {
                        double t = std::atan2(static_cast<double>(m[3]), static_cast<double>(m[2])) * 180.0 / kpi;
                        if (t < 0) t += 360.0;
                        v = static_cast<float>(t);
                    }
                    row[c] = v;
                }
                w.write(row.data(), row.size() * sizeof(float));
            }
    }
    return w.close();
}

}  // namespace kbgen
