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
    // Model indices are kept below both n and the size of the per-residue
    // arrays, so that no restraint or flag ever points past the chain.
    if (n > static_cast<int>(refsel.size())) n = static_cast<int>(refsel.size());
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
        }
    }
    numcont = static_cast<int>(initcont.size());

    // Compact form: d0 and sigma side by side, and runs of restraints whose
    // second residues follow each other.
    contd0.resize(initcont.size());
    contsigma.resize(initcont.size());
    contruns.clear();
    for (size_t k = 0; k < initcont.size(); k++) {
        const paainfo& r = initcont[k];
        contd0[k] = r.mean;
        contsigma[k] = r.sd;
        if (!contruns.empty()) {
            contrun& last = contruns.back();
            if (last.i == r.mbin && last.j0 + last.len == r.count) {
                last.len++;
                continue;
            }
        }
        contruns.push_back(contrun{r.mbin, r.count, 1, static_cast<int32_t>(k)});
    }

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
    const double* d0 = contd0.data();
    const double* sg = contsigma.data();
    double sum = 0.0;
    for (const contrun& r : contruns) {
        const double xi = x[r.i], yi = y[r.i], zi = z[r.i];
        const double* xj = x + r.j0;
        const double* yj = y + r.j0;
        const double* zj = z + r.j0;
        const double* rd = d0 + r.start;
        const double* rs = sg + r.start;
        int t = 0;
#ifdef __SSE2__
        // Two restraints at a time: the same IEEE operations as the scalar form
        // below (no contraction), and the sum still runs in restraint order.
        const __m128d signbit = _mm_set1_pd(-0.0);
        const __m128d vx = _mm_set1_pd(xi), vy = _mm_set1_pd(yi), vz = _mm_set1_pd(zi);
        for (; t + 1 < r.len; t += 2) {
            __m128d dx = _mm_sub_pd(vx, _mm_loadu_pd(xj + t));
            __m128d dy = _mm_sub_pd(vy, _mm_loadu_pd(yj + t));
            __m128d dz = _mm_sub_pd(vz, _mm_loadu_pd(zj + t));
            __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
            __m128d dev = _mm_sub_pd(_mm_sqrt_pd(d2), _mm_loadu_pd(rd + t));
            __m128d q = _mm_div_pd(_mm_andnot_pd(signbit, dev), _mm_loadu_pd(rs + t));
            sum += _mm_cvtsd_f64(q);
            sum += _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
        }
#endif
        for (; t < r.len; t++) {
            double dx = xi - xj[t];
            double dy = yi - yj[t];
            double dz = zi - zj[t];
            double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            sum += std::fabs(d - rd[t]) / rs[t];
        }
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
