// Main-chain internal coordinates: measuring bond lengths, bond angles and
// torsions from N, CA, C (and the CA-trace values from CA), building N, CA, C
// forward or backward from them, and the CA-trace plausibility test.

#include <cmath>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "chain/chainbuild.h"
#include "core/warnlimit.h"

using namespace chainbuild;

namespace {

// Residue-0 and build values of the two CA-trace modes.
struct catracevalues {
    // Used by buildcatrace only where the stored length or angle is negative; the chosen defaults
    // are written back into the points.
    float buildleng1, buildleng2, buildangl2;   // defaults of the first three CAs
    // Written by measurecatrace only when residue 0 has a negative caleng or cator, since residue
    // 0 and residue 1 have too few predecessors to measure these values.
    float leng0, angl0, angl1;                  // measured residue 0 and 1
};
const catracevalues catrace6 = {3.813f, 3.813f, 106.422f, 3.813f, 106.422f, 106.422f};
const catracevalues catrace1 = {1.46f, 1.525f, 111.008f, 2.46f, 116.617f, 121.614f};

void measurecatrace(BasicFunc& bf, point3f* pts, int n, const catracevalues& v)
{
    if (n < 1) return;
    // A negative value marks the entry as unset; in that case the first three torsions are also
    // reset to 180.
    if (pts[0].caleng < 0 || pts[0].cator < 0) {
        pts[0].caleng = v.leng0;
        pts[0].caangl = v.angl0;
        if (n > 1) pts[1].caangl = v.angl1;
        for (int k = 0; k < 3 && k < n; k++) pts[k].cator = 180.0f;
    }
    // Point 1 gets only its distance to CA0; its angle is measured in no case and keeps the
    // default or its old value.
    if (n > 1) pts[1].caleng = (float)dist(pts[0].ptca, pts[1].ptca);
    if (n > 2) {
        pts[2].caleng = (float)dist(pts[2].ptca, pts[1].ptca);
        pts[2].caangl = angle3(bf, pts[0].ptca, pts[1].ptca, pts[2].ptca);
    }
    // From point 3 on, each point stores its distance to k-1, the angle at k-1 between k-2 and k,
    // and the dihedral over k-3..k, so every value looks backward.
    for (int k = 3; k < n; k++) {
        pts[k].caleng = (float)dist(pts[k].ptca, pts[k - 1].ptca);
        pts[k].caangl = angle3(bf, pts[k - 2].ptca, pts[k - 1].ptca, pts[k].ptca);
        pts[k].cator = dihedral(bf, pts[k - 3].ptca, pts[k - 2].ptca, pts[k - 1].ptca, pts[k].ptca);
    }
}

bool buildcatrace(BasicFunc& bf, point3f* pts, int n, const catracevalues& v)
{
    if (n < 1) return true;
    // CA0 is set at the origin, CA1 on +x and CA2 in the xy plane; this fixed frame is what gives
    // every later place call its three predecessors.
    setp(pts[0].ptca, 0, 0, 0);
    if (n < 2) return true;
    if (pts[1].caleng < 0) pts[1].caleng = v.buildleng1;
    setp(pts[1].ptca, pts[1].caleng, 0, 0);
    if (n < 3) return true;
    if (pts[2].caleng < 0) pts[2].caleng = v.buildleng2;
    if (pts[2].caangl < 0) pts[2].caangl = v.buildangl2;
    double a = torad(pts[2].caangl);
    // The angle is taken at CA1, so CA2 lies back along -x turned by it. With the mode-6 defaults,
    // cos(106.422°) ≈ -0.283, which gives CA2 ≈ (4.891, 3.658, 0).
    setp(pts[2].ptca, pts[1].caleng - pts[2].caleng * std::cos(a), pts[2].caleng * std::sin(a), 0);
    bool ok = true;
    for (int k = 3; k < n; k++) {
        if (!place(bf, pts[k - 3].ptca, pts[k - 2].ptca, pts[k - 1].ptca, torad(pts[k].cator),
                   pts[k].caleng, torad(pts[k].caangl), pts[k].ptca)) {
            // A failed placement is reported and the loop goes on, so later points may be built
            // from a bad predecessor while the result is false.
            limitedwarning("wrong front coordinates %d\n", k);
            ok = false;
        }
    }
    return ok;
}

// Backward placement of residue i from its successor j = i + 1.
bool placeprev(BasicFunc& bf, point3f& ri, point3f& rj, int i)
{
    // Unset torsions of j are filled as psi from defpsi(stype), omega and phi; the defaults stay
    // in the records.
    for (int k = 0; k < 3; k++)
        if (rj.tor[k] < 0) rj.tor[k] = k == 0 ? defpsi(rj.stype) : (k == 1 ? defomega : defphi);
    if (rj.leng[0] < 0) rj.leng[0] = defleng[0];
    if (rj.angl[0] < 0) rj.angl[0] = defangl[0];
    if (rj.angl[1] < 0) rj.angl[1] = defangl[1];
    if (ri.leng[1] < 0) ri.leng[1] = defleng[1];
    if (ri.leng[2] < 0) ri.leng[2] = defleng[2];
    if (ri.angl[2] < 0) ri.angl[2] = defangl[2];
    bool ok = true;
    // The order is fixed. C(i) comes from j's phi and needs only j, CA(i) needs C(i), and N(i)
    // needs both C(i) and CA(i).
    if (!place(bf, rj.ptc, rj.ptca, rj.ptn, torad(rj.tor[2]), rj.leng[0], torad(rj.angl[1]),
               ri.ptc)) {
        limitedwarning("wrong front coordinates c %d %f %f %f\n", i, rj.tor[2], rj.leng[0], rj.angl[1]);
        ok = false;
    }
    if (!place(bf, rj.ptca, rj.ptn, ri.ptc, torad(rj.tor[1]), ri.leng[2], torad(rj.angl[0]),
               ri.ptca)) {
        limitedwarning("wrong front coordinates ca %d %f %f %f\n", i, rj.tor[1], ri.leng[2], rj.angl[0]);
        ok = false;
    }
    if (!place(bf, rj.ptn, ri.ptc, ri.ptca, torad(rj.tor[0]), ri.leng[1], torad(ri.angl[2]),
               ri.ptn)) {
        limitedwarning("wrong front coordinates n %d %f %f %f\n", i, rj.tor[0], ri.leng[1], ri.angl[2]);
        ok = false;
    }
    return ok;
}

}  // namespace

void ParseSeq::str2tor(point3f* pts, int n, int mode)
{
    if (!pts || n < 1) return;
    BasicFunc bf;
    // Mode 3 measures the full N, CA, C backbone, while modes 6 and 1 measure a CA trace with
    // different residue-0 defaults. Any other mode changes nothing.
    if (mode == 3) {
        measurefirst(bf, pts[0]);
        for (int i = 1; i < n; i++) measurenext(bf, pts[i - 1], pts[i]);
    } else if (mode == 6) {
        measurecatrace(bf, pts, n, catrace6);
    } else if (mode == 1) {
        measurecatrace(bf, pts, n, catrace1);
    }
}

void ParseSeq::str2torp(point3f* pts, int n, int from, int to)
{
    if (!pts || n < 1) return;
    // A negative start would read residue -1; an end past the chain is cut
    // to the last residue. A start past the end measures nothing more.
    if (from < 0) {
        std::printf("str2torp: residue %d outside chain of %d\n", from, n);
        return;
    }
    if (to > n - 1) to = n - 1;
    BasicFunc bf;
    int first = from;
    // A start of 0 or 1 both remeasure residue 0 first; when from exceeds the clipped end, the
    // loop measures nothing.
    if (from <= 1) {
        measurefirst(bf, pts[0]);
        first = 1;
    }
    for (int i = first; i <= to; i++) measurenext(bf, pts[i - 1], pts[i]);
}

bool ParseSeq::tor2str(point3f* pts, int n, int mode)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    if (mode == 6) return buildcatrace(bf, pts, n, catrace6);
    if (mode == 1) return buildcatrace(bf, pts, n, catrace1);
    // Modes other than 1, 3 and 6 return true without touching coordinates.
    if (mode != 3) return true;

    bool ok = true;
    firstframe(pts[0]);
    // The virtual previous-residue frame is used only when residue 0 carries both a nonnegative
    // psi and phi.
    if (pts[0].tor[0] >= 0 && pts[0].tor[2] >= 0) ok = virtualframe(bf, pts[0]);
    for (int i = 1; i < n; i++)
        if (!placenext(bf, pts[i - 1], pts[i], i, "")) ok = false;
    return ok;
}

bool ParseSeq::tor2strp(point3f* pts, int n, int start)
{
    if (!pts) return false;
    // Residue start-1 is the anchor, so start must be at least 1; a start
    // past the last residue rebuilds nothing.
    if (start < 1) {
        std::printf("tor2strp: start %d outside chain of %d\n", start, n);
        return false;
    }
    BasicFunc bf;
    bool ok = true;
    // Forward order is required because each residue is placed from residue i-1, which must
    // already hold coordinates.
    for (int i = start; i < n; i++)
        if (!placenext(bf, pts[i - 1], pts[i], i, "p")) ok = false;
    return ok;
}

bool ParseSeq::itor2str(point3f* pts, int n)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    point3f& last = pts[n - 1];
    if (last.leng[2] < 0) last.leng[2] = defleng[2];
    if (last.leng[1] < 0) last.leng[1] = defleng[1];
    if (last.angl[2] < 0) last.angl[2] = defangl[2];
    double a = torad(last.angl[2]);
    // The backward build mirrors tor2str: the last residue's C is at the origin, its CA is on +x
    // and its N is in the xy plane, and each earlier residue is then placed from its successor.
    setp(last.ptc, 0, 0, 0);
    setp(last.ptca, last.leng[2], 0, 0);
    setp(last.ptn, last.leng[2] - last.leng[1] * std::cos(a), last.leng[1] * std::sin(a), 0);
    bool ok = true;
    for (int i = n - 2; i >= 0; i--)
        if (!placeprev(bf, pts[i], pts[i + 1], i)) ok = false;
    return ok;
}

bool ParseSeq::itor2strp(point3f* pts, int n, int from, int to)
{
    if (!pts) return false;
    // A window reaching the last residue has no built successor to anchor on, so the whole chain
    // is rebuilt.
    if (to >= n - 1) return itor2str(pts, n);
    if (from < 0 || to < from) {
        if (from < 0) std::printf("itor2strp: residue %d outside chain of %d\n", from, n);
        // When from exceeds to, nothing is placed and true is returned; a negative start returns
        // false.
        return from >= 0;
    }
    BasicFunc bf;
    bool ok = true;
    // Residue to+1 serves as the anchor and keeps its coordinates.
    for (int i = to; i >= from; i--)
        if (!placeprev(bf, pts[i], pts[i + 1], i)) ok = false;
    return ok;
}

bool ParseSeq::calcclash(point3f* pts, int n)
{
    // The chain is rejected at the first CA pair at least two apart in sequence that lies closer
    // than 3.6, at the first CA lying within 3.6 of a later virtual-bond midpoint, or at any
    // virtual bond angle outside 65..145 degrees.
    if (!pts || n < 3) return true;
    const double cut = 3.6;
    for (int i = 0; i < n; i++)
        for (int j = i + 2; j < n; j++)
            if (dist(pts[i].ptca, pts[j].ptca) < cut) return false;
    // CA(i) against the midpoint of each later virtual bond CA(k)-CA(k+1).
    for (int i = 0; i < n; i++) {
        for (int k = i + 1; k <= n - 2; k++) {
            float mid[3];
            for (int c = 0; c < 3; c++)
                mid[c] = (float)(0.5 * ((double)pts[k].ptca[c] + pts[k + 1].ptca[c]));
            if (dist(pts[i].ptca, mid) < cut) return false;
        }
    }
    BasicFunc bf;
    int odd = 0;
    for (int i = 1; i <= n - 2; i++) {
        float a = angle3(bf, pts[i - 1].ptca, pts[i].ptca, pts[i + 1].ptca);
        // For example, an angle of 60 at CA(i) raises odd, and the chain is rejected.
        if (a < 65.0f || a > 145.0f) odd++;
    }
    return odd == 0;
}
