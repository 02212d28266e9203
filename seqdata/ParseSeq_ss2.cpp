// Predicted secondary structure: ss2 files, their operations, and the
// segments and coil weights built from a prediction or a DSSP assignment.

#include <cstdio>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/fileio.h"
#include "seqdata/seqlines.h"

namespace {

// Parses the rows of an ss2 file (after its two header lines) into recs:
// from column 5 "%c %c %f %f %f", or, for the segment builders (aaless),
// from column 7 "%c %f %f %f". At most limit rows (all when limit < 0).
// Lines after the last row that parses (blank lines, a trailer) end the
// rows. A line that does not parse with a row after it would move every
// later residue up by one: then nothing is taken, one line names the file
// and the line, and the result is false.
bool ss2rows(const std::vector<std::string>& lines, bool aaless, int limit, const char* path,
             std::vector<ssef>& recs)
{
    recs.clear();
    size_t bad = 0;  // first line that did not parse (0: none yet)
    for (size_t k = 2; k < lines.size(); k++) {
        if (limit >= 0 && (int)recs.size() >= limit) break;
        ssef r{};
        bool ok = aaless ? scanat(lines[k], 7, "%c %f %f %f", &r.ss, &r.pc, &r.ph, &r.pe) == 4
                         : scanat(lines[k], 5, "%c %c %f %f %f", &r.aa, &r.ss, &r.pc, &r.ph,
                                  &r.pe) == 5;
        if (!ok) {
            if (!bad) bad = k;
            continue;
        }
        if (bad) {
            std::printf("ss2 file %s: line %zu is not a row, the residues after it would shift\n", path,
                        bad + 1);
            recs.clear();
            return false;
        }
        recs.push_back(r);
    }
    return true;
}

// Segment rules over letters s[0..n-1] (n >= 3). probs: the residues'
// records for the confidence test of a two-residue run (null: the DSSP form,
// which compares no probabilities and has no 100-residue coil limit).
std::vector<sseseg> segmentrules(const std::vector<char>& s, const ssef* probs)
{
    const int n = (int)s.size();
    std::vector<sseseg> segs;
    BasicFunc bf;
    auto push = [&segs](int a, int b, char c) { segs.push_back(sseseg{a, b, c}); };
    auto conf = [&](int i) {
        double m;
        bf.maxinthree((double)probs[i].pc, (double)probs[i].ph, (double)probs[i].pe, &m);
        return m;
    };
    int i = 0;
    while (i < n) {
        int j = i + 1;
        while (j < n && s[j] == s[i]) j++;
        const int len = j - i;
        if (probs && len >= 100 && s[i] == 'C') {
            push(i, i + 49, 'C');
            i += 50;
        } else if (len >= 3) {
            push(i, j - 1, s[i]);
            i = j;
        } else if (len == 2) {
            if (i == 0) {
                push(0, j, s[i]);
                i = j + 1;
            } else if (j == n) {
                sseseg& prev = segs.back();
                if (prev.end - prev.start == 2) {
                    prev.end = n - 1;
                } else {
                    prev.end -= 1;
                    push(i - 1, n - 1, s[i]);
                }
                break;
            } else {
                sseseg& prev = segs.back();
                bool take = prev.end - prev.start >= 3 && (!probs || conf(j) > conf(i - 1));
                if (take) {
                    prev.end -= 1;
                    push(i - 1, j - 1, s[i]);
                    i = j;
                } else {
                    push(i, j, s[i]);
                    i = j + 1;
                }
            }
        } else if (i > 0) {
            segs.back().end = i;
            i = j;
        } else {
            int k = s[1] == s[2] ? 1 : 2;
            while (k < n - 1 && s[k] == s[k + 1]) k++;
            push(0, k, s[k]);
            i = k + 1;
        }
    }
    return segs;
}

void installsegments(sseseg*& list, int& num, const std::vector<sseseg>& segs)
{
    delete[] list;
    list = nullptr;
    num = (int)segs.size();
    if (num > 0) {
        list = new sseseg[num]();
        for (int k = 0; k < num; k++) list[k] = segs[k];
    }
}

const char* segmentsneed = "secondary-structure segments need at least 3 residues, got %d\n";

// The first n rows of a prediction file (n below 0 taken as 0); false, with
// one line, when the file cannot be read, a line among the rows does not
// parse, or rows are missing.
bool predictionrows(const char* path, int& n, std::vector<ssef>& recs)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load ss2 file %s\n", path);
        return false;
    }
    if (n < 0) n = 0;
    if (!ss2rows(lines, false, n, path, recs)) return false;
    if ((int)recs.size() < n) {
        std::printf("ss2 file %s holds %d rows, %d expected\n", path, (int)recs.size(), n);
        return false;
    }
    return true;
}

// The first n rows of an ss2 file for the segment builders; false, with one
// line, when the file cannot be read, n is below least, a line among the
// rows does not parse, or rows are missing.
bool segmentrows(const char* path, int n, int least, std::vector<ssef>& recs)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("cannot open ss2 file %s\n", path);
        return false;
    }
    if (n < least) {
        std::printf(segmentsneed, n);
        return false;
    }
    if (!ss2rows(lines, true, n, path, recs)) return false;
    if ((int)recs.size() < n) {
        std::printf("ss2 file %s holds %d rows, %d expected\n", path, (int)recs.size(), n);
        return false;
    }
    return true;
}

// Coil weights of n residues after the segments are installed: +2 at the end
// of each segment but the last, none on the last residue; the result is also
// the initial copy.
void segmentcoilwt(ParseSeq& ps, int n)
{
    for (int k = 0; k + 1 < ps.numsse; k++) ps.coilwt[ps.sselist[k].end] += 2.0;
    ps.coilwt[n - 1] = 0.0;
    for (int i = 0; i < n; i++) ps.coilwtini[i] = ps.coilwt[i];
}

}  // namespace

void ParseSeq::setsspred(const ssef* recs, int n)
{
    delete[] sspred;
    sspred = nullptr;
    numsspred = n > 0 ? n : 0;
    if (numsspred > 0) {
        sspred = new ssef[numsspred]();
        for (int k = 0; k < numsspred; k++) sspred[k] = recs[k];
    }
}

void ParseSeq::buildcoilwt(int n)
{
    if (n < 0) n = 0;
    delete[] coilwt;
    delete[] coilwtini;
    coilwt = n > 0 ? new double[n]() : nullptr;
    coilwtini = n > 0 ? new double[n]() : nullptr;
    numcoilwt = n;
    numcoilwtini = n;
    auto pc = [this](int i) { return i < numsspred ? (double)sspred[i].pc : 0.0; };
    for (int i = 0; i + 1 < n; i++) coilwt[i] = pc(i) + pc(i + 1);
    if (n > 0) coilwt[n - 1] = 0.0;
    for (int i = 0; i < n; i++) coilwtini[i] = coilwt[i];
}

int ParseSeq::loadss2(const char* path)
{
    if (!loadss22(path)) return 0;
    buildcoilwt(numsspred);
    return 1;
}

int ParseSeq::loadss22(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load ss2 file %s\n", path);
        return 0;
    }
    std::vector<ssef> recs;
    if (!ss2rows(lines, false, -1, path, recs)) return 0;
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2(int n, const char* path)
{
    std::vector<ssef> recs;
    if (!predictionrows(path, n, recs)) return 0;
    setsspred(recs.data(), n);
    buildcoilwt(n < seqnum ? n : seqnum);
    return 1;
}

int ParseSeq::loadss22(const char* path, ssef* out, int n)
{
    std::vector<ssef> recs;
    if (!predictionrows(path, n, recs)) return 0;
    for (int k = 0; k < n; k++) out[k] = recs[k];
    return 1;
}

int ParseSeq::writess2(const char* path)
{
    fileptr fp = openfile(path ? path : "", "w");
    if (!fp) {
        std::printf("Error when write ss2 file %s\n", path);
        return 0;
    }
    std::fprintf(fp.get(), "# PSIPRED VFORMAT (DSSP2ss by Penvik)\n\n");
    for (int i = 0; i < numsspred; i++) {
        const ssef& r = sspred[i];
        // A NUL letter would end the row for every reader: written as X (and
        // a missing state as C) so that the file reads back.
        std::fprintf(fp.get(), "%4d %c %c %7.3f%7.3f%7.3f\n", i + 1, r.aa ? r.aa : 'X',
                     r.ss ? r.ss : 'C', r.pc, r.ph, r.pe);
    }
    if (std::fflush(fp.get()) != 0 || std::ferror(fp.get())) {
        std::printf("Error when write ss2 file %s\n", path);
        return 0;
    }
    return 1;
}

void ParseSeq::ss2ratio()
{
    int h = 0, e = 0, c = 0;
    for (int i = 0; i < numsspred; i++) {
        if (sspred[i].ss == 'H')
            h++;
        else if (sspred[i].ss == 'E')
            e++;
        else
            c++;
    }
    int tot = numsspred > 0 ? numsspred : 1;
    std::printf("H %.3f E %.3f C %.3f tot %d\n", h / (double)tot, e / (double)tot,
                c / (double)tot, tot);
}

void ParseSeq::normpss2()
{
    if (!sspred || numsspred < 1) return;
    for (int i = 0; i < numsspred; i++) {
        ssef& r = sspred[i];
        float s = r.pc + r.ph + r.pe;
        if (s < 1e-7) s = 1.0f;
        r.pc /= s;
        r.ph /= s;
        r.pe /= s;
    }
}

void ParseSeq::modifyss2()
{
    if (!sspred || numsspred == 0) return;
    for (int i = 1; i < numsspred - 1; i++) {
        if (sspred[i].ss == 'H' && sspred[i - 1].ss == 'E' && sspred[i + 1].ss == 'E')
            sspred[i].ss = sspred[i].pe > sspred[i].pc ? 'E' : 'C';
    }
    for (int i = 0; i < numsspred;) {
        int j = i + 1;
        while (j < numsspred && sspred[j].ss == sspred[i].ss) j++;
        if (sspred[i].ss == 'H' && j - i <= 2)
            for (int k = i; k < j; k++) sspred[k].ss = 'C';
        i = j;
    }
}

int ParseSeq::genesse(int n, const char* path)
{
    std::vector<ssef> recs;
    if (!segmentrows(path, n, 3, recs)) return 0;
    std::vector<char> s(n);
    for (int i = 0; i < n; i++) s[i] = recs[i].ss;
    installsegments(sselist, numsse, segmentrules(s, recs.data()));
    // Coil weights from this file's coil probabilities.
    delete[] coilwt;
    delete[] coilwtini;
    coilwt = new double[n]();
    coilwtini = new double[n]();
    numcoilwt = numcoilwtini = n;
    for (int i = 0; i + 1 < n; i++) coilwt[i] = (double)recs[i].pc + recs[i + 1].pc;
    segmentcoilwt(*this, n);
    return 1;
}

int ParseSeq::genesse()
{
    if (!sspred) return 0;
    const int n = numsspred;
    if (n < 3) {
        std::printf(segmentsneed, n);
        return 0;
    }
    std::vector<char> s(n);
    for (int i = 0; i < n; i++) s[i] = sspred[i].ss;
    installsegments(sselist, numsse, segmentrules(s, sspred));
    buildcoilwt(n);
    segmentcoilwt(*this, n);
    return 1;
}

int ParseSeq::genesse2(int n, const char* path)
{
    std::vector<ssef> recs;
    if (!segmentrows(path, n, 1, recs)) return 0;
    std::vector<sseseg> segs;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && recs[j].ss == recs[i].ss) j++;
        if (recs[i].ss == 'C' && j - i >= 100) {
            segs.push_back(sseseg{i, i + 49, 'C'});
            i += 50;
            continue;
        }
        segs.push_back(sseseg{i, j - 1, recs[i].ss});
        i = j;
    }
    installsegments(sselist, numsse, segs);
    return 1;
}

void ParseSeq::dssp2sse(int n, const sseinfo* dssp)
{
    if (!dssp || n < 3) {
        std::printf(segmentsneed, n);
        return;
    }
    std::vector<char> s(n);
    for (int i = 0; i < n; i++) {
        char c = dssp[i].ss;
        s[i] = (c == 'G' || c == 'H')              ? 'H'
               : (c == 'E' || c == 'B')            ? 'E'
               : (c == 'I' || c == 'S' || c == 'T') ? 'C'
                                                    : ' ';
    }
    if (s[0] == ' ' && s[1] != ' ') s[0] = s[1];
    if (s[n - 1] == ' ' && s[n - 2] != ' ') s[n - 1] = s[n - 2];
    for (int i = 2; i < n; i++)
        if (s[i] != ' ' && s[i - 2] == s[i] && s[i - 1] == ' ') s[i - 1] = s[i];
    for (char& c : s)
        if (c == ' ') c = 'C';
    installsegments(sselist, numsse, segmentrules(s, nullptr));
}

void ParseSeq::getheadtail(int n, int* head, int* tail)
{
    if (numsse < 2 || !sselist) {
        *head = 0;
        *tail = n;
        return;
    }
    const int q = n / 5;
    const sseseg& s0 = sselist[0];
    const sseseg& s1 = sselist[1];
    const sseseg& sl = sselist[numsse - 1];
    const sseseg& sl2 = sselist[numsse - 2];
    if (s0.ss != 'C' && s1.ss == 'C')
        *head = s1.end + 1 <= q ? s1.end + 1 : s1.start <= q ? s1.start : q;
    else
        *head = s1.start <= q ? s1.start : q;
    if (sl.ss != 'C' && sl2.ss == 'C')
        *tail = sl2.start >= n - q ? sl2.start : sl.start >= n - q ? sl.start : n - q;
    else
        *tail = sl.start >= n - q ? sl.start : n - q;
}

int ParseSeq::getlongestH(int* start, int* end)
{
    *start = *end = -1;
    if (numsse < 1 || !sselist) return 0;
    int best = 0;
    *start = sselist[0].start;
    *end = sselist[0].end;
    for (int k = 0; k < numsse; k++) {
        int len = sselist[k].end - sselist[k].start + 1;
        if (sselist[k].ss == 'H' && len > best) {
            best = len;
            *start = sselist[k].start;
            *end = sselist[k].end;
        }
    }
    return best;
}

int ParseSeq::getlongestH()
{
    int s, e;
    return getlongestH(&s, &e);
}
