// Heavy-atom pair energy of the full-atom model. For residues a < b, heavy
// slot s of a and t of b (types Tab5, force-field classes amberatom) form
// group g = 2 x (s is side chain) + (t is side chain), slots 0-4 (N, CA, C,
// O, CB) being backbone. Per atom pair within a 15 A box:
//   clash      d2 below the squared contact distance c of the type pair:
//              c - d2 (d2 >= 1) or (c - 1) / max(d2, 0.01);
//   potential  pairpot of the 0.5 A bin of d, for d < 15;
//   contact    enelj for d <= 5 (2.5 x the 2.5 A form for CYS CB-SG, types 10/11);
//   H-bonds    for d <= 3.5 outside group 0, energyhb both ways, counted negative.
// Each residue pair keeps its share per group in pairmat (ene 0-3 clash,
// 4-7 potential, 8-11 contact; num 0-3 clashes, 4-7 minus H-bonds); the term
// slots 20-31 hold the totals. The full evaluation visits residue a, atom s,
// residue b, atom t in this order and sums the slots in it; residue pairs
// whose atom boxes lie more than 15 A apart on an axis are skipped, which
// changes nothing since every atom pair of them fails the box. The
// incremental evaluation recomputes only the groups the moves flagged
// (pairrec::chg) and corrects the slots by the difference.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/CommonPara.h"
#include "engine/Quendral.h"

namespace {

constexpr double reach = 15.0;

inline int typeindex(int aa) { return (aa >= 0 && aa <= 19) ? aa : 5; }

// Atom type of heavy slot s of residue type aa.
inline int atomtype(int aa, int s) { return Tab5[aa][aminoheavy[aa][1 + s]]; }

// Per residue type and heavy slot: bit 0 the atom is a donor, bit 1 an
// acceptor, of the kind the pair term asks for at that slot (backbone N / O
// for slots 0-4, the side-chain polar atoms beyond). energyhb is false for
// any other atom, so only such pairs are tested.
struct polarslots {
    unsigned char bits[20][14];
    polarslots() : bits()
    {
        for (int aa = 0; aa < 20; aa++)
            for (int s = 0; s < aminoheavy[aa][0]; s++) {
                int id = aminoheavy[aa][1 + s];
                int lo = s >= 5 ? 2 : 1;
                for (int c = lo; c <= (s >= 5 ? scdonor[aa][0] : 1) && c <= scdonor[aa][0]; c++)
                    if (scdonor[aa][c] == id) bits[aa][s] |= 1;
                for (int c = lo; c <= (s >= 5 ? scaccept[aa][0] : 1) && c <= scaccept[aa][0]; c++)
                    if (scaccept[aa][c] == id) bits[aa][s] |= 2;
            }
    }
};
const polarslots polar;

}  // namespace

// Slot totals of one full evaluation, summed in visiting order.
struct pairslots {
    int num[8];
    double ene[12];
};

// Adds the energy of atom pair (s of a, t of b) to the record and, when
// `slots` is given, to the slot totals. distrow and potrow are the rows of
// atom s's type in pairdist and pairpot (null when not lent).
static inline __attribute__((always_inline)) void
atompairenergy(Quendral& q, const residueatoms& ra, const residueatoms& rb, int s, int t, int ta,
               int tb, const float* distrow, double* const* potrow, pairrec& rec, pairslots* slots)
{
    const float* pa = ra.pthv()[s];
    const float* pb = rb.pthv()[t];
    double dx = static_cast<double>(pa[0]) - static_cast<double>(pb[0]);
    if (!(std::fabs(dx) <= reach)) return;
    double dy = static_cast<double>(pa[1]) - static_cast<double>(pb[1]);
    if (!(std::fabs(dy) <= reach)) return;
    double dz = static_cast<double>(pa[2]) - static_cast<double>(pb[2]);
    if (!(std::fabs(dz) <= reach)) return;
    const int g = 2 * (s >= 5) + (t >= 5);
    double d2 = dx * dx + dy * dy + dz * dz;
    if (distrow) {
        double c = distrow[tb];
        if (d2 < c) {
            double e = d2 >= 1.0 ? c - d2 : (c - 1.0) / (d2 > 0.01 ? d2 : 0.01);
            rec.ene[g] += e;
            rec.num[g] += 1;
            if (slots) {
                slots->num[g] += 1;
                slots->ene[g] += e;
            }
        }
    }
    if (!(d2 <= reach * reach)) return;
    double d = std::sqrt(d2);
    int bin = static_cast<int>(d * 2.0);
    if (bin >= 30) return;
    double pot = potrow ? potrow[tb][bin] : 0.0;
    rec.ene[4 + g] += pot;
    if (slots) slots->ene[4 + g] += pot;
    if (d > 5.0) return;
    double e = ((ta == 10 && tb == 11) || (ta == 11 && tb == 10))
                   ? 2.5 * q.bf.enelj(amberatom[ta], amberatom[tb], d, 2.5)
                   : q.bf.enelj(amberatom[ta], amberatom[tb], d);
    rec.ene[8 + g] += e;
    if (slots) slots->ene[8 + g] += e;
    if (d > 3.5 || g == 0) return;
    const unsigned char ps = polar.bits[typeindex(ra.aaind)][s];
    const unsigned char pt = polar.bits[typeindex(rb.aaind)][t];
    int h = ((ps & 1) && (pt & 2) && q.energyhb(ra, rb, s, t, s >= 5, t >= 5) ? 1 : 0) +
            ((pt & 1) && (ps & 2) && q.energyhb(rb, ra, t, s, t >= 5, s >= 5) ? 1 : 0);
    rec.num[4 + g] -= h;
    if (slots) slots->num[4 + g] -= h;
}

void Quendral::residuesphere(const residueatoms& r, double* box, double* sp)
{
    for (int x = 0; x < 3; x++) {
        box[x] = HUGE_VAL;
        box[3 + x] = -HUGE_VAL;
    }
    const int na = aminoheavy[typeindex(r.aaind)][0];
    for (int s = 0; s < na; s++)
        for (int x = 0; x < 3; x++) {
            double v = r.pthv()[s][x];
            if (v < box[x]) box[x] = v;
            if (v > box[3 + x]) box[3 + x] = v;
        }
    double c[3], r2 = 0.0;
    for (int x = 0; x < 3; x++) c[x] = 0.5 * (box[x] + box[3 + x]);
    for (int s = 0; s < na; s++) {
        double d2 = 0.0;
        for (int x = 0; x < 3; x++) {
            double v = r.pthv()[s][x] - c[x];
            d2 += v * v;
        }
        if (d2 > r2) r2 = d2;
    }
    for (int x = 0; x < 3; x++) sp[x] = c[x];
    // A residue with a coordinate that is not a number keeps an infinite
    // radius: it is never skipped by the sphere.
    sp[3] = (r2 == r2 && c[0] == c[0] && c[1] == c[1] && c[2] == c[2]) ? std::sqrt(r2) + 1e-6 : HUGE_VAL;
}

void Quendral::pairbounds(const residueatoms* m, int n)
{
    for (int i = 0; i < n; i++)
        residuesphere(m[i], &fabox[6 * static_cast<size_t>(i)], &fasphere[4 * static_cast<size_t>(i)]);
}

bool Quendral::spheresnear(const double* sa, const double* sb) const
{
    double ex = sa[0] - sb[0], ey = sa[1] - sb[1], ez = sa[2] - sb[2];
    double lim = sa[3] + sb[3] + pairskip;
    return !(ex * ex + ey * ey + ez * ez > lim * lim);
}

void Quendral::pairresidues(const residueatoms* m, int a, int b, unsigned groups, const double* sa,
                            const double* sb)
{
    const residueatoms& ra = m[a];
    const residueatoms& rb = m[b];
    const int aa = typeindex(ra.aaind), ab = typeindex(rb.aaind);
    const int na = aminoheavy[aa][0], nb = aminoheavy[ab][0];
    // sa, sb: bounding spheres of both residues as they are in m. An atom
    // farther than pairskip from the other residue's sphere has no atom pair
    // with it that adds anything, and two spheres farther apart than their
    // radii plus pairskip have none at all.
    if (!spheresnear(sa, sb)) return;
    auto within = [](const float* p, const double* sp, double skip) {
        double ex = p[0] - sp[0], ey = p[1] - sp[1], ez = p[2] - sp[2];
        double lim = sp[3] + skip;
        return !(ex * ex + ey * ey + ez * ez > lim * lim);
    };
    // Atoms of b near a's sphere, in slot order (backbone slots first),
    // gathered once: coordinates and atom type.
    int tlist[residueatoms::nheavy], btype[residueatoms::nheavy];
    double bx[residueatoms::nheavy], by[residueatoms::nheavy], bz[residueatoms::nheavy];
    int nt = 0, ntbb = 0;
    for (int t = 0; t < nb; t++) {
        const float* p = rb.pthv()[t];
        if (!within(p, sa, pairskip)) continue;
        tlist[nt] = t;
        btype[nt] = atomtype(ab, t);
        bx[nt] = p[0];
        by[nt] = p[1];
        bz[nt] = p[2];
        if (t < 5) ntbb = nt + 1;
        nt++;
    }
    if (nt == 0) return;
    pairrec& rec = pairat(a, b);
    // The potential of a pair beyond 15 A (or in no bin) reads this zero
    // instead of the table: adding +0 leaves a sum that starts at +0 as it
    // is, so the loop needs no branch there and the table reads overlap.
    static const double nopot = 0.0;
    // Rows of zeros standing for a table that is not lent.
    static const struct zerorows {
        double zero[31] = {};
        const double* rows[160];
        zerorows()
        {
            for (const double*& r : rows) r = zero;
        }
    } nopotrows;
    for (int s = 0; s < na; s++) {
        const float* pa = ra.pthv()[s];
        if (!within(pa, sb, pairskip)) continue;
        const int ta = atomtype(aa, s);
        const float* distrow = pairdist[ta];
        const double* const* rows = pairpot ? pairpot[ta] : nopotrows.rows;
        const unsigned gs = s >= 5 ? 2u : 0u;
        const double ax = pa[0], ay = pa[1], az = pa[2];
        // Backbone atoms of b (group gs), then its side chain (gs + 1).
        for (int side = 0; side < 2; side++) {
            const int g = static_cast<int>(gs) + side;
            if (!(groups & (1u << g))) continue;
            const int k0 = side ? ntbb : 0, k1 = side ? nt : ntbb;
            double potsum = rec.ene[4 + g];
            for (int k = k0; k < k1; k++) {
                const double dx = ax - bx[k], dy = ay - by[k], dz = az - bz[k];
                const double d2 = dx * dx + dy * dy + dz * dz;
                const int tb = btype[k];
                if (distrow) {
                    const double c = distrow[tb];
                    // Within the contact distance and the 15 A box.
                    if (d2 < c && std::fabs(dx) <= reach && std::fabs(dy) <= reach && std::fabs(dz) <= reach) {
                        rec.ene[g] += d2 >= 1.0 ? c - d2 : (c - 1.0) / (d2 > 0.01 ? d2 : 0.01);
                        rec.num[g] += 1;
                    }
                }
                // d2 <= 225 puts the pair inside the 15 A box as well: a
                // component beyond 15 alone squares to more than 225.
                const bool inreach = d2 <= reach * reach;
                const double d = std::sqrt(inreach ? d2 : 0.0);
                const int bin = static_cast<int>(d * 2.0);
                const bool inbin = inreach & (bin < 30);
                // Table cell or the zero, chosen by a mask rather than a
                // branch the processor could not predict.
                const uintptr_t m = 0 - static_cast<uintptr_t>(inbin);
                const uintptr_t cell = reinterpret_cast<uintptr_t>(rows[tb]) + sizeof(double) * static_cast<unsigned>(bin);
                const double* pp =
                    reinterpret_cast<const double*>((cell & m) | (reinterpret_cast<uintptr_t>(&nopot) & ~m));
                potsum += *pp;
                if (!(inbin & (d <= 5.0))) continue;
                const int t = tlist[k];
                rec.ene[8 + g] += ((ta == 10 && tb == 11) || (ta == 11 && tb == 10))
                                      ? 2.5 * bf.enelj(amberatom[ta], amberatom[tb], d, 2.5)
                                      : bf.enelj(amberatom[ta], amberatom[tb], d);
                if (d > 3.5 || g == 0) continue;
                const unsigned char ps = polar.bits[aa][s];
                const unsigned char pt = polar.bits[ab][t];
                int h = ((ps & 1) && (pt & 2) && energyhb(ra, rb, s, t, s >= 5, t >= 5) ? 1 : 0) +
                        ((pt & 1) && (ps & 2) && energyhb(rb, ra, t, s, t >= 5, s >= 5) ? 1 : 0);
                rec.num[4 + g] -= h;
            }
            rec.ene[4 + g] = potsum;
        }
    }
}

int Quendral::fenergypairaa(residueatoms* model, int n, double* out, bool incremental)
{
    if (!incremental) {
        pairslots sum = {};
        for (int a = 0; a + 1 < n; a++)
            for (int b = a + 1; b < n; b++) {
                pairrec& rec = pairat(a, b);
                std::memset(rec.ene, 0, sizeof(double) * 12);
                std::memset(rec.num, 0, sizeof(int32_t) * 8);
                std::memset(rec.chg, 0, sizeof(rec.chg));
            }
        // Heavy-atom box and bounding sphere of every residue (centre of its
        // box, radius to the farthest atom; NaN coordinates never widen the
        // box: their pairs fail the box test anyway). An atom farther than
        // `skip` from a residue's sphere has no pair with it inside 15 A nor
        // inside any contact distance, so the pair contributes nothing and is
        // not visited.
        pairbounds(model, n);
        double cmax = 0.0;
        for (int t = 0; t < 160; t++)
            if (pairdist[t])
                for (int u = 0; u < 160; u++) cmax = std::max(cmax, static_cast<double>(pairdist[t][u]));
        const double skip = std::max(reach, std::sqrt(cmax)) + 1e-3;
        pairskip = skip;
        // The spheres now describe the evaluated model.
        spheresall = false;
        // Residue a, atom s, residue b, atom t: the visiting order of the sums.
        for (int a = 0; a + 1 < n; a++) {
            const residueatoms& ra = model[a];
            const int aa = typeindex(ra.aaind);
            const double* boxa = &fabox[6 * static_cast<size_t>(a)];
            int nc = 0;
            for (int b = a + 1; b < n; b++) {
                const double* boxb = &fabox[6 * static_cast<size_t>(b)];
                bool near = true;
                for (int x = 0; x < 3 && near; x++)
                    near = boxb[x] - boxa[3 + x] <= reach && boxa[x] - boxb[3 + x] <= reach;
                if (near) facand[static_cast<size_t>(nc++)] = b;
            }
            const int na = aminoheavy[aa][0];
            for (int s = 0; s < na; s++) {
                const int ta = atomtype(aa, s);
                const float* distrow = pairdist[ta];
                double* const* potrow = pairpot ? pairpot[ta] : nullptr;
                const float* ps = ra.pthv()[s];
                for (int c = 0; c < nc; c++) {
                    const int b = facand[static_cast<size_t>(c)];
                    const double* boxb = &fabox[6 * static_cast<size_t>(b)];
                    // Atom s out of reach of b's whole box on some axis, or
                    // farther than `skip` from b's sphere.
                    bool near = true;
                    for (int x = 0; x < 3 && near; x++) {
                        double v = ps[x];
                        near = boxb[x] - v <= reach && v - boxb[3 + x] <= reach;
                    }
                    if (!near) continue;
                    const double* sp = &fasphere[4 * static_cast<size_t>(b)];
                    double ex = ps[0] - sp[0], ey = ps[1] - sp[1], ez = ps[2] - sp[2];
                    double lim = sp[3] + skip;
                    if (ex * ex + ey * ey + ez * ez > lim * lim) continue;
                    const residueatoms& rb = model[b];
                    const int ab = typeindex(rb.aaind);
                    const int nb = aminoheavy[ab][0];
                    pairrec& rec = pairat(a, b);
                    for (int t = 0; t < nb; t++)
                        atompairenergy(*this, ra, rb, s, t, ta, atomtype(ab, t), distrow, potrow, rec, &sum);
                }
            }
        }
        for (int k = 0; k < 8; k++) termnum[20 + k] = sum.num[k];
        for (int k = 0; k < 12; k++) termene[20 + k] = sum.ene[k];
    } else {
        // Old and new values of the flagged groups: energies 0-11, counts 0-7.
        double olde[12] = {}, newe[12] = {};
        int oldn[8] = {}, newn[8] = {};
        auto addup = [](const pairrec& rec, unsigned groups, double* e, int* c) {
            for (int g = 0; g < 4; g++) {
                if (!(groups & (1u << g))) continue;
                c[g] += rec.num[g];
                c[4 + g] += rec.num[4 + g];
                e[g] += rec.ene[g];
                e[4 + g] += rec.ene[4 + g];
                e[8 + g] += rec.ene[8 + g];
            }
        };
        // Spheres of the model now scored, for the pruning of pairresidues:
        // in a Monte Carlo trial those of the accepted model, but for the
        // residues the trial moved (fflagchanges measured them); otherwise
        // the model scored becomes the one the spheres describe.
        if (!pairlogon) {
            pairbounds(model, n);
            spheresall = false;
        }
        auto redo = [&](int a, int b) {
            pairrec& rec = pairat(a, b);
            uint32_t any;
            std::memcpy(&any, rec.chg, sizeof(any));
            if (!any) return;
            unsigned groups = 0;
            for (int g = 0; g < 4; g++)
                if (rec.chg[g]) groups |= 1u << g;
            addup(rec, groups, olde, oldn);
            for (int g = 0; g < 4; g++) {
                if (!(groups & (1u << g))) continue;
                rec.num[g] = rec.num[4 + g] = 0;
                rec.ene[g] = rec.ene[4 + g] = rec.ene[8 + g] = 0.0;
            }
            pairresidues(model, a, b, groups, trialsphere(a), trialsphere(b));
            addup(rec, groups, newe, newn);
            std::memset(rec.chg, 0, sizeof(rec.chg));
        };
        if (pairlogon) {
            // A Monte Carlo trial lists every record it flagged, in ascending
            // (a, b) order: the same visits as the scan, without the rest.
            for (size_t idx : pairlog)
                redo(static_cast<int>(idx / static_cast<size_t>(matnum)),
                     static_cast<int>(idx % static_cast<size_t>(matnum)));
        } else {
            for (int a = 0; a + 1 < n; a++)
                for (int b = a + 1; b < n; b++) redo(a, b);
        }
        for (int k = 0; k < 12; k++) termene[20 + k] += newe[k] - olde[k];
        for (int k = 0; k < 8; k++) termnum[20 + k] += newn[k] - oldn[k];
    }
    out[0] = termene[20] + termene[21] + termene[22] + termene[23];
    out[1] = termnum[25] + termnum[26] + termnum[27];
    out[2] = termene[24] + termene[25] + termene[26] + termene[27];
    out[3] = termene[28] + termene[29] + termene[30] + termene[31];
    // Every residue that shares a pair with another is flagged: all of them
    // once the chain has two residues.
    termnum[12] = 0;
    for (int i = 0; i < n; i++) {
        termres[12][static_cast<size_t>(i)] = n >= 2 ? 1 : 0;
        termnum[12] += termres[12][static_cast<size_t>(i)];
    }
    return termnum[20] + termnum[21] + termnum[22] + termnum[23];
}

int Quendral::fenergypairaah(residueatoms* model, int n, double* out, bool incremental)
{
    // Kinds h = 0 heavy of a with hydrogen of b, 1 hydrogen of a with heavy
    // of b, 2 hydrogen with hydrogen: slots 33 + h, record entries 13 + h.
    auto score = [&](int a, int b, double* e, int* c) {
        const residueatoms& ra = model[a];
        const residueatoms& rb = model[b];
        const int aa = typeindex(ra.aaind), ab = typeindex(rb.aaind);
        // Residue 0's first hydrogen (its amide H, which the N-terminal
        // hydrogens replace) takes no part unless it is a proline's HA.
        auto firsth = [](int r, int type) { return (r == 0 && type != 12) ? 1 : 0; };
        auto clash = [&](const float* p, const float* q, int h) {
            double dx = static_cast<double>(p[0]) - q[0];
            double dy = static_cast<double>(p[1]) - q[1];
            double dz = static_cast<double>(p[2]) - q[2];
            if (!(std::fabs(dx) <= 0.9 && std::fabs(dy) <= 0.9 && std::fabs(dz) <= 0.9)) return;
            double d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 < 0.81)) return;
            e[h] += d2 < 0.01 ? 80.0 : 0.81 / d2 - 1.0;
            c[h] += 1;
        };
        for (int s = 0; s < aminoheavy[aa][0]; s++)
            for (int t = firsth(b, ab); t < aminohydrogen[ab][0]; t++) clash(ra.pthv()[s], rb.pthd()[t], 0);
        for (int s = firsth(a, aa); s < aminohydrogen[aa][0]; s++)
            for (int t = 0; t < aminoheavy[ab][0]; t++) clash(ra.pthd()[s], rb.pthv()[t], 1);
        for (int s = firsth(a, aa); s < aminohydrogen[aa][0]; s++)
            for (int t = firsth(b, ab); t < aminohydrogen[ab][0]; t++) clash(ra.pthd()[s], rb.pthd()[t], 2);
    };
    if (!incremental) {
        for (int h = 0; h < 3; h++) {
            termnum[33 + h] = 0;
            termene[33 + h] = 0.0;
        }
        for (int a = 0; a + 1 < n; a++)
            for (int b = a + 1; b < n; b++) {
                pairrec& rec = pairat(a, b);
                double e[3] = {};
                int c[3] = {};
                score(a, b, e, c);
                for (int h = 0; h < 3; h++) {
                    rec.ene[13 + h] = e[h];
                    rec.num[13 + h] = c[h];
                    termene[33 + h] += e[h];
                    termnum[33 + h] += c[h];
                }
            }
    } else {
        for (int a = 0; a + 1 < n; a++)
            for (int b = a + 1; b < n; b++) {
                pairrec& rec = pairat(a, b);
                uint32_t any;
                std::memcpy(&any, rec.chg, sizeof(any));
                if (!any && !termchg[13][static_cast<size_t>(a)] && !termchg[13][static_cast<size_t>(b)])
                    continue;
                double e[3] = {};
                int c[3] = {};
                score(a, b, e, c);
                for (int h = 0; h < 3; h++) {
                    termene[33 + h] += e[h] - rec.ene[13 + h];
                    termnum[33 + h] += c[h] - rec.num[13 + h];
                    rec.ene[13 + h] = e[h];
                    rec.num[13 + h] = c[h];
                }
            }
    }
    out[0] = termene[33] + termene[34] + termene[35];
    return termnum[33] + termnum[34] + termnum[35];
}

double Quendral::fenergylksolve(double x, int t1, int t2)
{
    if (t1 < 0 || t1 >= 25 || t2 < 0 || t2 >= 25) return 0.0;
    const double* l1 = lksolve[t1];
    const double* l2 = lksolve[t2];
    double r = l1[0] + l2[0];
    return -std::exp(-x * x) * (l1[2] * l2[3] / l1[4] + l2[2] * l1[3] / l2[4]) / (r * r);
}
