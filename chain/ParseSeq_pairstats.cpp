// Atom-pair statistics: counts of heavy-atom type pairs (types 1..158) per
// 0.5 A distance bin, and the distance-dependent pair energies derived from
// them. The last bin (29, or 30 in the 31-bin tables) is the reference bin.
// Tables are [160][160] cells of bins; types 0 and 159 stay zero.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"

namespace {

constexpr double pairexp = 1.61;                       // distance exponent of the reference state
constexpr double pairref = 29.5;                       // reference divisor
constexpr double pairscale = -0.009999290388000001;    // energy scale
constexpr double pairempty = 0.1;                      // energy of a pair never seen in a bin
constexpr double pairpi = 3.141592653589793;

template <typename T>
void allocgrid(T***& root, int rows, int cols, int bins)
{
    if (root) return;
    root = new T**[rows];
    for (int i = 0; i < rows; i++) {
        root[i] = new T*[cols];
        for (int j = 0; j < cols; j++) root[i][j] = new T[bins]();
    }
}

template <typename T>
void freegrid(T***& root, int rows, int cols)
{
    if (!root) return;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < cols; j++) delete[] root[i][j];
        delete[] root[i];
    }
    delete[] root;
    root = nullptr;
}

template <typename T>
void zerogrid(T*** root, int rows, int cols, int bins)
{
    if (!root) return;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++) std::memset(root[i][j], 0, sizeof(T) * bins);
}

// Block file: `bins` blocks of one skipped line, 158 lines of `fields` fixed
// columns of `width` characters, one skipped line. store(bin, line 1..158,
// field 1..fields, text of the field) returns false for a malformed field.
template <typename F>
bool readblocks(FILE* fp, const char* path, int bins, int fields, int width, F store)
{
    std::string line;
    int lineno = 0;
    for (int b = 0; b < bins; b++)
        for (int i = 0; i <= 159; i++) {
            lineno++;
            if (!readline(fp, line)) {
                failnote("short file %s\n", path);
                return false;
            }
            if (i == 0 || i == 159) continue;
            for (int j = 1; j <= fields; j++) {
                if (!store(b, i, j, fieldtrim(line, (j - 1) * width, width))) {
                    failnote("malformed line %d in %s\n", lineno, path);
                    return false;
                }
            }
        }
    return true;
}

bool parseint(const std::string& s, int& v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || x < 0 || x > 2147483647L) return false;
    v = (int)x;
    return true;
}

bool parsefloat(const std::string& s, double& v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    float x = std::strtof(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(x)) return false;
    v = x;
    return true;
}

// Energy of counts n in bin b against the reference count nref; a zero
// reference is taken as one count so that the energy stays finite.
double pairenergy(double n, double nref, int b, double exponent)
{
    if (nref < 1.0) nref = 1.0;
    return pairscale * std::log(n / std::pow((b + 0.5) / pairref, exponent) / nref);
}

}  // namespace

// Makes dfireene a [160][160] table when it is absent. Its cells always hold
// 31 bins, enough for both the 30-bin energies and the 31-bin ones, so the
// table is never reallocated: a pointer already lent to the engine stays
// valid and a table filled by one loader is not lost by another.
static void allocdfireene(double***& ene, int& have)
{
    if (!ene) {
        allocgrid(ene, 160, 160, 31);
        have = 31;
    }
}

static bool loadpaircounts(ParseSeq& ps, const char* path, bool perpair)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote("Unable to open dfire data %s\n", path);
        return false;
    }
    ps.dfireready = false;
    allocgrid(ps.dfirenum, 160, 160, 30);
    int*** num = ps.dfirenum;
    bool ok = readblocks(fp.get(), path, 30, 158, 10, [num](int b, int i, int j, const std::string& s) {
        return parseint(s, num[j][i][b]);
    });
    fp.reset();
    allocdfireene(ps.dfireene, ps.dfirebins);
    if (!ok) {
        zerogrid(ps.dfirenum, 160, 160, 30);
        zerogrid(ps.dfireene, 160, 160, ps.dfirebins);
        return false;
    }
    double*** ene = ps.dfireene;
    for (int b = 0; b < 30; b++)
        for (int j = 1; j <= 158; j++)
            for (int i = j; i <= 158; i++) {
                double exponent = pairexp;
                if (perpair) {
                    bool mi = flagmainsg[i], mj = flagmainsg[j];
                    if (mi && !mj)
                        exponent = aaalpham[inddireaa[j]];
                    else if (!mi && mj)
                        exponent = aaalpham[inddireaa[i]];
                    else if (!mi && !mj)
                        exponent = std::sqrt(aaalphass[inddireaa[i]] * aaalphass[inddireaa[j]]);
                }
                double e;
                if (num[i][j][b] == 0 && num[j][i][b] == 0)
                    e = pairempty;
                else if (i != j)
                    e = pairenergy((double)num[i][j][b] + num[j][i][b], (double)num[j][i][29] + num[i][j][29], b,
                                   exponent);
                else
                    e = pairenergy(num[i][i][b], num[i][i][29], b, exponent);
                ene[i][j][b] = e;
                ene[j][i][b] = e;
            }
    ps.dfireready = true;
    return true;
}

bool ParseSeq::loaddfire(const char* path)
{
    return loadpaircounts(*this, path, false);
}

bool ParseSeq::loaddfire6(const char* path)
{
    return loadpaircounts(*this, path, true);
}

bool ParseSeq::loaddfirehha(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        std::printf("Unable to open dfire hha %s\n", path);
        return false;
    }
    dfirehhaready = false;
    // Counts [type][class][bin].
    std::vector<int> num(160 * 40 * 30, 0);
    auto at = [&num](int i, int k, int b) -> int& { return num[((size_t)i * 40 + k) * 30 + b]; };
    bool ok = readblocks(fp.get(), path, 30, 40, 10, [&at](int b, int i, int k, const std::string& s) {
        return parseint(s, at(i, k - 1, b));
    });
    fp.reset();
    allocgrid(dfirehha, 160, 40, 30);
    if (!ok) {
        zerogrid(dfirehha, 160, 40, 30);
        return false;
    }
    for (int b = 0; b < 30; b++)
        for (int k = 0; k < 40; k++)
            for (int i = 1; i <= 158; i++)
                dfirehha[i][k][b] = at(i, k, b) == 0 ? pairempty : pairenergy(at(i, k, b), at(i, k, 29), b, pairexp);
    dfirehhaready = true;
    return true;
}

// Raw pair tables: `bins` blocks of 158 x 158 fields of `width` characters.
static bool loadraw(ParseSeq& ps, const char* path, int bins, int width, bool integers)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        std::fprintf(stderr, "Unable to open input file: %s\n", path);
        return false;
    }
    if (ps.rwdata && ps.rwbins != bins) freegrid(ps.rwdata, 160, 160);
    allocgrid(ps.rwdata, 160, 160, bins);
    ps.rwbins = 0;
    allocdfireene(ps.dfireene, ps.dfirebins);
    double*** raw = ps.rwdata;
    bool ok = readblocks(fp.get(), path, bins, 158, width,
                         [raw, integers](int b, int i, int j, const std::string& s) {
                             if (integers) {
                                 int v = 0;
                                 if (!parseint(s, v)) return false;
                                 raw[j][i][b] = v;
                                 return true;
                             }
                             return parsefloat(s, raw[j][i][b]);
                         });
    if (!ok) {
        zerogrid(ps.rwdata, 160, 160, bins);
        return false;
    }
    ps.rwbins = bins;
    std::printf(integers ? "datanrw %f %f init\n" : "datarw %f %f init\n", raw[158][158][integers ? 30 : 28],
                raw[1][1][integers ? 30 : 28]);
    return true;
}

bool ParseSeq::loadrwdata(const char* path)
{
    return loadraw(*this, path, 30, 15, false);
}

bool ParseSeq::loadrwdatan(const char* path)
{
    return loadraw(*this, path, 31, 10, true);
}

void ParseSeq::normalizerw(int nref)
{
    if (!rwdata || rwbins == 0) {
        std::printf("first load rw data\n");
        return;
    }
    // At least one reference chain length keeps the reference sums positive.
    if (nref < 2) nref = 2;
    allocdfireene(dfireene, dfirebins);
    dfireready = false;  // the energies no longer come from the pair-count file
    double a[30], bsum[30];
    for (int b = 0; b < 30; b++) {
        double r = 0.5 * b + 0.25;
        double shell = 0.5 * 4.0 * pairpi * r * r;
        auto g = [&](int k) {
            return shell * std::pow(1.5 / (pairpi * k * 3000.0), 1.5) * std::exp(-1.5 * r * r / (k * 3000.0));
        };
        a[b] = 0;
        for (int k = 1; k <= nref - 1; k++) a[b] += g(k);
        bsum[b] = 0;
        for (int k = 1; k <= 99; k++) bsum[b] += g(k);
    }
    // Pair i <= j takes the raw value of field j on line i: rwdata[j][i].
    for (int i = 1; i <= 158; i++)
        for (int j = i; j <= 158; j++)
            for (int b = 0; b < 30; b++) {
                double v = rwdata[j][i][b];
                double e;
                if (v >= 9.99999 && v <= 10.00001)
                    e = 10.0 * 0.0075;
                else
                    e = 0.0075 * (v + std::log((a[b] / a[29]) / (bsum[b] / bsum[29])));
                dfireene[j][i][b] = e;
                dfireene[i][j][b] = e;
            }
    std::printf("datarw %f %f after\n", dfireene[158][158][28], dfireene[1][1][28]);
}

void ParseSeq::normalizerw2(int nref)
{
    if (!rwdata || rwbins == 0) {
        std::printf("first load rw data\n");
        return;
    }
    if (rwbins != 31) {
        std::printf("normalizerw2 needs the 31-bin raw table\n");
        return;
    }
    if (nref < 2) nref = 2;
    allocdfireene(dfireene, dfirebins);
    dfireready = false;  // the energies no longer come from the pair-count file
    double c[31];
    for (int b = 0; b < 31; b++) {
        double r = 0.5 * b + 0.25;
        c[b] = 0;
        for (int k = 1; k <= nref - 1; k++) c[b] += std::pow((double)k, -1.5) * r * r * std::exp(-1.5 * r * r / (460.0 * k));
    }
    for (int j = 1; j <= 158; j++)
        for (int i = j; i <= 158; i++)
            for (int b = 0; b < 31; b++) {
                double nji = rwdata[j][i][b], nij = rwdata[i][j][b];
                double e;
                if (nji < 0.9999999 && nij < 0.9999999) {
                    e = 10.0 * 0.008;
                } else {
                    double ref = rwdata[j][i][30] + rwdata[i][j][30];
                    if (ref < 1.0) ref = 1.0;  // a zero reference count keeps the energy finite
                    e = -0.008 * std::log((nji + nij) * c[30] / ref / c[b]);
                }
                dfireene[j][i][b] = e;
                dfireene[i][j][b] = e;
            }
    std::printf("datanrw %f %f after\n", dfireene[158][158][29], dfireene[1][1][29]);
}
