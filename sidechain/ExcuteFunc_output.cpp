// Output of the side-chain addition run: every heavy atom of every residue
// as one ATOM line in the slot order of its type.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/outfiles.h"
#include "sidechain/ExcuteFunc.h"

namespace {

// A coordinate fits "%8.3f" when it prints in at most eight characters.
bool fitscoord(float v)
{
    double d = v;
    return std::isfinite(d) && d > -999.9995 && d < 9999.9995;
}

// Written type of a residue: its letter's type, GLY for anything outside
// the twenty.
int writtentype(BasicFunc& bf, const residueatoms& r)
{
    int aa = bf.aminoid(r.aaa);
    return aa > 19 ? 5 : aa;
}

}  // namespace

bool ExcuteFunc::writemodel(const residueatoms* model, int n, const char* outpdb)
{
    if (!model || n < 1) {
        failnote("no residue to write to %s\n", outpdb);
        return false;
    }
    BasicFunc bf;
    // Every value is checked before the file is opened.
    if (n > 9999) {
        failnote("residue numbers of %d residues do not fit their columns in %s\n", n, outpdb);
        return false;
    }
    long lines = 0;
    for (int i = 0; i < n; i++) {
        int aa = writtentype(bf, model[i]);
        for (int j = 0; j < aminoheavy[aa][0]; j++) {
            const float* x = model[i].pthv()[j];
            if (!fitscoord(x[0]) || !fitscoord(x[1]) || !fitscoord(x[2])) {
                failnote("coordinates of %s of residue %d do not fit their columns in %s\n",
                         sTab4[aminoheavy[aa][1 + j]], i + 1, outpdb);
                return false;
            }
            lines++;
        }
    }
    if (lines > 99999) {
        failnote("%ld atoms do not fit the serial column in %s\n", lines, outpdb);
        return false;
    }

    replacefile file;
    FILE* fp = file.open(outpdb);
    if (!fp) {
        failnote("cannot write file %s\n", outpdb);
        return false;
    }
    int serial = 0;
    for (int i = 0; i < n; i++) {
        int aa = writtentype(bf, model[i]);
        const char* rname = aad3[aa];
        for (int j = 0; j < aminoheavy[aa][0]; j++) {
            // Name field: a blank, then the name (at most three characters).
            const char* name = sTab4[aminoheavy[aa][1 + j]];
            char f[4] = {' ', ' ', ' ', ' '};
            for (int k = 0; k < 3 && name[k]; k++) f[1 + k] = name[k];
            const float* x = model[i].pthv()[j];
            std::fprintf(fp, "ATOM  %5d %c%c%c%c %c%c%c %c%4d    %8.3f%8.3f%8.3f %5.2f %5.2f\n", ++serial, f[0],
                         f[1], f[2], f[3], rname[0], rname[1], rname[2], ' ', i + 1, x[0], x[1], x[2], 1.0, 0.0);
        }
    }
    if (!file.commit()) {
        failnote("cannot write file %s\n", outpdb);
        return false;
    }
    return true;
}
