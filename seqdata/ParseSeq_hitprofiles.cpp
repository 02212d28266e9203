// Profiles from alignment hits.
//
// Residue index of an alignment column: qstart - 2 plus the letters 'A'..'Z'
// of qali up to and including the column, so the first query letter is
// residue qstart - 1 and a column with '-' in the query belongs to the
// residue last passed. Indices outside the query are never counted.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace {

// Only '-' counts as a gap, so every other character in qali or sali is treated as a residue by
// aligned and by the transition counts.
bool isgap(char c) { return c == '-'; }

// Appends the query as one more hit (or refreshes the one appended by an
// earlier build), so that it takes part like any hit.
void addqueryhit(ParseSeq& ps)
{
    const int n = ps.seqnum;
    if (ps.queryhit >= 0 && ps.queryhit < ps.numhit) {
        hitinfo& h = ps.hitlist[ps.queryhit];
        if (h.alen == n && h.qali && std::strncmp(h.qali, ps.seqdata, (size_t)n) == 0) return;
        delete[] h.qali;
        delete[] h.mali;
        delete[] h.sali;
        h.qali = h.mali = h.sali = nullptr;
    } else {
        hitinfo* grown = new hitinfo[(size_t)ps.numhit + 1]();
        if (ps.numhit) std::memcpy(grown, ps.hitlist, sizeof(hitinfo) * (size_t)ps.numhit);
        delete[] ps.hitlist;
        ps.hitlist = grown;
        ps.queryhit = ps.numhit++;
    }
    hitinfo& h = ps.hitlist[ps.queryhit];
    std::string seq(ps.seqdata, (size_t)n);
    h.qstart = h.sstart = 1;
    h.qend = h.send = n;
    h.alen = n;
    // With expect 1e-9 and identfrac 0.1, the query hit passes the buildweighted filter for any
    // ecut above 1e-9.
    h.expect = 1e-9;
    h.identfrac = 0.1f;
    h.qali = newstr(seq, n, '-');
    h.mali = newstr(seq, n, '-');
    h.sali = newstr(seq, n, '-');
}

// Residue index of every column of a hit (-1 outside the query of n).
std::vector<int> columnresidues(const hitinfo& h, int n)
{
    // For example, qstart 5 and qali "AB-C" give columns 4, 5, 5, 6. Lowercase query letters do
    // not advance the residue.
    std::vector<int> res((size_t)(h.alen > 0 ? h.alen : 0));
    int r = h.qstart - 2;
    for (int c = 0; c < h.alen; c++) {
        if (upperletter(h.qali[c])) r++;
        res[(size_t)c] = (r >= 0 && r < n) ? r : -1;
    }
    return res;
}

bool aligned(const hitinfo& h, int c) { return !isgap(h.qali[c]) && !isgap(h.sali[c]); }

// Types present in val[0..19] of a row.
int typesheld(const spdf& row)
{
    // Counts only the 20 letter slots; the gap count in val[20] never adds a type.
    int k = 0;
    for (int t = 0; t < 20; t++)
        if (row.val[t] > 0) k++;
    return k;
}

enum class countmode { plain, lettersonly, evalue };

// The shared weighted builder. Returns the profile divergence from the query.
double buildweighted(ParseSeq& ps, double ecut, countmode mode, bool transitions, bool perresidue)
{
    const int n = ps.seqnum;
    newprof(ps, n);
    for (int i = 0; i < n; i++) ps.prof[i].aa = ps.seqdata[i];
    if (transitions) newblapdf(ps, n);
    addqueryhit(ps);

    std::vector<int> use;
    for (int h = 0; h < ps.numhit; h++) {
        const hitinfo& hit = ps.hitlist[h];
        if (hit.expect < ecut && hit.identfrac < 0.98 && hit.qali && hit.sali && hit.alen > 0) use.push_back(h);
    }
    const int m = (int)use.size();
    std::vector<std::vector<int>> cols(use.size());
    std::vector<std::vector<char>> covered(use.size());
    for (size_t u = 0; u < use.size(); u++) {
        cols[u] = columnresidues(ps.hitlist[use[u]], n);
        covered[u].assign((size_t)n, 0);
        const hitinfo& hit = ps.hitlist[use[u]];
        for (int c = 0; c < hit.alen; c++)
            if (cols[u][(size_t)c] >= 0 && aligned(hit, c)) covered[u][(size_t)cols[u][(size_t)c]] = 1;
    }

    // Counts.
    for (size_t u = 0; u < use.size(); u++) {
        const hitinfo& hit = ps.hitlist[use[u]];
        double add = mode == countmode::evalue ? ps.expvalshift(hit.expect) : 1.0;
        for (int c = 0; c < hit.alen; c++) {
            int r = cols[u][(size_t)c];
            if (r >= 0 && aligned(hit, c)) ps.prof[r].val[residuetype(hit.sali[c])] += (float)add;
        }
        // For residues a hit leaves uncovered, plain and evalue modes add the hit's weight to the
        // gap count in val[20].
        if (mode != countmode::lettersonly)
            for (int r = 0; r < n; r++)
                if (!covered[u][(size_t)r]) ps.prof[r].val[20] += (float)add;
    }
    // In lettersonly mode, the gap count is the hits not showing a letter: with 10 hits and 7
    // letters, val[20] is 3.
    if (mode == countmode::lettersonly)
        for (int r = 0; r < n; r++) {
            double s = 0;
            for (int t = 0; t < 20; t++) s += ps.prof[r].val[t];
            ps.prof[r].val[20] = (float)(m - s);
        }

    std::vector<double> w(use.size(), 0.0);
    std::vector<double> rowweight((size_t)n, 0.0);
    // Per-residue mode normalises each row and keeps 1/sum as that row's transition weight. Counts
    // of 3 A and 1 L give 0.75 and 0.25 with weight 0.25. A row with no letters keeps zero weight.
    if (perresidue) {
        // Count profile: val[0..19] divided by their sum; transitions use 1/sum of the receiving row.
        for (int r = 0; r < n; r++) {
            double s = 0;
            for (int t = 0; t < 20; t++) s += ps.prof[r].val[t];
            if (s < 1e-7) continue;
            for (int t = 0; t < 20; t++) ps.prof[r].val[t] = (float)(ps.prof[r].val[t] / s);
            rowweight[(size_t)r] = 1.0 / s;
        }
    } else {
        // Position-based sequence weights; terms whose denominator vanishes are left out.
        double total = 0;
        for (size_t u = 0; u < use.size(); u++) {
            const hitinfo& hit = ps.hitlist[use[u]];
            double s = 0;
            for (int c = 0; c < hit.alen; c++) {
                int r = cols[u][(size_t)c];
                if (r < 0 || !aligned(hit, c)) continue;
                double d = typesheld(ps.prof[r]) * (double)ps.prof[r].val[residuetype(hit.sali[c])];
                if (d > 1e-7) s += 1.0 / d;
            }
            for (int r = 0; r < n; r++) {
                if (covered[u][(size_t)r]) continue;
                double d = typesheld(ps.prof[r]) * (double)ps.prof[r].val[20];
                if (d > 1e-7) s += 1.0 / d;
            }
            w[u] = s;
            total += s;
        }
        for (double& x : w) x = total > 1e-7 ? x / total : (m ? 1.0 / m : 0.0);

        // Counts are rebuilt from the weights alone and normalised again, so rows without letters
        // stay at zero.
        for (int r = 0; r < n; r++)
            for (int k = 0; k <= 20; k++) ps.prof[r].val[k] = 0;
        for (size_t u = 0; u < use.size(); u++) {
            const hitinfo& hit = ps.hitlist[use[u]];
            for (int c = 0; c < hit.alen; c++) {
                int r = cols[u][(size_t)c];
                if (r >= 0 && aligned(hit, c)) ps.prof[r].val[residuetype(hit.sali[c])] += (float)w[u];
            }
            for (int r = 0; r < n; r++)
                if (!covered[u][(size_t)r]) ps.prof[r].val[20] += (float)w[u];
        }
        for (int r = 0; r < n; r++) {
            double s = 0;
            for (int t = 0; t < 20; t++) s += ps.prof[r].val[t];
            if (s < 1e-7) continue;
            for (int t = 0; t < 20; t++) ps.prof[r].val[t] = (float)(ps.prof[r].val[t] / s);
        }
    }

    if (transitions) {
        blastpdf* b = ps.blapdf;
        for (size_t u = 0; u < use.size(); u++) {
            const hitinfo& hit = ps.hitlist[use[u]];
            const char* q = hit.qali;
            const char* s = hit.sali;
            const int L = hit.alen;
            // Rows where both query and subject hold letters feed val[0] to val[5]. val[0] is
            // letters followed by letters, val[1] letters followed by a query gap, val[2] letters
            // followed by a subject gap, val[3] and val[4] a subject gap followed by letters or by
            // another subject gap, and val[5] letters after a query gap. Apart from val[1] and
            // val[5], these go to row r + 1.
            auto wt = [&](int row) { return perresidue ? rowweight[(size_t)row] : w[u]; };
            for (int c = 0; c < L; c++) {
                int r = cols[u][(size_t)c];
                if (r < 0) continue;
                bool next = r + 1 < n;
                if (c < L - 1 && !isgap(q[c])) {
                    bool s0 = !isgap(s[c]), s1 = !isgap(s[c + 1]), q1 = !isgap(q[c + 1]);
                    if (s0 && s1 && q1 && next) b[r + 1].val[0] += (float)wt(r + 1);
                    if (s0 && s1 && !q1) b[r].val[1] += (float)wt(r);
                    if (s0 && q1 && !s1 && next) b[r + 1].val[2] += (float)wt(r + 1);
                    if (!s0 && s1 && q1 && next) b[r + 1].val[3] += (float)wt(r + 1);
                    if (!s0 && !s1 && q1 && next) b[r + 1].val[4] += (float)wt(r + 1);
                }
                if (c > 0 && !isgap(q[c]) && !isgap(s[c]) && !isgap(s[c - 1]) && isgap(q[c - 1]))
                    b[r].val[5] += (float)wt(r);
                // After a column with letters in both rows, a run of two or more query gaps adds
                // the weight to val[6..6+run-1], with run capped at 14. A run of 3 adds to val[6],
                // val[7] and val[8].
                if (c < L - 2 && !isgap(q[c]) && !isgap(s[c]) && isgap(q[c + 1]) && isgap(q[c + 2])) {
                    int run = 0;
                    while (c + 1 + run < L && isgap(q[c + 1 + run])) run++;
                    if (run > 14) run = 14;
                    for (int k = 0; k < run; k++) b[r].val[6 + k] += (float)wt(r);
                }
            }
        }
        if (n > 0) b[0].val[0] = 1.0f;
        // val[6] is then overwritten by val[0] + val[3] + val[5], the weight entering a column
        // with letters in both rows. Row 0 is seeded with val[0] = 1.
        for (int r = 0; r < n; r++) b[r].val[6] = b[r].val[0] + b[r].val[3] + b[r].val[5];
    }

    // The divergence is the root mean square of 1 minus each residue's frequency for its own
    // letter. Frequencies 1.0 and 0.5 give sqrt(0.25 / 2), about 0.354.
    double d = 0;
    for (int i = 0; i < n; i++) {
        double x = 1 - ps.prof[i].val[residuetype(ps.seqdata[i])];
        d += x * x;
    }
    return n > 0 ? std::sqrt(d / n) : 0.0;
}

bool haveseq(const ParseSeq& ps) { return ps.seqnum > 0 && ps.seqdata; }

}  // namespace

// Gives unweighted frequencies over the 26 slots 'A'..'Z'. The filter uses inclusive limits
// (expect <= evalcut, identfrac <= identcut), unlike buildweighted. Only uppercase subject letters
// count. Residues past the query print "wrong" and are skipped while the scan goes on. A residue
// with no counts gets 1/26 in every slot. Letters A, A, L, V give A 0.5.
void ParseSeq::calcspdf()
{
    const int n = seqdata ? seqnum : 0;
    newprof(*this, n);
    std::vector<int> count((size_t)n, 0);
    for (int h = 0; h < numhit; h++) {
        const hitinfo& hit = hitlist[h];
        if (!(hit.expect <= evalcut && hit.identfrac <= identcut && hit.alen >= 1) || !hit.qali || !hit.sali)
            continue;
        int r = hit.qstart - 2;
        for (int c = 0; c < hit.alen; c++) {
            if (upperletter(hit.qali[c])) r++;
            if (r >= n) {
                std::printf("wrong%d", r);
                continue;
            }
            if (r < 0) continue;
            char s = hit.sali[c];
            if (upperletter(s)) {
                prof[r].val[s - 'A'] += 1.0f;
                count[(size_t)r]++;
            }
        }
    }
    for (int i = 0; i < n; i++) {
        prof[i].aa = seqdata[i];
        int c = count[(size_t)i];
        for (int k = 0; k < 26; k++) prof[i].val[k] = c > 0 ? prof[i].val[k] / c : (float)(1.0 / 26);
    }
}

void ParseSeq::blast2prf(double ecut)
{
    if (!haveseq(*this)) return;
    // Builds letters-only counts with sequence weights and no transitions, and discards the
    // divergence.
    buildweighted(*this, ecut, countmode::lettersonly, false, false);
}

double ParseSeq::blast2prf2(const char*, double ecut)
{
    if (!haveseq(*this)) {
        std::printf("no seq\n");
        return -1.0;
    }
    // Returns -1 without a sequence. Otherwise it returns the divergence of the sequence-weighted
    // profile with transitions.
    return buildweighted(*this, ecut, countmode::plain, true, false);
}

double ParseSeq::blast2prf22(const char*, double ecut)
{
    if (!haveseq(*this)) {
        std::printf("no seq\n");
        return -1.0;
    }
    // Same as blast2prf2, but each residue is normalised by its own count instead of by sequence
    // weights.
    return buildweighted(*this, ecut, countmode::plain, true, true);
}

void ParseSeq::blast2prf3(const char*, double ecut)
{
    if (!haveseq(*this)) {
        std::printf("no seq\n");
        return;
    }
    // Each hit counts with expvalshift of its expect value instead of 1.
    buildweighted(*this, ecut, countmode::evalue, true, false);
}

// Unlike buildweighted, this keeps hits with identfrac >= cut and applies no expect test. The
// residue index starts at 0 whatever qstart is, and subject gaps in visited columns go to val[20].
// Each residue's aa takes the query letter of the last hit that reaches it. With no hits kept,
// every aa is 'X' and the profile stays zero.
void ParseSeq::struali2prf(int n, float cut)
{
    if (!hitlist || numhit < 1) return;
    if (n < 0) n = 0;
    newprof(*this, n);
    newblapdf(*this, n);
    for (int i = 0; i < n; i++) prof[i].aa = 'X';

    // Residue of each visited column: the running count of query letters
    // (columns with '-' in the query are skipped).
    std::vector<int> use;
    for (int h = 0; h < numhit; h++)
        if (hitlist[h].identfrac >= cut && hitlist[h].qali && hitlist[h].sali) use.push_back(h);
    auto residues = [&](const hitinfo& hit) {
        std::vector<int> res((size_t)(hit.alen > 0 ? hit.alen : 0), -1);
        int r = 0;
        for (int c = 0; c < hit.alen; c++) {
            if (isgap(hit.qali[c])) continue;
            res[(size_t)c] = r < n ? r : -1;
            r++;
        }
        return res;
    };
    auto addcounts = [&](const hitinfo& hit, const std::vector<int>& res, float add) {
        for (int c = 0; c < hit.alen; c++) {
            int r = res[(size_t)c];
            if (r < 0) continue;
            if (isgap(hit.sali[c]))
                prof[r].val[20] += add;
            else
                prof[r].val[residuetype(hit.sali[c])] += add;
            prof[r].aa = hit.qali[c];
        }
    };
    std::vector<std::vector<int>> cols;
    for (int h : use) {
        cols.push_back(residues(hitlist[h]));
        addcounts(hitlist[h], cols.back(), 1.0f);
    }
    const int m = (int)use.size();
    if (m == 0) return;

    std::vector<double> w((size_t)m, 0.0);
    double total = 0;
    for (int u = 0; u < m; u++) {
        const hitinfo& hit = hitlist[use[(size_t)u]];
        double s = 0;
        for (int c = 0; c < hit.alen; c++) {
            int r = cols[(size_t)u][(size_t)c];
            if (r < 0) continue;
            int t = isgap(hit.sali[c]) ? 20 : residuetype(hit.sali[c]);
            double d = typesheld(prof[r]) * (double)prof[r].val[t];
            if (d > 1e-7) s += 1.0 / d;
        }
        w[(size_t)u] = s;
        total += s;
    }
    // Weights here also cover columns with a subject gap, using the gap count, and they sum to 1.
    for (double& x : w) x = total > 1e-7 ? x / total : 1.0 / m;

    for (int r = 0; r < n; r++) {
        // val[21] keeps the unweighted gap count from before the reset.
        prof[r].val[21] = prof[r].val[20];
        for (int k = 0; k <= 20; k++) prof[r].val[k] = 0;
    }
    for (int u = 0; u < m; u++) {
        hitinfo& hit = hitlist[use[(size_t)u]];
        // expect is overwritten with m times the weight, so the hits average 1: four equal hits
        // each get 1.0.
        hit.expect = m * w[(size_t)u];
        addcounts(hit, cols[(size_t)u], (float)w[(size_t)u]);
    }
    for (int r = 0; r < n; r++) {
        double s = 0;
        for (int t = 0; t < 20; t++) s += prof[r].val[t];
        if (s < 1e-7) s = 1.0;
        for (int t = 0; t < 20; t++) prof[r].val[t] = (float)(prof[r].val[t] / s);
    }

    for (int u = 0; u < m; u++) {
        const hitinfo& hit = hitlist[use[(size_t)u]];
        const char* q = hit.qali;
        const char* s = hit.sali;
        const int L = hit.alen;
        const float wt = (float)w[(size_t)u];
        for (int c = 0; c < L; c++) {
            int r = cols[(size_t)u][(size_t)c];
            if (r < 0) continue;
            bool next = r + 1 < n;
            // Row 0 gets the first visited column's state: val[2] for a subject gap, val[3] for a
            // letter.
            if (r == 0) {
                if (isgap(s[c]))
                    blapdf[0].val[2] += wt;
                else
                    blapdf[0].val[3] += wt;
            }
            // r >= 0 already means q[c] is a letter, so the query-letter test that buildweighted
            // makes here is implied.
            if (c < L - 1) {
                bool s0 = !isgap(s[c]), s1 = !isgap(s[c + 1]), q1 = !isgap(q[c + 1]);
                if (s0 && s1 && q1 && next) blapdf[r + 1].val[0] += wt;
                if (s0 && s1 && !q1) blapdf[r].val[1] += wt;
                if (s0 && q1 && !s1 && next) blapdf[r + 1].val[2] += wt;
                if (!s0 && s1 && q1 && next) blapdf[r + 1].val[3] += wt;
                if (!s0 && !s1 && q1 && next) blapdf[r + 1].val[4] += wt;
            }
            if (c > 0 && !isgap(s[c]) && !isgap(s[c - 1]) && isgap(q[c - 1])) blapdf[r].val[5] += wt;
            if (next && c < L - 2 && !isgap(s[c]) && isgap(q[c + 1]) && isgap(q[c + 2])) {
                int run = 0;
                while (c + 1 + run < L && isgap(q[c + 1 + run])) run++;
                if (run > 14) run = 14;
                for (int k = 0; k < run; k++) blapdf[r].val[6 + k] += wt;
            }
        }
    }
    if (n > 0) blapdf[0].val[0] = 1.0f;
    for (int r = 0; r < n; r++) blapdf[r].val[6] = blapdf[r].val[0] + blapdf[r].val[3] + blapdf[r].val[5];
}

// For each j other than self, it reads prefix + self + "-" + j + ".alig": prefix "aln/", self 2
// and j 0 give "aln/2-0.alig". A missing file returns at once and leaves the counts unnormalised.
// Twenty lines are skipped before the query, mark and template rows.
void ParseSeq::calcstrufreq(int n, const char* seq, int count, const char* prefix, int self)
{
    if (n < 0) n = 0;
    const size_t seqlen = seq ? std::strlen(seq) : 0;
    newprof(*this, n);
    std::vector<int> counts((size_t)n, 0);
    for (int i = 0; i < n; i++) prof[i].aa = (size_t)i < seqlen ? seq[i] : '\0';
    BasicFunc bf;
    for (int j = 0; j < count; j++) {
        if (j == self) continue;
        std::string path = std::string(prefix ? prefix : "") + std::to_string(self) + "-" + std::to_string(j) + ".alig";
        fileptr fp = openfile(path, "rt");
        if (!fp) {
            std::printf("can not find alig file %s\n", path.c_str());
            return;
        }
        std::string line, qrow, mark, trow;
        for (int k = 0; k < 20; k++) readline(fp.get(), line);
        readline(fp.get(), qrow);
        readline(fp.get(), mark);
        readline(fp.get(), trow);
        int i = 0;
        for (int c = 0; c < (int)qrow.size() && c < 4999 && i < n; c++) {
            if (!upperletter(qrow[(size_t)c])) continue;
            char mk = colchar(mark, c);
            int t = bf.aminoid(colchar(trow, c) ? colchar(trow, c) : ' ');
            // Each uppercase query column advances residue i. A ':' mark adds 3 to the template
            // letter's type and '.' adds 1; other marks add nothing.
            if (mk == ':') {
                prof[i].val[t] += 3.0f;
                counts[(size_t)i] += 3;
            } else if (mk == '.') {
                prof[i].val[t] += 1.0f;
                counts[(size_t)i] += 1;
            }
            i++;
        }
    }
    for (int i = 0; i < n; i++) {
        int c = counts[(size_t)i];
        // A residue with no counts takes the blosumn row of its own type, capped at 20. Otherwise
        // it is divided by its total: ':' at A plus '.' at L gives A 0.75 and L 0.25.
        if (c == 0) {
            int a = bf.aminoid(prof[i].aa ? prof[i].aa : ' ');
            if (a > 20) a = 20;
            for (int k = 0; k < 20; k++) prof[i].val[k] = (float)blosumn[a][k];
        } else {
            for (int k = 0; k < 26; k++) prof[i].val[k] /= c;
        }
    }
}
