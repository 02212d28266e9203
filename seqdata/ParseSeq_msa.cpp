// Multiple alignments written from structure hits: the query (hit 0's query
// row) with every template whose TM-score reaches the cut.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace {

// Makes hit 0's query letters the object's sequence and returns the
// selected hits: TM-score at least cut and not exactly 1.0 (the query
// aligned with itself).
std::vector<int> selecthits(ParseSeq& ps, float cut)
{
    if (!ps.seqdata) ps.seqdata = new char[ParseSeq::seqcap]();
    int n = 0;
    const hitinfo& h0 = ps.hitlist[0];
    for (int c = 0; c < h0.alen && h0.qali && n < ParseSeq::seqcap - 1; c++)
        if (h0.qali[c] != '-') ps.seqdata[n++] = h0.qali[c];
    ps.seqdata[n] = '\0';
    ps.seqnum = n;
    std::vector<int> sel;
    for (int h = 0; h < ps.numhit; h++) {
        const hitinfo& hit = ps.hitlist[h];
        if (hit.identfrac >= cut && hit.identfrac != 1.0f && hit.qali && hit.sali) sel.push_back(h);
    }
    return sel;
}

std::string label(const hitinfo& h)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s-%5.3f", h.name, h.identfrac);
    char out[180];
    std::snprintf(out, sizeof out, "%-14s", buf);
    return out;
}

// Column of every query residue in a hit's query row (walking from its
// first non-'-' column); -1 for residues the row does not reach.
std::vector<int> residuecolumns(const hitinfo& h, int n)
{
    std::vector<int> col((size_t)n, -1);
    int k = 0;
    for (int c = 0; c < h.alen && k < n; c++)
        if (h.qali[c] != '-') col[(size_t)k++] = c;
    return col;
}

}  // namespace

void ParseSeq::struali2msa(float cut, const char* path)
{
    if (!hitlist || numhit < 1) return;
    std::vector<int> sel = selecthits(*this, cut);
    const int n = seqnum;
    std::vector<std::vector<int>> cols;
    for (int h : sel) cols.push_back(residuecolumns(hitlist[h], n));

    // Span of every gap between residues k and k+1: the longest over the hits.
    std::vector<int> span((size_t)(n > 1 ? n - 1 : 0), 1);
    for (size_t u = 0; u < sel.size(); u++)
        for (int k = 0; k + 1 < n; k++) {
            int a = cols[u][(size_t)k], b = cols[u][(size_t)k + 1];
            if (a >= 0 && b >= 0 && b - a > span[(size_t)k]) span[(size_t)k] = b - a;
        }

    std::string qrow;
    for (int k = 0; k < n; k++) {
        qrow.push_back(seqdata[k]);
        if (k + 1 < n) qrow.append((size_t)(span[(size_t)k] - 1), '-');
    }

    fileptr fp = openfile(path, "wt");
    if (!fp) {
        std::printf("cannot write alignment file %s\n", path);
        return;
    }
    std::fprintf(fp.get(), "selfA%-9d", (int)sel.size() + 1);
    std::fprintf(fp.get(), "%s\n", qrow.c_str());
    for (size_t u = 0; u < sel.size(); u++) {
        const hitinfo& h = hitlist[sel[u]];
        std::string row;
        if (n > 0) {
            int c0 = cols[u][0];
            row.push_back(c0 >= 0 ? h.sali[c0] : '-');
        }
        for (int k = 0; k + 1 < n; k++) {
            int a = cols[u][(size_t)k], b = cols[u][(size_t)k + 1];
            int d = (a >= 0 && b >= 0) ? b - a : 1;
            // Shorter inserts are padded on their left.
            row.append((size_t)(span[(size_t)k] - d), '-');
            if (a >= 0 && b >= 0)
                row.append(h.sali + a + 1, (size_t)d);
            else
                row.push_back('-');
        }
        std::fprintf(fp.get(), "%s%s\n", label(h).c_str(), row.c_str());
    }
}

void ParseSeq::struali2msa2(float cut, const char* path)
{
    if (!hitlist || numhit < 1) return;
    std::vector<int> sel = selecthits(*this, cut);
    fileptr fp = openfile(path, "wt");
    if (!fp) {
        std::printf("cannot write alignment file %s\n", path);
        return;
    }
    std::fprintf(fp.get(), "selfA%-9d%s\n", (int)sel.size(), seqdata);
    for (int h : sel) {
        const hitinfo& hit = hitlist[h];
        std::string row;
        for (int c = 0; c < hit.alen; c++)
            if (hit.qali[c] != '-') row.push_back(hit.sali[c]);
        std::fprintf(fp.get(), "%s%s\n", label(hit).c_str(), row.c_str());
    }
}
