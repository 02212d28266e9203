// Full-atom backbone and hydrogen builders: N, CA, C from the internal
// coordinates, then carbonyl O, amide H and CB; N-terminal and alpha
// hydrogens. Side-chain atoms beyond CB are placed by the side-chain code.

#include <cmath>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "chain/chainbuild.h"
#include "core/CommonPara.h"
#include "core/warnlimit.h"

using namespace chainbuild;

namespace {

// Fixed frame of residue 0 with N-CA 1.46, CA-C 1.525, N-CA-C 111.008 (written
// into the record), then against the virtual previous residue when it
// carries psi and phi.
bool fullframe(BasicFunc& bf, residueatoms& r0)
{
    r0.leng[1] = 1.46f;
    r0.leng[2] = 1.525f;
    r0.angl[2] = 111.008f;
    setp(atn(r0), 0, 0, 0);
    setp(atca(r0), 1.46, 0, 0);
    setp(atc(r0), 1.46 - 1.525 * std::cos(tfixed), 1.525 * std::sin(tfixed), 0);
    if (r0.tor[0] >= 0 && r0.tor[2] >= 0) return virtualframe(bf, r0);
    return true;
}

// CB of residue i for the 20 standard types but glycine (others get none).
bool placecb(BasicFunc& bf, residueatoms& r, int i)
{
    unsigned aa = (uint8_t)r.aaind;
    if (aa >= 20 || aa == 5) return true;
    if (!place(bf, atn(r), atc(r), atca(r), torad(cbsta[aa][2]), cbsta[aa][0], cbsta[aa][1],
               atcb(r))) {
        limitedwarning("wrong front coordinates cb2 %d\n", i);
        return false;
    }
    return true;
}

// O(i-1) and amide H(i).
bool placeoh(BasicFunc& bf, residueatoms* r, int i)
{
    bool ok = true;
    if (!placeo(bf, atn(r[i]), atca(r[i - 1]), atc(r[i - 1]), ato(r[i - 1]))) {
        limitedwarning("wrong front coordinates d %d\n", i);
        ok = false;
    }
    if (!placeh(bf, atc(r[i - 1]), atca(r[i]), atn(r[i]), ath(r[i]))) {
        limitedwarning("wrong front coordinates d %d\n", i);
        ok = false;
    }
    return ok;
}

bool lasto(BasicFunc& bf, residueatoms* r, int n)
{
    residueatoms& last = r[n - 1];
    if (!placeoterm(bf, atn(last), atca(last), atc(last), ato(last))) {
        limitedwarning("wrong front coordinates o %d\n", n);
        return false;
    }
    return true;
}

bool firsth(BasicFunc& bf, residueatoms& r0)
{
    if (!placehfirst(bf, atc(r0), atca(r0), atn(r0), ath(r0))) {
        limitedwarning("wrong front coordinates %d\n", 0);
        return false;
    }
    return true;
}

// Window check shared by the builders: a negative start (which would read
// residue -1) or an empty chain is refused; an end past the chain is cut to
// the last residue. A window with from > to places what its end rules say
// (the terminal O when to is the last residue) and nothing else.
bool windowok(const char* who, int n, int from, int& to)
{
    if (n < 1 || from < 0) {
        std::printf("%s: residues %d..%d outside chain of %d\n", who, from, to, n);
        return false;
    }
    if (to > n - 1) to = n - 1;
    return true;
}

// Backbone, O, H and CB of residues from..to (from = 0: fixed frame first).
bool buildwindow(BasicFunc& bf, residueatoms* r, int n, int from, int to)
{
    bool ok = true;
    int first = from;
    if (from == 0) {
        ok = fullframe(bf, r[0]);
        first = 1;
    }
    for (int i = first; i <= to; i++)
        if (!placenext(bf, r[i - 1], r[i], i, "p")) ok = false;
    for (int i = first; i <= to; i++)
        if (!placeoh(bf, r, i)) ok = false;
    if (to == n - 1 && !lasto(bf, r, n)) ok = false;
    if (from == 0 && !firsth(bf, r[0])) ok = false;
    for (int i = from; i <= to; i++)
        if (!placecb(bf, r[i], i)) ok = false;
    return ok;
}

}  // namespace

bool ParseSeq::tor2strp2(residueatoms* r, int n, int start)
{
    if (!r || n < 1) return true;
    int to = n - 1;
    if (!windowok("tor2strp2", n, start, to)) return false;
    BasicFunc bf;
    return buildwindow(bf, r, n, start, to);
}

bool ParseSeq::tor2strp2p(residueatoms* r, int n, int from, int to)
{
    if (!r || !windowok("tor2strp2p", n, from, to)) return false;
    BasicFunc bf;
    return buildwindow(bf, r, n, from, to);
}

bool ParseSeq::tor2strp2p2(residueatoms* r, int n, int from, int to)
{
    if (!r || !windowok("tor2strp2p2", n, from, to)) return false;
    BasicFunc bf;
    bool ok = true;
    for (int i = from < 1 ? 1 : from; i <= to; i++)
        if (!placeoh(bf, r, i)) ok = false;
    if (to == n - 1 && !lasto(bf, r, n)) ok = false;
    if (from == 0 && !firsth(bf, r[0])) ok = false;
    for (int i = from; i <= to; i++)
        if (!placecb(bf, r[i], i)) ok = false;
    return ok;
}

bool ParseSeq::tor2strp(residueatoms* r, int n, int start)
{
    if (!r || n < 1) return true;
    int to = n - 1;
    if (!windowok("tor2strp", n, start, to)) return false;
    BasicFunc bf;
    bool ok = true;
    int first = start;
    if (start == 0) {
        ok = fullframe(bf, r[0]);
        first = 1;
    }
    // O(i-1) anti to N(i) through the stored psi of residue i.
    const double olen = 1.2314, oang = 2.1045704;
    for (int i = first; i < n; i++) {
        if (!placenext(bf, r[i - 1], r[i], i, "p")) ok = false;
        residueatoms& p = r[i - 1];
        if (!place(bf, atn(p), atca(p), atc(p), torad(r[i].tor[0]) - pi, olen, oang, ato(p))) {
            limitedwarning("wrong front coordinates o %d\n", i);
            ok = false;
        }
    }
    residueatoms& last = r[n - 1];
    if (!place(bf, atn(last), atca(last), atc(last), 0.0, olen, oang, ato(last))) {
        limitedwarning("wrong front coordinates o %d\n", n);
        ok = false;
    }
    for (int i = start; i < n; i++)
        if (!placecb(bf, r[i], i)) ok = false;
    return ok;
}

void ParseSeq::tor2nterm(residueatoms* r)
{
    if (!r) return;
    BasicFunc bf;
    float(*hv)[3] = r->pthv();
    float(*nt)[3] = r->ptnterm();
    int aa = r->aaind;
    if (aa == 12) {
        if (!place(bf, hv[5], hv[1], hv[0], 4.1644955, 1.039, 1.9032466, nt[0]))
            limitedwarning("wrong to get H1 %d %d\n", 12, 13);
        if (!place(bf, hv[5], hv[1], hv[0], 2.0767846, 1.04, 1.9025135, nt[1]))
            limitedwarning("wrong to get H2 %d %d\n", 12, 14);
        return;
    }
    if (!place(bf, hv[2], hv[1], hv[0], torad(r->dof[9]), 1.036, 1.9076972, nt[0]))
        limitedwarning("wrong to get H1 %d %d\n", aa, 13);
    if (!place(bf, nt[0], hv[1], hv[0], 2.0943952, 1.037, 1.9087269, nt[1]))
        limitedwarning("wrong to get H2 %d %d\n", aa, 14);
    if (!place(bf, nt[0], hv[1], hv[0], 4.1887903, 1.037, 1.9087095, nt[2]))
        limitedwarning("wrong to get H3 %d %d\n", aa, 15);
}

void ParseSeq::tor2ha(residueatoms* r)
{
    if (!r) return;
    BasicFunc bf;
    float(*hv)[3] = r->pthv();
    float(*hd)[3] = r->pthd();
    int aa = r->aaind;
    if (aa < 0 || aa > 19) aa = 5;
    int slot = aa == 12 ? 0 : 1;
    if (!place(bf, hv[0], hv[2], hv[1], torad(havalue[aa][2]), havalue[aa][0],
               torad(havalue[aa][1]), hd[slot]))
        limitedwarning("wrong to get ha2 %d %d\n", aa, slot);
    if (aa == 5) {
        if (!place(bf, hv[0], hv[2], hv[1], 2.1131923, 1.083, 1.9052014, hd[2]))
            limitedwarning("wrong to get ha3 %d %d\n", 20, 2);
    }
}
