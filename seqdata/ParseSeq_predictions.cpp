// Solvent accessibility, exposure, torsion and turn predictions.

#include <cstdio>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "seqdata/seqlines.h"

namespace {

// How one accessibility reader turns a row into a relative value.
struct sasrule {
    // Applied to the read area before it is divided by the residue's reference area.
    int skip;             // header lines skipped first
    bool gly;             // residue indices above 19 taken as 5 (GLY)
    double scale;
    const double* ref;    // reference areas by residue index (26 entries)
    bool quantise;        // steps of 0.05 up to 0.85; else capped at 1.0
};

// The five rules differ only in their fields: sas1 alone starts at the first line and uses asarea
// with scale 1.4; sas2 and sas2n skip one line and scale by 1.33; sas3 and sas4 keep the area
// unscaled and cap it at 1.0 instead of quantising.
const sasrule sas1{0, true, 1.4, asarea, true};
const sasrule sas2{1, false, 1.33, asarea2, true};
const sasrule sas3{1, true, 1.0, asarea2, false};
const sasrule sas4{0, false, 1.0, asarea2, false};
// Same as sas2 except that residue indices above 19 are folded to 5; the array form of loadsas2
// uses it, while the member form uses sas2.
const sasrule sas2n{1, true, 1.33, asarea2, true};

// Relative values of the rows "%d %c %f" (number, letter, area) that parse,
// at most limit of them (all when limit < 0).
std::vector<double> sasrows(const std::vector<std::string>& lines, const sasrule& r, int limit)
{
    std::vector<double> v;
    BasicFunc bf;
    // Starts at index r.skip, so a file with no more lines than skip yields an empty result.
    for (size_t k = r.skip; k < lines.size(); k++) {
        // Checked before parsing, so at most limit values are produced; rows that fail to parse
        // are skipped without counting, so the limit counts values, not lines.
        if (limit >= 0 && (int)v.size() >= limit) break;
        int num;
        char c;
        float area;
        if (scanat(lines[k], 0, "%d %c %f", &num, &c, &area) != 3) continue;
        // t indexes r.ref directly, so without the gly rule an index above 19 reads the reference
        // table's later entries.
        int t = bf.aminoid(c);
        if (r.gly && t > 19) t = 5;
        // Example with sas1: area 50, scale 1.4, reference 100 gives x = 0.7.
        double x = area * r.scale / r.ref[t];
        if (r.quantise) {
            // Truncated in single precision; limited before the conversion so
            // that no value (huge, NaN) overflows the integer.
            float f = (float)x * 20;
            // Truncation toward zero: x = 0.72 gives f = 14.4, q = 14, value 0.70; x = 0.9 gives f
            // = 18, capped to 17, value 0.85; x = -0.03 gives f = -0.6, q = 0. NaN fails both
            // comparisons and becomes 0.
            int q = f >= 17.0f ? 17 : f > -1e6f ? (int)f : 0;
            x = q * 0.05;
        } else if (x > 1.0) {
            // Only the upper side is limited here; a negative ratio is kept as it is.
            x = 1.0;
        }
        v.push_back(x);
    }
    return v;
}

// Torsion rows "%d %f" as fractions of a turn in [0, 1).
std::vector<double> torsionrows(const std::vector<std::string>& lines, int limit)
{
    std::vector<double> v;
    for (const std::string& l : lines) {
        if (limit >= 0 && (int)v.size() >= limit) break;
        int num;
        float x;
        if (scanat(l, 0, "%d %f", &num, &x) != 2) continue;
        double d = x;
        // One turn is added once: -90 becomes 270 and then 0.75; 180 stays 180 and gives 0.5.
        if (d < 0) d += 360;
        v.push_back(d / 360);
    }
    return v;
}

// Replaces a member array and its count with a copy of values.
template <typename T>
void install(T*& array, int& count, const std::vector<T>& values)
{
    // The old array is freed and the pointer cleared first, so an empty vector leaves the pointer
    // null and the count 0 rather than pointing at freed memory.
    delete[] array;
    array = nullptr;
    count = (int)values.size();
    if (count > 0) {
        array = new T[count]();
        for (int k = 0; k < count; k++) array[k] = values[k];
    }
}

// Returns true, after printing a message, when fewer than n values were read; callers then return
// 0 without writing any output.
bool fewrows(const char* path, int got, int n)
{
    if (got >= n) return false;
    std::printf("file %s holds %d rows, %d expected\n", path, got, n);
    return true;
}

// A count on the first line of a file: refused when missing, negative or
// larger than the rows that follow.
bool headcount(const std::vector<std::string>& lines, const char* path, int* n)
{
    int c = 0;
    // The emptiness test runs first, so lines.size() - 1 is never taken on an empty vector.
    // Example: with 11 lines a count of 10 passes and 11 is refused, leaving every lines[1 + i]
    // for i < n readable.
    if (lines.empty() || scanat(lines[0], 0, "%d", &c) != 1 || c < 0 ||
        (size_t)c > lines.size() - 1) {
        std::printf("count does not fit file %s\n", path);
        return false;
    }
    *n = c;
    return true;
}

}  // namespace

// The accessibility readers to the end of the file share one body.
static int loadsasfile(ParseSeq& ps, const char* path, const sasrule& r)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load sas file %s\n", path);
        return 0;
    }
    // A limit of -1 keeps every row that parses; on a failed read the function returns earlier and
    // the held predictions stay as they were.
    std::vector<double> v = sasrows(lines, r, -1);
    install(ps.predsas, ps.numpredsas, v);
    // numsas is kept equal to the new prediction count.
    ps.numsas = ps.numpredsas;
    return 1;
}

// The four member loaders differ only in the rule passed: sas1, sas2, sas3 and sas4.
int ParseSeq::loadsas(const char* path) { return loadsasfile(*this, path, sas1); }
int ParseSeq::loadsas2(const char* path) { return loadsasfile(*this, path, sas2); }
int ParseSeq::loadsas3(const char* path) { return loadsasfile(*this, path, sas3); }
int ParseSeq::loadsas4(const char* path) { return loadsasfile(*this, path, sas4); }

// Fills the caller's buffer, which must hold n values, with the first n parsed rows.
static int loadsasinto(const char* path, double* out, int n, const sasrule& r)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load sas file %s\n", path);
        return 0;
    }
    // A negative n is treated as zero: nothing is read into out and the call reports success.
    if (n < 0) n = 0;
    std::vector<double> v = sasrows(lines, r, n);
    // A file with too few rows returns 0 before out is touched.
    if (fewrows(path, (int)v.size(), n)) return 0;
    for (int k = 0; k < n; k++) out[k] = v[k];
    return 1;
}

int ParseSeq::loadsas2(const char* path, double* out, int n)
{
    return loadsasinto(path, out, n, sas2n);
}

int ParseSeq::loadsas3(const char* path, double* out, int n)
{
    return loadsasinto(path, out, n, sas3);
}

// Binary accessibility file: int32 count, then count float64 values. The
// count is checked against the file's size before anything is allocated.
static bool readsasbinary(const char* path, std::vector<double>& v, int* stored)
{
    // A null path is opened as the empty string, which the open then fails on.
    fileptr fp = openfile(path ? path : "", "rb");
    if (!fp) {
        std::printf("Error when load sas file %s\n", path);
        return false;
    }
    int32_t n = 0;
    if (!readexact(fp.get(), &n, sizeof n, path)) return false;
    *stored = n;
    std::fseek(fp.get(), 0, SEEK_END);
    long size = std::ftell(fp.get());
    // Computed in long long so a large count cannot overflow. Example: a count of 10 needs 4 + 10
    // * 8 = 84 bytes; a larger file is accepted and its extra bytes are ignored.
    if (n < 0 || size < 0 || (long long)n * 8 + 4 > (long long)size) {
        std::printf("sas count %d does not fit file %s\n", n, path);
        return false;
    }
    // Seeking to the end moved the position, so it is set back just past the four-byte count.
    std::fseek(fp.get(), 4, SEEK_SET);
    v.assign(n, 0.0);
    return readexact(fp.get(), v.data(), (size_t)n * sizeof(double), path);
}

int ParseSeq::loadsas3b(const char* path)
{
    std::vector<double> v;
    int stored = 0;
    // On any failure the held predictions are left unchanged.
    if (!readsasbinary(path, v, &stored)) return 0;
    install(predsas, numpredsas, v);
    numsas = numpredsas;
    return 1;
}

int ParseSeq::loadsas3b(const char* path, double* out, int n)
{
    // Unlike the member form, the file size is not checked; the stored count must equal n instead.
    fileptr fp = openfile(path ? path : "", "rb");
    if (!fp) {
        std::printf("Error when load sas file %s\n", path);
        return 0;
    }
    int32_t stored = 0;
    if (!readexact(fp.get(), &stored, sizeof stored, path)) return 0;
    if (stored != n) {
        std::fprintf(stderr, "Error sas length %d %d %s\n", n, stored, path);
        return 0;
    }
    // A matching count of zero or less succeeds without reading or writing any values.
    if (n <= 0) return 1;
    std::vector<double> v(n);
    if (!readexact(fp.get(), v.data(), (size_t)n * sizeof(double), path)) return 0;
    for (int k = 0; k < n; k++) out[k] = v[k];
    return 1;
}

// Exposure classes: 17 integer fields at columns 5 + 6 k per row.
static int loadexpfile(ParseSeq& ps, const char* path, const char* msg, bool count)
{
    // msg is a format with one %s, filled with the path.
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf(msg, path);
        return 0;
    }
    int n;
    // headcount guarantees a line exists for every row index read below.
    if (!headcount(lines, path, &n)) return 0;
    std::vector<double> v(n, 0.0);
    for (int i = 0; i < n; i++) {
        int ones = 0, last = -1;
        // Fields sit at columns 5, 11, ... up to 101.
        for (int k = 0; k < 17; k++) {
            int f;
            // Only a field that parses and equals 1 counts; unparsed fields count as not set.
            if (scanat(lines[1 + i], 5 + 6 * k, "%d", &f) == 1 && f == 1) {
                ones++;
                last = k;
            }
        }
        // Divided by 20 although at most 17 fields exist, so values reach at most 0.85. Example:
        // fields 0 and 5 set give 0.10 when counting and (5 + 1) / 20 = 0.30 from the last one; no
        // set field gives 0 either way.
        v[i] = count ? ones / 20.0 : (last + 1) / 20.0;
    }
    install(ps.predsas, ps.numpredsas, v);
    // Unlike the accessibility loaders, numexp is set here and numsas is left alone.
    ps.numexp = ps.numpredsas;
    return 1;
}

// Uses the position of the last field equal to 1; loadexp2 counts such fields instead.
int ParseSeq::loadexp(const char* path)
{
    return loadexpfile(*this, path, "Error when load exp file %s\n", false);
}

int ParseSeq::loadexp2(const char* path)
{
    return loadexpfile(*this, path, "Error when load exp2 file %s\n", true);
}

int ParseSeq::loadsolseq(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 199, lines)) {
        std::printf("Unable to open solseq %s\n", path);
        return 0;
    }
    int n;
    if (!headcount(lines, path, &n)) return 0;
    std::vector<double> v(n, 0.0);
    for (int i = 0; i < n; i++) {
        int num;
        double a, b;
        // Only the third field is used: b = -1 gives 0, b = 0.5 gives 0.75. A row that fails to
        // parse keeps 0.
        if (scanat(lines[1 + i], 0, "%d %lf %lf", &num, &a, &b) == 3) v[i] = (1 + b) * 0.5;
    }
    install(solseq, numsolseq, v);
    return 1;
}

void ParseSeq::emptysolseq(int n)
{
    // A count of zero or below frees the array and leaves it null with count 0.
    install(solseq, numsolseq, std::vector<double>(n > 0 ? n : 0, 0.0));
}

void ParseSeq::scalpredsolve(const char* seq)
{
    if (!solseq || !seq) return;
    BasicFunc bf;
    // Stops at whichever ends first, numsolseq or the string's terminator.
    for (int i = 0; i < numsolseq && seq[i]; i++) {
        int t = bf.aminoid(seq[i]);
        if (t > 19) t = 5;
        // Example: scaa 1.0 and solseq 0.5 give 0.455; results above 1.0 are capped.
        double v = 0.91 * scaa[t] * solseq[i];
        solseq[i] = v > 1.0 ? 1.0 : v;
    }
}

int ParseSeq::loadphi(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load phi file %s\n", path);
        return 0;
    }
    std::vector<double> v = torsionrows(lines, -1);
    // The first value is overwritten with a fixed constant; loadpsi does the same to the last
    // value.
    if (!v.empty()) v.front() = 0.825;
    install(predphi, numphi, v);
    return 1;
}

int ParseSeq::loadpsi(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load psi file %s\n", path);
        return 0;
    }
    std::vector<double> v = torsionrows(lines, -1);
    if (!v.empty()) v.back() = 0.875;
    install(predpsi, numpsi, v);
    return 1;
}

int ParseSeq::loadphi(const char* path, double* out, int n)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load phi file %s\n", path);
        return 0;
    }
    if (n < 0) n = 0;
    // Reads at most n rows; a short file returns 0 before out is written, and the first entry is
    // overwritten only after the copy.
    std::vector<double> v = torsionrows(lines, n);
    if (fewrows(path, (int)v.size(), n)) return 0;
    for (int k = 0; k < n; k++) out[k] = v[k];
    if (n >= 1) out[0] = 0.825;
    return 1;
}

int ParseSeq::loadpsi(const char* path, double* out, int n)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load psi file %s\n", path);
        return 0;
    }
    if (n < 0) n = 0;
    std::vector<double> v = torsionrows(lines, n);
    if (fewrows(path, (int)v.size(), n)) return 0;
    for (int k = 0; k < n; k++) out[k] = v[k];
    // The last requested entry, not the last row of the file, gets the fixed value.
    if (n >= 1) out[n - 1] = 0.875;
    return 1;
}

int ParseSeq::loadspx(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load spx file %s\n", path);
        return 0;
    }
    std::vector<double> phi, psi, sas;
    std::vector<ssef> ss;
    // The first line is skipped without a check.
    for (size_t k = 1; k < lines.size(); k++) {
        const std::string& l = lines[k];
        ssef r{};
        double a, b, c;
        // A row is dropped from all four lists when any field fails, so phi, psi, accessibility
        // and secondary structure stay the same length; fields are read from columns 35, 19 and
        // 84.
        if (scanat(l, 35, "%f %f %f", &r.pe, &r.pc, &r.ph) != 3 ||
            scanat(l, 19, "%lf %lf", &a, &b) != 2 || scanat(l, 84, "%lf", &c) != 1)
            continue;
        r.ss = charat(l, 17);
        if (a < 0) a += 360;
        if (b < 0) b += 360;
        phi.push_back(a / 360);
        psi.push_back(b / 360);
        // Kept as read, unlike the relative values of the accessibility loaders.
        sas.push_back(c);
        ss.push_back(r);
    }
    // Each list is installed even when empty, so a file without parsable rows clears the previous
    // predictions.
    install(predphi, numphi, phi);
    install(predpsi, numpsi, psi);
    install(predsas, numpredsas, sas);
    numsas = numpredsas;
    setsspred(ss.data(), (int)ss.size());
    return 1;
}

int ParseSeq::loadturn(const char* path, bool b)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 254, lines)) {
        std::printf("Error when load turn file %s\n", path);
        // Unlike the other loaders, a failed read clears the held turn list.
        install(turnlist, numturn, std::vector<int>());
        return 0;
    }
    std::vector<int> v;
    for (size_t k = 2; k < lines.size(); k++) {
        int num;
        // Column 81 is used when b is set, otherwise column 0; the one-based number is stored
        // zero-based.
        if (scanat(lines[k], b ? 81 : 0, "%d", &num) == 1) v.push_back(num - 1);
    }
    install(turnlist, numturn, v);
    return 1;
}

int ParseSeq::loadturnp(const char* path)
{
    std::vector<std::string> lines;
    if (!readtextlines(path, 299, lines)) {
        std::printf("Error when load turn file %s\n", path);
        return 0;
    }
    int n;
    if (!headcount(lines, path, &n)) return 0;
    // Holds one entry per row, 1 or -1, rather than the row numbers loadturn stores.
    std::vector<int> v(n, -1);
    for (int i = 0; i < n; i++) {
        int num;
        double a, c;
        // A row that fails to parse or has a negative third field stays -1.
        if (scanat(lines[1 + i], 0, "%d %lf %lf", &num, &a, &c) == 3 && c >= 0.0) v[i] = 1;
    }
    install(turnlist, numturn, v);
    return 1;
}

int ParseSeq::horiz2dat(const char* path)
{
    fileptr fp = openfile(path ? path : "", "w");
    if (!fp) {
        std::printf("Error when write dat file %s\n", path);
        return 0;
    }
    BasicFunc bf;
    for (int i = 0; i < numsspred; i++) {
        const ssef& r = sspred[i];
        int t = bf.aminoid(r.aa);
        if (t > 19) t = 5;
        // 'E' maps to 4, 'H' to 2 and any other letter to 1.
        int state = r.ss == 'E' ? 4 : r.ss == 'H' ? 2 : 1;
        // The confidence digit; a value outside 0..9 (or NaN) is written as 0.
        int conf = r.pc >= 0.0f && r.pc < 10.0f ? (int)r.pc : 0;
        // Residue numbers are written one-based with the three-letter code; a confidence of 7.6 is
        // written as 7.
        std::fprintf(fp.get(), "%5d   %c%c%c    %1d    %1d\n", i + 1, aad3[t][0], aad3[t][1],
                     aad3[t][2], state, conf);
    }
    return 1;
}

double ParseSeq::estalpha(double a, double b, double c)
{
    const double lo = 1.6, hi = 1.8;
    if (a == b) return lo;   // no range to interpolate over
    // Linear in c: c = b gives 1.6 and c = a gives 1.8; with a = 0, b = 10, c = 5 the result is
    // 1.7. Values of c outside a..b extrapolate past either end.
    return (b - c) * (hi - lo) / (b - a) + lo;
}
