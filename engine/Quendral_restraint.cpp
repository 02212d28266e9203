// Restraint to the reference model: every pair of reference residues that are
// also in the model and lie more than one residue apart in the model restrains
// the model's CA-CA distance to the reference distance d0 (angstroms), scaled
// by sigma = max(d0, 3.9).

#include "engine/Quendral.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void Quendral::getinitcontact(atom* refatoms, boneinfo* refres, int nref, boneinfo* modres,
                              int nmod, int n)
{
    // Model indices are kept below both n and the size of the per-residue
    // arrays, so that no restraint or flag ever points past the chain.
    if (n > static_cast<int>(refsel.size())) n = static_cast<int>(refsel.size());
    // Residue identifiers of the model: (number, insertion code) -> model
    // index; a repeated identifier keeps its later residue. Residues 184 and
    // 184A are two residues, as in chymotrypsin or Kabat numbering.
    std::map<std::pair<int, char>, int> map;
    for (int m = 0; m < nmod; m++) map[std::make_pair(modres[m].resno, modres[m].icode)] = m;
    // Model index of reference residue a, or -1. Model residues past the
    // engine's n have no per-residue state and take no part.
    auto modelindex = [&](int a) {
        if (refres[a].indbb[1] == -1) return -1;
        auto it = map.find(std::make_pair(refres[a].resno, refres[a].icode));
        if (it == map.end()) return -1;
        return (it->second >= n) ? -1 : it->second;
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
    // Several reference residues can share one identifier (a reference the
    // runs would refuse), so the matched count can exceed n: the CA arrays
    // grow to hold it.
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
    buildcontblocks();
}

namespace {

// Sum over restraints start..start+count-1 of the block arrays of
// |d(i,j) - d0| / sigma. Restraints alternate between two partial sums (even
// and odd positions in the block), added together at the end; the SSE2 form
// computes exactly this, two restraints per instruction. rowpairs: every two
// restraints 2k, 2k+1 are (i, j), (i, j + 1), so the two second residues'
// coordinates are loaded together (the same values, the same arithmetic).
double blockrestraint(const double* x, const double* y, const double* z, const int32_t* bi,
                      const int32_t* bj, const double* d0, const double* sg, int count,
                      bool rowpairs)
{
    int t = 0;
#ifdef __SSE2__
    const __m128d signbit = _mm_set1_pd(-0.0);
    __m128d acc = _mm_setzero_pd();
    if (rowpairs) {
        for (; t + 1 < count; t += 2) {
            const int i = bi[t], j = bj[t];
            __m128d dx = _mm_sub_pd(_mm_set1_pd(x[i]), _mm_loadu_pd(x + j));
            __m128d dy = _mm_sub_pd(_mm_set1_pd(y[i]), _mm_loadu_pd(y + j));
            __m128d dz = _mm_sub_pd(_mm_set1_pd(z[i]), _mm_loadu_pd(z + j));
            __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
            __m128d dev = _mm_sub_pd(_mm_sqrt_pd(d2), _mm_loadu_pd(d0 + t));
            acc = _mm_add_pd(acc, _mm_div_pd(_mm_andnot_pd(signbit, dev), _mm_loadu_pd(sg + t)));
        }
    }
    for (; t + 1 < count; t += 2) {
        const int i0 = bi[t], i1 = bi[t + 1], j0 = bj[t], j1 = bj[t + 1];
        __m128d dx = _mm_sub_pd(_mm_set_pd(x[i1], x[i0]), _mm_set_pd(x[j1], x[j0]));
        __m128d dy = _mm_sub_pd(_mm_set_pd(y[i1], y[i0]), _mm_set_pd(y[j1], y[j0]));
        __m128d dz = _mm_sub_pd(_mm_set_pd(z[i1], z[i0]), _mm_set_pd(z[j1], z[j0]));
        __m128d d2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz));
        __m128d dev = _mm_sub_pd(_mm_sqrt_pd(d2), _mm_loadu_pd(d0 + t));
        acc = _mm_add_pd(acc, _mm_div_pd(_mm_andnot_pd(signbit, dev), _mm_loadu_pd(sg + t)));
    }
    double even = _mm_cvtsd_f64(acc);
    double odd = _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc));
#else
    (void)rowpairs;
    double even = 0.0, odd = 0.0;
#endif
    for (; t < count; t++) {
        double dx = x[bi[t]] - x[bj[t]];
        double dy = y[bi[t]] - y[bj[t]];
        double dz = z[bi[t]] - z[bj[t]];
        double q = std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - d0[t]) / sg[t];
        if (t % 2 == 0) even += q;
        else odd += q;
    }
    return even + odd;
}

}  // namespace

// The restraints are summed block by block (16 x 16 residues, blocks in
// order); a block whose residues' CA are bitwise those of the base
// evaluation (the accepted model's) keeps its sum, so the result equals a
// full evaluation bit for bit.
double Quendral::energyinitcontact(point3f* model, int n)
{
    if (numcont == 0) return 0.0;
    if (contbi.size() != static_cast<size_t>(numcont)) buildcontblocks();
    // Arrays cover the sized chain (restraints never name a residue past
    // it); residues past a smaller n keep the values they last had.
    const int len = std::max(n, static_cast<int>(refsel.size()));
    const size_t un = static_cast<size_t>(len);
    const int groups = (len + CONTBLOCK - 1) / CONTBLOCK;
    if (restca.size() != 3 * un) {
        // Sized once per chain length.
        restca.assign(3 * un, 0.0f);
        restcur.assign(3 * un, 0.0f);
        restx.assign(un, 0.0);
        resty.assign(un, 0.0);
        restz.assign(un, 0.0);
        blockmoved.assign(static_cast<size_t>(groups), 1);
        restready = false;
    }
    if (blocknew.size() != blocksum.size()) blocknew.assign(blocksum.size(), 0.0);
    // Groups with a CA that differs from the base evaluation.
    unsigned char* moved = blockmoved.data();
    std::memset(moved, restready ? 0 : 1, static_cast<size_t>(groups));
    const float* base = restca.data();
    float* cur = restcur.data();
    for (int i = 0; i < n; i++) {
        const float* p = model[i].ptca;
        float* c = cur + 3 * i;
        c[0] = p[0];
        c[1] = p[1];
        c[2] = p[2];
        restx[static_cast<size_t>(i)] = p[0];
        resty[static_cast<size_t>(i)] = p[1];
        restz[static_cast<size_t>(i)] = p[2];
        if (std::memcmp(c, base + 3 * i, 3 * sizeof(float)) != 0) moved[i / CONTBLOCK] = 1;
    }
    const double* x = restx.data();
    const double* y = resty.data();
    const double* z = restz.data();
    double sum = 0.0;
    for (size_t b = 0; b < contblocks.size(); b++) {
        const contblock& c = contblocks[b];
        if (moved[c.bi] || moved[c.bj]) {
            blocknew[b] = blockrestraint(x, y, z, contbi.data() + c.start, contbj.data() + c.start,
                                         contbd0.data() + c.start, contbsg.data() + c.start, c.count,
                                         c.rowpairs != 0);
        } else {
            blocknew[b] = blocksum[b];
        }
        sum += blocknew[b];
    }
    restpending = true;
    if (!intrial) commitrestraint();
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
