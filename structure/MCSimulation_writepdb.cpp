// Writer of main-chain models: one PDB model of point3f residues, the atoms
// chosen by an option number. Every value is checked against its columns
// before the file is opened, so a refused model leaves no partial file.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "core/modelfile.h"
#include "structure/MCSimulation.h"

namespace {

// Atom roles a residue can write.
enum atomrole { rn, rca, rc, ro, rcb, rsg, rh, rha };

// The name is always four characters with its padding blanks, so the writers print it character by
// character into columns 13-16 without a terminator.
struct atomline {
    atomrole role;
    const char* name;   // columns 13-16
};

// Maps a role to the three floats of that atom in the residue record; x[0], x[1] and x[2] are read
// from the returned pointer.
const float* coords(const point3f& p, atomrole r)
{
    switch (r) {
    case rn: return p.ptn;
    case rca: return p.ptca;
    case rc: return p.ptc;
    case ro: return p.pto;
    case rcb: return p.ptcb;
    case rsg: return p.ptsg;
    case rh: return p.pth;
    case rha: return p.ptha;
    }
    // Reached only for a role value outside the enum; such a value gets the CA coordinates.
    return p.ptca;
}

// Atoms of one residue for an option, in output order. False for an
// option that has no atom list.
bool atomsof(int option, char aaa, std::vector<atomline>& out)
{
    // The vector is reused across residues, so it is cleared here and holds only this residue's
    // atoms on return.
    out.clear();
    // The letter only removes atoms: glycine writes no CB or SG, proline no amide H in options 71,
    // 8 and 7, and alanine no SG in option 8.
    bool gly = aaa == 'G', pro = aaa == 'P', ala = aaa == 'A';
    auto add = [&out](atomrole r, const char* name) { out.push_back(atomline{r, name}); };
    auto backbone = [&add]() {
        add(rn, " N  ");
        add(rca, " CA ");
        add(rc, " C  ");
        add(ro, " O  ");
    };
    // For example, option 5 gives N CA C O for 'G' and adds CB for 'A'. Option 8 for 'G' gives N
    // CA C O H 1HA, six atoms.
    switch (option) {
    case 71:
        add(rn, " N  ");
        if (!pro) add(rh, " H  ");
        add(rca, " CA ");
        add(rha, " HA ");
        if (!gly) add(rcb, " CB ");
        add(rc, " C  ");
        add(ro, " O  ");
        return true;
    case 8:
        backbone();
        if (!gly) add(rcb, " CB ");
        if (!gly && !ala) add(rsg, " SG ");
        if (!pro) add(rh, " H  ");
        add(rha, gly ? "1HA " : " HA ");
        return true;
    case 7:
        backbone();
        if (!gly) add(rcb, " CB ");
        if (!gly) add(rsg, " SG ");
        if (!pro) add(rh, " H  ");
        return true;
    case 61:
        backbone();
        if (!gly) {
            add(rcb, " CB ");
            add(rh, " H  ");
        }
        return true;
    case 6:
        backbone();
        if (!gly) {
            add(rcb, " CB ");
            add(rsg, " SG ");
        }
        return true;
    case 5:
        backbone();
        if (!gly) add(rcb, " CB ");
        return true;
    case 51:
        backbone();
        if (!gly) add(rh, " H  ");
        return true;
    case 4:
        backbone();
        if (!gly) add(rsg, " SG ");
        return true;
    case 41:
        backbone();
        return true;
    case 3:
        add(rn, " N  ");
        add(rca, " CA ");
        add(rc, " C  ");
        return true;
    case 1:
    case 0:
        add(rca, " CA ");
        return true;
    }
    // Unknown options leave the vector empty and return false; writemodel relies on this to reject
    // the option.
    return false;
}

// A coordinate fits "%8.3f" when it prints in at most eight characters:
// from -999.999 to 9999.999 after rounding to three decimals.
bool fitscoord(float v)
{
    // Values are compared in double after rounding bounds: 9999.9996 would print as 10000.000,
    // nine characters, and is refused, while -999.9994 prints as -999.999. NaN and infinities fail
    // isfinite.
    double d = v;
    return std::isfinite(d) && d > -999.9995 && d < 9999.9995;
}

// Matches "%4d": -999 and 9999 are four characters, 10000 and -1000 are five.
bool fits4(int v) { return v >= -999 && v <= 9999; }

// A letter for a one-character column: NUL prints as a blank.
char col(char c) { return c == '\0' ? ' ' : c; }

// Insertion code for column 27: a printable letter or digit, else a blank.
char icodecol(char c) { return std::isgraph(static_cast<unsigned char>(c)) ? c : ' '; }

const char* resname(BasicFunc& bf, char letter)
{
    // Any index above 19 from aminoid is written with the name at index 5 of aad3.
    int aa = bf.aminoid(letter);
    if (aa > 19) aa = 5;
    return aad3[aa];
}

int writemodel(const point3f* chain, int n, const int* resnum, const char* path, int modelno,
               double energy, const double* terms, int nterms, int option, int mode)
{
    // A negative n, or a null chain with residues, becomes an empty model: header and TER but no
    // ATOM lines. A null terms array writes no terms.
    if (n < 0 || (n > 0 && !chain)) n = 0;
    if (!terms) nterms = 0;
    std::vector<atomline> atoms;
    // Every known option returns true for any letter, so this call tests only the option number.
    if (!atomsof(option, 'A', atoms)) {
        std::printf("no option %d\n", option);
        return 0;
    }
    if (mode != 0 && mode != 1) {
        std::printf("no write mode %d for %s\n", mode, path);
        return 0;
    }

    // Check every value against its columns before anything is written.
    int serial = 0;
    // This pass walks the same residues, numbers and atom lists as the writing loop below, so
    // every printed value has been checked. resind is tested only for options that print it, all
    // but 0 and 71.
    for (int k = 1; k <= n; k++) {
        const point3f& p = chain[k - 1];
        int num = resnum ? resnum[k - 1] : k;
        if (!fits4(num) || (option != 0 && option != 71 && !fits4(p.resind))) {
            failnote("residue number of residue %d does not fit its columns in %s\n", k, path);
            return 0;
        }
        // The atom list depends on each residue's letter and is rebuilt per residue.
        atomsof(option, p.aaa, atoms);
        for (const atomline& a : atoms) {
            const float* x = coords(p, a.role);
            if (!fitscoord(x[0]) || !fitscoord(x[1]) || !fitscoord(x[2])) {
                failnote("coordinates of%s of residue %d do not fit their columns in %s\n",
                         a.name, k, path);
                return 0;
            }
            serial++;
        }
    }
    // "%5d" in the serial column holds at most 99999 atoms.
    if (serial > 99999) {
        failnote("%d atoms do not fit the serial column in %s\n", serial, path);
        return 0;
    }

    modelfile out;
    // The second argument asks to append when mode is 1. A failed open returns 0 with no message
    // from this function.
    FILE* fp = out.open(path, mode != 0);
    if (!fp) return 0;
    // Each fprintf result is handed to the modelfile, and finish decides whether 1 is returned.
    auto put = [&out](int r) { out.put(r); };
    BasicFunc bf;
    // Option 71 writes no MODEL line and no energy values.
    if (option != 71) out.header(modelno, n, energy, terms, nterms);
    // Serials restart at 1 in each model and run over all atoms, matching the count checked above.
    serial = 0;
    for (int k = 1; k <= n; k++) {
        const point3f& p = chain[k - 1];
        int num = resnum ? resnum[k - 1] : k;
        const char* rname = resname(bf, p.aaa);
        // Option 0 names the residue by aaind rather than by its letter; an index outside 0..19
        // uses index 5.
        if (option == 0) rname = aad3[(p.aaind >= 0 && p.aaind <= 19) ? p.aaind : 5];
        // The source residue name appears only in the wide format of the other options.
        const char* sname = resname(bf, p.aasrc);
        // Input numbers carry their insertion codes; numbers 1..n need none.
        const char ic = resnum ? icodecol(p.icode) : ' ';
        // Label: the first five characters of name, blanks after its end.
        char label[5];
        // Once a NUL is met the rest of the label is blank, so name need not be terminated within
        // five characters: "AB" gives "AB   ".
        bool ended = false;
        for (int c = 0; c < 5; c++) {
            if (p.name[c] == '\0') ended = true;
            label[c] = ended ? ' ' : p.name[c];
        }
        atomsof(option, p.aaa, atoms);
        for (const atomline& a : atoms) {
            const float* x = coords(p, a.role);
            serial++;
            // Option 0 stops after the coordinates. Option 71 adds occupancy 1.00, B-factor 0.00,
            // a segment label and the residue position k. The other options add resind, the source
            // name, the label and the three one-character columns.
            if (option == 0) {
                put(std::fprintf(fp, "ATOM  %5d %c%c%c%c %c%c%c %c%4d%c   %8.3f%8.3f%8.3f\n", serial,
                                 a.name[0], a.name[1], a.name[2], a.name[3], rname[0], rname[1],
                                 rname[2], ' ', num, ic, x[0], x[1], x[2]));
            } else if (option == 71) {
                put(std::fprintf(fp,
                                 "ATOM  %5d %c%c%c%c %c%c%c %c%4d%c   %8.3f%8.3f%8.3f  1.00  0.00      "
                                 "S_00 %3d\n",
                                 serial, a.name[0], a.name[1], a.name[2], a.name[3], rname[0],
                                 rname[1], rname[2], ' ', num, ic, x[0], x[1], x[2], k));
            } else {
                put(std::fprintf(fp,
                                 "ATOM  %5d %c%c%c%c %c%c%c %c%4d%c   %8.3f%8.3f%8.3f %4d %c%c%c "
                                 "%c%c%c%c%c %c%c%c\n",
                                 serial, a.name[0], a.name[1], a.name[2], a.name[3], rname[0],
                                 rname[1], rname[2], ' ', num, ic, x[0], x[1], x[2], p.resind, sname[0],
                                 sname[1], sname[2], label[0], label[1], label[2], label[3],
                                 label[4], col(p.sspred), col(p.stype),
                                 col(p.sshb)));
            }
        }
    }
    // Option 71 ends with TER alone, matching the absence of its MODEL line.
    put(std::fprintf(fp, option == 71 ? "TER\n" : "TER\nENDMDL\n"));
    if (!out.finish()) return 0;
    return 1;
}

}  // namespace

int MCSimulation::writepdb(point3f* chain, int n, const char* path, int modelno, double energy,
                           double* terms, int nterms, int option, int mode)
{
    // Residues are numbered 1..n and carry no insertion codes.
    return writemodel(chain, n, nullptr, path, modelno, energy, terms, nterms, option, mode);
}

int MCSimulation::writepdb(point3f* chain, int n, int* resnum, const char* path, int modelno,
                           double energy, double* terms, int nterms, int option, int mode)
{
    // Residue numbers and insertion codes come from resnum and the residues.
    return writemodel(chain, n, resnum, path, modelno, energy, terms, nterms, option, mode);
}
