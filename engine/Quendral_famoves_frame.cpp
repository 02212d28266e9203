// The frame shared by the full-atom Monte Carlo moves: where to act (the
// flags of the violated terms, or a uniform draw), the trial copy with the
// saved term slots, the recompute flags of incremental scoring with an undo
// log of the pair records they mark, greedy acceptance and restoring on
// rejection.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CommonPara.h"
#include "core/Random.h"
#include "engine/Quendral.h"

namespace {

// Heavy slots 0-4 (N, CA, C, O, CB) form the backbone group of the pair term.
constexpr int bbslots = 5;

inline int heavyof(const residueatoms& r)
{
    int aa = r.aaind;
    return (aa >= 0 && aa < 20) ? aminoheavy[aa][0] : 0;
}

inline bool samebits(const float* a, const float* b, int nfloat)
{
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(nfloat)) == 0;
}

}  // namespace

int Quendral::fwalk(int n, const int* slots, int ns, int m, int* reached)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < ns; k++) {
            if (termres[slots[k]][static_cast<size_t>(i)] != 1) continue;
            if (count == m) {
                if (reached) *reached = count;
                return i;
            }
            count++;
        }
    if (reached) *reached = count;
    return -1;
}

int Quendral::fpickresidue(const residueatoms* model, int n, const int* slots, int ns, int uniformn,
                           bool coil, int* pos, int* m, int* reached)
{
    int s = 0;
    for (int k = 0; k < ns; k++) s += termnum[slots[k]];
    if (s > 0 && Random() < static_cast<double>(s) / n + 0.1) {
        int mm = static_cast<int>(Random() * s);
        int got = 0;
        int i = fwalk(n, slots, ns, mm, &got);
        if (m) *m = mm;
        if (reached) *reached = got;
        if (i < 0) return -1;
        *pos = i;
        return 1;
    }
    int i = static_cast<int>(Random() * uniformn);
    if (i < 0 || i >= n) return 0;
    *pos = i;
    // Residues inside a helix or strand move only one time in ten.
    if (coil && model[i].sshb != 'C' && Random() > 0.1) return 0;
    return 2;
}

void Quendral::fbegintrial(const residueatoms* model, int n)
{
    std::copy(model, model + n, trialfa.begin());
    std::memcpy(termnumbak, termnum, sizeof(termnum));
    std::memcpy(termenebak, termene, sizeof(termene));
    for (int k = 0; k < NUMSLOT; k++) {
        std::copy(termres[k].begin(), termres[k].end(), termresbak[k].begin());
        std::copy(termval[k].begin(), termval[k].end(), termvalbak[k].begin());
        std::copy(termchg[k].begin(), termchg[k].end(), termchgbak[k].begin());
    }
    pairlog.clear();
}

void Quendral::fflagchanges(const residueatoms* model, int n)
{
    const size_t un = static_cast<size_t>(n);
    if (fabbmoved.size() < un) {
        fabbmoved.resize(un);
        fascmoved.resize(un);
    }
    famoved.clear();
    for (int i = 0; i < n; i++) {
        const residueatoms& t = trialfa[static_cast<size_t>(i)];
        const residueatoms& m = model[i];
        const int na = heavyof(t);
        const int nb = std::min(na, bbslots);
        bool bb = !samebits(t.pthv()[0], m.pthv()[0], 3 * nb);
        bool sc = na > nb && !samebits(t.pthv()[nb], m.pthv()[nb], 3 * (na - nb));
        fabbmoved[static_cast<size_t>(i)] = bb;
        fascmoved[static_cast<size_t>(i)] = sc;
        if (bb || sc) famoved.push_back(i);
        // Bond terms of residue i read residues i-1 and i.
        if (bb)
            for (int k = 0; k <= 6; k++) {
                termchg[k][static_cast<size_t>(i)] = 1;
                if (i + 1 < n) termchg[k][static_cast<size_t>(i) + 1] = 1;
            }
        // The angle and length terms of slots 0-5 read residue i's internal
        // coordinates, which a re-measuring move may change by rounding while
        // its atoms stay as they were (values set by an earlier move and
        // measured back from the atoms it built).
        for (int k = 0; k < 3; k++) {
            if (!samebits(&t.angl[k], &m.angl[k], 1)) termchg[k][static_cast<size_t>(i)] = 1;
            if (!samebits(&t.leng[k], &m.leng[k], 1)) termchg[3 + k][static_cast<size_t>(i)] = 1;
        }
        // Residue i's own phi and psi are tor[2] of i and tor[0] of i+1.
        if (!samebits(&t.tor[2], &m.tor[2], 1) ||
            (i + 1 < n && !samebits(&trialfa[static_cast<size_t>(i) + 1].tor[0], &model[i + 1].tor[0], 1)))
            termchg[7][static_cast<size_t>(i)] = 1;
        // The last residue's psi is measured from its N, CA, C, O.
        if (bb && i == n - 1) termchg[7][static_cast<size_t>(i)] = 1;
        for (int c = 0; c < 4; c++)
            if (!samebits(&t.dof[c], &m.dof[c], 1)) termchg[8 + c][static_cast<size_t>(i)] = 1;
        // A fifth chi enters the nearest-rotamer energy only: any flag of
        // the residue makes it recomputed.
        if (!samebits(&t.dof[4], &m.dof[4], 1)) termchg[8][static_cast<size_t>(i)] = 1;
    }
    if (famoved.empty()) return;
    // Spheres of the model and of the moved residues' new atoms: a pair out
    // of reach both before and after the trial held nothing and still holds
    // nothing, so it is neither flagged nor saved.
    if (spheresall) {
        pairbounds(model, n);
        spheresall = false;
    }
    for (int i : famoved) {
        double box[6];
        residuesphere(trialfa[static_cast<size_t>(i)], box, &fatsphere[4 * static_cast<size_t>(i)]);
    }
    auto sphere = [&](int i, bool trial) {
        const size_t k = 4 * static_cast<size_t>(i);
        return (trial && (fabbmoved[static_cast<size_t>(i)] || fascmoved[static_cast<size_t>(i)]))
                   ? &fatsphere[k]
                   : &fasphere[k];
    };
    // Every pair with a moved residue, in ascending (a, b) order; a pair's
    // group is flagged when either of its two atom sets moved.
    auto flag = [&](int a, int b) {
        const bool ba = fabbmoved[static_cast<size_t>(a)], sa = fascmoved[static_cast<size_t>(a)];
        const bool bb = fabbmoved[static_cast<size_t>(b)], sb = fascmoved[static_cast<size_t>(b)];
        uint8_t g[4] = {uint8_t(ba || bb), uint8_t(ba || sb), uint8_t(sa || bb), uint8_t(sa || sb)};
        if (!(g[0] | g[1] | g[2] | g[3])) return;
        if (!spheresnear(sphere(a, false), sphere(b, false)) && !spheresnear(sphere(a, true), sphere(b, true)))
            return;
        const size_t idx = static_cast<size_t>(a) * matnum + b;
        pairmatbak[idx] = pairmat[idx];
        pairlog.push_back(idx);
        for (int k = 0; k < 4; k++)
            if (g[k]) pairmat[idx].chg[k] = 1;
    };
    // A residue that did not move pairs with the moved residues after it
    // only (famoved is ascending): the work follows the moved residues.
    const size_t nm = famoved.size();
    size_t next = 0;  // first moved residue after a
    for (int a = 0; a + 1 < n; a++) {
        while (next < nm && famoved[next] <= a) next++;
        if (fabbmoved[static_cast<size_t>(a)] || fascmoved[static_cast<size_t>(a)]) {
            for (int b = a + 1; b < n; b++) flag(a, b);
        } else {
            if (next == nm) break;
            for (size_t k = next; k < nm; k++) flag(a, famoved[k]);
        }
    }
}

void Quendral::frestore(int n)
{
    (void)n;
    for (size_t idx : pairlog) pairmat[idx] = pairmatbak[idx];
    pairlog.clear();
    std::memcpy(termnum, termnumbak, sizeof(termnum));
    std::memcpy(termene, termenebak, sizeof(termene));
    // The saved copies become the slots again; what the trial left in the
    // saved copies is overwritten by the next trial.
    for (int k = 0; k < NUMSLOT; k++) {
        termres[k].swap(termresbak[k]);
        termval[k].swap(termvalbak[k]);
        termchg[k].swap(termchgbak[k]);
    }
}

int Quendral::fendtrial(residueatoms* model, int n, double ecur, double* enew, int idx, bool incremental)
{
    fflagchanges(model, n);
    // A full evaluation rewrites every pair record: save them all.
    if (!incremental) {
        pairlog.clear();
        for (int a = 0; a + 1 < n; a++)
            for (int b = a + 1; b < n; b++) {
                const size_t k = static_cast<size_t>(a) * matnum + b;
                pairmatbak[k] = pairmat[k];
                pairlog.push_back(k);
            }
    }
    pairlogon = incremental;
    double e = fcalcrmsdenergy(trialfa.data(), n, incremental);
    pairlogon = false;
    *enew = e;
    // An accepted trial's spheres become the model's; a rejected full
    // evaluation left the trial's in fasphere, to be measured again.
    if (e < ecur) {
        for (int i : famoved)
            std::copy_n(&fatsphere[4 * static_cast<size_t>(i)], 4, &fasphere[4 * static_cast<size_t>(i)]);
        movestat[idx][0] += 1;
        std::copy(trialfa.begin(), trialfa.begin() + n, model);
        pairlog.clear();
        return 1;
    }
    if (!incremental) spheresall = true;
    frestore(n);
    movestat[idx][1] += 1;
    return 0;
}

void Quendral::frebuildfrom(int n, int r, const char* what)
{
    bool ok = ps.tor2strp2(trialfa.data(), n, r);
    for (int i = std::max(r, 0); i < n; i++) addhvinit(&trialfa[static_cast<size_t>(i)]);
    if (!ok) std::printf("tor2str wrong in %s %d\n", what, r);
}

void Quendral::fremeasure(int n, int from, int to)
{
    ps.str2torp(trialfa.data(), n, from, to);
    ps.tor2strp2p2(trialfa.data(), n, from, to);
    for (int i = std::max(from, 0); i <= to && i < n; i++) addhvinit(&trialfa[static_cast<size_t>(i)]);
}
