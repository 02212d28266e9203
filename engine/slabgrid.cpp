// Candidate neighbours as bit sets of slabs along the three axes.

#include "engine/slabgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Slabs per reach: a point's window then reaches about 9/8 of the reach
// beyond its own slab, so the box holds few points beyond the reach.
constexpr double slabsperreach = 8.0;

}  // namespace

void slabgrid::build(const double* x, const double* y, const double* z, int n, double reach)
{
    const int np = n > 0 ? n : 0;
    npoints = np;
    nwords = (np + 63) / 64;
    const size_t nw = static_cast<size_t>(nwords);
    wild.assign(nw, 0);
    uint64_t* wl = wild.data();
    const double* c[3] = {x, y, z};
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < np; i++) {
        const double px = x[i], py = y[i], pz = z[i];
        // x - x is 0 for a finite x and NaN otherwise.
        if ((px - px) + (py - py) + (pz - pz) != 0) {
            wl[i / 64] |= uint64_t{1} << (i % 64);
            continue;
        }
        lo[0] = std::min(lo[0], px);
        hi[0] = std::max(hi[0], px);
        lo[1] = std::min(lo[1], py);
        hi[1] = std::max(hi[1], py);
        lo[2] = std::min(lo[2], pz);
        hi[2] = std::max(hi[2], pz);
    }
    // At most a few slabs per point along an axis; a spread-out chain gets
    // wider slabs (and then fewer of them per reach). The buffers are sized
    // for the most slabs at once, so that a model that spreads out later
    // needs no more memory.
    const int cap = 2 * np + 32;
    const size_t most = static_cast<size_t>(cap) * nw;
    if (scratch.capacity() < 2 * most) scratch.reserve(2 * most);
    int ks[3];
    double scale[3];
    for (int a = 0; a < 3; a++) {
        const double extent = hi[a] - lo[a];
        double width = reach / slabsperreach;
        int ns = 1;
        int k = 1;
        if (width > 0 && std::isfinite(width) && std::isfinite(extent)) {
            if (extent / width + 1 > cap) width = extent / (cap - 1);
            ns = std::min(static_cast<int>(extent / width) + 1, cap);
            // Points within the reach lie at most floor(reach / width) + 1
            // slabs apart; the margin covers the rounding of the slab
            // positions.
            double q = reach / width * (1 + 1e-9) + 1e-9;
            k = q < ns ? static_cast<int>(q) + 1 : ns;
        }
        nslab[a] = ns;
        ks[a] = k;
        scale[a] = ns > 1 ? 1.0 / width : 0.0;
        slabof[a].resize(static_cast<size_t>(np));
        if (window[a].capacity() < most) window[a].reserve(most);
        window[a].assign(static_cast<size_t>(ns) * nw, 0);
    }
    const int last[3] = {nslab[0] - 1, nslab[1] - 1, nslab[2] - 1};
    int* slab[3] = {slabof[0].data(), slabof[1].data(), slabof[2].data()};
    uint64_t* win[3] = {window[0].data(), window[1].data(), window[2].data()};
    for (int i = 0; i < np; i++) {
        const unsigned u = static_cast<unsigned>(i);
        const uint64_t bit = uint64_t{1} << (u % 64);
        if (wl[u / 64] & bit) {
            slab[0][i] = slab[1][i] = slab[2][i] = -1;
            continue;
        }
        for (int a = 0; a < 3; a++) {
            int s = static_cast<int>((c[a][i] - lo[a]) * scale[a]);
            s = s < last[a] ? s : last[a];
            slab[a][i] = s;
            win[a][static_cast<size_t>(s) * nw + u / 64] |= bit;
        }
    }
    for (int a = 0; a < 3; a++) {
        const int ns = nslab[a];
        const int k = ks[a];
        uint64_t* w = win[a];
        // Window of slab s: the union of slabs s-k..s+k, from runs within
        // blocks of 2k+1 slabs (a prefix run ending at s+k and a suffix run
        // starting at s-k cover the whole window between them).
        const int block = 2 * k + 1;
        scratch.resize(2 * static_cast<size_t>(ns) * nw);
        uint64_t* pre = scratch.data();
        uint64_t* suf = pre + static_cast<size_t>(ns) * nw;
        for (int s = 0, r = 0; s < ns; s++) {
            const size_t at = static_cast<size_t>(s) * nw;
            if (r == 0) {
                for (size_t q = 0; q < nw; q++) pre[at + q] = w[at + q];
            } else {
                for (size_t q = 0; q < nw; q++) pre[at + q] = pre[at + q - nw] | w[at + q];
            }
            r = r + 1 == block ? 0 : r + 1;
        }
        for (int s = ns - 1; s >= 0; s--) {
            const size_t at = static_cast<size_t>(s) * nw;
            if (s % block == block - 1 || s == ns - 1) {
                for (size_t q = 0; q < nw; q++) suf[at + q] = w[at + q];
            } else {
                for (size_t q = 0; q < nw; q++) suf[at + q] = suf[at + q + nw] | w[at + q];
            }
        }
        for (int s = 0; s < ns; s++) {
            const uint64_t* from = suf + static_cast<size_t>(std::max(s - k, 0)) * nw;
            const uint64_t* to = pre + static_cast<size_t>(std::min(s + k, ns - 1)) * nw;
            uint64_t* out = w + static_cast<size_t>(s) * nw;
            for (size_t q = 0; q < nw; q++) out[q] = from[q] | to[q];
        }
    }
}

void slabgrid::candidates(int i, uint64_t* out) const
{
    const size_t nw = static_cast<size_t>(nwords);
    const int sx = i >= 0 && i < npoints ? slabof[0][static_cast<size_t>(i)] : -1;
    if (sx < 0) {
        // A point that is not finite (or unknown) has every point as candidate.
        for (size_t q = 0; q < nw; q++) out[q] = ~uint64_t{0};
        if (npoints % 64 && nw > 0) out[nw - 1] = (uint64_t{1} << (npoints % 64)) - 1;
        return;
    }
    const uint64_t* wx = window[0].data() + static_cast<size_t>(sx) * nw;
    const uint64_t* wy = window[1].data() + static_cast<size_t>(slabof[1][static_cast<size_t>(i)]) * nw;
    const uint64_t* wz = window[2].data() + static_cast<size_t>(slabof[2][static_cast<size_t>(i)]) * nw;
    const uint64_t* wl = wild.data();
    for (size_t q = 0; q < nw; q++) out[q] = (wx[q] & wy[q] & wz[q]) | wl[q];
}
