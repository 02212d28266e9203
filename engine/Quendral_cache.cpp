// Incremental evaluation: what a Monte Carlo trial did not touch is taken
// from the previous evaluation instead of being computed again, with results
// bitwise equal to computing everything.

#include "engine/Quendral.h"

#include <cstdint>
#include <cstring>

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
    ps.tor2strsgsel(model, n, sgpos, redo, &clean);
    if (BasicFunc::tor2pos22notes() != notes) clean = false;
    for (int i = 0; i < n; i++)
        if (redo[i]) compsnap[static_cast<size_t>(i)] = model[i];
    // A failed placement prints its message on every evaluation, so a model
    // with one is completed whole next time.
    compready = clean;
    compsgpos = sgpos;
}
