// Side-chain moves for residues that still clash after the packing pass:
// re-choosing one residue's rotamer, and searching the rotamer pairs of two
// residues together. Overlap is the first result of the pair energy; a
// residue clashes when its overlap sum exceeds 0.1.

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "sidechain/Vostrim.h"
#include "sidechain/packcompare.h"

namespace {

constexpr double clashlimit = 0.1;
constexpr double disulfideweight = 100.0;

// Weight of the side-chain overlap sum in the single-residue move, by type.
const double onepweight[20] = {0, 0.5, 5, 2, 5, 0, 2.6, 4, 3, 4, 2, 2, 5, 4, 2, 4, 0.1, 2, 1, 0.7};

// Cache row of the pair search: per rotamer of the first residue slots 0-9,
// of the second slots 10-19.
enum cacheslot { bbover, bbpot, bbhb, disulf, scover, scpot, schb, libpart, bbcontact, sccontact, rowwidth = 20 };
constexpr int cacherows = 81;   // the largest numaa (LYS, ARG)

double weight(const double* w, int aa) { return w ? w[aa] : 0.0; }

}  // namespace

double Vostrim::mvhvone1p(residueatoms* model, int i, const double* w1, const double* w2, const double* w3,
                          const double* w4, const double* w5, const double* w6, const double* w7,
                          const double* w8, const double* w9, const double* w10, const double* w11,
                          const double* w12)
{
    if (!model || i < 0) return 0.0;
    residueatoms& r = model[i];
    int aa = restype(r), count;
    const ttdoflist* cell = rotcell(r, &count);
    if (!cell) return 0.0;
    int n = (int)neigh.size();
    packweights w;
    w.bb[0] = weight(w2, aa);
    w.bb[1] = weight(w1, aa);
    w.bb[2] = weight(w3, aa);
    w.bb[3] = weight(w4, aa);
    w.sc[0] = onepweight[aa];
    w.sc[1] = weight(w10, aa);
    w.sc[2] = weight(w11, aa);
    w.sc[3] = weight(w12, aa);
    w.joint = weight(w5, aa);
    w.enesc = weight(w6, aa);
    w.ss = weight(w7, aa);
    w.burial = weight(w8, aa);
    w.torsion = weight(w9, aa);

    int nd = numdof[aa][0];
    float keep[10] = {0};
    double overlap = 0.0;
    int chosen = -1;
    bestrotamer(model, n, i, cell, count, w, true, nd, keep, &overlap, &chosen);
    putrotamer(&r, keep);
    calcbboxaa(&r, -1);
    r.rotind = chosen;
    return overlap;
}

void Vostrim::mvhvpair5(residueatoms* model, int a, int b)
{
    int n = (int)neigh.size();
    if (!model || a == b || a < 0 || b < 0 || a >= n || b >= n) return;
    residueatoms& ra = model[a];
    residueatoms& rb = model[b];
    int ta = restype(ra), tb = restype(rb), na, nb;
    const ttdoflist* cella = rotcell(ra, &na);
    const ttdoflist* cellb = rotcell(rb, &nb);
    if (!cella || !cellb) return;
    const packweights& wa = hvweightof(ta);
    const packweights& wb = hvweightof(tb);
    bool cyspair = ta == 1 && tb == 1;
    const double* col[13];
    for (int t = 0; t < 13; t++) col[t] = hvcolumn(t);
    // Columns in the order of mvhvone1p's weight tables.
    auto single = [&](int i) {
        mvhvone1p(model, i, col[1], col[0], col[2], col[3], col[8], col[9], col[10], col[11], col[12], col[5],
                  col[6], col[7]);
    };

    // Sums of both residues from their rows (every neighbour but the
    // partner) and the partner terms of the two side chains as they stand.
    // The current state is scored the same way as every combination, so
    // that the unchanged pair ties with itself.
    double e[5];
    auto combine = [&](const double* rowa, const double* rowb, packsums* sa, packsums* sb) {
        sa->bb[0] = rowa[bbover];
        sa->bb[1] = rowa[bbpot];
        sa->bb[2] = rowa[bbhb];
        sa->bb[3] = rowa[bbcontact];
        sa->sc[0] = rowa[scover];
        sa->sc[1] = rowa[scpot];
        sa->sc[2] = rowa[schb];
        sa->sc[3] = rowa[sccontact];
        sa->ds = rowa[disulf];
        sb->bb[0] = rowb[bbover];
        sb->bb[1] = rowb[bbpot];
        sb->bb[2] = rowb[bbhb];
        sb->bb[3] = rowb[bbcontact];
        sb->sc[0] = rowb[scover];
        sb->sc[1] = rowb[scpot];
        sb->sc[2] = rowb[schb];
        sb->sc[3] = rowb[sccontact];
        sb->ds = rowb[disulf];
        hvterms(ra, rb, a, b, -2, -1, e);   // a's side chain against b's main chain
        for (int t = 0; t < 4; t++) sa->bb[t] += e[t];
        hvterms(ra, rb, a, b, -1, -2, e);   // b's side chain against a's main chain
        for (int t = 0; t < 4; t++) sb->bb[t] += e[t];
        hvterms(ra, rb, a, b, -2, -2, e);   // side chain against side chain
        for (int t = 0; t < 4; t++) {
            sa->sc[t] += e[t];
            sb->sc[t] += e[t];
        }
        if (cyspair) {
            double d = disulfideweight * energydissulfide(ra, rb);
            sa->ds += d;
            sb->ds += d;
        }
        return weighted(*sa, wa, rowa[libpart]) + weighted(*sb, wb, rowb[libpart]);
    };
    auto fillrow = [&](residueatoms& r, int i, int partner, const ttdoflist* rec, const packweights& w,
                       double* row) {
        packsums s;
        neighboursums(model, n, i, partner, true, &s);
        row[bbover] = s.bb[0];
        row[bbpot] = s.bb[1];
        row[bbhb] = s.bb[2];
        row[bbcontact] = s.bb[3];
        row[scover] = s.sc[0];
        row[scpot] = s.sc[1];
        row[schb] = s.sc[2];
        row[sccontact] = s.sc[3];
        row[disulf] = s.ds;
        row[libpart] = librarypart(r, rec, w);
    };

    // Current state.
    double currow[rowwidth];
    fillrow(ra, a, b, currentrecord(ra), wa, currow);
    fillrow(rb, b, a, currentrecord(rb), wb, currow + 10);
    packsums sa, sb;
    double current = combine(currow, currow + 10, &sa, &sb);
    double oa = sa.bb[0] + sa.sc[0], ob = sb.bb[0] + sb.sc[0];
    if (oa < clashlimit && ob < clashlimit) return;
    if (oa > clashlimit && ob < clashlimit) {
        single(a);
        return;
    }
    if (oa < clashlimit && ob > clashlimit) {
        single(b);
        return;
    }

    // Pair search over every combination of the two cells.
    int nda = numdof[ta][0], ndb = numdof[tb][0];
    float keepa[10] = {0}, keepb[10] = {0};
    for (int k = 0; k < nda; k++) keepa[k] = ra.dof[k];
    for (int k = 0; k < ndb; k++) keepb[k] = rb.dof[k];
    int chosena = ra.rotind, chosenb = rb.rotind;
    double obkept = ob;
    bool aclash = oa > clashlimit;

    std::vector<double> cache((size_t)cacherows * rowwidth, 0.0);
    for (int c = 0; c < na && c < cacherows; c++) {
        putrotamer(&ra, cella[c].dof);
        fillrow(ra, a, b, cella + c, wa, &cache[(size_t)c * rowwidth]);
    }
    for (int c = 0; c < nb && c < cacherows; c++) {
        putrotamer(&rb, cellb[c].dof);
        fillrow(rb, b, a, cellb + c, wb, &cache[(size_t)c * rowwidth + 10]);
    }
    double limit = current;
    for (int ca = 0; ca < na && ca < cacherows; ca++) {
        putrotamer(&ra, cella[ca].dof);
        for (int cb = 0; cb < nb && cb < cacherows; cb++) {
            putrotamer(&rb, cellb[cb].dof);
            double total = combine(&cache[(size_t)ca * rowwidth], &cache[(size_t)cb * rowwidth + 10], &sa, &sb);
            if (beats(total, limit, true)) {
                limit = total;
                chosena = ca;
                chosenb = cb;
                for (int k = 0; k < nda; k++) keepa[k] = ra.dof[k];
                for (int k = 0; k < ndb; k++) keepb[k] = rb.dof[k];
                aclash = sa.bb[0] + sa.sc[0] > clashlimit;
                obkept = sb.bb[0] + sb.sc[0];
            }
        }
    }
    cache.clear();
    cache.shrink_to_fit();

    if (!aclash && obkept > clashlimit) {
        putrotamer(&ra, keepa);
        calcbboxaa(&ra, -1);
        ra.rotind = chosena;
        single(b);
    } else if (aclash && !(obkept > clashlimit)) {
        putrotamer(&rb, keepb);
        calcbboxaa(&rb, -1);
        rb.rotind = chosenb;
        single(a);
    } else {
        putrotamer(&ra, keepa);
        putrotamer(&rb, keepb);
        ra.rotind = chosena;
        rb.rotind = chosenb;
        calcbboxaa(&ra, -1);
        calcbboxaa(&rb, -1);
    }
}
