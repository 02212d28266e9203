// Writer of full-atom models: one PDB MODEL block whose header line carries
// the total energy and its terms. Every value is checked against its columns
// before the file is opened, so a refused model leaves no partial file, and
// a failed write is reported.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "core/modelfile.h"
#include "engine/Quendral.h"

namespace {

// One atom line: its position and the four characters of the name field.
struct faline {
    const float* x;
    char name[5];
    int serial;
};

// Name field of an atom: four-character hydrogen names fill the field, every
// other name starts in its second column.
void namefield(const char* name, bool hydrogen, char* out)
{
    size_t len = std::strlen(name);
    if (len > 4) len = 4;
    if (hydrogen && len == 4) {
        std::memcpy(out, name, 4);
    } else {
        out[0] = ' ';
        for (int k = 0; k < 3; k++) out[1 + k] = (size_t)k < len ? name[k] : ' ';
    }
    out[4] = '\0';
}

int restype(const residueatoms& r)
{
    int aa = r.aaind;
    return aa >= 0 && aa < 20 ? aa : 5;
}

// Atom lines of residue i in the given style (serial numbers left for the caller,
// except in style 7, whose serials run in blocks of seven per residue).
void residuelines(const residueatoms* chain, int n, int i, int style, std::vector<faline>& out)
{
    const residueatoms& r = chain[i];
    int aa = restype(r);
    auto add = [&out](const float* x, const char* name, bool hydrogen, int serial = 0) {
        faline l;
        l.x = x;
        namefield(name, hydrogen, l.name);
        l.serial = serial;
        out.push_back(l);
    };
    auto heavy = [&]() {
        for (int j = 0; j < aminoheavy[aa][0]; j++) add(r.pthv()[j], sTab4[aminoheavy[aa][1 + j]], false);
    };
    auto hydros = [&](int from) {
        for (int j = from; j < aminohydrogen[aa][0]; j++)
            add(r.pthd()[j], sTab4[aminohydrogen[aa][1 + j]], true);
    };
    if (style == 100) {
        if (aa != 12) add(r.pthd()[0], "H", false);
        heavy();
    } else if (style == 200) {
        heavy();
        if (i == n - 1) add(r.ptoxt(), "OXT", false);
        if (i == 0) {
            add(r.ptnterm()[0], "H1", false);
            add(r.ptnterm()[1], "H2", false);
            if (aa == 12) {
                hydros(0);
            } else {
                add(r.ptnterm()[2], "H3", false);
                hydros(1);
            }
        } else {
            hydros(0);
        }
    } else if (style == 7) {
        int base = 7 * i;
        add(r.pthv()[0], "N", false, base + 1);
        add(r.pthv()[1], "CA", false, base + 2);
        add(r.pthv()[2], "C", false, base + 3);
        add(r.pthv()[3], "O", false, base + 4);
        if (aa != 5) {
            add(r.pthv()[4], "CB", false, base + 5);
            add(r.ptsg, "SG", false, base + 6);
        }
        if (r.aaa != 'P') add(r.pthd()[0], "H", false, base + 7);
    }
}

// A coordinate fits "%8.3f" when it prints in at most eight characters.
bool fitscoord(float v)
{
    double d = v;
    return std::isfinite(d) && d > -999.9995 && d < 9999.9995;
}

bool fits4(int v) { return v >= -999 && v <= 9999; }

char col(char c) { return c == '\0' ? ' ' : c; }

int writemodel(const residueatoms* chain, int n, const int* resnum, const char* path, int model,
               double energy, const double* terms, int nterms, int style, int mode)
{
    if (n < 0 || (n > 0 && !chain)) n = 0;
    if (!terms || nterms < 0) nterms = 0;
    if (mode != 0 && mode != 1) {
        std::printf("no write mode %d for %s\n", mode, path);
        return 0;
    }
    // Check every value against its columns before anything is written.
    std::vector<faline> lines;
    int serial = 0;
    for (int i = 0; i < n; i++) {
        int num = resnum ? resnum[i] : i + 1;
        if (!fits4(num)) {
            failnote("residue number of residue %d does not fit its columns in %s\n", i + 1, path);
            return 0;
        }
        lines.clear();
        residuelines(chain, n, i, style, lines);
        for (const faline& l : lines) {
            if (!fitscoord(l.x[0]) || !fitscoord(l.x[1]) || !fitscoord(l.x[2])) {
                failnote("coordinates of %s of residue %d do not fit their columns in %s\n",
                         l.name, i + 1, path);
                return 0;
            }
            serial = l.serial ? l.serial : serial + 1;
        }
    }
    if (style == 7) serial = 7 * n;
    if (serial > 99999) {
        failnote("%d atoms do not fit the serial column in %s\n", serial, path);
        return 0;
    }

    modelfile out;
    FILE* fp = out.open(path, mode != 0);
    if (!fp) return 0;
    auto put = [&out](int r) { out.put(r); };
    out.header(model, n, energy, terms, nterms);
    serial = 0;
    for (int i = 0; i < n; i++) {
        const residueatoms& r = chain[i];
        int num = resnum ? resnum[i] : i + 1;
        const char* rname = aad3[restype(r)];
        lines.clear();
        residuelines(chain, n, i, style, lines);
        for (const faline& l : lines) {
            serial = l.serial ? l.serial : serial + 1;
            if (style == 7) {
                put(std::fprintf(fp, "ATOM  %5d %c%c%c%c %c%c%c %c%4d    %8.3f%8.3f%8.3f %c %c %c\n",
                                 serial, l.name[0], l.name[1], l.name[2], l.name[3], rname[0],
                                 rname[1], rname[2], ' ', num, l.x[0], l.x[1], l.x[2],
                                 col(r.stype), col(r.ssmark), col(r.sshb)));
            } else {
                put(std::fprintf(fp, "ATOM  %5d %c%c%c%c %c%c%c %c%4d    %8.3f%8.3f%8.3f %5.2f %5.2f\n",
                                 serial, l.name[0], l.name[1], l.name[2], l.name[3], rname[0],
                                 rname[1], rname[2], ' ', num, l.x[0], l.x[1], l.x[2], 1.0, 0.0));
            }
        }
    }
    if (style == 7 || style == 100 || style == 200) put(std::fprintf(fp, "TER\nENDMDL\n"));
    if (!out.finish()) return 0;
    return 1;
}

}  // namespace

int Quendral::writepdb(residueatoms* chain, int n, int* resnum, const char* path, int model,
                       double energy, double* terms, int nterms, int style, int mode)
{
    return writemodel(chain, n, resnum, path, model, energy, terms, nterms, style, mode);
}

int Quendral::writepdb(residueatoms* chain, int n, const char* path, int model, double energy,
                       double* terms, int nterms, int style, int mode)
{
    return writemodel(chain, n, nullptr, path, model, energy, terms, nterms, style, mode);
}
