// ParsePDB: header facts, SEQRES chains, ORIGX/SCALE/MTRIX matrices and the
// annotation records (HELIX, SHEET, TURN, LINK, SSBOND, HYDBND, SLTBRG,
// CISPEP, SITE). Nothing else in the system reads them; they are parsed on
// every load.

#include "structure/ParsePDB.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"

namespace {

// Integer read from column col1 on, as far as it goes (0 past the line end).
int intfrom(const std::string& line, int col1)
{
    // Columns are 1-based, so col1 maps to index col1 - 1. strtol skips leading blanks and stops
    // at the first non-digit, so reading "05-MAR-98" at the day column gives 5 and ignores the
    // rest.
    if (static_cast<size_t>(col1 - 1) >= line.size()) return 0;
    return static_cast<int>(std::strtol(line.c_str() + col1 - 1, nullptr, 10));
}

// Returns the character at 1-based column col, taken as the first character of a one-character
// field.
char colchar(const std::string& line, int col)
{
    return field(line, col - 1, 1)[0];
}

// Copies exactly n characters of the field that starts at 1-based column col1 into out. No
// terminating zero is written, so out needs room for n characters only.
void colchars(const std::string& line, int col1, int n, char* out)
{
    std::string f = field(line, col1 - 1, n);
    std::memcpy(out, f.data(), static_cast<size_t>(n));
}

// Residue code of the three-letter name in columns col1..col1+2.
std::int8_t colcode(const std::string& line, int col1)
{
    // The three-letter name is looked up through BasicFunc::aminoid, and the code is narrowed to a
    // signed 8-bit value.
    BasicFunc bf;
    return static_cast<std::int8_t>(bf.aminoid(field(line, col1 - 1, 3).c_str()));
}

// Month 0-11 of a three-letter abbreviation, -1 when not listed.
int monthof(const std::string& s)
{
    // Only the first three characters of s are compared with the first three of each strmonth
    // entry. A name that is not found leaves -1 in the date slot, and settledate then compares it
    // like any other month.
    for (int i = 0; i < 12; ++i)
        if (s.compare(0, 3, strmonth[i], 3) == 0) return i;
    return -1;
}

// Two-digit years above 49 are in the 1900s, the others in the 2000s.
int fullyear(int y)
{
    // For example, 98 gives 1998, 49 gives 2049 and 3 gives 2003. A year field past the line end
    // reads as 0 through intfrom and so becomes 2000.
    return y > 49 ? y + 1900 : y + 2000;
}

bool contains(const std::string& line, size_t from, const char* what)
{
    // Searches from index from to the end of the line, so the text may appear anywhere after that
    // column, not only at it. A line no longer than from never matches.
    return line.size() > from && line.find(what, from) != std::string::npos;
}

// Appends one record to a growing annotation array: the first record
// allocates the capacity (30); at capacity - 1 the capacity doubles.
template <class T>
T& addrecord(std::vector<T>& store, std::int32_t& num, std::int32_t& cap, T*& view)
{
    // With the starting capacity 30, the first call sizes the store to 30 and records go to
    // indices 0..28. When num reaches 29 the capacity becomes 60 before index 29 is written, so
    // one slot always stays spare.
    if (store.empty()) store.resize(static_cast<size_t>(cap));
    if (num >= cap - 1) {
        cap *= 2;
        store.resize(static_cast<size_t>(cap));
    }
    // resize may move the elements, so the caller's raw view is refreshed on every call, not only
    // when the capacity changes.
    view = store.data();
    T& r = store[static_cast<size_t>(num)];
    // The slot is reset to a value-initialized record, so any field a case does not read from the
    // line keeps its default.
    r = T();
    ++num;
    return r;
}

}  // namespace

int ParsePDB::dealheader(const std::string& line)
{
    auto starts = [&](const char* s) { return line.compare(0, std::strlen(s), s) == 0; };
    // Each record type sets only its own fields. The deposition and revision dates are merged into
    // date later by settledate, once the whole file has been read.
    if (starts("HEADER")) {
        // Lines written by a model builder, and lines too short to hold the
        // date and id code (61 characters with the line end), are ignored.
        if (contains(line, 6, "PULCHRA") || line.size() + 1 < 61) return 0;
        // Index 62 is column 63. Leading blanks are skipped and at most four non-blank characters
        // are taken. When none are found, idcode keeps its previous value ("XXXX" after a reset);
        // otherwise the copy includes the terminating zero.
        size_t p = 62;
        while (p < line.size() && line[p] == ' ') ++p;
        int n = 0;
        char id[5] = {0, 0, 0, 0, 0};
        while (p < line.size() && line[p] != ' ' && n < 4) id[n++] = line[p++];
        if (n > 0) std::memcpy(idcode, id, 5);
        // The date uses the DD-MMM-YY form: the day is read from column 51, the month from columns
        // 54-56 and the two-digit year from column 58.
        depdate[0] = intfrom(line, 51);
        depdate[1] = monthof(field(line, 53, 3));
        depdate[2] = fullyear(intfrom(line, 58));
    } else if (starts("OBSLTE")) {
        // The flag is only ever set here; resetheader is what clears it.
        obsolete = true;
    } else if (starts("SOURCE")) {
        // human stays -1 when neither word appears. HUMAN sets 0 only while the value is still -1,
        // and HOMO SAPIENS sets 1 on any line, so a later HUMAN line never lowers a 1 back to 0.
        if (contains(line, 7, "HUMAN") && human == -1) human = 0;
        if (contains(line, 7, "HOMO SAPIENS")) human = 1;
    } else if (starts("EXPDTA")) {
        // Each match overwrites the method: a later test wins.
        if (contains(line, 9, "DIFFRACTION")) expmethod = 0;
        // For example, a line naming both NMR and THEORETICAL ends with 3, because THEORETICAL is
        // tested last.
        if (contains(line, 9, "NMR")) expmethod = 1;
        if (contains(line, 9, "ELECTRON MICROSCOPY")) expmethod = 2;
        if (contains(line, 9, "ELECTRON CRYSTALLOGRAPHY")) expmethod = 4;
        if (contains(line, 9, "SOLUTION SCATTERING")) expmethod = 5;
        if (contains(line, 9, "INFRARED SPECTROSCOPY")) expmethod = 6;
        if (contains(line, 9, "THEORETICAL")) expmethod = 3;
    } else if (starts("REVDAT")) {
        // Only the first REVDAT record in the file is kept. It uses the same DD-MMM-YY layout as
        // HEADER, with the day at column 14, the month at columns 17-19 and the year at column 21.
        if (!hasrevdat) {
            revdate[0] = intfrom(line, 14);
            revdate[1] = monthof(field(line, 16, 3));
            revdate[2] = fullyear(intfrom(line, 21));
            hasrevdat = true;
        }
    } else if (starts("REMARK")) {
        // Matches resolution remarks: column 10 is '2' and columns 12-14 read RES. The value is
        // taken only when ANG appears at columns 32-34 or 29-31, and strtod reads it from column
        // 23. Any other text leaves resolution at -1.
        if (colchar(line, 10) == '2' && field(line, 11, 3) == "RES") {
            if (field(line, 31, 3) == "ANG" || field(line, 28, 3) == "ANG")
                resolution = static_cast<float>(
                    line.size() > 22 ? std::strtod(line.c_str() + 22, nullptr) : 0.0);
        }
    }
    return 0;
}

void ParsePDB::settledate()
{
    // A year of -1 marks a date that was never read, so date stays all -1 when neither HEADER nor
    // REVDAT supplied one.
    if (depdate[2] != -1)
        for (int i = 0; i < 3; ++i) date[i] = depdate[i];
    // The revision date replaces the current date only when it is later, compared by year, then
    // month, then day. For example, deposition {5, 2, 1998} and revision {1, 2, 1998} share year
    // and month, and day 1 is not later, so date stays {5, 2, 1998}.
    if (revdate[2] != -1) {
        if (revdate[2] > date[2]) {
            for (int i = 0; i < 3; ++i) date[i] = revdate[i];
        } else if (revdate[2] == date[2]) {
            if (revdate[1] > date[1]) {
                date[1] = revdate[1];
                date[0] = revdate[0];
            } else if (revdate[1] == date[1] && revdate[0] > date[0]) {
                date[0] = revdate[0];
            }
        }
    }
}

int ParsePDB::dealseqres(const std::string& line)
{
    // Column 12 holds the chain id. Only a change from the current chain's id opens a new slot, so
    // an id that returns after another chain gets a second slot.
    char chid = colchar(line, 12);
    int count = colint(line, 14, 17);
    // A negative count is reported and the line is dropped before any slot is opened or changed.
    if (count < 0) {
        std::printf("negative SEQRES residue count %d for chain %c\n", count, chid);
        return 0;
    }
    bool first = curchain < 0 || seqchid[curchain] != chid;
    if (first) {
        // At most 128 chains (slots 0..127) are kept. Further chains are reported and their lines
        // dropped with return 0.
        if (curchain >= 127) {
            std::printf("Too many chains\n");
            return 0;
        }
        ++curchain;
        seqchid[curchain] = chid;
        seqlen[curchain] = count;
        // The slot is sized to the declared count and prefilled with code 23, so any position no
        // line fills keeps 23. numfilled restarts at 0 for each new chain.
        seqstore[curchain].assign(static_cast<size_t>(count), 23);
        seqres[curchain] = count > 0 ? seqstore[curchain].data() : nullptr;
        numfilled = 0;
    }
    // tail only numbers the overflow message: 1 on the chain's first line, 2 on its continuation
    // lines.
    int tail = first ? 1 : 2;
    // Each line holds up to 13 names, at columns 20-22, 24-26 and so on in steps of 4.
    for (int k = 0; k < 13; ++k) {
        std::string name = field(line, 19 + 4 * k, 3);
        bool blank = name == "   ";
        int code = 23;
        bool storable = true;
        if (!blank) {
            int id = aminoid(name.c_str());
            // Codes 25 and negative codes are dropped without taking a position, so the chain
            // fills fewer positions than its count and the tail keeps 23.
            if (id == 25 || id < 0) storable = false;  // SEC and nucleotides
            else code = id;
        }
        // A blank slot is stored as 23 and counted like a residue while positions remain. Storing
        // stops at the smaller of this line's count and the count from the chain's first line.
        if (storable && numfilled < count && numfilled < seqlen[curchain]) {
            seqstore[curchain][static_cast<size_t>(numfilled)] = static_cast<std::int8_t>(code);
            ++numfilled;
            continue;
        }
        // Slots that did not fit only produce messages. The line still counts as handled and
        // returns 1.
        if (blank) {
            if (!first && numfilled != count) std::printf("Empty but not end2\n");
        } else if (storable && numfilled == count) {
            std::printf("Too many amino%d\n", tail);
        }
    }
    return 1;
}

int ParsePDB::dealmatrix(const std::string& line, int kind)
{
    // Column 6 carries the row digit, so ORIGX1..3, SCALE1..3 and MTRIX1..3 fill matrix rows 0-2.
    // A bad digit returns 0 without setting any flag.
    int n = colchar(line, 6) - '0';
    if (n < 1 || n > 3) {
        std::printf("wrong row digit in matrix record %.6s\n", line.c_str());
        return 0;
    }
    // kind 2 selects origx and kind 3 selects scale. Every other kind, including 4 from dealline,
    // selects mtrix.
    double(*mat)[4] = kind == 2 ? origx : kind == 3 ? scale : mtrix;
    if (kind == 2) hasorigx = true;
    else if (kind == 3) hasscale = true;
    else hasmtrix = true;
    // Three rotation entries from columns 11-40 and the translation from columns 46-55 fill one
    // row. Rows absent from the file keep the zeros set at reset.
    mat[n - 1][0] = colreal(line, 11, 20);
    mat[n - 1][1] = colreal(line, 21, 30);
    mat[n - 1][2] = colreal(line, 31, 40);
    mat[n - 1][3] = colreal(line, 46, 55);
    return kind;
}

int ParsePDB::dealannotation(const std::string& line, int kind)
{
    // Each case appends one zero-reset record through addrecord and fills it from fixed columns.
    // Residue names become codes through colcode, and atom and residue names are copied as raw
    // characters without a terminator.
    switch (kind) {
    case 5: {
        pdbhelix& r = addrecord(helixstore, numhelix, caphelix, helix);
        r.aa1 = colcode(line, 16);
        r.aa2 = colcode(line, 28);
        r.ch1 = colchar(line, 20);
        r.ch2 = colchar(line, 32);
        r.no1 = colint(line, 22, 25);
        r.no2 = colint(line, 34, 37);
        r.hclass = static_cast<std::int8_t>(colint(line, 39, 40));
        r.length = colint(line, 72, 76);
        break;
    }
    case 6: {
        pdbsheet& r = addrecord(sheetstore, numsheet, capsheet, sheet);
        // Four residue slots are read. Each chain id sits 4 columns after its residue name, and
        // each residue number starts 5 columns after it.
        const int aacol[4] = {18, 29, 46, 61};
        const int chcol[4] = {22, 33, 50, 65};
        const int nocol[4] = {23, 34, 51, 66};
        for (int i = 0; i < 4; ++i) {
            r.aa[i] = colcode(line, aacol[i]);
            r.ch[i] = colchar(line, chcol[i]);
            r.no[i] = colint(line, nocol[i], nocol[i] + 3);
        }
        // Two atom names of four characters each, taken from columns 42-45 and 57-60.
        colchars(line, 42, 4, r.curatom);
        colchars(line, 57, 4, r.prevatom);
        r.sense = static_cast<std::int8_t>(colint(line, 39, 40));
        break;
    }
    case 7: {
        pdbturn& r = addrecord(turnstore, numturn, capturn, turn);
        r.aa1 = colcode(line, 16);
        r.aa2 = colcode(line, 27);
        r.ch1 = colchar(line, 20);
        r.ch2 = colchar(line, 31);
        r.no1 = colint(line, 21, 24);
        r.no2 = colint(line, 32, 35);
        break;
    }
    case 8: {
        pdblink& r = addrecord(linkstore, numlink, caplink, link);
        colchars(line, 18, 3, r.res1);
        colchars(line, 48, 3, r.res2);
        r.ch1 = colchar(line, 22);
        r.ch2 = colchar(line, 52);
        r.no1 = colint(line, 23, 26);
        r.no2 = colint(line, 53, 56);
        colchars(line, 13, 4, r.atom1);
        colchars(line, 43, 4, r.atom2);
        break;
    }
    case 9: {
        pdbssbond& r = addrecord(ssbondstore, numssbond, capssbond, ssbond);
        r.ch1 = colchar(line, 16);
        r.ch2 = colchar(line, 30);
        r.no1 = colint(line, 18, 21);
        r.no2 = colint(line, 32, 35);
        break;
    }
    case 10: {
        pdbhydbnd& r = addrecord(hydbndstore, numhydbnd, caphydbnd, hydbnd);
        r.aa1 = colcode(line, 18);
        r.aa2 = colcode(line, 49);
        r.ch1 = colchar(line, 22);
        r.ch2 = colchar(line, 53);
        r.no1 = colint(line, 23, 26);
        r.no2 = colint(line, 54, 57);
        colchars(line, 13, 4, r.atom1);
        colchars(line, 44, 4, r.atom2);
        break;
    }
    case 11: {
        pdbsltbrg& r = addrecord(sltbrgstore, numsltbrg, capsltbrg, sltbrg);
        r.aa1 = colcode(line, 18);
        r.aa2 = colcode(line, 48);
        r.ch1 = colchar(line, 22);
        r.ch2 = colchar(line, 52);
        r.no1 = colint(line, 23, 26);
        r.no2 = colint(line, 53, 56);
        colchars(line, 13, 4, r.atom1);
        colchars(line, 43, 4, r.atom2);
        break;
    }
    case 12: {
        pdbcispep& r = addrecord(cispepstore, numcispep, capcispep, cispep);
        r.aa1 = colcode(line, 12);
        r.aa2 = colcode(line, 26);
        r.ch1 = colchar(line, 16);
        r.ch2 = colchar(line, 30);
        r.no1 = colint(line, 18, 21);
        r.no2 = colint(line, 32, 35);
        break;
    }
    case 13: {
        pdbsite& r = addrecord(sitestore, numsite, capsite, site);
        colchars(line, 12, 3, r.name);
        // numres is narrowed to int8. All four residue slots are read regardless of its value,
        // blank slots included.
        r.numres = static_cast<std::int8_t>(colint(line, 16, 17));
        const int aacol[4] = {19, 30, 41, 52};
        for (int i = 0; i < 4; ++i) {
            r.aa[i] = colcode(line, aacol[i]);
            r.ch[i] = colchar(line, aacol[i] + 4);
            r.no[i] = colint(line, aacol[i] + 5, aacol[i] + 8);
        }
        break;
    }
    // Kinds outside 5-13 add nothing and return 0.
    default:
        return 0;
    }
    return kind;
}
