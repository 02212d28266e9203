// Profile arithmetic and statistics: row merges, effective number of residue
// types and entropy of a hit list or a profile, E-value weights, the inverse
// harmonic sum and the thinning of residue-pair statistics.

#include <cmath>
#include <cstdio>
#include <vector>

#include "chain/ParseSeq.h"
#include "seqdata/seqhelpers.h"

namespace {

// Counts of the hits with E-value below 0.001 and identity below 0.98 into
// ps.prof (n fresh rows): val[t] per aligned subject letter, val[20] per gap
// under a query letter, val[21] per covered column. Returns the hits used.
int countcolumns(ParseSeq& ps, int n)
{
    newprof(ps, n);
    int used = 0;
    for (int h = 0; h < ps.numhit; h++) {
        const hitinfo& hit = ps.hitlist[h];
        if (!(hit.expect < 0.001 && hit.identfrac < 0.98) || !hit.qali || !hit.sali) continue;
        used++;
        int r = hit.qstart - 2;
        for (int c = 0; c < hit.alen; c++) {
            char q = hit.qali[c], s = hit.sali[c];
            if (upperletter(q)) r++;
            if (r < 0 || r >= n || q == '-') continue;
            spdf& row = ps.prof[r];
            if (s == '-') {
                row.val[20] += 1;
                row.val[21] += 1;
            } else {
                row.val[residuetype(s)] += 1;
                row.val[21] += 1;
            }
        }
    }
    return used;
}

// Counts the hits into n fresh rows (countcolumns) and runs add(row, sum) on
// each row covered by at least half of the used hits, in order; used and
// the number of those rows come back with the sum.
template <class Add>
double coveredsum(ParseSeq& ps, int n, int& used, int& covered, Add add)
{
    used = countcolumns(ps, n);
    double sum = 0;
    covered = 0;
    for (int i = 0; i < n; i++) {
        if (ps.prof[i].val[21] < used * 0.5) continue;
        add(ps.prof[i], sum);
        covered++;
    }
    return sum;
}

// True when the profile and transition rows can be read together; false
// with the value to return in early: -1 without rows or with fewer
// transition rows than profile rows (one line), 0 for an empty profile.
bool blaprousable(const ParseSeq& ps, double& early)
{
    if (!ps.prof || !ps.blapdf) {
        early = -1.0;
        return false;
    }
    if (ps.profnum < 1) {
        early = 0.0;
        return false;
    }
    if (ps.blapdfnum < ps.profnum) {
        std::printf("profile rows %d and transition rows %d differ\n", ps.profnum, ps.blapdfnum);
        early = -1.0;
        return false;
    }
    return true;
}

// a = wa * a + wb * b over the 20 residue columns of n rows, rounded to
// float after each step.
template <class Row>
void mergerows(Row* a, const Row* b, int n, double wa, double wb)
{
    if (!a || !b) return;
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 20; k++) {
            float t = (float)(wa * a[i].val[k]);
            a[i].val[k] = (float)(t + wb * b[i].val[k]);
        }
}

}  // namespace

void ParseSeq::mergeprof(spdf* a, spdf* b, int n, double w)
{
    mergerows(a, b, n, w, 1 - w);
}

void ParseSeq::mergeprof(spdf* a, spdf* b, int n, double wa, double wb)
{
    mergerows(a, b, n, wa, wb);
}

void ParseSeq::mergeprob(blastpdf* a, blastpdf* b, int n, double w)
{
    mergerows(a, b, n, w, 1 - w);
}

void ParseSeq::mergeprob(blastpdf* a, blastpdf* b, int n, double wa, double wb)
{
    mergerows(a, b, n, wa, wb);
}

void ParseSeq::avgprof(spdf* a, spdf* b, double w)
{
    if (!a || !b) return;
    for (int i = 0; i < profnum; i++)
        for (int k = 0; k < 20; k++) {
            float t = (float)(a[i].val[k] + w * b[i].val[k]);
            a[i].val[k] = (float)(t / (1 + w));
        }
}

double ParseSeq::calcneff(int n)
{
    if (!hitlist || numhit < 1) {
        std::printf("neff %6.3f\n", 0.0);
        return 0.0;
    }
    if (n < 0) n = 0;
    int used = 0, covered = 0;
    double sum = coveredsum(*this, n, used, covered, [](spdf& row, double& acc) {
        for (int k = 0; k <= 20; k++)
            if (row.val[k] > 0) acc += 1;
    });
    double res = 0.0;
    if (covered == 0)
        covered = 1;
    else
        res = sum / covered;
    std::printf("neff %6.3f numuse %6d numhit %6d effcol %6d seqlen %6d\n", res, used, numhit, covered, n);
    return res;
}

double ParseSeq::calcentro(int n)
{
    if (!hitlist || numhit < 1) {
        std::printf("entro %6.3f\n", 0.0);
        return 1.0;
    }
    if (n < 0) n = 0;
    int used = 0, covered = 0;
    double sum = coveredsum(*this, n, used, covered, [](spdf& row, double& acc) {
        for (int k = 0; k <= 20; k++)
            if (row.val[k] > 0) {
                double p = row.val[k] / row.val[21];
                row.val[k] = (float)p;
                acc -= p * std::log(p);
            }
    });
    double res = 1.0;
    if (covered == 0)
        covered = 1;
    else
        res = std::exp(sum / covered);
    std::printf("entro %6.3f numuse %6d numhit %6d effcol %6d seqlen %6d\n", res, used, numhit, covered, n);
    return res;
}

double ParseSeq::calcneffblapro()
{
    double early = 0.0;
    if (!blaprousable(*this, early)) return early;
    double sum = 0;
    int used = 0;
    for (int i = 0; i < profnum; i++) {
        int x = 1 - blapdf[i].val[6] > 1e-7 ? 1 : 0;
        for (int k = 0; k < 20; k++)
            if (prof[i].val[k] > 1e-7) x++;
        prof[i].val[25] = (float)x;
        if (blapdf[i].val[6] >= 0.5) {
            sum += x;
            used++;
        }
    }
    return used ? sum / used : 0.0;
}

double ParseSeq::calcentroblapro()
{
    double early = 0.0;
    if (!blaprousable(*this, early)) return early;
    double sum = 0;
    int used = 0;
    for (int i = 0; i < profnum; i++) {
        if (blapdf[i].val[6] < 0.5) continue;
        double h = 0;
        for (int k = 0; k < 20; k++) {
            double v = prof[i].val[k];
            h -= v * std::log(v > 1e-7 ? v : 1e-7);
        }
        sum += h;
        used++;
    }
    return used ? sum / used : 0.0;
}

double ParseSeq::expvalshift(double e)
{
    static const double below[11] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1.0};
    static const double weight[11] = {1.0, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55, 0.5};
    for (int i = 0; i < 11; i++)
        if (e < below[i]) return weight[i];
    return 0.0;
}

int ParseSeq::findind(double x)
{
    double s = 0;
    for (int k = 1; k < 200; k++) {
        s += 1.0 / k;
        if (s >= x) return k - 1;
    }
    return 199;
}

void ParseSeq::filterpaa(int n, int mincount)
{
    if (!paa || n < 1) return;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            paainfo& p = paa[(size_t)i * n + j];
            if (!p.flag) continue;
            if (j - i <= 5 || p.count < mincount) p.flag = 0;
        }
}
