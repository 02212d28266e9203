// Readers of secondary-structure predictor outputs. Each replaces sspred and
// numsspred with the records of one file; none builds segments or coil
// weights (genesse() does that from the loaded prediction).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "seqdata/seqlines.h"

namespace {

// Maximum line length passed to readtextlines by most readers; it also sizes the cfssp sequence
// buffer, whose %9999s width must stay equal to it.
const int predline = 9999;   // line buffer of the predictor readers

// Probability of a letter's own class 0.999, the others 0 (C coil, H helix,
// any other letter strand).
void oneletter(ssef& r)
{
    // All three probabilities are cleared first, so values left from parsing never survive; a
    // letter such as 'T' or 'B' falls to the strand branch.
    r.pc = r.ph = r.pe = 0.0f;
    if (r.ss == 'C')
        r.pc = 0.999f;
    else if (r.ss == 'H')
        r.ph = 0.999f;
    else
        r.pe = 0.999f;
}

// The predicted class gets p, each of the two others (1 - p) / 2.
void oneconfidence(ssef& r, float p)
{
    // q is (1 - p) / 2, so the three values sum to 1. For example, p = 0.8 gives 0.8 for the
    // predicted class and 0.1 for each other class.
    float q = 0.5f - 0.5f * p;
    r.pc = r.ph = r.pe = q;
    if (r.ss == 'C')
        r.pc = p;
    else if (r.ss == 'H')
        r.ph = p;
    else
        r.pe = p;
}

// Index of the first line at or after `from` that contains (or, with
// prefix, begins with) key; -1 when none does.
int findline(const std::vector<std::string>& lines, const char* key, bool prefix = false,
             size_t from = 0)
{
    // With prefix, only the line's first strlen(key) characters are compared, so a line shorter
    // than key never matches.
    for (size_t k = from; k < lines.size(); k++) {
        if (prefix ? lines[k].compare(0, std::strlen(key), key) == 0
                   : lines[k].find(key) != std::string::npos)
            return (int)k;
    }
    return -1;
}

// Opens and reads the file; prints the reader's message when it cannot.
bool openlines(const char* path, int maxlen, std::vector<std::string>& lines,
               const char* msg = "Error when load ss2 file %s\n")
{
    // msg is a printf format that takes the path as its single %s.
    if (readtextlines(path, maxlen, lines)) return true;
    std::printf(msg, path);
    return false;
}

// Records of a sequence string and a one-letter state string of equal
// reading order; the count is the state string's length.
void lettersto(std::vector<ssef>& recs, const std::string& seq, const std::string& ss,
               char (*mapss)(char))
{
    // A sequence shorter than the state string leaves aa at 0 for the extra states; sequence
    // letters past the state string's end are dropped.
    for (size_t k = 0; k < ss.size(); k++) {
        ssef r{};
        r.aa = k < seq.size() ? seq[k] : 0;
        // The mapping runs before oneletter, so the mapped letter decides which probability gets
        // 0.999.
        r.ss = mapss ? mapss(ss[k]) : ss[k];
        oneletter(r);
        recs.push_back(r);
    }
}

// A value of a digit column: the digit's value (0..9); 0 when the column
// is absent.
float digitat(const std::string& line, int col, float scale)
{
    char c = charat(line, col);
    // 48 is the code of '0', so '7' with scale 0.1 gives 0.7.
    return c ? (float)(c - 48) * scale : 0.0f;
}

// A residue count announced by a file: refused (one message) when negative
// or when the file has fewer lines than its rows need. blocklines lines per
// block of `per` residues, of which the last block needs lastlines.
bool countfits(const char* path, int count, size_t first, size_t have, int per,
               size_t blocklines, size_t lastlines)
{
    // A count of 0 passes without any line check. For example, porter with count 130 and per 60
    // gives 3 blocks, so first + 5*2 + 2 lines must exist.
    bool ok = count >= 0;
    if (ok && count > 0) {
        size_t blocks = ((size_t)count + per - 1) / per;
        // Only the last block is allowed to be shorter than blocklines, which is what lastlines
        // covers.
        ok = first + blocklines * (blocks - 1) + lastlines <= have;
    }
    if (!ok) std::printf("residue count %d does not fit file %s\n", count, path);
    return ok;
}

}  // namespace

int ParseSeq::loadss2sable(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    lettersto(recs, wordat(lineof(lines, 0), 0), wordat(lineof(lines, 1), 0), nullptr);
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2jufo(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int prev = 0;
    for (const std::string& l : lines) {
        // fedlength is one past the text length, so only 14- or 15-character lines are taken;
        // other lines are skipped without ending the scan.
        int len = fedlength(l);
        if (len != 15 && len != 16) continue;
        int num;
        ssef r{};
        if (scanat(l, 0, "%d %c %c %f %f %f", &num, &r.aa, &r.ss, &r.pc, &r.ph, &r.pe) != 6)
            continue;
        // A repeated residue number ends the records. prev starts at 0, so a first line numbered 0
        // also ends them at once.
        if (num == prev) break;
        prev = num;
        // U is taken as coil and S as strand.
        if (r.ss == 'U') r.ss = 'C';
        if (r.ss == 'S') r.ss = 'E';
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2preda(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    // Records start on the line after the first line beginning with HEAD; without such a line the
    // loop never runs and the prediction is empty.
    int at = findline(lines, "HEAD", true);
    int prev = 0;
    for (size_t k = at < 0 ? lines.size() : at + 1; k < lines.size(); k++) {
        int len = fedlength(lines[k]);
        // Unlike jufo, a line of another length ends the scan instead of being skipped.
        if (len != 46 && len != 47) break;
        int num;
        if (scanat(lines[k], 5, "%d", &num) != 1) continue;
        if (num == prev) break;
        prev = num;
        ssef r{};
        float p;
        // From column 20 come the residue, the state and one confidence for that state.
        if (scanat(lines[k], 20, "%c %c %f", &r.aa, &r.ss, &p) != 3) continue;
        // Upper-casing lets a lowercase state such as 'h' get its own class in oneconfidence
        // instead of falling to strand.
        r.ss = (char)std::toupper((unsigned char)r.ss);
        oneconfidence(r, p);
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2simpa96(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int at = findline(lines, "sequ", true);
    // Blocks are 6 lines apart, starting 5 lines after the "sequ" line. The block's second line
    // holds the sequence and its third line the states, both from column 12.
    for (size_t b = at < 0 ? lines.size() : at + 5; b + 1 < lines.size(); b += 6) {
        const std::string& l2 = lines[b + 1];
        // A block whose second line does not start with "se" and carry 'e' at column 7 ends the
        // reading.
        if (l2.compare(0, 2, "se") != 0 || charat(l2, 7) != 'e') break;
        std::string seq = wordat(l2, 12);
        if (seq.empty()) continue;
        std::string ss = wordat(lineof(lines, b + 2), 12);
        for (size_t k = 0; k < seq.size(); k++) {
            ssef r{};
            r.aa = seq[k];
            // States missing past the state string's end are read as '.', which means coil.
            char c = k < ss.size() ? ss[k] : '.';
            if (c == '.') {
                r.ss = 'C';
                r.pc = 0.999f;
            } else if (c == 'b') {
                r.ss = 'E';
                r.pe = 0.999f;
            } else {
                // Any letter other than '.' and 'b' is kept as written and given the helix
                // probability.
                r.ss = c;
                r.ph = 0.999f;
            }
            recs.push_back(r);
        }
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2dsc(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    size_t start = lines.size();
    for (size_t k = 0; k < lines.size(); k++) {
        const std::string& l = lines[k];
        // The header is the first line with N, R, D and P at columns 0, 5, 11 and 19; without one,
        // start stays at the end and no records are read.
        if (charat(l, 0) == 'N' && charat(l, 5) == 'R' && charat(l, 11) == 'D' &&
            charat(l, 19) == 'P') {
            start = k + 1;
            break;
        }
    }
    int prev = 0;
    for (size_t k = start; k < lines.size(); k++) {
        int len = fedlength(lines[k]);
        if (len != 49 && len != 50) break;
        int num;
        if (scanat(lines[k], 0, "%d", &num) != 1) continue;
        if (num == prev) break;
        prev = num;
        ssef r{};
        // The columns come in the order helix, strand, coil, which is why ph is read before pc.
        if (scanat(lines[k], 6, "%c %c %f %f %f", &r.aa, &r.ss, &r.ph, &r.pe, &r.pc) != 5)
            continue;
        r.aa = (char)std::toupper((unsigned char)r.aa);
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2netsurfp(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int prev = 0;
    for (const std::string& l : lines) {
        // Comment lines are skipped, but the first other line not 78 or 79 long ends the scan.
        if (charat(l, 0) == '#') continue;
        int len = fedlength(l);
        if (len != 78 && len != 79) break;
        int num;
        ssef r{};
        r.aa = charat(l, 2);
        if (scanat(l, 14, "%d", &num) != 1) continue;
        if (num == prev) break;
        prev = num;
        // The probabilities are read from column 57 in the order helix, strand, coil.
        if (scanat(l, 57, "%f %f %f", &r.ph, &r.pe, &r.pc) != 3) continue;
        // The state is the largest probability, with ties kept by the earlier class. For example,
        // pc = 0.4, ph = 0.4 and pe = 0.2 stay 'C'.
        r.ss = 'C';
        float best = r.pc;
        if (r.ph > best) {
            r.ss = 'H';
            best = r.ph;
        }
        if (r.pe > best) r.ss = 'E';
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2esspred(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    for (size_t k = 6; k < lines.size(); k += 4) {
        // A line whose text ends before column 10 has no letters at column 9, so the scan stops
        // there.
        if (fedlength(lines[k]) - 1 < 10) break;
        lettersto(recs, wordat(lines[k], 9), wordat(lineof(lines, k + 1), 9), nullptr);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2predator(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    for (size_t k = 1; k + 1 < lines.size(); k += 4) {
        const std::string& l2 = lines[k + 1];
        int len = fedlength(l2);
        if (len != 60 && len != 61) break;
        lettersto(recs, wordat(l2, 5), wordat(lineof(lines, k + 2), 5),
                  [](char c) { return c == '_' ? 'C' : c; });
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2cdmfdmgorv(const char* path, int k)
{
    if (k < 0 || k > 2) {
        std::printf("cdm/fdm/gorv line selector %d outside 0..2\n", k);
        return 0;
    }
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    lettersto(recs, "", wordat(lineof(lines, 2 + k), k == 0 ? 5 : 4), nullptr);
    for (ssef& r : recs) r.aa = 0;
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss23(const char* path)
{
    std::vector<std::string> lines;
    // These files are read with a 254-character line limit; lines that do not give all six fields
    // are skipped rather than ending the scan.
    if (!openlines(path, 254, lines, "Error when load ss23 file %s\n")) return 0;
    std::vector<ssef> recs;
    BasicFunc bf;
    for (const std::string& l : lines) {
        int num, state, conf;
        char name[4] = {0, 0, 0, 0};
        if (scanat(l, 0, "%d %c%c%c %d %d", &num, &name[0], &name[1], &name[2], &state, &conf) !=
            6)
            continue;
        ssef r{};
        int t = bf.aminoid(name);
        // Only aminoid indices 0..19 are looked up in aad1; any other result, including a negative
        // one, becomes 'G'.
        r.aa = t >= 0 && t <= 19 ? aad1[t] : 'G';
        // State 2 is helix, 4 is strand and every other value is coil. The confidence is in
        // tenths, so conf 7 gives 0.7 and 0.15 for each other class.
        r.ss = state == 2 ? 'H' : state == 4 ? 'E' : 'C';
        oneconfidence(r, conf / 10.0f);
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2profapssp2(const char* path, bool b)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    // When b is false, two glycine coil records are put ahead of the file's records, which shifts
    // every later index by 2.
    if (!b) {
        for (int k = 0; k < 2; k++) {
            ssef r{};
            r.aa = 'G';
            r.ss = 'C';
            r.pc = 0.999f;
            recs.push_back(r);
        }
    }
    int at = findline(lines, "MODEL");
    // Records are read from the line after the first line containing MODEL up to a line starting
    // with END; lines that do not give residue, state and confidence are skipped.
    for (size_t k = at < 0 ? lines.size() : at + 1; k < lines.size(); k++) {
        if (lines[k].compare(0, 3, "END") == 0) break;
        ssef r{};
        float p;
        if (scanat(lines[k], 0, "%c %c %f", &r.aa, &r.ss, &p) != 3) continue;
        oneconfidence(r, p);
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2gorv(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int at = findline(lines, "GOR V prediction");
    int prev = 0;
    // Reading starts two lines after the "GOR V prediction" line. Each line gives number, residue,
    // coil, helix and strand probabilities, then the state letter last.
    for (size_t k = at < 0 ? lines.size() : at + 2; k < lines.size(); k++) {
        int num;
        ssef r{};
        if (scanat(lines[k], 0, "%d %c %f %f %f %c", &num, &r.aa, &r.pc, &r.ph, &r.pe, &r.ss) !=
            6)
            continue;
        if (num == prev) break;
        prev = num;
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2yasspp(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int at = findline(lines, "Pos  AA  SS");
    // Records start two lines below the "Pos  AA  SS" header and run until a line starting with
    // "----"; residue and state are read from column 7.
    for (size_t k = at < 0 ? lines.size() : at + 2; k < lines.size(); k++) {
        if (lines[k].compare(0, 4, "----") == 0) break;
        ssef r{};
        if (scanat(lines[k], 7, "%c %c", &r.aa, &r.ss) != 2) continue;
        oneletter(r);
        recs.push_back(r);
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2porter(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    int at = findline(lines, "Query_length:");
    int n = 0;
    // A missing Query_length line or an unreadable count gives n = 0, and so an empty prediction.
    if (at < 0 || scanat(lines[at], 13, "%d", &n) != 1) n = 0;
    // Blocks of 60 residues, 5 lines each, from 4 lines after the count.
    size_t first = at < 0 ? lines.size() : at + 4;
    // With lastlines 2, the sequence and state lines of the last block are known to exist before
    // they are indexed.
    if (!countfits(path, n, first, lines.size(), 60, 5, 2)) return 0;
    std::vector<ssef> recs(n);
    for (int b = 0; b * 60 < n; b++) {
        const std::string& seq = lineof(lines, first + 5 * b);
        const std::string& ss = lineof(lines, first + 5 * b + 1);
        for (int k = 0; k < 60 && b * 60 + k < n; k++) {
            ssef& r = recs[b * 60 + k];
            r.aa = charat(seq, k);
            // A short state line gives coil. aa becomes 0 past the end of the sequence line,
            // because recs was value-initialised and charat returns 0 there.
            r.ss = charat(ss, k) ? charat(ss, k) : 'C';
            oneletter(r);
        }
    }
    setsspred(recs.data(), n);
    return 1;
}

int ParseSeq::loadss2ucisspro4(const char* path, bool b)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    // b chooses the header searched for. The sequence is the line after it, and the states are 4
    // lines after it.
    int at = findline(lines, b ? "Query sequence:" : "Amino Acids:");
    if (at >= 0)
        lettersto(recs, wordat(lineof(lines, at + 1), 0), wordat(lineof(lines, at + 4), 0),
                  nullptr);
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2jpred3(const char* path, int k)
{
    static const char* keys[6] = {"jnetpred:",  "JNETHMM:",   "JNETPSSM:",
                                  "JNETPROPH:", "JNETPROPE:", "JNETPROPC:"};
    if (k < 0 || k > 5) {
        std::printf("jpred key selector %d outside 0..5\n", k);
        return 0;
    }
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    const int keylen = (int)std::strlen(keys[k]);
    int at = findline(lines, keys[k]);
    // The states sit at every second column after the key, so n = (text length - keylen) / 2. For
    // example, "jnetpred:-,H,H," has 15 characters, which gives (16 - 9 - 1) / 2 = 3 states at
    // columns 9, 11 and 13.
    int n = at < 0 ? 0 : (fedlength(lines[at]) - keylen - 1) / 2;
    if (n < 0) n = 0;
    std::vector<ssef> recs(n);
    for (int i = 0; i < n; i++) {
        char c = charat(lines[at], keylen + 2 * i);
        recs[i].ss = c == '-' || c == '\0' ? 'C' : c;
    }
    for (size_t m = at < 0 ? lines.size() : at + 1; m < lines.size(); m++) {
        const std::string& l = lines[m];
        // Probability rows are later lines starting with 'J' and carrying "TPR" at columns 3..5;
        // their class letter at column 8 chooses the field to fill.
        if (charat(l, 0) != 'J' || charat(l, 3) != 'T' || charat(l, 4) != 'P' ||
            charat(l, 5) != 'R')
            continue;
        char cls = charat(l, 8);
        if (cls != 'H' && cls != 'E' && cls != 'C') continue;
        for (int i = 0; i < n; i++) {
            // Each value is a 6-character cell starting at column 10 and spaced 7 apart. A cell
            // that does not parse leaves that field at its earlier value, 0 if none was set.
            size_t col = 10 + 7 * (size_t)i;
            if (col >= l.size()) break;
            std::string cell = l.substr(col, 6);
            char* end = nullptr;
            float v = std::strtof(cell.c_str(), &end);
            if (end == cell.c_str()) continue;
            (cls == 'H' ? recs[i].ph : cls == 'E' ? recs[i].pe : recs[i].pc) = v;
        }
    }
    setsspred(recs.data(), n);
    return 1;
}

int ParseSeq::loadss2gor4(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    int at = findline(lines, "MPSA", true);
    int n = 0, c = 0;
    // The line two after the MPSA line gives the residue count n and the column count c; one row
    // per residue follows from the next line.
    if (at < 0 || scanat(lineof(lines, at + 2), 0, "%d %d", &n, &c) != 2) n = 0;
    size_t first = at < 0 ? lines.size() : at + 3;
    if (!countfits(path, n, first, lines.size(), 1, 1, 1)) return 0;
    std::vector<ssef> recs(n);
    for (int i = 0; i < n; i++) {
        const std::string& l = lines[first + i];
        ssef& r = recs[i];
        int x[5] = {0, 0, 0, 0, 0};
        int got, want;
        // c = 3 means three values, c = 4 means four, and any other c is read as five values, of
        // which only the first four are used.
        if (c == 3) {
            got = scanat(l, 0, "%c %d %d %d %c", &r.ss, &x[0], &x[1], &x[2], &r.aa);
            want = 5;
        } else if (c == 4) {
            got = scanat(l, 0, "%c %d %d %d %d %c", &r.ss, &x[0], &x[1], &x[2], &x[3], &r.aa);
            want = 6;
        } else {
            got = scanat(l, 0, "%c %d %d %d %d %d %c", &r.ss, &x[0], &x[1], &x[2], &x[3], &x[4],
                         &r.aa);
            want = 7;
        }
        if (got != want) {
            // A row that does not parse becomes coil with all probabilities 0, so the record count
            // still equals n.
            r = ssef{};
            r.ss = 'C';
            continue;
        }
        // With four or more columns, T is counted as coil.
        if (c != 3 && r.ss == 'T') r.ss = 'C';
        const int nv = c == 3 ? 3 : 4;
        // Values are shifted so that the smallest is 0, summed in double.
        double v[4];
        // For example, the values -2, 3 and 1 shift to 0, 5 and 3, which sum to 8 and give ph 0,
        // pe 0.625 and pc 0.375.
        double m = x[0];
        for (int j = 0; j < nv; j++) {
            v[j] = x[j];
            if (v[j] < m) m = v[j];
        }
        double s = 0.0;
        for (int j = 0; j < nv; j++) {
            if (m < 0) v[j] -= m;
            s += v[j];
        }
        // When all the shifted values are 0, the divisor becomes 1 so every probability stays 0.
        if (s == 0.0) s = 1.0;
        r.ph = (float)(v[0] / s);
        r.pe = (float)(v[1] / s);
        // With four values, coil takes both the third and the fourth.
        r.pc = (float)((nv == 3 ? v[2] : v[2] + v[3]) / s);
    }
    setsspred(recs.data(), n);
    return 1;
}

int ParseSeq::loadhoriz(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, 299, lines, "Error when load horiz file %s\n")) return 0;
    std::vector<ssef> recs;
    for (size_t b = 2; b < lines.size(); b += 6) {
        // len is the text length minus 6, the number of columns after column 5, capped at 60
        // residues per block.
        int len = fedlength(lines[b]) - 7;
        if (len < 1) continue;
        if (len > 60) len = 60;
        const std::string& conf = lines[b];
        const std::string& pred = lineof(lines, b + 1);
        const std::string& seq = lineof(lines, b + 2);
        for (int k = 0; k < len; k++) {
            ssef r{};
            // The 0..9 confidence digit goes unscaled into pc; ph and pe stay 0.
            r.pc = digitat(conf, 6 + k, 1.0f);
            r.ss = charat(pred, 6 + k) ? charat(pred, 6 + k) : 'C';
            r.aa = charat(seq, 6 + k);
            recs.push_back(r);
        }
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}

int ParseSeq::loadss2phd(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    // The count is read at column 46 of the "protein:       UNK_" line.
    int at = findline(lines, "protein:       UNK_");
    int n = 0;
    if (at < 0 || scanat(lines[at], 46, "%d", &n) != 1) n = 0;
    // Blocks of 60 residues, 12 lines each, from 3 lines after the count.
    size_t first = at < 0 ? lines.size() : at + 3;
    // Each block is 12 lines. Its last needed line is the coil digits at offset 8, hence lastlines
    // 9.
    if (!countfits(path, n, first, lines.size(), 60, 12, 9)) return 0;
    std::vector<ssef> recs(n);
    for (int b = 0; b * 60 < n; b++) {
        size_t p = first + 12 * (size_t)b;
        const std::string& seq = lineof(lines, p + 1);
        const std::string& pred = lineof(lines, p + 2);
        for (int k = 0; k < 60 && b * 60 + k < n; k++) {
            ssef& r = recs[b * 60 + k];
            r.aa = charat(seq, 14 + k);
            char c = charat(pred, 14 + k);
            r.ss = c == ' ' || c == '\0' ? 'C' : c;
            r.ph = digitat(lineof(lines, p + 6), 14 + k, 0.1f);
            r.pe = digitat(lineof(lines, p + 7), 14 + k, 0.1f);
            r.pc = digitat(lineof(lines, p + 8), 14 + k, 0.1f);
        }
    }
    setsspred(recs.data(), n);
    return 1;
}

int ParseSeq::loadss2predpro(const char* path)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int at = findline(lines, "Mean dPr score");
    for (size_t p = at < 0 ? lines.size() : at + 1; p + 2 < lines.size();) {
        const std::string& l3 = lines[p + 2];
        // A block's third line must carry "AA" at columns 9 and 10. The sequence word starts at
        // column 18, and the helix, strand and coil digit rows follow on the next three lines.
        if (charat(l3, 9) != 'A' || charat(l3, 10) != 'A') break;
        std::string aa = wordat(l3, 18);
        // The word's last character is not taken as a residue, so a one-letter word gives no
        // records and the next block is looked for 6 lines on.
        int r = (int)aa.size() - 1;
        if (r < 1) {
            p += 6;
            continue;
        }
        std::string dh = wordat(lineof(lines, p + 3), 18);
        std::string de = wordat(lineof(lines, p + 4), 18);
        std::string dc = wordat(lineof(lines, p + 5), 18);
        for (int k = 0; k < r; k++) {
            ssef s{};
            s.aa = aa[k];
            s.ss = 'C';
            s.ph = digitat(dh, k, 0.1f);
            s.pe = digitat(de, k, 0.1f);
            s.pc = digitat(dc, k, 0.1f);
            recs.push_back(s);
        }
        p += 7;
    }
    // Second pass: the states, 60 per block of 13 lines from the file's start.
    const int n = (int)recs.size();
    for (int b = 0; b * 60 < n; b++) {
        const std::string& l = lineof(lines, 13 * (size_t)b + 3);
        for (int k = 0; k < 60 && b * 60 + k < n; k++) {
            char c = charat(l, 11 + k);
            recs[b * 60 + k].ss = c == ' ' || c == '\0' ? 'C' : c;
        }
    }
    setsspred(recs.data(), n);
    return 1;
}

int ParseSeq::loadss2cfssp(const char* path, bool b)
{
    std::vector<std::string> lines;
    if (!openlines(path, predline, lines)) return 0;
    std::vector<ssef> recs;
    int at = findline(lines, "Secondary Structure:");
    // Blocks are 6 lines apart from the line after "Secondary Structure:". The third line gives
    // the first number, the sequence and the last number from column 6.
    for (size_t p = at < 0 ? lines.size() : at + 1; p + 2 < lines.size(); p += 6) {
        const std::string& l3 = lines[p + 2];
        if (l3.size() < 7) break;
        int from, to;
        char seqbuf[predline + 1];
        if (scanat(l3, 6, "%d %9999s %d", &from, seqbuf, &to) != 3) break;
        // A block must follow the records already read, without a gap.
        if (from < 1 || from > to || from > (int)recs.size() + 1 ||
            to - from + 1 > predline) {
            std::printf("cfssp block %d..%d refused in %s\n", from, to, path);
            break;
        }
        // Records are only ever added here, never removed; an overlapping block overwrites the
        // positions it covers.
        if ((int)recs.size() < to) recs.resize(to);
        const std::string& helix = lineof(lines, p + 3);
        const std::string& strand = lineof(lines, p + 4);
        for (int k = 0; k <= to - from; k++) {
            ssef& r = recs[from - 1 + k];
            r.aa = k < (int)std::strlen(seqbuf) ? seqbuf[k] : 0;
            char h = charat(helix, 10 + k);
            char e = charat(strand, 10 + k);
            bool hblank = h == ' ' || h == '\0';
            // b decides which state wins where both are marked. With h = 'H' and e = 'E', b false
            // gives 'E' and b true gives 'H'.
            if (!b)
                r.ss = e == 'E' ? 'E' : hblank ? 'C' : 'H';
            else
                r.ss = !hblank ? 'H' : e == 'E' ? 'E' : 'C';
            oneletter(r);
        }
    }
    setsspred(recs.data(), (int)recs.size());
    return 1;
}
