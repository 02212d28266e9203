// Restraint to the reference model: every pair of reference residues that are
// also in the model and lie more than one residue apart in the model restrains
// the model's CA-CA distance to the reference distance d0 (angstroms), scaled
// by sigma = max(d0, 3.9).

#include "engine/Quendral.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void Quendral::getinitcontact(atom* refatoms, boneinfo* refres, int nref, boneinfo* modres,
                              int nmod, int n)
{
    // Residue-number map of the model: map[resno - minno] = model index.
    std::vector<int> map;
    int minno = 0, maxno = -1;
    if (nmod > 0) {
        minno = maxno = modres[0].resno;
        for (int m = 1; m < nmod; m++) {
            minno = std::min(minno, modres[m].resno);
            maxno = std::max(maxno, modres[m].resno);
        }
        map.assign(static_cast<size_t>(maxno - minno) + 1, -1);
        for (int m = 0; m < nmod; m++) map[static_cast<size_t>(modres[m].resno - minno)] = m;
    }
    // Model index of reference residue a, or -1. Model residues past the
    // engine's n have no per-residue state and take no part.
    auto modelindex = [&](int a) {
        if (nmod <= 0 || refres[a].indbb[1] == -1) return -1;
        int no = refres[a].resno;
        if (no < minno || no > maxno) return -1;
        int m = map[static_cast<size_t>(no - minno)];
        return (m >= n) ? -1 : m;
    };
    auto cadist = [&](int a, int b) {
        const atom& p = refatoms[refres[a].indbb[1]];
        const atom& q = refatoms[refres[b].indbb[1]];
        double dx = static_cast<double>(p.xyz[0]) - static_cast<double>(q.xyz[0]);
        double dy = static_cast<double>(p.xyz[1]) - static_cast<double>(q.xyz[1]);
        double dz = static_cast<double>(p.xyz[2]) - static_cast<double>(q.xyz[2]);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };

    std::vector<int> refmodel(nref > 0 ? static_cast<size_t>(nref) : 0);
    for (int a = 0; a < nref; a++) refmodel[static_cast<size_t>(a)] = modelindex(a);

    initcont.resize(static_cast<size_t>(numcont));
    contlist.resize(static_cast<size_t>(numcont));
    for (int a = 0; a < nref; a++) {
        int ma = refmodel[static_cast<size_t>(a)];
        if (ma < 0) continue;
        for (int b = a + 1; b < nref; b++) {
            int mb = refmodel[static_cast<size_t>(b)];
            if (mb < 0 || mb - ma <= 1) continue;
            double d0 = cadist(a, b);
            double sigma = d0 < 3.9 ? 3.9 : d0;
            paainfo rec{};
            rec.flag = 1;
            rec.mean = d0;
            rec.sd = sigma;
            rec.mode = 0.0;
            rec.mbin = ma;
            rec.count = mb;
            initcont.push_back(rec);
            contlist.push_back(contpair{ma, mb, d0, sigma});
        }
    }
    numcont = static_cast<int>(initcont.size());

    // Reference CA of the matched residues in reference order: x, y, z blocks.
    numref = 0;
    for (int a = 0; a < nref; a++)
        if (refmodel[static_cast<size_t>(a)] >= 0) numref++;
    // Several reference residues can share one residue number (insertion
    // codes), so the matched count can exceed n: the CA arrays grow to hold it.
    if (refca.size() < 3 * static_cast<size_t>(numref)) {
        refca.resize(3 * static_cast<size_t>(numref));
        modelca.resize(3 * static_cast<size_t>(numref));
    }
    int k = 0;
    for (int a = 0; a < nref; a++) {
        int m = refmodel[static_cast<size_t>(a)];
        if (m < 0) continue;
        refsel[static_cast<size_t>(m)] = 1;
        const atom& p = refatoms[refres[a].indbb[1]];
        refca[static_cast<size_t>(k)] = p.xyz[0];
        refca[static_cast<size_t>(numref + k)] = p.xyz[1];
        refca[static_cast<size_t>(2 * numref + k)] = p.xyz[2];
        k++;
    }
}

// Each restraint's distance is computed from the two CA directly; the sum runs
// over the restraints in their stored order.
double Quendral::energyinitcontact(point3f* model, int n)
{
    if (numcont == 0) return 0.0;
    for (int i = 0; i < n; i++) {
        cax[static_cast<size_t>(i)] = model[i].ptca[0];
        cay[static_cast<size_t>(i)] = model[i].ptca[1];
        caz[static_cast<size_t>(i)] = model[i].ptca[2];
    }
    const double* x = cax.data();
    const double* y = cay.data();
    const double* z = caz.data();
    const contpair* c = contlist.data();
    const size_t m = contlist.size();
    double sum = 0.0;
    size_t k = 0;
#ifdef __SSE2__
    // Two restraints at a time: the same IEEE operations as the scalar form
    // below (no contraction), and the sum still runs in restraint order.
    const __m128d signbit = _mm_set1_pd(-0.0);
    for (; k + 2 <= m; k += 2) {
        const contpair& a = c[k];
        const contpair& b = c[k + 1];
        __m128d dx = _mm_set_pd(x[b.i] - x[b.j], x[a.i] - x[a.j]);
        __m128d dy = _mm_set_pd(y[b.i] - y[b.j], y[a.i] - y[a.j]);
        __m128d dz = _mm_set_pd(z[b.i] - z[b.j], z[a.i] - z[a.j]);
        __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
        __m128d dev = _mm_sub_pd(_mm_sqrt_pd(d2), _mm_set_pd(b.d0, a.d0));
        __m128d q = _mm_div_pd(_mm_andnot_pd(signbit, dev), _mm_set_pd(b.sigma, a.sigma));
        double out[2];
        _mm_storeu_pd(out, q);
        sum += out[0];
        sum += out[1];
    }
#endif
    for (; k < m; k++) {
        double dx = x[c[k].i] - x[c[k].j];
        double dy = y[c[k].i] - y[c[k].j];
        double dz = z[c[k].i] - z[c[k].j];
        double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        sum += std::fabs(d - c[k].d0) / c[k].sigma;
    }
    return wt * sum / numcont;
}

double Quendral::energypartialrmsd(point3f* model, int n)
{
    int k = 0;
    for (int i = 0; i < n && k < numref; i++) {
        if (!refsel[static_cast<size_t>(i)]) continue;
        modelca[static_cast<size_t>(k)] = model[i].ptca[0];
        modelca[static_cast<size_t>(numref + k)] = model[i].ptca[1];
        modelca[static_cast<size_t>(2 * numref + k)] = model[i].ptca[2];
        k++;
    }
    double rot[9], trans[3];
    double rmsd = pp.lsfrmsd(refca.data(), modelca.data(), numref, rot, trans);
    return 5.0 * rmsd * rmsd;
}
