// Side-chain packing: the first placement of every side chain from the
// rotamer library against the neighbours' main chains, and the packing pass
// that re-chooses each residue's rotamer against everything around it.
//
// A packing score is lower-is-better: weighted sums of the pair energy of
// the residue's side chain (atoms beyond CB) against its neighbours' main
// chains (N, CA, C, O, CB) and side chains, weighted library-match terms of
// its torsions and of the library record it carries, -2.5 x the record's
// probsc, and 100 x the disulfide energy with neighbouring cysteines.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CommonPara.h"
#include "core/warnlimit.h"
#include "sidechain/Vostrim.h"
#include "sidechain/packcompare.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double probscweight = -2.5;   // weight of a record's probsc, every type
constexpr double disulfideweight = 100.0;

// Weights of the first placement by type: overlap, pair potential, hydrogen
// bonds, contact energy (against the neighbours' main chains), joint
// torsions, enesc, ss distance, burial difference, torsion energy.
const double initweight[20][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},               // A
    {7, 50, 1, 3.8, 0, -2, 0, 1, 0},           // C
    {0.15, 38, 1, 4, 0, 0, 0, 1, 0},           // D
    {9, 18, 1, 3.5, -0.1, 0, 0, 2, 0},         // E
    {2.5, 9, 1, 6, 0, 0, 0.5, 2, 0},           // F
    {0, 0, 0, 0, 0, 0, 0, 0, 0},               // G
    {1.4, 15, 1, 1, 0, 0, 0, 0, 0},            // H
    {8.5, 24, 1, 10, 0, 0, 0.5, 0, 0},         // I
    {3.2, 11, 1, 3.5, 0, 0, 0, 0, 0},          // K
    {3, 16, 1, 3, -0.1, 0, 1, 0, 0},           // L
    {6, 16, 1, 5.3, 0.15, 1, 4, 0.5, 0.2},     // M
    {3, 30, 1, 3, 0, 1, 0, 0, 0},              // N
    {4, 31, 1, 4.5, 0, 0, 0.5, 2, 0},          // P
    {5.5, 13, 1, 4.3, 0.7, 0, 0.5, 0, 0},      // Q
    {3.7, 9, 1, 3, 0, 0.5, 0, 0, 0},           // R
    {5.5, 37, 1, 5, 0, 0, 1, 0, 0},            // S
    {4, 70, 1, 6.5, 0, 0.5, 0, 0, 0},          // T
    {15, 45, 1, 8.5, 0, -0.5, 0, 1, 0.1},      // V
    {0.7, 3.5, 1, 3, 0.2, 0.5, 0, 2, 0},       // W
    {0.6, 7.6, 1, 4.5, 0, -2, 0, 0, 0},        // Y
};

// Weights of the packing pass by type: bb overlap, bb pair potential, bb
// hydrogen bonds, bb contact, sc overlap, sc pair potential, sc hydrogen
// bonds, sc contact, joint torsions, enesc, ss distance, burial difference,
// torsion energy. The side-chain overlap column is 0 for every type.
const double hvweight[20][13] = {
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},             // A
    {7, 50, 1, 4, 0, 35, 1, 3, 0, -2, 0, 1, 0},          // C
    {0.15, 24, 1, 4, 0, 25, 1, 0.5, 0, 0, 0, 1, 0},      // D
    {8, 12, 1, 4, 0, 14, 1, 2.3, -0.1, 0, 0, 2, 0},      // E
    {0.5, 9, 1, 5, 0, 12, 1, 0, 0, 0, 0.5, 2, 0},        // F
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},             // G
    {0.5, 15, 1, 1, 0, 16, 1, 0.2, 0, 0, 0, 0, 0},       // H
    {7, 18, 1, 8, 0, 37, 1, 0.2, 0, 0, 0.5, 0, 0},       // I
    {4, 10, 1, 3.5, 0, 16, 1, 2, 0, 0, 0, 0, 0},         // K
    {2.5, 14, 1, 2.5, 0, 20, 1, 1.5, -0.1, 0, 1, 0, 0},  // L
    {5, 16, 1, 5.3, 0, 40, 1, 0.2, 0.15, 1, 4, 0.5, 0.2},  // M
    {1.5, 23, 1, 3, 0, 16, 1, 2, 0, 1, 0, 0, 0},         // N
    {6, 38, 1, 4.5, 0, 23, 1, 0, 0, 0, 0.5, 2, 0},       // P
    {1.5, 13, 1, 4.3, 0, 18, 1, 2, 0.7, 0, 0.5, 0, 0},   // Q
    {4.5, 7, 1, 3, 0, 11, 1, 2, 0, 0.5, 0, 0, 0},        // R
    {5, 45, 1, 4, 0, 55, 1, 1, 0, 0, 1, 0, 0},           // S
    {4, 65, 1, 6.5, 0, 50, 1, 0, 0, 0.5, 0, 0, 0},       // T
    {14, 30, 1, 11, 0, 37, 1, 3, 0, -0.5, 0, 1, 0.1},    // V
    {0, 3.5, 1, 3, 0, 7, 1, 0, 0.2, 0.5, 0, 2, 0},       // W
    {1, 8, 1, 4.5, 0, 8.5, 1, 0, 0, -2, 0, 0, 0},        // Y
};

}  // namespace

namespace {

// The columns of hvweight as per-type tables of 20.
struct hvcolumns {
    double col[13][20];
    hvcolumns()
    {
        for (int t = 0; t < 13; t++)
            for (int a = 0; a < 20; a++) col[t][a] = hvweight[a][t];
    }
};

}  // namespace

const Vostrim::packweights& Vostrim::hvweightof(int aa)
{
    struct table {
        packweights w[20];
        table()
        {
            for (int a = 0; a < 20; a++) {
                const double* h = hvweight[a];
                packweights& x = w[a];
                for (int k = 0; k < 4; k++) {
                    x.bb[k] = h[k];
                    x.sc[k] = h[4 + k];
                }
                x.joint = h[8];
                x.enesc = h[9];
                x.ss = h[10];
                x.burial = h[11];
                x.torsion = h[12];
            }
        }
    };
    static const table t;
    return t.w[aa >= 0 && aa < 20 ? aa : 5];
}

const double* Vostrim::hvcolumn(int term)
{
    static const hvcolumns c;
    return c.col[term >= 0 && term < 13 ? term : 0];
}

const ttdoflist* Vostrim::rotcell(const residueatoms& r, int* count) const
{
    *count = 0;
    int aa = restype(r);
    if (aa == 0 || aa == 5) return nullptr;
    int p = r.dihbin[0], q = r.dihbin[1];
    if (p < 0 || p >= numlibbin) p = 48;
    if (q < 0 || q >= numlibbin) q = 36;
    const ttdoflist* cell = rotlib[aa][p][q];
    if (cell) *count = numaa[aa];
    return cell;
}

const ttdoflist* Vostrim::currentrecord(const residueatoms& r) const
{
    int count;
    const ttdoflist* cell = rotcell(r, &count);
    if (!cell || r.rotind < 0 || r.rotind >= count) return nullptr;
    return cell + r.rotind;
}

void Vostrim::putrotamer(residueatoms* r, const float* dof)
{
    int aa = restype(*r);
    for (int k = 0; k < numdof[aa][0]; k++) {
        r->dof[k] = aa == 14 && k == 4 ? 180.0f : dof[k];
        addhvinit2(r, k);
    }
}

void Vostrim::neighboursums(residueatoms* model, int n, int i, int skip, bool scwith, packsums* s)
{
    std::memset(s, 0, sizeof *s);
    if (i < 0 || i >= (int)neigh.size()) return;
    const neighlist& l = neigh[i];
    bool cys = restype(model[i]) == 1;
    double e[5];
    for (int k = 0; k < l.num; k++) {
        int j = l.resind[k];
        if (j == skip || j < 0 || j >= n) continue;
        hvterms(model[i], model[j], i, j, -2, -1, e);
        for (int t = 0; t < 4; t++) s->bb[t] += e[t];
        if (!scwith) continue;
        hvterms(model[i], model[j], i, j, -2, -2, e);
        for (int t = 0; t < 4; t++) s->sc[t] += e[t];
        if (cys && restype(model[j]) == 1) s->ds += disulfideweight * energydissulfide(model[i], model[j]);
    }
}

double Vostrim::librarypart(const residueatoms& r, const ttdoflist* rec, const packweights& w)
{
    double lib = w.joint * enecondprob(r);
    if (rec) {
        lib += w.enesc * rec->enesc;
        lib += w.ss * enessediff(r, *rec);
        lib += w.burial * enesoldiff(r, *rec);
    }
    lib += w.torsion * eneprobdof(r);
    if (rec) lib += probscweight * rec->probsc;
    return lib;
}

double Vostrim::weighted(const packsums& s, const packweights& w, double lib)
{
    double e = 0.0;
    for (int t = 0; t < 4; t++) e += w.bb[t] * s.bb[t];
    for (int t = 0; t < 4; t++) e += w.sc[t] * s.sc[t];
    return e + lib + s.ds;
}

void Vostrim::addheavyinit8(residueatoms* model, int n)
{
    if (!model || n < 1) return;
    // CB of every type but GLY: N, C, CA as the reference atoms.
    for (int i = 0; i < n; i++) {
        residueatoms& r = model[i];
        int aa = restype(r);
        if (aa == 5) continue;
        float(*p)[3] = r.pthv();
        if (!bf.tor2pos22(p[0][0], p[0][1], p[0][2], p[2][0], p[2][1], p[2][2], p[1][0], p[1][1], p[1][2],
                          (float)(cbsta[aa][2] * pi / 180.0), (float)cbsta[aa][0], (float)cbsta[aa][1],
                          &p[4][0], &p[4][1], &p[4][2]))
            limitedwarning("wrong to get cb %d\n", aa);
    }
    // First rotamer against the neighbours' main chains; the neighbours'
    // side chains play no part, so the order of the residues does not matter.
    for (int i = 0; i < n; i++) {
        residueatoms& r = model[i];
        int aa = restype(r), count;
        const ttdoflist* cell = rotcell(r, &count);
        if (!cell) continue;
        packweights w;
        std::memset(&w, 0, sizeof w);
        const double* iw = initweight[aa];
        for (int t = 0; t < 4; t++) w.bb[t] = iw[t];
        w.joint = iw[4];
        w.enesc = iw[5];
        w.ss = iw[6];
        w.burial = iw[7];
        w.torsion = iw[8];
        int nd = numdof[aa][0];
        float keep[10] = {0};
        int chosen = -1;
        bestrotamer(model, n, i, cell, count, w, false, nd, keep, nullptr, &chosen);
        putrotamer(&r, keep);
        r.rotind = chosen;
    }
}

double Vostrim::bestrotamer(residueatoms* model, int n, int i, const ttdoflist* cell, int count,
                            const packweights& w, bool scwith, int nd, float* keep, double* overlap,
                            int* chosen)
{
    residueatoms& r = model[i];
    double best = 0.0;
    *chosen = -1;
    packsums s;
    for (int c = 0; c < count; c++) {
        putrotamer(&r, cell[c].dof);
        neighboursums(model, n, i, -1, scwith, &s);
        double score = weighted(s, w, librarypart(r, cell + c, w));
        if (beats(score, best, *chosen >= 0)) {
            best = score;
            *chosen = c;
            if (overlap) *overlap = s.bb[0] + s.sc[0];
            if (keep)
                for (int k = 0; k < nd; k++) keep[k] = r.dof[k];
        }
    }
    return best;
}

double Vostrim::packscore(residueatoms* model, int n, int i)
{
    if (!model || i < 0 || i >= n) return 0.0;
    const packweights& w = hvweightof(restype(model[i]));
    packsums s;
    neighboursums(model, n, i, -1, true, &s);
    return weighted(s, w, librarypart(model[i], currentrecord(model[i]), w));
}

void Vostrim::repackone(residueatoms* model, int n, int i)
{
    if (!model || i < 0 || i >= n) return;
    residueatoms& r = model[i];
    int aa = restype(r), count;
    const ttdoflist* cell = rotcell(r, &count);
    if (!cell) return;
    const packweights& w = hvweightof(aa);
    int nd = numdof[aa][0];
    float saved[10];
    for (int k = 0; k < nd; k++) saved[k] = r.dof[k];
    int cur = r.rotind;
    double current = packscore(model, n, i);

    int chosen = -1;
    double best = bestrotamer(model, n, i, cell, count, w, true, nd, nullptr, nullptr, &chosen);
    // The current side chain stays only when it scores strictly better; on
    // a tie the library rotamer is taken.
    if (beats(current, best, true)) {
        putrotamer(&r, saved);
        r.rotind = cur;
    } else {
        putrotamer(&r, cell[chosen].dof);
        r.rotind = chosen;
    }
}

void Vostrim::hvoneiter9(residueatoms* model, int n, bool forward, double* /*extra*/)
{
    if (!model || n < 1) return;
    // Types from the largest side chain to the smallest.
    for (int t = 19; t >= 0; t--) {
        int type = aalengthindex[t];
        if (type == 0 || type == 5) continue;
        for (int c = 0; c < n; c++) {
            int i = forward ? c : n - 1 - c;
            if (restype(model[i]) == type) repackone(model, n, i);
        }
    }
}
