// Main-chain Monte Carlo moves that move atoms in space: rigid rotation of a
// segment about its flanking CA-CA axis (rot), rotation of one CA with
// re-seated peptide planes (rub), shift of a segment's backbone by one residue
// (sft), rigid translation of a segment (tra), random displacement of a short
// window followed by local repair (lmp), displacement of one atom (pos) and
// extension of a helix by one residue (hel). They share the frame of the
// internal-coordinate moves: trial copy, saved term slots, greedy acceptance.
// After moving N, CA, C they re-measure the internal coordinates of the
// touched window; the rigid moves then rebuild the chain from them.

#include "engine/Quendral.h"
#include "engine/segmentpick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/CommonPara.h"
#include "core/Random.h"
#include "core/warnlimit.h"

namespace {

constexpr double pi = 3.141592653589793;
// Degrees to radians, as degrees x pi / 180.
double radians(double deg) { return deg * pi / 180; }
// Ideal N-CA-C angle, degrees; the rigid moves keep it within 10 degrees.
constexpr double idealnca = 111.008;

// Rotation by angle a (radians) about the unit axis (x, y, z), row-major.
void axisrotation(const point3d& axis, double a, double* r) {
    double x = axis.x, y = axis.y, z = axis.z;
    double c = std::cos(a), s = std::sin(a);
    r[0] = x * x + (1 - x * x) * c;
    r[1] = x * y * (1 - c) - z * s;
    r[2] = x * z * (1 - c) + y * s;
    r[3] = x * y * (1 - c) + z * s;
    r[4] = y * y + (1 - y * y) * c;
    r[5] = y * z * (1 - c) - x * s;
    r[6] = x * z * (1 - c) - y * s;
    r[7] = y * z * (1 - c) + x * s;
    r[8] = z * z + (1 - z * z) * c;
}

// out = pivot + R (p - pivot), rounded to float.
void rotateatom(const double* r, const point3d& pivot, const float* p, float* out) {
    double x = p[0] - pivot.x, y = p[1] - pivot.y, z = p[2] - pivot.z;
    float nx = (float)(pivot.x + (r[0] * x + r[1] * y + r[2] * z));
    float ny = (float)(pivot.y + (r[3] * x + r[4] * y + r[5] * z));
    float nz = (float)(pivot.z + (r[6] * x + r[7] * y + r[8] * z));
    out[0] = nx;
    out[1] = ny;
    out[2] = nz;
}

void rotateatom(const double* r, const point3d& pivot, float* p) { rotateatom(r, pivot, p, p); }

void addvector(float* p, const point3d& v) {
    p[0] = (float)(p[0] + v.x);
    p[1] = (float)(p[1] + v.y);
    p[2] = (float)(p[2] + v.z);
}

point3d topoint(BasicFunc& bf, const float* p) { return bf.setv(p[0], p[1], p[2]); }

// Unit axis from CA(a) to CA(b).
point3d caaxis(BasicFunc& bf, const point3f* m, int a, int b) {
    return bf.unit(bf.minu(topoint(bf, m[b].ptca), topoint(bf, m[a].ptca)));
}

bool nearideal(float angle) { return std::fabs(angle - idealnca) <= 10; }

// The maximal run of residues around i that carry residue i's H-bond letter.
sseseg letterrun(const point3f* m, int n, int i) {
    sseseg r = {i, i, m[i].sshb};
    while (r.start > 0 && m[r.start - 1].sshb == r.ss) r.start--;
    while (r.end < n - 1 && m[r.end + 1].sshb == r.ss) r.end++;
    return r;
}

// Ideal helix phi and psi of a residue type, degrees.
float helixphi(int aa) { return (float)(2 * torideal[0][aa][0] + 1); }
float helixpsi(int aa) { return (float)(2 * torideal[0][aa][1] + 1); }

}  // namespace

// ---- rigid rotation of a segment (kinds 9 and 10) ----

int Quendral::movementrot(point3f* model, int n, double ecur, double* enew) {
    int start = 0, end = 0, len = 0;
    int c9 = termnum[29];
    if (c9 > 0 && Random() < (double)c9 / n + 0.1) {
        double side = Random();
        int p = bf.posinarray(termval[9].data(), n, Random());
        len = (int)(20 * Random());
        if (side >= 0.5) {
            end = p;
            start = p - (len - 1);
        } else {
            start = p + 1;
            end = p + len;
        }
        start = std::max(start, 1);
        end = std::min(end, n - 2);
    } else if (termnum[30] > 0 && Random() < 0.7) {
        int p = bf.posinarray(termval[10].data(), n, Random());
        len = (int)(20 * Random());
        start = p - (len - 1) / 2;
        end = start + len - 1;
        start = std::max(start, 1);
        end = std::min(end, n - 2);
    } else {
        // A one-residue chain has no segment with two flanking residues.
        if (n < 2) return giveup(msrot);
        do {
            len = (int)(20 * Random());
            start = (int)(Random() * (n - (len - 1) - 2)) + 1;
            end = start + len - 1;
        } while (start < 1 || end > n - 2);
    }
    // The axis runs from CA(start-1) to CA(end+1); when both ends are the
    // same residue there is no axis.
    if (end + 1 <= start - 1) return giveup(msrot);
    begintrial(model, n);
    point3f* t = trialmc.data();
    double a = radians(180 * Random() - 90);
    point3d axis = caaxis(bf, t, start - 1, end + 1);
    point3d pivot = topoint(bf, t[start - 1].ptca);
    double r[9];
    axisrotation(axis, a, r);
    for (int k = start; k <= end; k++) {
        rotateatom(r, pivot, t[k].ptca);
        rotateatom(r, pivot, t[k].ptn);
        rotateatom(r, pivot, t[k].ptc);
    }
    rotateatom(r, pivot, t[start - 1].ptc);
    rotateatom(r, pivot, t[end + 1].ptn);
    ps.str2torp(t, n, start - 1, std::min(end + 2, n - 1));
    if (!nearideal(t[start - 1].angl[2]) || !nearideal(t[end + 1].angl[2])) return giveup(msrot);
    if (!keeplinks(model, n)) return giveup(msrot);
    rebuildfrom(n, start - 1, 2, "mid");
    return endtrial(model, n, ecur, enew, msrot);
}

// ---- rotation of one CA about its neighbours' CA-CA axis (kind 10) ----

int Quendral::movementrub(point3f* model, int n, double ecur, double* enew) {
    int p = 0;
    if (termnum[30] > 0 && Random() < 0.7) {
        // A chain of fewer than three residues has no CA between two others.
        if (n < 3) return giveup(msrub);
        p = bf.posinarray(termval[10].data(), n, Random());
        p = std::min(std::max(p, 1), n - 2);
    } else {
        if (n < 3) return giveup(msrub);
        do {
            p = (int)(Random() * (n - 2)) + 1;
        } while (p < 1 || p > n - 2);
        double u = Random();
        char s = model[p].sshb;
        if (s != 'C' && model[p - 1].sshb == s && model[p + 1].sshb == s && u > 0.1)
            return giveup(msrub);
    }
    begintrial(model, n);
    point3f* t = trialmc.data();
    double a = radians(180 * Random() - 90);
    point3d axis = caaxis(bf, t, p - 1, p + 1);
    point3d pivot = topoint(bf, t[p - 1].ptca);
    double r[9];
    axisrotation(axis, a, r);
    rotateatom(r, pivot, t[p].ptca);
    rotateatom(r, pivot, t[p].ptn);
    rotateatom(r, pivot, t[p].ptc);
    rotateatom(r, pivot, t[p - 1].ptc);
    rotateatom(r, pivot, t[p + 1].ptn);
    // Re-seat the peptide planes on both sides of the moved CA: turn C(k-1)
    // and N(k) about CA(k-1)-CA(k) to the 5-degree step closest to where they
    // were before the move.
    for (int k = p; k <= p + 1; k++) {
        point3d ax = caaxis(bf, t, k - 1, k);
        point3d piv = topoint(bf, t[k - 1].ptca);
        float bestc[3] = {t[k - 1].ptc[0], t[k - 1].ptc[1], t[k - 1].ptc[2]};
        float bestn[3] = {t[k].ptn[0], t[k].ptn[1], t[k].ptn[2]};
        double best = 1e8;
        for (int step = 0; step < 72; step++) {
            double rr[9];
            axisrotation(ax, radians(step * 5), rr);
            float c[3], nn[3];
            rotateatom(rr, piv, t[k - 1].ptc, c);
            rotateatom(rr, piv, t[k].ptn, nn);
            double sum = 0;
            for (int d = 0; d < 3; d++) {
                double dc = (double)c[d] - model[k - 1].ptc[d];
                double dn = (double)nn[d] - model[k].ptn[d];
                sum += dc * dc + dn * dn;
            }
            if (sum < best) {
                best = sum;
                std::copy(c, c + 3, bestc);
                std::copy(nn, nn + 3, bestn);
            }
        }
        std::copy(bestc, bestc + 3, t[k - 1].ptc);
        std::copy(bestn, bestn + 3, t[k].ptn);
    }
    ps.str2torp(t, n, p - 1, std::min(p + 2, n - 1));
    if (!nearideal(t[p - 1].angl[2]) || !nearideal(t[p].angl[2]) || !nearideal(t[p + 1].angl[2]))
        return giveup(msrub);
    if (!keeplinks(model, n)) return giveup(msrub);
    rebuildfrom(n, p - 1, 2, "rub");
    return endtrial(model, n, ecur, enew, msrub);
}

// ---- shift and translation of a segment (kind 8) ----

bool Quendral::pickshiftsegment(point3f* model, int n, int* start, int* end) {
    int s = 0, e = 0;
    int c = termnum[28];
    if (c >= 1 && Random() < (double)c / n + 0.1) {
        double side = Random();
        int p = bf.posinarray(termval[8].data(), n, Random());
        int len = (int)(20 * Random());
        if (!segmentbeside(p, side, len, n, &s, &e)) return false;
    } else if (!coilsegment(model, n, &s, &e)) {
        return false;
    }
    // Both ends sit in coil; a segment whose ends touch a helix or strand
    // moves only one time in ten.
    double u = Random();
    if (!coilends(model, s, e) && u > 0.1) return false;
    if (s < 3 || e > n - 4) return false;
    *start = s;
    *end = e;
    return true;
}

int Quendral::closeseams(point3f* model, int n, double ecur, double* enew, int start, int end) {
    point3f* t = trialmc.data();
    bool left = mcfragsweepLMP2(t, n, start - 2, start + 2);
    bool right = mcfragsweepLMP2(t, n, end - 1, end + 3);
    if (!left || !right) return giveup(mssft);
    ps.str2torp(t, n, start - 2, std::min(start + 2, n - 1));
    ps.str2torp(t, n, end - 1, std::min(end + 3, n - 1));
    if (!keeplinks(model, n)) return giveup(mssft);
    rebuildfrom(n, start - 2, 2, "sft");
    return endtrial(model, n, ecur, enew, mssft);
}

int Quendral::movementsft(point3f* model, int n, double ecur, double* enew) {
    int start = 0, end = 0;
    if (!pickshiftsegment(model, n, &start, &end)) return giveup(mssft);
    begintrial(model, n);
    point3f* t = trialmc.data();
    if (Random() < 0.5) {
        // The segment's backbone moves one residue toward the C-terminus.
        for (int k = end; k >= start; k--) {
            std::copy(t[k - 1].ptn, t[k - 1].ptn + 3, t[k].ptn);
            std::copy(t[k - 1].ptca, t[k - 1].ptca + 3, t[k].ptca);
            std::copy(t[k - 1].ptc, t[k - 1].ptc + 3, t[k].ptc);
        }
    } else {
        for (int k = start; k <= end; k++) {
            std::copy(t[k + 1].ptn, t[k + 1].ptn + 3, t[k].ptn);
            std::copy(t[k + 1].ptca, t[k + 1].ptca + 3, t[k].ptca);
            std::copy(t[k + 1].ptc, t[k + 1].ptc + 3, t[k].ptc);
        }
    }
    return closeseams(model, n, ecur, enew, start, end);
}

int Quendral::movementtra(point3f* model, int n, double ecur, double* enew) {
    int start = 0, end = 0;
    if (!pickshiftsegment(model, n, &start, &end)) return giveup(mssft);
    begintrial(model, n);
    point3f* t = trialmc.data();
    // Length uniform below a radius drawn in [0.05, 5.0) angstroms.
    point3d v = bf.ranv(4.95 * Random() + 0.05);
    for (int k = start; k <= end; k++) {
        addvector(t[k].ptn, v);
        addvector(t[k].ptca, v);
        addvector(t[k].ptc, v);
    }
    return closeseams(model, n, ecur, enew, start, end);
}

// ---- random displacement of a short window, then local repair (kind 8) ----

int Quendral::movementlmp(point3f* model, int n, double ecur, double* enew) {
    int w = (int)(6 * Random()) + 2;
    int start = 0, end = 0, count = 0;
    int c = termnum[28];
    if (c >= 1 && Random() < (double)c / n + 0.1) {
        int p = bf.posinarray(termval[8].data(), n, Random());
        start = p - w / 2;
        end = start + w;
        start = std::max(start, 1);
        end = std::min(end, n - 2);
        count = end - start;
        if (count <= 1) return giveup(mslmp);
    } else {
        // The window needs w residues after residue 0.
        if (n <= w + 1) return giveup(mslmp);
        start = (int)(Random() * (n - w - 1)) + 1;
        count = w;
        end = start + count;
    }
    begintrial(model, n);
    point3f* t = trialmc.data();
    for (int k = start; k < end; k++) {
        addvector(t[k].ptca, bf.ranv(1.25 * Random() + 0.25));
        addvector(t[k].ptn, bf.ranv(1.25 * Random() + 0.25));
        addvector(t[k].ptc, bf.ranv(1.25 * Random() + 0.25));
    }
    if (!repairwindow(t, start, end, std::min(200 * count, 1000))) return giveup(mslmp);
    ps.str2torp(t, n, start, std::min(end + 2, n - 1));
    if (!keeplinks(model, n)) return giveup(mslmp);
    return endtrial(model, n, ecur, enew, mslmp);
}

// ---- displacement of one backbone atom (kind 8) ----

int Quendral::movementpos(point3f* model, int n, double ecur, double* enew) {
    int p = 0;
    int branch = pickresidue(model, n, 8, 1, &p);
    if (branch == 0) return giveup(mspos);
    if (branch == 1 && (p < 0 || p >= n)) {
        std::printf("fatal error %d pos\n", p);
        return giveup(mspos);
    }
    if (p == 0) return giveup(mspos);
    begintrial(model, n);
    point3f* t = trialmc.data();
    int atom = (int)(3 * Random());
    float* x = atom == 0 ? t[p].ptn : atom == 1 ? t[p].ptca : t[p].ptc;
    addvector(x, bf.ranv(0.2));
    ps.str2torp(t, n, p, std::min(p + 1, n - 1));
    if (!keeplinks(model, n)) return giveup(mspos);
    return endtrial(model, n, ecur, enew, mspos);
}

// ---- extension of a helix by one residue ----

int Quendral::movementhel(point3f* model, int n, double ecur, double* enew) {
    // The chain splits into maximal runs of one H-bond letter; one helix run
    // is drawn among them. The runs are walked in place (no segment list is
    // built, so the step allocates nothing).
    int nhelix = 0;
    for (int i = 0; i < n; i = letterrun(model, n, i).end + 1)
        if (model[i].sshb == 'H') nhelix++;
    if (nhelix == 0) return giveup(mshel);
    int m = (int)(Random() * nhelix);
    sseseg seg = {0, 0, 'C'};
    for (int i = 0, seen = 0; i < n; i = seg.end + 1) {
        seg = letterrun(model, n, i);
        if (seg.ss != 'H') continue;
        if (seen == m) break;
        seen++;
    }
    bool cterm = Random() >= 0.5;
    if (cterm && seg.end == n - 1) return giveup(mshel);
    if (!cterm && seg.start == 0) return giveup(mshel);
    begintrial(model, n);
    point3f* t = trialmc.data();
    if (cterm) {
        int j = seg.end + 1;
        // The coil run after the helix bounds the repair window.
        int e = -1;
        if (j < n && model[j].sshb == 'C') e = letterrun(model, n, j).end;
        if (e == n - 1) e = n - 2;
        t[j].tor[2] = helixphi(t[j].aaind);
        t[j].tor[1] = iscis(j) ? 0 : 180;
        t[j].tor[0] = helixpsi(t[j - 1].aaind);
        point3f& a = t[j - 1];
        point3f& b = t[j];
        if (!bf.tor2pos22(a.ptn[0], a.ptn[1], a.ptn[2], a.ptca[0], a.ptca[1], a.ptca[2], a.ptc[0],
                          a.ptc[1], a.ptc[2], (float)radians(b.tor[0]), b.leng[0],
                          (float)radians(b.angl[0]), &b.ptn[0], &b.ptn[1], &b.ptn[2]))
            limitedwarning("wrong %d for n\n", j);
        if (!bf.tor2pos22(a.ptca[0], a.ptca[1], a.ptca[2], a.ptc[0], a.ptc[1], a.ptc[2], b.ptn[0],
                          b.ptn[1], b.ptn[2], (float)radians(b.tor[1]), b.leng[1],
                          (float)radians(b.angl[1]), &b.ptca[0], &b.ptca[1], &b.ptca[2]))
            limitedwarning("wrong %d for ca\n", j);
        if (!bf.tor2pos22(a.ptc[0], a.ptc[1], a.ptc[2], b.ptn[0], b.ptn[1], b.ptn[2], b.ptca[0],
                          b.ptca[1], b.ptca[2], (float)radians(b.tor[2]), b.leng[2],
                          (float)radians(b.angl[2]), &b.ptc[0], &b.ptc[1], &b.ptc[2]))
            limitedwarning("wrong %d for c\n", j);
        if (j == n - 1) {
            ps.str2torp(t, n, n - 2, n - 1);
        } else if (j == n - 2) {
            ps.str2torp(t, n, n - 3, n - 1);
        } else {
            int last;
            if (e >= 0) {
                int d = e - j;
                if (d > 2) d = (int)(Random() * d);
                last = j + d;
            } else {
                last = std::min(n - 2, j + 3);
            }
            // A failed repair is ignored: the trial is scored as it stands.
            mcfragsweepLMP2(t, n, j + 1, last + 1);
            ps.str2torp(t, n, j, last + 1);
        }
    } else {
        int j = seg.start - 1;
        // The coil run before the helix bounds the repair window.
        int b0 = -1;
        if (model[j].sshb == 'C') b0 = letterrun(model, n, j).start;
        t[j + 1].tor[2] = helixphi(t[j + 1].aaind);
        t[j + 1].tor[1] = iscis(j + 1) ? 0 : 180;
        t[j + 1].tor[0] = helixpsi(t[j].aaind);
        point3f& a = t[j];
        point3f& b = t[j + 1];
        if (!bf.tor2pos22(b.ptc[0], b.ptc[1], b.ptc[2], b.ptca[0], b.ptca[1], b.ptca[2], b.ptn[0],
                          b.ptn[1], b.ptn[2], (float)radians(b.tor[2]), b.leng[0],
                          (float)radians(b.angl[1]), &a.ptc[0], &a.ptc[1], &a.ptc[2]))
            limitedwarning("wrong %d back c\n", j);
        if (!bf.tor2pos22(b.ptca[0], b.ptca[1], b.ptca[2], b.ptn[0], b.ptn[1], b.ptn[2], a.ptc[0],
                          a.ptc[1], a.ptc[2], (float)radians(b.tor[1]), a.leng[2],
                          (float)radians(b.angl[0]), &a.ptca[0], &a.ptca[1], &a.ptca[2]))
            limitedwarning("wrong %d back ca\n", j);
        if (!bf.tor2pos22(b.ptn[0], b.ptn[1], b.ptn[2], a.ptc[0], a.ptc[1], a.ptc[2], a.ptca[0],
                          a.ptca[1], a.ptca[2], (float)radians(b.tor[0]), a.leng[1],
                          (float)radians(a.angl[2]), &a.ptn[0], &a.ptn[1], &a.ptn[2]))
            limitedwarning("wrong %d back n\n", j);
        if (j == 0) {
            ps.str2torp(t, n, 0, 1);
        } else if (j == 1) {
            ps.str2torp(t, n, 0, 2);
        } else {
            int s;
            if (b0 >= 0) {
                int d = j - b0;
                if (d > 2) d = (int)(Random() * d);
                s = j - d;
            } else {
                s = j - 3;
            }
            if (s < 1) s = 1;
            // A failed repair is ignored: the trial is scored as it stands.
            mcfragsweepLMP2(t, n, s, j);
            ps.str2torp(t, n, s - 1, j);
        }
    }
    if (!keeplinks(model, n)) return giveup(mshel);
    return endtrial(model, n, ecur, enew, mshel);
}
