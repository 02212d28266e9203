// Backbone statistics tables: phi/psi log tables, the cumulative phi and psi
// sampling tables, polarity and solvation tables. Every file holds one value
// per line, last table index fastest.

#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/failnote.h"
#include "core/fileio.h"

namespace {

// Sequential reader of a one-value-per-line file; reports a short file or a
// line that holds no number, once, naming the file.
class valuereader {
public:
    valuereader(FILE* fp, const char* path) : fp_(fp), path_(path) {}
    bool next(double& v)
    {
        if (!ok_) return false;
        line_++;
        if (!readline(fp_, buf_, (int)sizeof buf_)) {
            failnote("short file %s\n", path_);
            ok_ = false;
            return false;
        }
        if (std::sscanf(buf_, "%lf", &v) != 1) {
            failnote("malformed line %d in %s\n", line_, path_);
            ok_ = false;
            return false;
        }
        return true;
    }
    bool ok() const { return ok_; }

private:
    FILE* fp_;
    const char* path_;
    char buf_[200];
    int line_ = 0;
    bool ok_ = true;
};

// 180 x 180 table, zeroed, when null.
void alloctable(double**& t)
{
    if (t) return;
    t = new double*[180];
    for (int i = 0; i < 180; i++) t[i] = new double[180]();
}

void allocrow(double*& r, int n)
{
    if (!r) r = new double[n]();
}

void zerotable(double** t)
{
    if (t)
        for (int i = 0; i < 180; i++) std::memset(t[i], 0, sizeof(double) * 180);
}

// Reads `count` 180 x 180 tables, each value minus 11.51293 (the log floor
// -log(0.00001) is taken off, so values are log probabilities). A file that
// cannot be opened leaves the tables and `ready` as they were.
bool loadlogtables(double** tables[], int count, const char* path, const char* missing, bool& ready)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote(missing, path);
        return false;
    }
    ready = false;
    for (int t = 0; t < count; t++) alloctable(tables[t]);
    valuereader rd(fp.get(), path);
    double v = 0;
    for (int t = 0; t < count && rd.ok(); t++)
        for (int i = 0; i < 180 && rd.ok(); i++)
            for (int j = 0; j < 180 && rd.next(v); j++) tables[t][i][j] = v - 11.51293;
    if (!rd.ok()) {
        for (int t = 0; t < count; t++) zerotable(tables[t]);
        return false;
    }
    ready = true;
    return true;
}

// Polarity cells: 20 residue types x `cells` cells of 61 values, each value
// plus 3.65, then entries 0..ref taken relative to entry ref. `loaded`
// becomes the number of cells read (0 after a failed read); a file that
// cannot be opened leaves the tables and `loaded` as they were.
bool loadpolacells(double* (&tab)[20][120], int cells, int ref, const char* path, int& loaded)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote("Unable to open polaritydata %s\n", path);
        return false;
    }
    loaded = 0;
    for (int aa = 0; aa < 20; aa++)
        for (int j = 0; j < cells; j++) allocrow(tab[aa][j], 61);
    valuereader rd(fp.get(), path);
    double v = 0;
    for (int aa = 0; aa < 20 && rd.ok(); aa++)
        for (int j = 0; j < cells && rd.ok(); j++) {
            double* cell = tab[aa][j];
            for (int k = 0; k < 61 && rd.next(v); k++) cell[k] = v + 3.65;
            if (!rd.ok()) break;
            for (int k = 0; k <= ref; k++) cell[k] -= cell[ref];
        }
    if (!rd.ok()) {
        for (int aa = 0; aa < 20; aa++)
            for (int j = 0; j < cells; j++) std::memset(tab[aa][j], 0, sizeof(double) * 61);
        return false;
    }
    loaded = cells;
    return true;
}

}  // namespace

bool ParseSeq::loadphipsidis(const char* path)
{
    return loadlogtables(phipsidis, 20, path, "Unable to open phipsidis %s\n", phipsidisready);
}

bool ParseSeq::loadphipsidisss(const char* path)
{
    return loadlogtables(phipsiss, 60, path, "Unable to open phipsidisss %s\n", phipsissready);
}

bool ParseSeq::loadphipsiprob(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote("Unable to open phipsidisprob %s\n", path);
        return false;
    }
    for (auto& g : phipsiprob)
        for (auto& t : g) allocrow(t, 360);
    phipsiprobready = false;
    valuereader rd(fp.get(), path);
    double v = 0;
    for (int g = 0; g < 8 && rd.ok(); g++)
        for (int aa = 0; aa < 20 && rd.ok(); aa++)
            for (int k = 0; k < 360 && rd.next(v); k++) phipsiprob[g][aa][k] = v;
    if (!rd.ok()) {
        for (auto& g : phipsiprob)
            for (auto& t : g) std::memset(t, 0, sizeof(double) * 360);
        return false;
    }
    // Each run of 360 one-degree bins becomes its cumulative distribution.
    for (auto& g : phipsiprob)
        for (auto& t : g)
            for (int k = 1; k < 360; k++) t[k] += t[k - 1];
    phipsiprobready = true;
    return true;
}

bool ParseSeq::loadpola(const char* path)
{
    return loadpolacells(polatab, 20, 40, path, polacells);
}

bool ParseSeq::loadpola2(const char* path)
{
    return loadpolacells(polatab, 100, 30, path, polacells);
}

bool ParseSeq::loadpola3(const char* path)
{
    return loadpolacells(polatab, 120, 30, path, polacells);
}

bool ParseSeq::loadsolve(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote("Unable to open solvedata %s\n", path);
        return false;
    }
    for (auto& t : solvetab) allocrow(t, 101);
    solveready = false;
    valuereader rd(fp.get(), path);
    double v = 0;
    for (int aa = 0; aa < 20 && rd.ok(); aa++)
        for (int k = 0; k < 101 && rd.next(v); k++) solvetab[aa][k] = v;
    if (!rd.ok()) {
        for (auto& t : solvetab) std::memset(t, 0, sizeof(double) * 101);
        return false;
    }
    solveready = true;
    return true;
}
