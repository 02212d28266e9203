// Hydrogen bonds of the full-atom model.
//
// Backbone: the helix and sheet bonds of the main-chain model, found by the
// same code on N, CA, C, O (heavy slots 0-3) and the amide H (hydrogen slot
// 0); the partners, energies and letters it finds are written back.
//
// Side chains: a donor heavy atom of one residue and an acceptor heavy atom
// of another form a bond when both are polar atoms of the kind asked for
// (backbone N / O, or the side-chain donors and acceptors of scdonor and
// scaccept) and the geometry at the acceptor allows it. Heavy slot j of a
// residue is atom aminoheavy[aa][1 + j], hydrogen slot j aminohydrogen[aa][1 + j].

#include <cmath>
#include <cstring>

#include "core/CommonPara.h"
#include "engine/Quendral.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double deg20 = 0.3490658503988659;    // 20 degrees in radians
constexpr double deg160 = 2.792526803190927;    // 160 degrees in radians

// The polar-atom match of a donor/acceptor pair: column m of the donor's
// scdonor row, column k of the acceptor's scaccept row (1-based, as in the
// tables). False when either atom is not a polar atom of the kind asked for.
struct polarmatch {
    int m;
    int k;
};

bool matchpolar(const residueatoms& d, const residueatoms& acc, int ds, int as, bool scd, bool sca,
                polarmatch* out)
{
    int dt = d.aaind, at = acc.aaind;
    if (dt < 0 || dt > 19 || at < 0 || at > 19) return false;
    if (ds < 0 || ds >= aminoheavy[dt][0] || as < 0 || as >= aminoheavy[at][0]) return false;
    // Candidates: the backbone entry (column 1) alone, or the side-chain ones.
    int did = aminoheavy[dt][1 + ds];
    int m = 0;
    for (int c = scd ? 2 : 1; c <= (scd ? scdonor[dt][0] : 1) && c <= scdonor[dt][0]; c++)
        if (scdonor[dt][c] == did) {
            m = c;
            break;
        }
    if (m == 0) return false;
    int aid = aminoheavy[at][1 + as];
    int k = 0;
    for (int c = sca ? 2 : 1; c <= (sca ? scaccept[at][0] : 1) && c <= scaccept[at][0]; c++)
        if (scaccept[at][c] == aid) {
            k = c;
            break;
        }
    if (k == 0) return false;
    out->m = m;
    out->k = k;
    return true;
}

// Heavy slot of the atom bonded to acceptor column k, -1 when the type has
// no such atom.
int acceptorbase(int at, int k)
{
    int id = scacceptca[at][k];
    if (id < 0 || id > 78) return -1;
    int slot = atominresidue[at][id] - 1;
    return (slot >= 0 && slot < aminoheavy[at][0]) ? slot : -1;
}

}  // namespace

int Quendral::energyhbondnhoc2(residueatoms* model, int n, double* helixE, double* sheetE)
{
    // The bonds depend on N, CA, C, O and H only: a model whose backbone
    // atoms are bit for bit those of the last call gets the same results,
    // written back as a new search would write them.
    bool same = hbvalid && fahbn == n;
    for (int i = 0; i < n; i++) {
        const residueatoms& r = model[i];
        float* key = &hbkey[15 * static_cast<size_t>(i)];
        const float* atoms[5] = {r.pthv()[0], r.pthv()[1], r.pthv()[2], r.pthv()[3], r.pthd()[0]};
        for (int a = 0; a < 5; a++) {
            if (same && std::memcmp(key + 3 * a, atoms[a], sizeof(float) * 3) != 0) same = false;
            std::memcpy(key + 3 * a, atoms[a], sizeof(float) * 3);
        }
    }
    if (same) {
        for (int i = 0; i < n; i++) {
            const hbresult& h = hbout[static_cast<size_t>(i)];
            residueatoms& r = model[i];
            for (int s = 0; s < 2; s++) {
                r.hbpart[s] = h.hbpart[s];
                r.hbpartx[s] = h.hbpartx[s];
                r.hbene[s] = h.hbene[s];
            }
            r.sshb = h.sshb;
        }
        *helixE = hbhelix;
        *sheetE = hbsheet;
        return hbval;
    }
    for (int i = 0; i < n; i++) {
        point3f& b = fabb[static_cast<size_t>(i)];
        const residueatoms& r = model[i];
        std::memcpy(b.ptn, r.pthv()[0], sizeof(float) * 3);
        std::memcpy(b.ptca, r.pthv()[1], sizeof(float) * 3);
        std::memcpy(b.ptc, r.pthv()[2], sizeof(float) * 3);
        std::memcpy(b.pto, r.pthv()[3], sizeof(float) * 3);
        std::memcpy(b.pth, r.pthd()[0], sizeof(float) * 3);
    }
    int result = energyhbondnhoc2(fabb.data(), n, helixE, sheetE);
    for (int i = 0; i < n; i++) {
        const point3f& b = fabb[static_cast<size_t>(i)];
        residueatoms& r = model[i];
        for (int s = 0; s < 2; s++) {
            r.hbpart[s] = b.hbpart[s];
            r.hbpartx[s] = b.hbpartx[s];
            r.hbene[s] = b.hbene[s];
        }
        r.sshb = b.sshb;
        hbresult& h = hbout[static_cast<size_t>(i)];
        for (int s = 0; s < 2; s++) {
            h.hbpart[s] = b.hbpart[s];
            h.hbpartx[s] = b.hbpartx[s];
            h.hbene[s] = b.hbene[s];
        }
        h.sshb = b.sshb;
    }
    hbvalid = true;
    fahbn = n;
    hbval = result;
    hbhelix = *helixE;
    hbsheet = *sheetE;
    return result;
}

bool Quendral::energyhb(const residueatoms& d, const residueatoms& acc, int ds, int as, bool scd,
                        bool sca)
{
    polarmatch pm;
    if (!matchpolar(d, acc, ds, as, scd, sca, &pm)) return false;
    int aas = acceptorbase(acc.aaind, pm.k);
    if (aas < 0) return false;
    const float* D = d.pthv()[ds];
    const float* A = acc.pthv()[as];
    const float* AA = acc.pthv()[aas];
    point3d da = bf.setv(static_cast<double>(D[0]) - A[0], static_cast<double>(D[1]) - A[1],
                         static_cast<double>(D[2]) - A[2]);
    point3d ba = bf.setv(static_cast<double>(AA[0]) - A[0], static_cast<double>(AA[1]) - A[1],
                         static_cast<double>(AA[2]) - A[2]);
    return bf.angv(da, ba) > pi / 2.0;
}

bool Quendral::energyhb2(const residueatoms& d, const residueatoms& acc, int ds, int as, bool scd,
                         bool sca)
{
    polarmatch pm;
    if (!matchpolar(d, acc, ds, as, scd, sca, &pm)) return false;
    int dt = d.aaind;
    int aas = acceptorbase(acc.aaind, pm.k);
    int hid = scdonorh[dt][pm.m];
    int h = (hid >= 0 && hid <= 78) ? atominresidue[dt][hid] - 1 : -1;
    // A donor whose hydrogen the type does not carry (the proline N) has no
    // hydrogen to test.
    if (aas < 0 || h < 0 || h >= aminohydrogen[dt][0]) return false;
    int first = h, last = h;
    if (dt == 11 && h == 4) last = 5;                      // ASN HD21, HD22
    else if (dt == 13 && h == 6) last = 7;                 // GLN HE21, HE22
    else if (dt == 14 && (h == 9 || h == 11)) last = h + 1;  // ARG HH11/12, HH21/22
    else if (dt == 8 && h == 10) last = 12;                // LYS HZ1-HZ3
    bool any = false;
    for (int k = first; k <= last; k++)
        if (k < aminohydrogen[dt][0] && energyhbdha(d, acc, ds, as, k, aas)) any = true;
    return any;
}

static point3d diff(BasicFunc& bf, const float* p, const float* q)
{
    return bf.setv(static_cast<double>(p[0]) - q[0], static_cast<double>(p[1]) - q[1],
                   static_cast<double>(p[2]) - q[2]);
}

bool Quendral::energyhbdha(const residueatoms& d, const residueatoms& acc, int ds, int as, int hs,
                           int aas)
{
    if (acc.aaind == 19 && as == 11) return energyhbdhaaromatic(d, acc, ds, as, hs);
    const float* D = d.pthv()[ds];
    const float* A = acc.pthv()[as];
    const float* AA = acc.pthv()[aas];
    const float* H = d.pthd()[hs];
    if (!(bf.norm(diff(bf, D, A)) <= 3.9)) return false;
    if (!(bf.angv(diff(bf, D, A), diff(bf, AA, A)) >= pi / 2.0)) return false;
    if (!(bf.norm(diff(bf, H, A)) <= 2.5)) return false;
    if (!(bf.angv(diff(bf, A, H), diff(bf, D, H)) >= pi / 2.0)) return false;
    if (!(pi - bf.angv(diff(bf, AA, A), diff(bf, A, H)) >= pi / 2.0)) return false;
    return true;
}

bool Quendral::energyhbdhaaromatic(const residueatoms& d, const residueatoms& acc, int ds, int as,
                                   int hs)
{
    const float* D = d.pthv()[ds];
    const float* A = acc.pthv()[as];
    const float* H = d.pthd()[hs];
    if (!(bf.norm(diff(bf, D, A)) <= 3.9)) return false;
    if (!(bf.norm(diff(bf, H, A)) <= 2.5)) return false;
    if (!(bf.angv(diff(bf, A, H), diff(bf, D, H)) >= pi / 2.0)) return false;
    // Ring normal of the acceptor's TYR ring: (CE1 - CZ) x (CE2 - CZ).
    const float* cz = acc.pthv()[10];
    point3d v = bf.prod(diff(bf, acc.pthv()[8], cz), diff(bf, acc.pthv()[9], cz));
    auto alongnormal = [&](double ang) { return ang <= deg20 || ang >= deg160; };
    return alongnormal(bf.angv(diff(bf, D, A), v)) && alongnormal(bf.angv(diff(bf, A, H), v));
}
