// Incremental evaluation: what a Monte Carlo trial did not touch is taken
// from the previous evaluation instead of being computed again, with results
// bitwise equal to computing everything.

#include "engine/Quendral.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// True when residue a and b have bitwise the same inputs of the completion.
bool sameinputs(const point3f& a, const point3f& b)
{
    return std::memcmp(a.ptn, b.ptn, sizeof(a.ptn)) == 0 &&
           std::memcmp(a.ptca, b.ptca, sizeof(a.ptca)) == 0 &&
           std::memcmp(a.ptc, b.ptc, sizeof(a.ptc)) == 0 &&
           std::memcmp(a.tor, b.tor, sizeof(a.tor)) == 0 && a.aaa == b.aaa;
}

void copyderived(const point3f& from, point3f& to)
{
    std::memcpy(to.pto, from.pto, sizeof(to.pto));
    std::memcpy(to.ptcb, from.ptcb, sizeof(to.ptcb));
    std::memcpy(to.pth, from.pth, sizeof(to.pth));
    std::memcpy(to.ptsg, from.ptsg, sizeof(to.ptsg));
    std::memcpy(to.ptcen, from.ptcen, sizeof(to.ptcen));
}

}  // namespace

void Quendral::completeatoms(point3f* model, int n)
{
    if (!model || n < 1) return;
    const size_t un = static_cast<size_t>(n);
    unsigned char* redo;
    if (compsnap.size() != un) {
        // Sized once per chain length; later evaluations allocate nothing.
        compsnap.assign(un, point3f{});
        compchanged.assign(un, 1);
        compredo.assign(un, 1);
        compready = false;
    }
    redo = compredo.data();
    if (!compready || compsgpos != sgpos) {
        std::memset(redo, 1, un);
    } else {
        unsigned char* changed = compchanged.data();
        const point3f* snap = compsnap.data();
        for (int i = 0; i < n; i++) changed[i] = !sameinputs(model[i], snap[i]);
        for (int i = 0; i < n; i++) {
            redo[i] = changed[i] | (i > 0 ? changed[i - 1] : 0) | (i + 1 < n ? changed[i + 1] : 0);
            if (!redo[i]) copyderived(snap[i], model[i]);
        }
    }
    bool clean = true;
    const uint64_t notes = BasicFunc::tor2pos22notes();
    // The residues placed here are those whose inputs changed (and their
    // neighbours): the placement memory would almost never hold them.
    const bool remember = BasicFunc::rememberplacements(false);
    ps.tor2strsgsel(model, n, sgpos, redo, &clean);
    BasicFunc::rememberplacements(remember);
    if (BasicFunc::tor2pos22notes() != notes) clean = false;
    if (compnew.size() != un) compnew.assign(un, point3f{});
    for (int i = 0; i < n; i++)
        if (redo[i]) compnew[static_cast<size_t>(i)] = model[i];
    // A failed placement prints its message on every evaluation, so a model
    // with one is completed whole next time.
    compclean = clean;
    compnewsgpos = sgpos;
    comppending = true;
    if (!intrial) commitcompletion();
}

void Quendral::commitcompletion()
{
    if (!comppending) return;
    comppending = false;
    const size_t n = compnew.size();
    if (compsnap.size() != n || compredo.size() != n) {
        compready = false;
        return;
    }
    for (size_t i = 0; i < n; i++)
        if (compredo[i]) compsnap[i] = compnew[i];
    compready = compclean;
    compsgpos = compnewsgpos;
}

void Quendral::commitrestraint()
{
    if (!restpending) return;
    restpending = false;
    restca.swap(restcur);
    blocksum.swap(blocknew);
    restready = true;
}

void Quendral::buildcontblocks()
{
    const size_t count = initcont.size() < static_cast<size_t>(numcont) ? initcont.size()
                                                                        : static_cast<size_t>(numcont);
    // Restraints ordered by block (group of the lower residue, then of the
    // higher), each block in restraint order.
    std::vector<int32_t> order(count);
    for (size_t k = 0; k < count; k++) order[k] = static_cast<int32_t>(k);
    auto blockof = [&](int32_t k) {
        const paainfo& r = initcont[static_cast<size_t>(k)];
        int lo = r.mbin < r.count ? r.mbin : r.count;
        int hi = r.mbin < r.count ? r.count : r.mbin;
        return std::make_pair(lo / CONTBLOCK, hi / CONTBLOCK);
    };
    // Ties keep restraint order (the index breaks them; no temporary buffer).
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        std::pair<int, int> x = blockof(a), y = blockof(b);
        return x != y ? x < y : a < b;
    });
    contbi.resize(count);
    contbj.resize(count);
    contbd0.resize(count);
    contbsg.resize(count);
    contblocks.clear();
    for (size_t t = 0; t < count; t++) {
        const paainfo& r = initcont[static_cast<size_t>(order[t])];
        contbi[t] = r.mbin;
        contbj[t] = r.count;
        contbd0[t] = r.mean;
        contbsg[t] = r.sd;
        std::pair<int, int> b = blockof(order[t]);
        if (contblocks.empty() || contblocks.back().bi != b.first || contblocks.back().bj != b.second)
            contblocks.push_back(contblock{b.first, b.second, static_cast<int32_t>(t), 0});
        contblocks.back().count++;
    }
    for (contblock& c : contblocks) {
        c.rowpairs = 1;
        for (int32_t t = c.start; t + 1 < c.start + c.count; t += 2)
            if (contbi[static_cast<size_t>(t + 1)] != contbi[static_cast<size_t>(t)] ||
                contbj[static_cast<size_t>(t + 1)] != contbj[static_cast<size_t>(t)] + 1)
                c.rowpairs = 0;
    }
    blocksum.assign(contblocks.size(), 0.0);
    restready = false;
}

void Quendral::forgetcaches()
{
    compready = false;
    restready = false;
    clashready = false;
    hbready = false;
    comppending = restpending = clashpending = hbpending = false;
}

// Each residue pair is scored once and emits its hits together in (a, b)
// order, so ordering by (lo, hi) with a stable method gives the order of
// (lo, hi, a, b): a counting pass by lo, then a stable insertion by hi inside
// each (short) run of one lo.
void Quendral::sortclashhits(int n)
{
    const size_t m = clashhits.size();
    if (hitcount.size() < static_cast<size_t>(n) + 1) hitcount.resize(static_cast<size_t>(n) + 1);
    // Grows only together with clashhits.
    if (hitsorted.capacity() < clashhits.capacity()) hitsorted.reserve(clashhits.capacity());
    hitsorted.resize(m);
    int* count = hitcount.data();
    std::fill(count, count + n + 1, 0);
    for (const clashhit& h : clashhits) count[h.lo + 1]++;
    for (int r = 0; r < n; r++) count[r + 1] += count[r];
    clashhit* out = hitsorted.data();
    for (const clashhit& h : clashhits) out[count[h.lo]++] = h;
    for (size_t k = 1; k < m; k++) {
        if (out[k - 1].lo != out[k].lo || out[k - 1].hi <= out[k].hi) continue;
        clashhit x = out[k];
        size_t j = k;
        while (j > 0 && out[j - 1].lo == x.lo && out[j - 1].hi > x.hi) {
            out[j] = out[j - 1];
            j--;
        }
        out[j] = x;
    }
}

void Quendral::commitcaches()
{
    commitcompletion();
    commitrestraint();
    commitclash();
    commithbond();
}

void Quendral::commithbond()
{
    if (!hbpending) return;
    hbpending = false;
    hbbase.swap(hbcur);
    helixokbase.swap(helixoknew);
    helixebase.swap(helixenew);
    bridgebase.swap(bridgenew);
    hbready = true;
}

void Quendral::commitclash()
{
    if (!clashpending) return;
    clashpending = false;
    const size_t len = 18 * static_cast<size_t>(clashn);
    if (clashbase.size() < len) clashbase.resize(len);
    std::copy(clashatoms.begin(), clashatoms.begin() + static_cast<long>(len), clashbase.begin());
    const size_t radlen = 7 * static_cast<size_t>(clashn);
    if (clashradbase.size() < radlen) clashradbase.resize(radlen);
    std::copy(clashrad.begin(), clashrad.begin() + static_cast<long>(radlen), clashradbase.begin());
    clashbasehits.swap(hitsorted);
    closebase.swap(closepairs);
    // nearnew stays readable: the H-bond term of the same evaluation runs
    // after this commit.
    nearbase.assign(nearnew.begin(), nearnew.end());
    clashready = true;
}

void Quendral::mergenearpairs(int n)
{
    // Counting pass by lo (stable), then a stable insertion by hi inside
    // each short run of one lo; the pairs are distinct.
    const size_t m = nearfound.size();
    if (hitcount.size() < static_cast<size_t>(n) + 1) hitcount.resize(static_cast<size_t>(n) + 1);
    int* count = hitcount.data();
    std::fill(count, count + n + 1, 0);
    for (const nearpair& p : nearfound) count[p.lo + 1]++;
    for (int r = 0; r < n; r++) count[r + 1] += count[r];
    // nearnew receives the found pairs in order, then the merged list comes
    // back into it by a swap (the lists keep one capacity, see energyclash).
    std::vector<nearpair>& sorted = nearnew;
    sorted.resize(m);
    for (const nearpair& p : nearfound) sorted[static_cast<size_t>(count[p.lo]++)] = p;
    for (size_t k = 1; k < m; k++) {
        if (sorted[k - 1].lo != sorted[k].lo || sorted[k - 1].hi <= sorted[k].hi) continue;
        nearpair x = sorted[k];
        size_t j = k;
        while (j > 0 && sorted[j - 1].lo == x.lo && sorted[j - 1].hi > x.hi) {
            sorted[j] = sorted[j - 1];
            j--;
        }
        sorted[j] = x;
    }
    // Merge nearkept and the sorted pairs (no pair in both) into nearfound,
    // then trade it into nearnew.
    const size_t a = nearkept.size(), b = m;
    nearfound.resize(a + b);
    size_t i = 0, j = 0, k = 0;
    while (i < a && j < b) {
        const nearpair& x = nearkept[i];
        const nearpair& y = sorted[j];
        if (x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi)) nearfound[k++] = nearkept[i++];
        else nearfound[k++] = sorted[j++];
    }
    while (i < a) nearfound[k++] = nearkept[i++];
    while (j < b) nearfound[k++] = sorted[j++];
    nearnew.swap(nearfound);
}

void Quendral::mergeclashhits()
{
    const size_t a = clashkept.size(), b = hitsorted.size();
    // clashhits is free here and becomes the merged list.
    std::vector<clashhit>& out = clashhits;
    if (out.capacity() < a + b) out.reserve(a + b);
    out.resize(a + b);
    size_t i = 0, j = 0, k = 0;
    while (i < a && j < b) {
        const clashhit& x = clashkept[i];
        const clashhit& y = hitsorted[j];
        if (x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi)) out[k++] = clashkept[i++];
        else out[k++] = hitsorted[j++];
    }
    while (i < a) out[k++] = clashkept[i++];
    while (j < b) out[k++] = hitsorted[j++];
    hitsorted.swap(out);
}
