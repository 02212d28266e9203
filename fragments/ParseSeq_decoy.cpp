// CA-trace decoys from 9-residue fragments: random non-overlapping cover,
// run extension, chain ends, then gap and link closure (ParseSeq_gapclose.cpp)
// and a final repair of every CA-CA step.
//
// Window p's fragments are read from "1F5TA/1F5Tseqfra<p>.topse" under the
// working directory: 200 fragments of a header line and nine residue lines.
// Every random draw comes from Random(), so a build repeats for one seed.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "fragments/fragtools.h"

using fragtools::fitcas;
using fragtools::rejected;
using fragtools::drawfragment;

namespace {

// Junction: shifts all nine fragment CAs so that fragment residue u lies
// 3.79 A from decoy residue v when their distance is outside [3.6, 4.1].
void junction(point3f* frag, int u, const point3f& v)
{
    double s[3];
    fragtools::junctionshift(frag[u].ptca, v.ptca, s);
    for (int k = 0; k < 9; k++)
        for (int d = 0; d < 3; d++) frag[k].ptca[d] = (float)(frag[k].ptca[d] + s[d]);
}

}  // namespace

bool ParseSeq::genedecoy()
{
    int n = seqnum;
    if (n < 9) {
        std::printf("decoy needs at least 9 residues, got %d\n", n);
        return false;
    }
    delete[] decoy;
    decoy = new point3f[n]();
    numdecoy = n;
    decoyfailed = false;
    std::unique_ptr<bool[]> placed(new bool[n]());
    std::unique_ptr<bool[]> links(new bool[n]());
    fragtools::sizecoilwt(*this, n);
    for (int i = 0; i < n; i++) coilwt[i] = coilwtini ? coilwtini[i] : 0.0;

    fragfull(placed.get(), links.get());
    if (!decoyfailed) fraglarge3(placed.get(), links.get());
    if (!decoyfailed) {
        bool ok = false;
        for (int tries = 0; tries < 30 && !ok && !decoyfailed; tries++)
            ok = fraght(placed.get(), links.get(), true);
        if (!ok && !decoyfailed) fraght(placed.get(), links.get(), false);
    }
    if (!decoyfailed) fraggap123(placed.get(), links.get());
    if (!decoyfailed) fraggap0(placed.get(), links.get());
    if (decoyfailed) return false;
    fragtools::repairca(decoy, n);
    return true;
}

int ParseSeq::fragfull(bool* placed, bool* links)
{
    if (!fragtools::stageok(*this, placed, links, "fragfull")) return 0;
    int n = numdecoy;
    point3f frag[9];
    // A window with all nine residues free is hit with probability >= 1/n
    // per draw; the bound only guards against a broken random stream.
    long maxdraws = 100000L + 1000L * n;
    for (long draw = 0; draw < maxdraws; draw++) {
        int w = (int)(Random() * n);
        if (w >= n - 8) w = n - 9;
        bool free = true;
        for (int k = 0; k < 9; k++)
            if (placed[w + k]) free = false;
        if (free) {
            if (!drawfragment(*this, w, frag)) return 0;
            for (int k = 0; k < 9; k++) {
                decoy[w + k] = frag[k];
                placed[w + k] = true;
            }
            for (int k = 0; k < 8; k++) links[w + k] = true;
        }
        bool open = false;
        for (int s = 0; s + 9 <= n && !open; s++) {
            bool allfree = true;
            for (int k = 0; k < 9; k++)
                if (placed[s + k]) allfree = false;
            open = allfree;
        }
        if (!open) return 1;
    }
    std::printf("fragfull stopped after %ld draws\n", maxdraws);
    decoyfailed = true;
    return 0;
}

// Window p of the run extension: case A (p unplaced) or B (p placed); sets
// e and g and returns true when the window qualifies.
static bool largewindow(const bool* placed, int n, int p, int* e, int* g)
{
    int q = p + 1;
    if (!placed[p]) {
        while (q < n && !placed[q]) q++;
    } else {
        while (q < n && placed[q]) q++;
    }
    *e = q;
    *g = q - p;
    if (*g < 3 || *g > 6 || p + 9 >= n) return false;
    for (int r = q; r <= p + 8; r++)
        if (placed[r] == placed[p]) return false;
    return true;
}

static bool hasfreerun(const bool* placed, int n, int minrun)
{
    int run = 0;
    for (int i = 0; i < n; i++) {
        run = placed[i] ? 0 : run + 1;
        if (run >= minrun) return true;
    }
    return false;
}

int ParseSeq::fraglarge3(bool* placed, bool* links)
{
    if (!fragtools::stageok(*this, placed, links, "fraglarge3")) return 0;
    int n = numdecoy;
    point3f frag[9];
    double R[9], t[3];
    int counter = 0;
    long maxdraws = 100000L + 1000L * n;
    // Each round draws first and tests afterwards: even a chain whose free
    // runs are all shorter than 4 gets one draw, which may extend a run of 3.
    for (long draw = 0; draw < maxdraws; draw++) {
        int p = (int)(Random() * n);
        if (p >= n) p = n - 1;
        int e = 0, g = 0;
        if (largewindow(placed, n, p, &e, &g)) {
            if (!drawfragment(*this, p, frag)) return 0;
            bool casea = !placed[p];
            double rmsd = casea ? fitcas(decoy, e, frag, g, 9 - g, R, t)
                                : fitcas(decoy, p, frag, 0, g, R, t);
            if (rejected(rmsd) && counter <= 29) {
                counter++;
                continue;
            }
            fragtools::movecas(frag, 9, R, t);
            if (casea) {
                junction(frag, g - 1, decoy[e]);
                for (int i = p; i < e; i++) {
                    decoy[i] = frag[i - p];
                    placed[i] = true;
                    links[i] = true;
                }
            } else {
                junction(frag, g, decoy[e - 1]);
                for (int i = e; i <= p + 8; i++) {
                    decoy[i] = frag[i - p];
                    placed[i] = true;
                }
                for (int i = e - 1; i <= p + 7; i++) links[i] = true;
            }
            coilwt[e - 1] += 2.0;
            counter = 0;
        }
        if (!hasfreerun(placed, n, 4)) return 1;
        // Orderly stop when no window can qualify any more (for example a
        // free run at the chain end, where p + 9 < n cannot hold).
        bool any = false;
        for (int q = 0; q < n && !any; q++) any = largewindow(placed, n, q, &e, &g);
        if (!any) return 1;
    }
    std::printf("fraglarge3 stopped after %ld draws\n", maxdraws);
    return 1;
}

bool ParseSeq::fraght(bool* placed, bool* links, bool strict)
{
    if (!fragtools::stageok(*this, placed, links, "fraght")) return false;
    int n = numdecoy;
    point3f frag[9];
    double R[9], t[3];

    if (!placed[0]) {
        int f = 0;
        while (f < n && !placed[f]) f++;
        if (f > 8) {
            std::printf("fraght: chain start unplaced up to residue %d, no overlap\n", f);
            decoyfailed = true;
            return false;
        }
        int m = 9 - f;
        if (m < 3) std::printf("short connect begining [%d,%d]\n", 0, f);
        // Overlap on the placed run that starts at f (within the window).
        int last = f;
        while (last + 1 <= 8 && placed[last + 1]) last++;
        m = last - f + 1;
        if (!drawfragment(*this, 0, frag)) return false;
        double rmsd = fitcas(decoy, f, frag, f, m, R, t);
        if (strict && rejected(rmsd)) return false;
        fragtools::movecas(frag, 9, R, t);
        junction(frag, f - 1, decoy[f]);
        for (int i = 0; i < f; i++) {
            decoy[i] = frag[i];
            placed[i] = true;
            links[i] = true;
        }
        coilwt[f - 1] += 2.0;
    }
    if (!placed[n - 1]) {
        int e = n - 1;
        while (e > 0 && !placed[e - 1]) e--;
        int w = n - 9;
        int m = e - w;
        if (m < 1) {
            std::printf("fraght: chain end unplaced from residue %d, no overlap\n", e);
            decoyfailed = true;
            return false;
        }
        if (m < 3) std::printf("short connect end [%d,%d]\n", n - 9, e);
        int lo = e - 1;
        while (lo - 1 >= w && placed[lo - 1]) lo--;
        if (!drawfragment(*this, w, frag)) return false;
        double rmsd = fitcas(decoy, lo, frag, lo - w, e - lo, R, t);
        if (strict && rejected(rmsd)) return false;
        fragtools::movecas(frag, 9, R, t);
        junction(frag, m, decoy[e - 1]);
        for (int i = e; i < n; i++) {
            decoy[i] = frag[i - w];
            placed[i] = true;
        }
        for (int i = e - 1; i <= n - 2; i++) links[i] = true;
        coilwt[e - 1] += 2.0;
    }
    return true;
}

void ParseSeq::geneemptydecoy(int n)
{
    if (n < 1) {
        std::printf("geneemptydecoy needs at least 1 residue, got %d\n", n);
        return;
    }
    delete[] decoy;
    decoy = new point3f[n]();
    numdecoy = n;
    for (int i = 0; i < n; i++) {
        point3f& r = decoy[i];
        r.resind = i;
        r.ptca[0] = (float)(3.813 * i);
        r.ptca[1] = r.ptca[2] = 0.0f;
        std::strcpy(r.name, "UNKNO");
        r.aasrc = r.aaa = 'X';
        r.stype = r.sspred = 'C';
        r.caleng = r.caangl = -1.0f;
        r.cator = -360.0f;
        for (int k = 0; k < 3; k++) {
            r.tor[k] = -360.0f;
            r.leng[k] = -1.0f;
            r.angl[k] = -1.0f;
        }
    }
    fragtools::sizecoilwt(*this, n);
    for (int i = 0; i < n; i++) coilwt[i] = 2.0;
}
