// Main-chain atom completion: carbonyl O, amide H, CB, side-chain centroid,
// residue centre (and the alpha H of one variant) from N, CA, C and the
// torsion triples. Also the full-atom twin of the working completion.

#include <cstdint>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "chain/chainbuild.h"
#include "core/CommonPara.h"
#include "core/warnlimit.h"

using namespace chainbuild;

namespace {

inline float* atsg(point3f& p) { return p.ptsg; }
inline float* atcen(point3f& p) { return p.ptcen; }
inline float* atsg(residueatoms& r) { return r.ptsg; }
inline float* atcen(residueatoms& r) { return r.ptcen; }

// Residue type of a letter for the placement tables: above 19 counts as 19.
inline int tabletype(int aa) { return aa > 19 ? 19 : aa; }

// BasicFunc::aminoid of every char, looked up once: the completion asks for
// the type of every residue several times per evaluation.
int residuetype(char c)
{
    static const struct table {
        int8_t id[256];
        table()
        {
            BasicFunc bf;
            for (int k = 0; k < 256; k++) id[k] = static_cast<int8_t>(bf.aminoid(static_cast<char>(k)));
        }
    } types;
    return types.id[static_cast<unsigned char>(c)];
}

// O, amide H and CB of every residue. Glycine's CB sits on its CA.
template <typename R>
bool placeohcb(BasicFunc& bf, R* pts, int n)
{
    bool ok = true;
    for (int i = 1; i < n; i++) {
        placeo(bf, atn(pts[i]), atca(pts[i - 1]), atc(pts[i - 1]), ato(pts[i - 1]));
        if (!placeh(bf, atc(pts[i - 1]), atca(pts[i]), atn(pts[i]), ath(pts[i]))) {
            limitedwarning("wrong front coordinates d %d\n", i);
            ok = false;
        }
    }
    R& last = pts[n - 1];
    if (!placeoterm(bf, atn(last), atca(last), atc(last), ato(last))) {
        limitedwarning("wrong front coordinates o %d\n", n);
        ok = false;
    }
    if (!placehfirst(bf, atc(pts[0]), atca(pts[0]), atn(pts[0]), ath(pts[0]))) {
        limitedwarning("wrong front coordinates %d\n", 0);
        ok = false;
    }
    for (int i = 0; i < n; i++) {
        R& r = pts[i];
        int aa = tabletype(residuetype(r.aaa));
        if (!place(bf, atn(r), atc(r), atca(r), torad(cbsta[aa][2]), cbsta[aa][0], cbsta[aa][1],
                   atcb(r))) {
            limitedwarning("wrong front coordinates cb2 %d\n", i);
            ok = false;
        }
        if (r.aaa == 'G') copyp(atcb(r), atca(r));
    }
    return ok;
}

// 5-degree bin of a torsion for the centroid tables; -1 outside 0..71.
// Truncation toward zero puts (-5, 0) into bin 0; 360 and above, unset
// (negative) values and NaN have no bin.
inline int sgbin(float t)
{
    if (!(t > -5.0f && t < 360.0f)) return -1;
    int b = (int)(t / 5.0f);
    return b <= 71 ? b : -1;
}

// Side-chain centroid of residue i: binned table when the residue has a
// successor and both bins exist, else the fixed table `avg`.
template <typename R>
bool placecentroid(BasicFunc& bf, R* pts, int n, int i, int aa, double**** sgpos,
                   const double (*avg)[3])
{
    R& r = pts[i];
    if (sgpos && i < n - 1) {
        int b1 = sgbin(r.tor[2]);
        int b2 = b1 >= 0 ? sgbin(pts[i + 1].tor[0]) : -1;
        if (b1 >= 0 && b2 >= 0) {
            if (!place(bf, atn(r), atc(r), atca(r), sgpos[2][aa][b1][b2], sgpos[0][aa][b1][b2],
                       sgpos[1][aa][b1][b2], atsg(r))) {
                limitedwarning("wrong front coordinates full sg %d\n", i);
                return false;
            }
            return true;
        }
    }
    if (!place(bf, atn(r), atc(r), atca(r), torad(avg[aa][2]), avg[aa][0], avg[aa][1], atsg(r))) {
        limitedwarning("wrong front coordinates sg %d\n", i);
        return false;
    }
    return true;
}

// Residue centre (N + CA + C + O + w SG) / (w + 4), summed in extended precision.
template <typename R>
void centre(R& r, int w)
{
    const float* n = atn(r);
    const float* ca = atca(r);
    const float* c = atc(r);
    const float* o = ato(r);
    const float* sg = atsg(r);
    for (int k = 0; k < 3; k++) {
        long double s = (long double)n[k] + ca[k] + c[k] + o[k] + (long double)w * sg[k];
        atcen(r)[k] = (float)(s / (w + 4));
    }
}

template <typename R>
bool completesg(BasicFunc& bf, R* pts, int n, double**** sgpos)
{
    bool ok = placeohcb(bf, pts, n);
    for (int i = 0; i < n; i++) {
        R& r = pts[i];
        if (r.aaa == 'G') {
            copyp(atsg(r), atca(r));
            continue;
        }
        int aa = tabletype(residuetype(r.aaa));
        if (!placecentroid(bf, pts, n, i, aa, sgpos, sglatavg)) ok = false;
    }
    for (int i = 0; i < n; i++) centre(pts[i], sgatomnum[residuetype(pts[i].aaa)]);
    return ok;
}

// completesg for the residues flagged in redo, phase by phase in the same
// order, so that the messages of failed placements come in the same order.
bool completesgsel(BasicFunc& bf, point3f* pts, int n, double**** sgpos, const unsigned char* redo,
                   bool* clean)
{
    bool ok = true;
    bool oclean = true;
    for (int i = 1; i < n; i++) {
        if (redo[i - 1] && !placeo(bf, atn(pts[i]), atca(pts[i - 1]), atc(pts[i - 1]), ato(pts[i - 1])))
            oclean = false;
        if (redo[i] && !placeh(bf, atc(pts[i - 1]), atca(pts[i]), atn(pts[i]), ath(pts[i]))) {
            limitedwarning("wrong front coordinates d %d\n", i);
            ok = false;
        }
    }
    point3f& last = pts[n - 1];
    if (redo[n - 1] && !placeoterm(bf, atn(last), atca(last), atc(last), ato(last))) {
        limitedwarning("wrong front coordinates o %d\n", n);
        ok = false;
    }
    if (redo[0] && !placehfirst(bf, atc(pts[0]), atca(pts[0]), atn(pts[0]), ath(pts[0]))) {
        limitedwarning("wrong front coordinates %d\n", 0);
        ok = false;
    }
    for (int i = 0; i < n; i++) {
        if (!redo[i]) continue;
        point3f& r = pts[i];
        int aa = tabletype(residuetype(r.aaa));
        if (!place(bf, atn(r), atc(r), atca(r), torad(cbsta[aa][2]), cbsta[aa][0], cbsta[aa][1],
                   atcb(r))) {
            limitedwarning("wrong front coordinates cb2 %d\n", i);
            ok = false;
        }
        if (r.aaa == 'G') copyp(atcb(r), atca(r));
    }
    for (int i = 0; i < n; i++) {
        if (!redo[i]) continue;
        point3f& r = pts[i];
        if (r.aaa == 'G') {
            copyp(atsg(r), atca(r));
            continue;
        }
        int aa = tabletype(residuetype(r.aaa));
        if (!placecentroid(bf, pts, n, i, aa, sgpos, sglatavg)) ok = false;
    }
    for (int i = 0; i < n; i++)
        if (redo[i]) centre(pts[i], sgatomnum[residuetype(pts[i].aaa)]);
    *clean = ok && oclean;
    return ok;
}

}  // namespace

bool ParseSeq::tor2strsg(point3f* pts, int n, double**** sgpos)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    return completesg(bf, pts, n, sgpos);
}

bool ParseSeq::tor2strsgsel(point3f* pts, int n, double**** sgpos, const unsigned char* redo,
                            bool* clean)
{
    *clean = true;
    if (!pts || n < 1) return true;
    BasicFunc bf;
    return completesgsel(bf, pts, n, sgpos, redo, clean);
}

bool ParseSeq::tor2strsg(point3f* pts, int n)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    return placeohcb(bf, pts, n);
}

bool ParseSeq::tor2strsg2(point3f* pts, int n, double**** sgpos)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    bool ok = placeohcb(bf, pts, n);
    for (int i = 0; i < n; i++) {
        point3f& r = pts[i];
        if (r.aaa == 'G' || r.aaa == 'A') {
            copyp(r.ptsg, r.ptca);
            continue;
        }
        int aa = tabletype(residuetype(r.aaa));
        if (!placecentroid(bf, pts, n, i, aa, sgpos, sglatavg2)) ok = false;
    }
    for (int i = 0; i < n; i++) {
        point3f& r = pts[i];
        int aa = residuetype(r.aaa);
        int w = sgatomnum[aa];
        for (int k = 0; k < 3; k++) {
            long double s = (long double)r.ptn[k] + r.ptca[k] + r.ptc[k] + r.pto[k];
            if (aa != 5) s += (long double)r.ptcb[k] + (long double)(w - 1) * r.ptsg[k];
            r.ptcen[k] = (float)(s / (w + 4));
        }
    }
    return ok;
}

bool ParseSeq::tor2stroh(point3f* pts, int n)
{
    if (!pts || n < 1) return true;
    BasicFunc bf;
    bool ok = placeohcb(bf, pts, n);
    for (int i = 0; i < n; i++) {
        point3f& r = pts[i];
        if (!place(bf, r.ptn, r.ptc, r.ptca, 4.196536, 1.0505, 1.8988309, r.ptha)) {
            limitedwarning("wrong front coordinates f %d\n", i);
            ok = false;
        }
    }
    return ok;
}

bool ParseSeq::tor2strsg(residueatoms* r, int n, double**** sgpos)
{
    if (!r || n < 1) return true;
    BasicFunc bf;
    return completesg(bf, r, n, sgpos);
}
