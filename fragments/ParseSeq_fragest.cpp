// Estimates from fragment libraries, pair statistics and CA traces:
// secondary-structure votes per residue, integer fragment weights from their
// scores, a filter and recount of pair records, and CA clashes of a trace.

#include <climits>
#include <cmath>
#include <cstdio>

#include "chain/ParseSeq.h"

// Builds one vote record per residue from the 200 fragments of each window in slot l-1: entry
// lib[r * l + k][p] is residue k of fragment r in window p, and it votes for query residue p + k.
// Modes 1 and 3 weight fragment r by 200 - r, so fragment 0 counts 200 and fragment 199 counts 1;
// modes 0 and 2 count each fragment once.
void ParseSeq::calcestpara3(int n, int l, int mode)
{
    if (mode < 0 || mode > 3) {
        std::printf("calcestpara3: mode %d outside 0..3\n", mode);
        return;
    }
    if (n < 1 || l < 1 || l > 20) {
        std::printf("calcestpara3: length %d outside 1..20 or no residues\n", l);
        return;
    }
    if (!fragslotok(l - 1, l, 200, n, "calcestpara3")) return;
    delete[] estpara;
    estpara = new estparainfo[n]();
    numestpara = n;
    point3f** lib = fraglib[l - 1];
    auto weight = [mode](int r) { return (mode == 0 || mode == 2) ? 1 : 200 - r; };
    // 'C' maps to class 0 and 'H' to class 1. Every other letter, 'E' included, maps to class 2.
    auto sclass = [](char c) { return c == 'C' ? 0 : (c == 'H' ? 1 : 2); };
    int k0 = 0, k1 = l - 1;
    // In modes 2 and 3 only the centre residue of each fragment votes. For l = 9 both k0 and k1
    // are 4; for l = 8 they are 3 and 4, so both middle residues vote.
    if (mode >= 2) {
        k0 = (l - 1) / 2;
        k1 = l / 2;
    }
    for (int p = 0; p + l <= n; p++)
        for (int r = 0; r < 200; r++)
            for (int k = k0; k <= k1; k++)
                estpara[p + k].votes[sclass(lib[r * l + k][p].stype)] += weight(r);
    // For l = 9, residues 0..3 take their votes from window 0, and residues n-4..n-1 take theirs
    // from window n-9 with k = 5..8.
    if (mode >= 2 && n - l >= 0) {
        // Chain ends: the residues no centre reaches vote with the first and
        // last windows.
        for (int r = 0; r < 200; r++) {
            for (int k = 0; k < (l - 1) / 2; k++)
                estpara[k].votes[sclass(lib[r * l + k][0].stype)] += weight(r);
            for (int k = l / 2 + 1; k < l; k++)
                estpara[n - l + k].votes[sclass(lib[r * l + k][n - l].stype)] += weight(r);
        }
    }
    for (int i = 0; i < n; i++) {
        estparainfo& e = estpara[i];
        double t = (double)e.votes[0] + e.votes[1] + e.votes[2];
        if (t > 0) {
            for (int c = 0; c < 3; c++) e.prob[c] = (float)(e.votes[c] / t);
            // Ties go to 'C' first, then 'H', then 'E'.
            if (e.prob[0] >= e.prob[1] && e.prob[0] >= e.prob[2])
                e.ss = 'C';
            else if (e.prob[1] >= e.prob[0] && e.prob[1] >= e.prob[2])
                e.ss = 'H';
            else
                e.ss = 'E';
        } else {
            // A residue with no votes reads as coil.
            e.prob[0] = 0.9999f;
            e.prob[1] = e.prob[2] = 0.0f;
            e.ss = 'C';
        }
    }
}

// Works per window on the first residue record of each fragment. d is the score of the last
// fragment minus the score of fragment f; it is kept in ptsg[1], then divided by the population
// spread and truncated into hbpart[0]. Scores 1, 2, 3 give d = 2, 1, 0 and sd ≈ 0.816, so the
// weights are 2, 1 and 0.
void ParseSeq::calcfragwt(int n, int l, int nf)
{
    if (l < 1 || l > 20 || !fraglib[l - 1] || n - l + 1 < 1 || nf < 1) return;
    if (!fragslotok(l - 1, l, nf, n, "calcfragwt")) return;
    point3f** lib = fraglib[l - 1];
    for (int p = 0; p + l <= n; p++) {
        double last = lib[(nf - 1) * l][p].ptsg[0];
        double sum = 0.0, sum2 = 0.0;
        for (int f = 0; f < nf; f++) {
            point3f& r = lib[f * l][p];
            double d = last - r.ptsg[0];
            r.ptsg[1] = (float)d;
            sum += d;
            sum2 += d * d;
        }
        double mean = sum / nf;
        double var = sum2 / nf - mean * mean;
        if (var < 0.0) var = 0.0;   // rounding can make it slightly negative
        double sd = std::sqrt(var);
        // When all scores are equal every d is 0, and this floor keeps the weights at 0 instead of
        // dividing by zero.
        if (sd < 1e-7) sd = 1e-7;
        for (int f = 0; f < nf; f++) {
            point3f& r = lib[f * l][p];
            double w = r.ptsg[1] / sd;
            // The value is clamped first, because converting an out-of-range double to int is
            // undefined.
            if (w > INT_MAX) w = INT_MAX;
            if (w < INT_MIN) w = INT_MIN;
            r.hbpart[0] = (int)w;
        }
    }
}

// Returns how many flagged records survive and have a column-minus-row separation in [smin, smax].
// A record is unflagged when its count is below 2 or its mean exceeds dmax.
int ParseSeq::filtpaa(int n, double dmax, int mode, int smin, int smax)
{
    if (!paa) return 0;
    if (!paaok(n, "filtpaa")) return 0;
    int kept = 0;
    for (int k = 0; k < n * n; k++) {
        paainfo& r = paa[k];
        if (!r.flag) continue;
        if (r.count < 2 || r.mean > dmax) {
            r.flag = 0;
            continue;
        }
        // Mode 0 leaves the counts of histogram bins 16 and 17 out.
        r.mode = mode == 0 ? r.count - r.hist[16] - r.hist[17] : r.count;
        // k is row * n + column, so for n = 100 and k = 512 the row is 5, the column is 12 and sep
        // is 7.
        int sep = (k % n) - (k / n);
        if (sep >= smin && sep <= smax) kept++;
    }
    return kept;
}

// Counts CA pairs at least two residues apart that are closer than 3.6 A. It also counts CAs
// closer than 3.0 A to the midpoint of a later CA-CA bond. Squared distances are compared, so no
// square root is needed.
int ParseSeq::calcaclash(const point3f* chain, int n)
{
    if (!chain || n < 1) return 0;
    auto dist2 = [](const float* a, const double* b) {
        double s = 0.0;
        for (int k = 0; k < 3; k++) {
            double d = a[k] - b[k];
            s += d * d;
        }
        return s;
    };
    int count = 0;
    for (int i = 0; i < n; i++)
        for (int j = i + 2; j < n; j++) {
            // The CA is copied to doubles to match the helper's second parameter.
            double b[3] = {chain[j].ptca[0], chain[j].ptca[1], chain[j].ptca[2]};
            if (dist2(chain[i].ptca, b) < 3.6 * 3.6) count++;
        }
    // Later virtual bonds measured at their midpoints.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j <= n - 2; j++) {
            double m[3];
            for (int k = 0; k < 3; k++)
                m[k] = 0.5 * ((double)chain[j].ptca[k] + chain[j + 1].ptca[k]);
            if (dist2(chain[i].ptca, m) < 3.0 * 3.0) count++;
        }
    return count;
}
