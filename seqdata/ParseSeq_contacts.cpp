// Readers of contact, restraint, pair-statistics, hydrogen-bond, homolog and
// best-fragment lists. Every line is read once; blank lines are no records;
// a row that does not parse is skipped and counted in one message; residue
// numbers outside the chain are skipped and counted, never stored.

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/fileio.h"

namespace {

// The empty string counts as blank, and so does a line of spaces, tabs, CR or LF only.
bool blank(const std::string& line)
{
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Next non-blank line; false at end of file.
bool nextline(FILE* fp, std::string& line)
{
    while (readline(fp, line))
        if (!blank(line)) return true;
    return false;
}

// The line from column c on ("" past its end).
const char* from(const std::string& line, size_t c)
{
    // Past the end it returns an empty string, so a column-based sscanf returns EOF and the row is
    // counted as malformed.
    return c < line.size() ? line.c_str() + c : "";
}

void report(int skipped, const char* what, const std::string& path)
{
    // Prints nothing when nothing was skipped.
    if (skipped > 0) std::printf("%d %s skipped in %s\n", skipped, what, path.c_str());
}

// Reads the pair-statistics rows of loadpaa (together: numbers from column 10
// in one conversion) into paa; returns rows stored, -1 when the file is
// missing. The last stored row's index and pair go to lastrow, lasti, lastj.
int readpaarows(ParseSeq& ps, const std::string& path, int n, bool together, int minc, int* lastrow,
                int* lasti, int* lastj)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) return -1;
    std::string line;
    // row counts every non-blank line, malformed ones included, so lastrow is the zero-based
    // position of the stored row among non-blank lines.
    int stored = 0, bad = 0, outside = 0, row = 0;
    while (nextline(fp.get(), line)) {
        int i = 0, j = 0;
        double mean = 0.0, sd = 0.0;
        int v[21];
        bool ok = std::sscanf(from(line, 0), "%d", &i) == 1 &&
                  std::sscanf(from(line, 5), "%d", &j) == 1;
        // In the together layout, mean, sd and 21 ints (23 fields) all come from column 10.
        // Otherwise mean and sd come from column 10 and the 21 ints from column 27.
        if (ok && together) {
            ok = std::sscanf(from(line, 10),
                             "%lf %lf %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                             &mean, &sd, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                             &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16],
                             &v[17], &v[18], &v[19], &v[20]) == 23;
        } else if (ok) {
            ok = std::sscanf(from(line, 10), "%lf %lf", &mean, &sd) == 2 &&
                 std::sscanf(from(line, 27),
                             "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0],
                             &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                             &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19],
                             &v[20]) == 21;
            // When the three characters from column 24 read "nan", the standard deviation is
            // forced to 0.
            if (ok && field(line, 24, 3) == "nan") sd = 0.0;
        }
        row++;
        if (!ok) {
            bad++;
            continue;
        }
        // Pair indices here are zero-based (0..n-1), unlike the 1-based contact readers.
        if (i < 0 || i >= n || j < 0 || j >= n) {
            outside++;
            continue;
        }
        // paa is an n*n row-major table filled by emptypaa before the call. For n = 100, pair (2,
        // 5) is slot 205. A repeated pair overwrites its earlier row.
        paainfo& r = ps.paa[(size_t)i * n + j];
        r.flag = 1;
        r.mean = mean;
        r.sd = sd;
        // v[0] is the count and v[1..20] the 20 histogram bins. The mode is the centre of bin mbin
        // at width 0.5: mbin 7 gives 3.75.
        r.count = v[0];
        for (int b = 0; b < 20; b++) r.hist[b] = v[b + 1];
        r.mbin = v[19];
        r.mode = (r.mbin + 0.5) * 0.5;
        // Rows below minc are still stored and counted, only unflagged. loadpaa passes INT_MIN, so
        // it unflags none.
        if (r.count < minc) r.flag = 0;
        stored++;
        if (lastrow) *lastrow = row - 1;
        if (lasti) *lasti = i;
        if (lastj) *lastj = j;
    }
    report(bad, "malformed pair rows", path);
    if (outside) std::printf("%d pair rows outside 0..%d skipped in %s\n", outside, n - 1, path.c_str());
    return stored;
}

}  // namespace

// The first non-blank line gives the count. All remaining non-blank lines are collected first, so
// extra rows are ignored, and too few rows fail before distinfo is touched. A count of 0 still
// allocates one record. kind 1 reads five fields, with fval[1] before fval[0]. kind 2 stores one
// float in fval[1] and kinds 3..5 store it in fval[2]. For any other kind the records stay zeroed.
int ParseSeq::loaddistinfo(const char* path, int kind)
{
    std::string p = path ? path : "";
    fileptr fp = openfile(p, "rt");
    if (!fp) {
        std::printf("no %s\n", p.c_str());
        return 0;
    }
    std::string line;
    int count = 0;
    if (!nextline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0) {
        std::printf("no restraint count in %s\n", p.c_str());
        return 0;
    }
    std::vector<std::string> rows;
    while (nextline(fp.get(), line)) rows.push_back(line);
    if ((size_t)count > rows.size()) {
        std::printf("restraint file %s announces %d rows, holds %zu\n", p.c_str(), count,
                    rows.size());
        return 0;
    }
    delete[] distinfo;
    distinfo = new distrec[count > 0 ? count : 1]();
    numdistinfo = count;
    int bad = 0;
    for (int k = 0; k < count && kind >= 1 && kind <= 5; k++) {
        distrec& r = distinfo[k];
        const char* s = rows[k].c_str();
        bool ok;
        if (kind == 1) {
            ok = std::sscanf(s, "%d %d %d %f %f", &r.resi, &r.resj, &r.ival, &r.fval[1],
                             &r.fval[0]) == 5;
        } else {
            ok = std::sscanf(s, "%d %d %f", &r.resi, &r.resj, kind == 2 ? &r.fval[1] : &r.fval[2]) == 3;
        }
        if (!ok) bad++;
        // The shift to zero-based indices is applied to every row, parsed or not.
        r.resi -= 1;
        r.resj -= 1;
    }
    report(bad, "malformed restraint rows", p);
    return 1;
}

// The old list is dropped first, so every failure path leaves an empty list. Reading stops after
// count valid rows; malformed rows do not use up the count. When fewer valid rows exist, the ones
// read are kept but 0 is returned. Indices become zero-based and are not range-checked here.
int ParseSeq::loadcont(const char* path)
{
    std::string p = path ? path : "";
    delete[] contlist;
    contlist = nullptr;
    numcont = 0;
    fileptr fp = openfile(p, "rt");
    if (!fp) {
        std::printf("no svmcon %s\n", p.c_str());
        return 0;
    }
    std::string line;
    int count = 0;
    if (!nextline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0) {
        std::printf("no contact count in %s\n", p.c_str());
        return 0;
    }
    std::vector<contpair> rows;
    int bad = 0;
    while ((int)rows.size() < count && nextline(fp.get(), line)) {
        contpair c{};
        if (std::sscanf(line.c_str(), "%d %d %lf", &c.resi, &c.resj, &c.value) != 3) {
            bad++;
            continue;
        }
        c.resi -= 1;
        c.resj -= 1;
        rows.push_back(c);
    }
    report(bad, "malformed contact rows", p);
    if (!rows.empty()) {
        contlist = new contpair[rows.size()];
        std::memcpy(contlist, rows.data(), rows.size() * sizeof(contpair));
    }
    numcont = (int)rows.size();
    if (numcont < count) {
        std::printf("contact file %s announces %d rows, holds %d\n", p.c_str(), count, numcont);
        return 0;
    }
    return 1;
}

// If the first line holds two ints, it is taken as the first data row and reading runs to the end
// of the file. Otherwise it must hold a non-negative row limit. A missing file returns before
// emptypaa, leaving paa unchanged.
int ParseSeq::loadcont(const char* path, int n, int lo, int hi)
{
    std::string p = path ? path : "";
    if (n < 1) {
        std::printf("loadcont: no residues\n");
        return 0;
    }
    fileptr fp = openfile(p, "rt");
    if (!fp) return 0;
    emptypaa(n);
    std::string line;
    if (!nextline(fp.get(), line)) return 0;
    int a = 0, b = 0;
    bool firstisrow = std::sscanf(line.c_str(), "%d %d", &a, &b) == 2;
    int limit = -1;   // rows to read; -1: to the end of the file
    if (!firstisrow) {
        if (std::sscanf(line.c_str(), "%d", &limit) != 1 || limit < 0) {
            std::printf("no contact count in %s\n", p.c_str());
            return 0;
        }
    }
    int result = 0, outside = 0, bad = 0, rows = 0;
    bool have = firstisrow || nextline(fp.get(), line);
    while (have && (limit < 0 || rows < limit)) {
        int i = 0, j = 0;
        double v = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf", &i, &j, &v) != 3) {
            bad++;
        } else if (i < 1 || i > n || j < 1 || j > n) {
            outside++;
            rows++;
        } else {
            paainfo& r = paa[(size_t)(i - 1) * n + (j - 1)];
            r.flag = 1;
            r.mode = v;
            // The result counts only pairs whose sequence separation j - i lies in [lo, hi]. With
            // lo 6 and hi 11, pair (3, 12) counts and (12, 3) does not. A repeated pair is counted
            // again.
            if (j - i >= lo && j - i <= hi) result++;
            rows++;
        }
        have = nextline(fp.get(), line);
    }
    report(bad, "malformed contact rows", p);
    if (outside) std::printf("%d contact rows outside 1..%d skipped in %s\n", outside, n, p.c_str());
    return result;
}

// Reads count parsed rows after the count line. Rows outside 1..n use up the count, malformed rows
// do not. Returns the number of contacts stored.
int ParseSeq::loadcont2(const char* path, int n)
{
    std::string p = path ? path : "";
    if (n < 1) {
        std::printf("loadcont2: no residues\n");
        return 0;
    }
    fileptr fp = openfile(p, "rt");
    if (!fp) return 0;
    emptypaa(n);
    std::string line;
    int count = 0;
    if (!nextline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0) {
        std::printf("no contact count in %s\n", p.c_str());
        return 0;
    }
    int kept = 0, outside = 0, bad = 0, rows = 0;
    // At most 60 percent of n, truncated, may be kept through the low-value path: n = 125 gives
    // 75.
    int lowmax = (int)(0.6 * n);
    while (rows < count && nextline(fp.get(), line)) {
        int i = 0, j = 0;
        double v = 0.0;
        if (std::sscanf(line.c_str(), "%d %d %lf", &i, &j, &v) != 3) {
            bad++;
            continue;
        }
        rows++;
        if (i < 1 || i > n || j < 1 || j > n) {
            outside++;
            continue;
        }
        // A value that does not compare (not a number) is dropped.
        if (v >= 0.4 || (v < 0.4 && kept < lowmax)) {
            paainfo& r = paa[(size_t)(i - 1) * n + (j - 1)];
            r.flag = 1;
            r.mode = v;
            kept++;
        }
    }
    report(bad, "malformed contact rows", p);
    if (outside) std::printf("%d contact rows outside 1..%d skipped in %s\n", outside, n, p.c_str());
    return kept;
}

int ParseSeq::loadpaa(const char* path, int n)
{
    std::string p = path ? path : "";
    if (n < 1) {
        std::printf("loadpaa: no residues\n");
        return 0;
    }
    {
        // The file is probed before emptypaa, so a missing file leaves paa untouched. Once the
        // file opens, 1 is returned even if no row is stored.
        fileptr probe = openfile(p, "rt");
        if (!probe) {
            std::printf("no contact file %s\n", p.c_str());
            return 0;
        }
    }
    emptypaa(n);
    return readpaarows(*this, p, n, false, INT_MIN, nullptr, nullptr, nullptr) >= 0 ? 1 : 0;
}

int ParseSeq::loadpaa2(const char* path, int n, int minc)
{
    std::string p = path ? path : "";
    if (n < 1) {
        std::printf("loadpaa2: no residues\n");
        return 0;
    }
    // Here paa is cleared before the file is opened, so a missing file still empties it.
    emptypaa(n);
    int last = -1, i = 0, j = 0;
    int stored = readpaarows(*this, p, n, true, minc, &last, &i, &j);
    if (stored < 0) {
        std::printf("no contact file %s\n", p.c_str());
        return 0;
    }
    if (stored > 0) {
        // Prints the last stored row, which may carry flag 0 when its count was below minc.
        const paainfo& r = paa[(size_t)i * n + j];
        std::printf("paa %d [%d %d] %.3f %d %d %.3f\n", last, i, j, r.mean, r.mbin,
                    (int)r.hist[19], r.mode);
    }
    return 1;
}

int ParseSeq::loadhb(const char* path)
{
    std::string p = path ? path : "";
    fileptr fp = openfile(p, "rt");
    if (!fp) return 0;
    std::string line;
    // The first eight lines are skipped whatever they hold, blank ones included, because readline
    // does not skip blanks.
    for (int k = 0; k < 8; k++)
        if (!readline(fp.get(), line)) break;
    std::vector<hbrec> rows;
    BasicFunc bf;
    int bad = 0;
    // Maps M to 0, S to 1, H to 2 and any other letter to 3. The donor type comes from the first
    // letter of the word after column 28 and the acceptor type from the second.
    auto category = [](char c) { return c == 'M' ? 0 : (c == 'S' ? 1 : (c == 'H' ? 2 : 3)); };
    while (nextline(fp.get(), line)) {
        hbrec h{};
        h.dchain = field(line, 0, 1)[0];
        h.achain = field(line, 14, 1)[0];
        bool okd = false, oka = false;
        h.dres = fieldint(line, 1, 4, 0, &okd);
        h.ares = fieldint(line, 15, 4, 0, &oka);
        // Donor fields: chain in column 0, residue in columns 1-4, atom in columns 9-13. Acceptor
        // fields: chain 14, residue 15-18, atom 23-27. Inner spaces are removed from the atom
        // names.
        std::string da = fieldtrim(line, 9, 5), aa = fieldtrim(line, 23, 5);
        std::string dn, an;
        for (char c : da)
            if (c != ' ') dn += c;
        for (char c : aa)
            if (c != ' ') an += c;
        // Columns 9-13 and 23-27: at most five characters, which fit.
        std::memcpy(h.datom, dn.data(), dn.size() < 5 ? dn.size() : 5);
        std::memcpy(h.aatom, an.data(), an.size() < 5 ? an.size() : 5);
        // The buffer is sized to the whole line plus a terminator, so any word %s takes from the
        // line fits.
        std::vector<char> word(line.size() + 1, 0);
        int ignored = 0;
        // After the first float, the word and an int that is discarded, the remaining five floats
        // land in val[1], val[3], val[2], val[4], val[5], in that order.
        int got = std::sscanf(from(line, 28), "%f %s %d %f %f %f %f %f", &h.val[0], word.data(),
                              &ignored, &h.val[1], &h.val[3], &h.val[2], &h.val[4], &h.val[5]);
        if (got != 8 || !okd || !oka) {
            bad++;
            continue;
        }
        h.dtype = category(word[0]);
        h.atype = category(word[0] ? word[1] : 0);
        // Atom ids are looked up only for categories 0 and 1; other categories keep -1.
        h.datomid = h.dtype <= 1 ? bf.atomid(h.datom) : -1;
        h.aatomid = h.atype <= 1 ? bf.atomid(h.aatom) : -1;
        rows.push_back(h);
    }
    report(bad, "malformed hydrogen-bond rows", p);
    // The old list is replaced only after the whole file is read. 1 is returned once the file
    // opens, even with no rows.
    delete[] hblist;
    hblist = nullptr;
    if (!rows.empty()) {
        hblist = new hbrec[rows.size()];
        std::memcpy(hblist, rows.data(), rows.size() * sizeof(hbrec));
    }
    numhb = (int)rows.size();
    return 1;
}

int ParseSeq::loadhomo(const char* path)
{
    std::string p = path ? path : "";
    fileptr fp = openfile(p, "rt");
    if (!fp) {
        std::printf("cannot load homolist %s\n", p.c_str());
        return 0;
    }
    std::vector<int> v;
    std::string line;
    int bad = 0;
    while (nextline(fp.get(), line)) {
        int x = 0;
        // Takes the first integer of each non-blank line; the rest of the line is ignored.
        if (std::sscanf(line.c_str(), "%d", &x) == 1)
            v.push_back(x);
        else
            bad++;
    }
    report(bad, "malformed homolog rows", p);
    delete[] homolist;
    homolist = nullptr;
    if (!v.empty()) {
        homolist = new int[v.size()];
        std::memcpy(homolist, v.data(), v.size() * sizeof(int));
    }
    numhomo = (int)v.size();
    return 1;
}

int ParseSeq::loadfragbest(int n, const char* path)
{
    std::string p = path ? path : "";
    if (n < 9) {
        std::printf("loadfragbest needs at least 9 residues, got %d\n", n);
        return 0;
    }
    fileptr fp = openfile(p, "rt");
    if (!fp) {
        std::printf("not found best frag file %s\n", p.c_str());
        return 0;
    }
    // The table has n - 8 slots: n = 9 gives 1 and n = 100 gives 92. The old table is freed before
    // reading, so a short file leaves the later slots zeroed.
    int win = n - 8;
    delete[] fragbest;
    fragbest = new bestfrag[win]();
    numfragbest = win;
    std::string line;
    int rows = 0, bad = 0;
    bool cut = false;
    while (rows < win && nextline(fp.get(), line)) {
        bestfrag& b = fragbest[rows];
        int first = 0;
        std::vector<char> name(line.size() + 1, 0);
        // The first number is read and discarded. A malformed row resets its slot and does not
        // advance rows, so the next line refills the same slot.
        if (std::sscanf(line.c_str(), "%d %d %d %f %s", &first, &b.start, &b.ival, &b.score,
                        name.data()) != 5) {
            b = bestfrag();
            bad++;
            continue;
        }
        b.start -= 1;
        if (std::strlen(name.data()) > 5) cut = true;
        // Names are cut to five characters, and b.name[5] terminates them.
        std::strncpy(b.name, name.data(), 5);
        b.name[5] = 0;
        rows++;
    }
    report(bad, "malformed best-fragment rows", p);
    if (cut) std::printf("best-fragment names cut to 5 characters in %s\n", p.c_str());
    if (rows < win) {
        std::printf("best-fragment file %s holds %d of %d windows\n", p.c_str(), rows, win);
        return 0;
    }
    return 1;
}
