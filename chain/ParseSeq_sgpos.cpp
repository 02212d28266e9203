// Side-chain position and packing tables: text tables read line by line into
// nested row-pointer arrays owned by the object. A table is allocated whole the
// first time (zero-filled) and refilled in place on a later load.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/failnote.h"
#include "core/fileio.h"

namespace {

// Line source of a table file: 300-character lines; at the end of the file
// the last line stays in the buffer, so a short file repeats its last values.
struct tablelines {
    // Borrowed from the caller's fileptr, which closes it; tablelines only reads from it.
    FILE* fp;
    // Holds the last line read successfully and starts empty. When reads fail, each next() hands
    // back the same text. sscanf leaves any unmatched target unchanged, so the caller's variables
    // keep the values of the last line that matched.
    char buf[300];
    explicit tablelines(FILE* f) : fp(f) { buf[0] = '\0'; }
    const char* next()
    {
        char line[300];
        // The read goes into a separate buffer first, so a failed read leaves buf untouched.
        if (readline(fp, line, (int)sizeof line)) std::memcpy(buf, line, sizeof buf);
        return buf;
    }
};

template <typename T>
T* newrow(int n)
{
    // The trailing () value-initialises the row, which is what zero-fills a table on its first
    // allocation.
    return new T[n]();
}

template <typename T>
T** newrows(int rows, int cols)
{
    // Each row is its own allocation, so a table has to be freed row by row, as freecube does.
    T** t = new T*[rows];
    for (int i = 0; i < rows; i++) t[i] = newrow<T>(cols);
    return t;
}

template <typename T>
T*** newgrid(int a, int b, int c)
{
    T*** t = new T**[a];
    for (int i = 0; i < a; i++) t[i] = newrows<T>(b, c);
    return t;
}

template <typename T>
T**** newcube(int a, int b, int c, int d)
{
    T**** t = new T***[a];
    for (int i = 0; i < a; i++) t[i] = newgrid<T>(b, c, d);
    return t;
}

// Frees a cube built by newcube. a, b and c must be the first three sizes used at allocation; the
// fourth is not needed because each innermost row is deleted whole. The pointer is nulled through
// the reference, so the caller's later null check allocates again.
void freecube(double****& t, int a, int b, int c)
{
    if (!t) return;
    for (int i = 0; i < a; i++) {
        for (int j = 0; j < b; j++) {
            for (int k = 0; k < c; k++) delete[] t[i][j][k];
            delete[] t[i][j];
        }
        delete[] t[i];
    }
    delete[] t;
    t = nullptr;
}

// Energy of a probability against a floor: log(floor) - log(p), 0 below it.
inline double floorenergy(double p, double floor)
{
    // For example, p = 0.001 with floor 0.00001 gives log(0.00001) - log(0.001) = -11.513 + 6.908
    // = -4.605. The result is never positive: p equal to the floor gives 0, and larger p gives
    // more negative values.
    return p >= floor ? std::log(floor) - std::log(p) : 0.0;
}

void reportsix(int aa, const double* v)
{
    // Prints the six values of the last line parsed. Every caller passes 19, the last amino-acid
    // index of its loop.
    std::printf("sgposition %d %f %f %f %f %f %f\n", aa, v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace

bool ParseSeq::loadsgpos(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no sgpos file %s\n", path);
        return false;
    }
    // One line holds all six first-index values of one [aa][i][j] cell, and 20 * 72 * 72 = 103680
    // lines are read.
    if (!sgpos) sgpos = newcube<double>(6, 20, 72, 72);
    tablelines in(fp.get());
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (int aa = 0; aa < 20; aa++)
        for (int i = 0; i < 72; i++)
            for (int j = 0; j < 72; j++) {
                // The sscanf count is not checked. A line with fewer than six numbers leaves the
                // missing ones at the previous line's values.
                std::sscanf(in.next(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                for (int t = 0; t < 6; t++) sgpos[t][aa][i][j] = v[t];
            }
    reportsix(19, v);
    return true;
}

bool ParseSeq::loadsgpos2(const char* path, int n)
{
    // The table is always 180 by 180, so n must fit in it. 20 * n * n lines are read, and cells at
    // index n or above keep zero or the values of an earlier load.
    if (n < 1 || n > 180) {
        failnote("sgpos2 grid %d outside 1..180\n", n);
        return false;
    }
    fileptr fp = openfile(path, "r");
    if (!fp) {
        failnote("no sgpos2 file %s\n", path);
        return false;
    }
    // The full 180 by 180 size is allocated whatever n is, so a later load with a larger n still
    // fits in place.
    if (!sgpos2) sgpos2 = newcube<double>(6, 20, 180, 180);
    tablelines in(fp.get());
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (int aa = 0; aa < 20; aa++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                std::sscanf(in.next(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                for (int t = 0; t < 6; t++) sgpos2[t][aa][i][j] = v[t];
            }
    reportsix(19, v);
    return true;
}

bool ParseSeq::loadsgpos3(const char* path, int n)
{
    if (n < 1 || n > 180) {
        std::printf("sgpos3 grid %d outside 1..180\n", n);
        return false;
    }
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no sgpos3 file %s\n", path);
        return false;
    }
    // Three levels only: [6][20][180], filled from 20 * n lines.
    if (!sgpos3) sgpos3 = newgrid<double>(6, 20, 180);
    tablelines in(fp.get());
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (int aa = 0; aa < 20; aa++)
        for (int k = 0; k < n; k++) {
            std::sscanf(in.next(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            for (int t = 0; t < 6; t++) sgpos3[t][aa][k] = v[t];
        }
    reportsix(19, v);
    return true;
}

bool ParseSeq::loadsgpos4(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no sgpos4 file %s\n", path);
        return false;
    }
    // 20 * 13 * 400 = 104000 lines fill the [6][20][13][400] table.
    if (!sgpos4) sgpos4 = newcube<double>(6, 20, 13, 400);
    tablelines in(fp.get());
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (int aa = 0; aa < 20; aa++)
        for (int m = 0; m < 13; m++)
            for (int k = 0; k < 400; k++) {
                std::sscanf(in.next(), "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                for (int t = 0; t < 6; t++) sgpos4[t][aa][m][k] = v[t];
            }
    reportsix(19, v);
    return true;
}

bool ParseSeq::loadhelixpair(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no helixpair file %s\n", path);
        return false;
    }
    if (!helixpair) {
        helixpair = new helixpairrec*[400];
        // The trailing () zero-initialises the records, so marked, distance and bestbin start at
        // 0.
        for (int i = 0; i < 400; i++) helixpair[i] = new helixpairrec[20]();
    }
    tablelines in(fp.get());
    int f[4] = {0, 0, 0, 0};
    int h[20] = {0};
    double a = 0, b = 0;
    int marked = 0;
    for (int row = 0; row < 400; row++)
        for (int col = 0; col < 20; col++) {
            // Only the fourth integer, the two doubles and the twenty counts are kept; the first
            // three integers are read and dropped.
            std::sscanf(in.next(),
                        "%d %d %d %d %lf %lf %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                        &f[0], &f[1], &f[2], &f[3], &a, &b, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5],
                        &h[6], &h[7], &h[8], &h[9], &h[10], &h[11], &h[12], &h[13], &h[14], &h[15],
                        &h[16], &h[17], &h[18], &h[19]);
            helixpairrec& r = helixpair[row][col];
            r.marked = 0;
            r.kind = f[3];
            r.a = a;
            r.b = b;
            for (int k = 0; k < 20; k++) r.hist[k] = h[k];
            // Only entries 0..14 of the line are kept, and entries 15..19 become 0.
            for (int k = 15; k < 20; k++) r.hist[k] = 0.0;
            // For a record of kind 0 the peak search is skipped, so hist[19] stays 0 and marked
            // stays 0.
            if (r.kind == 0) continue;
            // Peak of entries 0..14 (the first strictly largest); kept in entry 19.
            r.hist[19] = -1.0;
            r.bestbin = -1;
            // The comparison is strict, so a tie keeps the lower bin. Starting from -1, any count
            // of 0 or more is taken.
            for (int k = 0; k < 15; k++)
                if (r.hist[k] > r.hist[19]) {
                    r.hist[19] = r.hist[k];
                    r.bestbin = k;
                }
            // The counts are integers, so a peak of at least 0.5 means a nonzero count. The last
            // kept bin, 14, never marks. For example, bestbin 3 gives a distance of 1.75, the
            // middle of 1.5..2.0.
            if (r.hist[19] >= 0.5 && r.bestbin < 14) {
                r.marked = 1;
                r.distance = 0.5 * r.bestbin + 0.25;
                marked++;
            }
        }
    // After the loop this is the record filled from the final line.
    const helixpairrec& last = helixpair[399][19];
    std::printf("helix pair %d %d %f %f %d %f\n", marked, last.kind, last.a, last.b, last.bestbin,
                last.distance);
    return true;
}

// Counts of a [20][20][30] table from "%d %d %d %d" lines (count = 4th field).
static void readpaircounts(tablelines& in, double*** t, int& lastcount)
{
    int f[4] = {0, 0, 0, 0};
    for (int a = 0; a < 20; a++)
        for (int b = 0; b < 20; b++)
            for (int k = 0; k < 30; k++) {
                // Only the count is stored; the three leading fields are ignored. The file order
                // must therefore be a, then b, then k nested, 12000 lines in all.
                std::sscanf(in.next(), "%d %d %d %d", &f[0], &f[1], &f[2], &f[3]);
                t[a][b][k] = f[3];
            }
    lastcount = f[3];
}

bool ParseSeq::loadhelixpairsg(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no helixpairsg file %s\n", path);
        return false;
    }
    if (!helixpairsg) helixpairsg = newgrid<double>(20, 20, 30);
    tablelines in(fp.get());
    int lastcount = 0;
    readpaircounts(in, helixpairsg, lastcount);
    double total = 0;
    for (int a = 0; a < 20; a++)
        for (int b = 0; b < 20; b++)
            for (int k = 0; k < 30; k++) total += helixpairsg[a][b][k];
    // The energies are never positive, so any of them replaces this start value.
    double minval = 100000;
    for (int a = 0; a < 20; a++)
        for (int b = 0; b < 20; b++)
            for (int k = 0; k < 30; k++) {
                double& v = helixpairsg[a][b][k];
                // Count over total, then an energy against the floor. For example, 50 of 500000
                // gives p = 0.0001 and log(0.00001) - log(0.0001) = -2.303.
                v = floorenergy(v / total, 0.00001);
                if (v < minval) minval = v;
            }
    std::printf("load helixpairsg minval %f\n", minval);
    return true;
}

bool ParseSeq::loadhelixpair2(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no helixpair2 file %s\n", path);
        return false;
    }
    // This shares helixpairsg with loadhelixpairsg, and whichever loader runs last sets its
    // contents.
    if (!helixpairsg) helixpairsg = newgrid<double>(20, 20, 30);
    tablelines in(fp.get());
    int lastcount = 0;
    readpaircounts(in, helixpairsg, lastcount);
    for (int a = 0; a < 20; a++)
        for (int b = 0; b < 20; b++)
            if (helixpairsg[a][b][29] == 0) std::printf("zero %d %d %d\n", a, b, 29);
    // Counts per shell volume (bin k spans 0.5 k .. 0.5 k + 0.5 angstroms).
    for (int k = 0; k < 30; k++) {
        // The square of the bin's mid radius. k = 0 gives 0.0625 and k = 3 gives 1.75 * 1.75 =
        // 3.0625.
        double f = (0.5 * k + 0.25) * (0.5 * k + 0.25);
        for (int a = 0; a < 20; a++)
            for (int b = 0; b < 20; b++) {
                double v = helixpairsg[a][b][k] / f;
                // The value is a count per shell, not a frequency. It is floored at 0.00001 so the
                // energy is never positive.
                if (v < 0.00001) v = 0.00001;
                helixpairsg[a][b][k] = std::log(0.00001) - std::log(v);
            }
    }
    // This runs after the energy conversion, so every pair's bin 29 ends at exactly 0 and the
    // other bins are relative to it.
    for (int a = 0; a < 20; a++)
        for (int b = 0; b < 20; b++) {
            double* cell = helixpairsg[a][b];
            double ref = cell[29];
            for (int k = 0; k < 30; k++) cell[k] -= ref;
        }
    // Prints the count of the final line parsed.
    std::printf("%d\n", lastcount);
    return true;
}

bool ParseSeq::loadhelixhelix(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no helixhelix file %s\n", path);
        return false;
    }
    // 30 * 36 = 1080 lines, with the count in the third field.
    if (!helixhelix) helixhelix = newrows<double>(30, 36);
    tablelines in(fp.get());
    int f[3] = {0, 0, 0};
    int count2933 = 0;
    double total = 0;
    for (int i = 0; i < 30; i++)
        for (int j = 0; j < 36; j++) {
            std::sscanf(in.next(), "%d %d %d", &f[0], &f[1], &f[2]);
            helixhelix[i][j] = f[2];
            total += f[2];
            // The count of cell (29, 33) is kept only for the printout below.
            if (i == 29 && j == 33) count2933 = f[2];
        }
    for (int i = 0; i < 30; i++)
        for (int j = 0; j < 36; j++) {
            // The same floor rule as floorenergy, but applied by clamping the frequency: anything
            // under 0.00001 gives energy 0.
            double v = helixhelix[i][j] / total;
            if (v < 0.00001) v = 0.00001;
            helixhelix[i][j] = std::log(0.00001) - std::log(v);
        }
    std::printf("helixhelix %d\n", count2933);
    return true;
}

bool ParseSeq::loadbetapair(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no betaaa file %s\n", path);
        return false;
    }
    if (!betapair) betapair = newgrid<double>(2, 20, 20);
    tablelines in(fp.get());
    int f[2] = {0, 0};
    double p[2] = {0, 0};
    for (int i = 0; i < 20; i++)
        for (int j = 0; j < 20; j++) {
            // The two probabilities are taken as read, without normalising, and the two leading
            // integers are dropped.
            std::sscanf(in.next(), "%d %d %lf %lf", &f[0], &f[1], &p[0], &p[1]);
            betapair[0][i][j] = floorenergy(p[0], 0.00001);
            betapair[1][i][j] = floorenergy(p[1], 0.00001);
        }
    return true;
}

bool ParseSeq::loadsgplane(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no ca2nc file %s\n", path);
        return false;
    }
    // The table of the other plane loader has another shape: replace it.
    if (sgplane && sgplanedim != 20) freecube(sgplane, 60, 60, sgplanedim);
    if (!sgplane) {
        // 60 * 60 * 20 * 36 = 2592000 lines are read, one value each.
        sgplane = newcube<double>(60, 60, 20, 36);
        sgplanedim = 20;
    }
    tablelines in(fp.get());
    int f[4] = {0, 0, 0, 0};
    double v = 0;
    for (int a = 0; a < 60; a++)
        for (int b = 0; b < 60; b++)
            for (int c = 0; c < 20; c++)
                for (int d = 0; d < 36; d++) {
                    std::sscanf(in.next(), "%d %d %d %d %lf", &f[0], &f[1], &f[2], &f[3], &v);
                    // The floor here is 0.0000001, lower than in the other tables.
                    sgplane[a][b][c][d] = floorenergy(v, 0.0000001);
                }
    // Prints the last index tuple with the last value read.
    std::printf("%d %d %d %d %f\n", 59, 59, 19, 35, v);
    return true;
}

bool ParseSeq::loadsgplane2(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no ca2nc file %s\n", path);
        return false;
    }
    if (sgplane && sgplanedim != 60) freecube(sgplane, 60, 60, sgplanedim);
    if (!sgplane) {
        // 60 * 60 * 60 * 12 is also 2592000 lines, each with five leading integers that are
        // dropped.
        sgplane = newcube<double>(60, 60, 60, 12);
        sgplanedim = 60;
    }
    tablelines in(fp.get());
    int f[5] = {0, 0, 0, 0, 0};
    double v = 0;
    for (int a = 0; a < 60; a++)
        for (int b = 0; b < 60; b++)
            for (int c = 0; c < 60; c++)
                for (int d = 0; d < 12; d++) {
                    std::sscanf(in.next(), "%d %d %d %d %d %lf", &f[0], &f[1], &f[2], &f[3], &f[4], &v);
                    sgplane[a][b][c][d] = floorenergy(v, 0.0000001);
                }
    std::printf("%d %d %d %d %f\n", 59, 59, 59, 11, v);
    return true;
}
