// Fragment libraries: text files that list, for every window of the query,
// fragments of known structures (a header "name start [score]" and one line
// per residue: letter, CA x y z, SS letter, CA torsion, CA-CA length, CA
// angle, then three torsion/length/angle triples).

#include <cstdio>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "fragments/fragtools.h"

namespace {

constexpr int kfrags = 200;   // fragments per window in the fixed-shape libraries

// Frees slot k of fraglib (its pointer entries, then the pointer array).
void freeslot(ParseSeq& ps, int k)
{
    if (ps.fraglib[k]) {
        for (int i = 0; i < ps.fraglibnum[k]; i++) delete[] ps.fraglib[k][i];
        delete[] ps.fraglib[k];
    }
    ps.fraglib[k] = nullptr;
    ps.fraglibnum[k] = 0;
    ps.fraglen[k] = ps.fragnf[k] = ps.fragwin[k] = 0;
}

// Allocates slot k for nf fragments of length l over `win` windows.
void allocslot(ParseSeq& ps, int k, int l, int nf, int win)
{
    freeslot(ps, k);
    int entries = nf * l;
    ps.fraglib[k] = new point3f*[entries];
    for (int i = 0; i < entries; i++) ps.fraglib[k][i] = new point3f[win]();
    ps.fraglibnum[k] = entries;
    ps.fraglen[k] = l;
    ps.fragnf[k] = nf;
    ps.fragwin[k] = win;
}

// Reads `win` windows of nf fragments of length l from fp into the pointer
// array lib (entry f * l + k, record p). With pred, sspred of record p of
// residue k is the predicted letter of query residue p + k. False when the
// file ends early or a line does not parse; `last` then is untouched.
bool readwindows(FILE* fp, point3f** lib, int l, int nf, int win, int first, int nwin,
                 bool scored, const ssef* pred, int n, bool* namecut)
{
    std::vector<point3f*> out(l);
    for (int p = first; p < first + nwin && p < win; p++) {
        for (int f = 0; f < nf; f++) {
            for (int k = 0; k < l; k++) out[k] = &lib[f * l + k][p];
            if (!fragtools::readfragment(fp, l, true, scored, 7, out.data(), namecut)) return false;
            if (pred)
                for (int k = 0; k < l; k++)
                    if (p + k < n) out[k]->sspred = pred[p + k].ss;
        }
    }
    return true;
}

void reportcut(bool namecut, const std::string& path)
{
    if (namecut) std::printf("fragment names cut to 7 characters in %s\n", path.c_str());
}

std::string pathof(const char* dir, const char* name, int l)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, "%dseqfra.topse", l);
    return std::string(dir ? dir : "") + (name ? name : "") + tail;
}

// Loads one per-length file of 200 fragments per window into slot l-1.
// False (slot emptied) when the file is missing or short.
bool loadlength(ParseSeq& ps, const ssef* pred, int n, int slot, int l, const std::string& path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        std::printf("cannot load fragments %s\n", path.c_str());
        freeslot(ps, slot);
        return false;
    }
    int win = n - l + 1 > 0 ? n - l + 1 : 0;
    allocslot(ps, slot, l, kfrags, win);
    bool cut = false;
    if (!readwindows(fp.get(), ps.fraglib[slot], l, kfrags, win, 0, win, true, pred, n, &cut)) {
        std::printf("short fragment file %s\n", path.c_str());
        freeslot(ps, slot);
        return false;
    }
    reportcut(cut, path);
    if (win > 0) {
        const point3f& r = ps.fraglib[slot][(kfrags - 1) * l + l - 1][win - 1];
        std::printf("loading fragments %2d %d %d %d %f %f %f\n", l, win - 1, kfrags - 1, l,
                    r.tor[2], r.leng[2], r.angl[2]);
    }
    return true;
}

// Per-window libraries (lengths 9 and 3): one file per window p.
int loadperwindow(ParseSeq& ps, point3f** lib, int nptr, int* winout, const ssef* pred, int n,
                  int l, const char* dir, const char* name, const char* what)
{
    for (int i = 0; i < nptr; i++) {
        delete[] lib[i];
        lib[i] = nullptr;
    }
    int win = n - l + 1 > 0 ? n - l + 1 : 0;
    for (int i = 0; i < nptr; i++) lib[i] = new point3f[win]();
    *winout = win;
    bool cut = false;
    std::vector<point3f*> out(l);
    for (int p = 0; p < win; p++) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "%dseqfra%d.topse", l, p);
        std::string path = std::string(dir ? dir : "") + (name ? name : "") + tail;
        fileptr fp = openfile(path, "rt");
        if (!fp) {
            std::printf("cannot load %s %s\n", what, path.c_str());
            return 0;
        }
        if (!readwindows(fp.get(), lib, l, kfrags, win, p, 1, false, pred, n, &cut)) {
            std::printf("short fragment file %s\n", path.c_str());
            return 0;
        }
    }
    if (cut) std::printf("fragment names cut to 7 characters\n");
    (void)ps;
    return 1;
}

}  // namespace

bool ParseSeq::fragslotok(int k, int l, int nf, int n, const char* who) const
{
    if (k < 0 || k >= 20 || !fraglib[k]) {
        std::printf("%s: fragment slot %d is empty\n", who, k);
        return false;
    }
    int win = n - l + 1 > 0 ? n - l + 1 : 0;
    if (fraglen[k] != l || fragnf[k] < nf || fragwin[k] != win) {
        std::printf("%s: fragment slot %d holds length %d, %d fragments, %d windows; "
                    "needs length %d, %d fragments, %d windows\n",
                    who, k, fraglen[k], fragnf[k], fragwin[k], l, nf, win);
        return false;
    }
    return true;
}

int ParseSeq::loadfrag9(const ssef* pred, int n, const char* dir, const char* name)
{
    return loadperwindow(*this, frag9lib, 1800, &frag9win, pred, n, 9, dir, name, "fragments9");
}

int ParseSeq::loadfrag3(const ssef* pred, int n, const char* dir, const char* name)
{
    return loadperwindow(*this, frag3lib, 600, &frag3win, pred, n, 3, dir, name, "fragments3");
}

int ParseSeq::loadfraga(const ssef* pred, int n, const char* dir, const char* name)
{
    if (fragdlen > 0) fragdlen = 0;   // slot 0 is refilled with length 1
    for (int l = 1; l <= 20; l++) loadlength(*this, pred, n, l - 1, l, pathof(dir, name, l));
    return 1;
}

int ParseSeq::loadfragc(const ssef* pred, int n, const char* dir, const char* name)
{
    for (int j = 0; j < 10; j++) {
        int l = 13 + 3 * j;
        loadlength(*this, pred, n, 10 + j, l, pathof(dir, name, l));
    }
    return 1;
}

int ParseSeq::loadfragb(int n, int l, const char* path)
{
    if (l < 1 || l > 20) {
        std::printf("fragment length %d outside 1..20\n", l);
        return 0;
    }
    if (l == 1) fragdlen = 0;
    return loadlength(*this, nullptr, n, l - 1, l, path ? path : "") ? 1 : 0;
}

int ParseSeq::loadfragd(int n, int l, int nf, const char* path)
{
    std::string p = path ? path : "";
    if (l < 1 || nf < 1) {
        std::printf("fragment length %d or count %d below 1\n", l, nf);
        return 0;
    }
    fileptr fp = openfile(p, "rt");
    if (!fp) {
        std::printf("cannot load fragments %s\n", p.c_str());
        return 0;
    }
    int win = n - l + 1 > 0 ? n - l + 1 : 0;
    allocslot(*this, 0, l, nf, win);
    fragdlen = l;
    bool cut = false;
    if (!readwindows(fp.get(), fraglib[0], l, nf, win, 0, win, true, nullptr, n, &cut)) {
        std::printf("short fragment file %s\n", p.c_str());
        freeslot(*this, 0);
        fragdlen = 0;
        return 0;
    }
    reportcut(cut, p);
    if (win > 0) {
        const point3f& r = fraglib[0][(nf - 1) * l + l - 1][win - 1];
        std::printf("loading fragments %2d %d %d %d %f %f %f %s\n", 0, win - 1, nf - 1, l,
                    r.tor[2], r.leng[2], r.angl[2], r.name);
    }
    return 1;
}
