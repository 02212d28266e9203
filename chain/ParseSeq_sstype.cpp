// Secondary structure of a model: smoothing of the working letters, coil
// weights, segments of equal letters and the neutral predicted structure.

#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"

namespace {

// 'H' and 'E' stay, anything else is coil.
inline char sscode(char c) { return (c == 'H' || c == 'E') ? c : 'C'; }

// Coil weight: 2.0 on a coil residue and on the residue just before one.
void coilweights(const std::vector<char>& s, double* w)
{
    int n = (int)s.size();
    for (int i = 0; i < n; i++)
        w[i] = (s[i] == 'C' || (i + 1 < n && s[i + 1] == 'C')) ? 2.0 : 0.0;
}

// Replaces the segment list by the records of `segs`.
void setsegments(sseseg*& list, int& num, const std::vector<sseseg>& segs)
{
    delete[] list;
    list = nullptr;
    num = (int)segs.size();
    if (num > 0) {
        list = new sseseg[num];
        for (int i = 0; i < num; i++) list[i] = segs[i];
    }
}

sseseg makeseg(int start, int end, char ss)
{
    sseseg g;
    g.start = start;
    g.end = end;
    g.ss = ss;
    return g;
}

}  // namespace

void ParseSeq::calcstype(point3f* pts, int n)
{
    if (!pts || n < 1) return;
    if (!coilwt || numcoilwt < n) {
        delete[] coilwt;
        coilwt = new double[n];
        // coilwtini keeps numcoilwt entries: grow it with its values kept.
        if (coilwtini) {
            double* ini = new double[n]();
            for (int k = 0; k < numcoilwt && k < n; k++) ini[k] = coilwtini[k];
            delete[] coilwtini;
            coilwtini = ini;
        }
        numcoilwt = n;
    }
    std::vector<char> s(n);
    for (int i = 0; i < n; i++) s[i] = sscode(pts[i].stype);

    // A lone helix residue joins a helix two places ahead (looking forward
    // first) or behind, or becomes coil.
    int i = 0;
    while (i < n) {
        int j = i + 1;
        while (j < n && s[j] == s[i]) j++;
        if (j - i == 1 && s[i] == 'H') {
            if (i + 2 < n && s[i + 2] == 'H') {
                s[i + 1] = 'H';
            } else if (i >= 2 && s[i - 2] == 'H') {
                s[i - 1] = 'H';
                i -= 2;
            } else {
                s[i] = 'C';
            }
            continue;
        }
        i = j;
    }
    coilweights(s, coilwt);
    for (int k = 0; k < n; k++) pts[k].stype = s[k];
}

void ParseSeq::calcdispos(point3f* pts, double* weights, int n)
{
    if (!pts || n < 1) return;
    std::vector<char> s(n);
    for (int i = 0; i < n; i++) s[i] = sscode(pts[i].stype);
    // Fill single-residue gaps between equal letters.
    for (int i = 2; i < n; i++)
        if (s[i - 2] == s[i] && s[i - 1] != s[i]) s[i - 1] = s[i];
    // Walk the runs from the start: a run of one residue takes the letter of
    // the next residue (the last residue that of the one before it). Runs are
    // found from each run's own first residue forward, so a residue changed
    // here does not lengthen the run after it.
    for (int i = 0; i < n && n > 1;) {
        int j = i + 1;
        while (j < n && s[j] == s[i]) j++;
        if (j - i == 1) s[i] = i < n - 1 ? s[i + 1] : s[i - 1];
        i = j;
    }
    if (weights) coilweights(s, weights);
    for (int k = 0; k < n; k++) pts[k].stype = s[k];
}

int ParseSeq::genesse(point3f* pts, int n)
{
    std::vector<sseseg> segs;
    for (int i = 0; pts && i < n;) {
        int j = i + 1;
        while (j < n && pts[j].sshb == pts[i].sshb) j++;
        segs.push_back(makeseg(i, j - 1, pts[i].sshb));
        i = j;
    }
    setsegments(sselist, numsse, segs);
    return 1;
}

int ParseSeq::mergesse(point3f* pts, int n)
{
    if (!sspred) return 0;
    int m = n < numsspred ? n : numsspred;
    for (int i = 0; pts && i < m; i++)
        if (pts[i].sshb != 'C') sspred[i].ss = pts[i].sshb;
    std::vector<sseseg> segs;
    for (int i = 0; i < numsspred;) {
        int j = i + 1;
        while (j < numsspred && sspred[j].ss == sspred[i].ss) j++;
        // Long coil runs are cut into 50-residue segments until at most 99 remain.
        if (sspred[i].ss == 'C' && j - i > 99) {
            segs.push_back(makeseg(i, i + 49, 'C'));
            i += 50;
            continue;
        }
        segs.push_back(makeseg(i, j - 1, sspred[i].ss));
        i = j;
    }
    setsegments(sselist, numsse, segs);
    return 1;
}

void ParseSeq::emptyss2(const char* sequence, int n)
{
    if (n < 0) n = 0;
    delete[] sspred;
    sspred = n > 0 ? new ssef[n] : nullptr;
    numsspred = n;
    // Letters stop at the sequence's terminating NUL; later records get 0.
    bool ended = sequence == nullptr;
    for (int i = 0; i < n; i++) {
        if (!ended && sequence[i] == '\0') ended = true;
        sspred[i].aa = ended ? 0 : sequence[i];
        sspred[i].ss = 'C';
        sspred[i].unused[0] = sspred[i].unused[1] = 0;
        sspred[i].pc = 1.0f;
        sspred[i].ph = 0.0f;
        sspred[i].pe = 0.0f;
    }
    delete[] coilwt;
    delete[] coilwtini;
    coilwt = n > 0 ? new double[n] : nullptr;
    coilwtini = n > 0 ? new double[n] : nullptr;
    numcoilwt = n;
    numcoilwtini = n;
    for (int i = 0; i < n; i++) {
        coilwt[i] = i < n - 1 ? (double)sspred[i].pc + sspred[i + 1].pc : 0.0;
        coilwtini[i] = coilwt[i];
    }
}

paainfo* ParseSeq::emptypaa(int n)
{
    delete[] paa;
    paa = nullptr;
    numpaa = 0;
    if (n <= 0) return nullptr;
    size_t count = (size_t)n * (size_t)n;
    paa = new paainfo[count]();
    numpaa = n;
    return paa;
}
