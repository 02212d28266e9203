// ParsePDB: construction, file loading, line dispatch, models, chain
// segments and atom lines.

#include "structure/ParsePDB.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BasicFunc.h"
#include "core/failnote.h"
#include "core/fileio.h"

namespace {

// Whether a coordinate is finite and fits a PDB coordinate field (%8.3f):
// -999.999 .. 9999.999, compared as the float the field was read into.
bool pdbcoordinate(float v)
{
    // For example, 9999.999 passes and 10000.0 fails. NaN and infinities fail the isfinite test
    // before the range is compared.
    return std::isfinite(v) && v >= -999.999f && v <= 9999.999f;
}

// A fresh model: one segment slot in use (lastseg 0), every segment without atoms.
void freshmodel(pdbmodel& m)
{
    // A start or end of -1 marks a slot without atoms or a segment still open. dealatom and
    // closesegment fill these in as segments start and models end.
    for (int i = 0; i < maxchainseg; ++i) {
        m.seg[i].start = -1;
        m.seg[i].end = -1;
        m.seg[i].chid = ' ';
    }
    m.lastseg = 0;
}

// Atom class of a stored atom name (nlen characters); cols1415 are columns
// 14-15 of the line (iron is told by them).
std::uint8_t atomclass(const char* name, int nlen, const std::string& cols1415)
{
    // Exact names are tested before first-letter tests, so CA (0) and C (1) are caught before
    // other C names fall to 7. The order of the letter tests decides mixed names; for example, OH
    // gives 11, not 12.
    auto is = [&](const char* s) {
        int n = static_cast<int>(std::strlen(s));
        return n == nlen && std::strncmp(name, s, n) == 0;
    };
    if (is("CA")) return 0;
    if (is("C")) return 1;
    if (nlen > 0 && name[0] == 'C') return 7;
    if (is("O")) return 3;
    if (nlen > 0 && name[0] == 'O') return 11;
    if (is("N")) return 2;
    if (nlen > 0 && name[0] == 'N') return 8;
    if (nlen > 0 && name[0] == 'S') return 4;
    if (nlen > 0 && name[0] == 'P') return 6;
    if (is("H")) return 5;
    // Hydrogen is recognized by the first or second letter, so "HB2" and "1HB" both give 12. Names
    // starting with C, O, N, S or P were already classified above.
    if ((nlen > 0 && name[0] == 'H') || (nlen > 1 && name[1] == 'H')) return 12;
    // Only names not starting with C, O, N, S, P or H reach this test. Iron is recognized by
    // columns 14-15, and anything else is class 10.
    if (cols1415 == "FE") return 9;
    return 10;
}

}  // namespace

ParsePDB::ParsePDB()
{
    // Only counts, capacities and null views are set here; the stores stay empty until resetfile
    // runs from loadpdb. Lines passed to dealline without a load rely on ensuremodel to create
    // model 0.
    std::memset(pdbid, 0, sizeof(pdbid));
    curchain = -1;
    std::memset(seqchid, ' ', sizeof(seqchid));
    numfilled = 0;
    for (int i = 0; i < 128; ++i) {
        seqlen[i] = 0;
        seqres[i] = nullptr;
    }
    hasorigx = hasscale = hasmtrix = false;
    std::memset(origx, 0, sizeof(origx));
    std::memset(scale, 0, sizeof(scale));
    std::memset(mtrix, 0, sizeof(mtrix));
    numhelix = numsheet = numturn = numlink = 0;
    caphelix = capsheet = capturn = caplink = 30;
    helix = nullptr;
    sheet = nullptr;
    turn = nullptr;
    link = nullptr;
    numssbond = numsltbrg = numcispep = numhydbnd = numsite = 0;
    capssbond = capsltbrg = capcispep = caphydbnd = capsite = 30;
    ssbond = nullptr;
    sltbrg = nullptr;
    cispep = nullptr;
    hydbnd = nullptr;
    site = nullptr;
    resetheader();
    curmodel = 0;
    capmodel = 1;
    models = nullptr;
    firstmodel = true;
    newmodel = true;
    numatom = 0;
    capatom = 800;
    atoms = nullptr;
    afterter = false;
    numbb = 0;
    numfullbb = 0;
    bb = nullptr;
    dih = nullptr;
    maxresno = 0;
    resnoind = nullptr;
    segfull = false;
    numshortatom = 0;
    badxyzline = 0;
}

ParsePDB::~ParsePDB() = default;

int ParsePDB::aminoid(char c)
{
    BasicFunc bf;
    return bf.aminoid(c);
}

int ParsePDB::aminoid(const char* name)
{
    BasicFunc bf;
    return bf.aminoid(name);
}

void ParsePDB::resetheader()
{
    // A -1 in the year slot is the absent marker that settledate tests.
    for (int i = 0; i < 3; ++i) depdate[i] = revdate[i] = date[i] = -1;
    std::memcpy(idcode, "XXXX", 5);
    obsolete = false;
    hasrevdat = false;
    resolution = -1.0f;
    expmethod = -1;
    human = -1;
}

void ParsePDB::resetresidues()
{
    // shrink_to_fit after clear releases the memory, and the views below are nulled so none points
    // into released storage.
    bbstore.clear();
    bbstore.shrink_to_fit();
    dihstore.clear();
    dihstore.shrink_to_fit();
    resnostore.clear();
    resnostore.shrink_to_fit();
    numbb = 0;
    numfullbb = 0;
    maxresno = 0;
    bb = nullptr;
    dih = nullptr;
    resnoind = nullptr;
}

void ParsePDB::resetfile()
{
    // Returns every table to its empty state before a new file. Capacities are set to 30 and 800
    // before the stores are cleared, so the first addrecord or dealatom call sizes the stores from
    // them.
    curchain = -1;
    numfilled = 0;
    std::memset(seqchid, ' ', sizeof(seqchid));
    for (int i = 0; i < 128; ++i) {
        seqlen[i] = 0;
        seqstore[i].clear();
        seqstore[i].shrink_to_fit();
    }
    numhelix = numsheet = numturn = numlink = 0;
    caphelix = capsheet = capturn = caplink = 30;
    numssbond = numsltbrg = numcispep = numhydbnd = numsite = 0;
    capssbond = capsltbrg = capcispep = caphydbnd = capsite = 30;
    helixstore.clear();
    sheetstore.clear();
    turnstore.clear();
    linkstore.clear();
    ssbondstore.clear();
    sltbrgstore.clear();
    cispepstore.clear();
    hydbndstore.clear();
    sitestore.clear();
    hasorigx = hasscale = hasmtrix = false;
    std::memset(origx, 0, sizeof(origx));
    std::memset(scale, 0, sizeof(scale));
    std::memset(mtrix, 0, sizeof(mtrix));
    resetheader();
    curmodel = 0;
    capmodel = 1;
    numatom = 0;
    capatom = 800;
    atomstore.clear();
    atomstore.shrink_to_fit();
    // Model 0 exists from the start, so atoms that come before any MODEL record have a place.
    modelstore.assign(1, pdbmodel());
    freshmodel(modelstore[0]);
    firstmodel = true;
    newmodel = true;
    afterter = false;
    segfull = false;
    numshortatom = 0;
    badxyzline = 0;
    badfields.clear();
    badfields.shrink_to_fit();
    resetresidues();
    // The stores were cleared or replaced, so every raw view is reset to match them.
    syncpointers();
}

void ParsePDB::syncpointers()
{
    // The raw views follow the stores. Any resize or shrink can move the elements, so this runs
    // after each bulk change. An empty store gives nullptr.
    atoms = atomstore.empty() ? nullptr : atomstore.data();
    models = modelstore.empty() ? nullptr : modelstore.data();
    for (int i = 0; i < 128; ++i) seqres[i] = seqstore[i].empty() ? nullptr : seqstore[i].data();
    helix = helixstore.empty() ? nullptr : helixstore.data();
    sheet = sheetstore.empty() ? nullptr : sheetstore.data();
    turn = turnstore.empty() ? nullptr : turnstore.data();
    link = linkstore.empty() ? nullptr : linkstore.data();
    ssbond = ssbondstore.empty() ? nullptr : ssbondstore.data();
    sltbrg = sltbrgstore.empty() ? nullptr : sltbrgstore.data();
    cispep = cispepstore.empty() ? nullptr : cispepstore.data();
    hydbnd = hydbndstore.empty() ? nullptr : hydbndstore.data();
    site = sitestore.empty() ? nullptr : sitestore.data();
    bb = bbstore.empty() ? nullptr : bbstore.data();
    dih = dihstore.empty() ? nullptr : dihstore.data();
    resnoind = resnostore.empty() ? nullptr : resnostore.data();
}

void ParsePDB::trimtables()
{
    // Shrinks each table to its record count and sets the capacity to match. An empty table is
    // left as it is, capacity included.
    auto trim = [](auto& store, int num, int& cap) {
        if (num > 0) {
            store.resize(static_cast<size_t>(num));
            store.shrink_to_fit();
            cap = num;
        }
    };
    trim(helixstore, numhelix, caphelix);
    trim(sheetstore, numsheet, capsheet);
    trim(turnstore, numturn, capturn);
    trim(linkstore, numlink, caplink);
    trim(ssbondstore, numssbond, capssbond);
    trim(sltbrgstore, numsltbrg, capsltbrg);
    trim(cispepstore, numcispep, capcispep);
    trim(hydbndstore, numhydbnd, caphydbnd);
    trim(sitestore, numsite, capsite);
    trim(atomstore, numatom, capatom);
    // Model slots past the current one, left spare by growmodels, are dropped, and capmodel then
    // equals the model count.
    modelstore.resize(static_cast<size_t>(curmodel) + 1);
    modelstore.shrink_to_fit();
    capmodel = curmodel + 1;
    // Shrinking may have moved the data, so the views are refreshed last.
    syncpointers();
}

int ParsePDB::loadpdb(const char* path)
{
    // A path longer than maxpath is rejected before it is opened. The message prints at most 60
    // characters of it.
    if (path == nullptr || std::strlen(path) > static_cast<size_t>(maxpath)) {
        failnote("PDB file can not be opened %.60s... (path longer than %d characters)\n",
                 path ? path : "(null)", maxpath);
        return 0;
    }
    fileptr fp = openfile(path, "r");
    if (!fp) {
        failnote("PDB file can not be opened %s\n", path);
        return 0;
    }
    // pdbid: the first five characters of the path, zero-filled when shorter.
    std::memset(pdbid, 0, sizeof(pdbid));
    // resetfile below does not touch pdbid, so this value survives the reset.
    for (size_t i = 0; i < sizeof(pdbid) && path[i] != '\0'; ++i) pdbid[i] = path[i];
    resetfile();

    // A line identical to the one before it (when that was not empty) is read
    // once: repeated TER or atom lines count once.
    char buf[maxline + 1];
    std::string prev;
    int lineno = 0;
    while (readline(fp.get(), buf, maxline + 1)) {
        // lineno counts every line read, skipped repeats included, so reported line numbers match
        // the file.
        ++lineno;
        if (!prev.empty() && prev == buf) continue;
        prev = buf;
        curline = lineno;
        const int kind = dealline(buf);
        curline = 0;
        // Kind 17 means an atom was just stored at numatom - 1. Only the first out-of-range
        // coordinate in the file is remembered, with its line and value.
        if (kind == 17 && badxyzline == 0) {
            const float* xyz = atomstore[static_cast<size_t>(numatom) - 1].xyz;
            for (int k = 0; k < 3; k++)
                if (badxyzline == 0 && !pdbcoordinate(xyz[k])) {
                    badxyzline = lineno;
                    badxyzvalue = xyz[k];
                }
        }
    }
    fp.reset();

    // closesegment needs the final numatom, trimtables refreshes the views after shrinking, and
    // settledate needs every HEADER and REVDAT line already read.
    closesegment();
    trimtables();
    settledate();

    // A file without atoms (empty, not a PDB file) or with atom lines that end
    // before their coordinates is reported as not read; what was read stays.
    if (numatom == 0) {
        // The checks run in order (no atoms, bad coordinates, short atom lines), and the first
        // failure returns 0.
        failnote("no atoms in PDB file %s\n", path);
        return 0;
    }
    // NaN or infinite coordinates, and numbers no PDB coordinate field can
    // hold (1e30 read from an 8-column field), would reach every distance and
    // energy computed from the model.
    if (badxyzline > 0) {
        // A finite value means the number was only out of range; otherwise it was NaN or infinite.
        if (std::isfinite(badxyzvalue))
            failnote("PDB file %s line %d: coordinate %g lies outside -999.999 .. 9999.999\n", path,
                     badxyzline, badxyzvalue);
        else
            failnote("PDB file %s line %d: coordinates are not finite\n", path, badxyzline);
        return 0;
    }
    if (numshortatom > 0) {
        failnote("PDB file %s has %d atom lines that end before their coordinates\n", path,
                 numshortatom);
        return 0;
    }
    return 1;
}

int ParsePDB::dealline(const char* raw)
{
    // Returns the kind handled: 0 for header and unknown lines, 1 or 0 for SEQRES, 2-4 for
    // matrices, 5-13 for annotations, 14 or 42 for MODEL, 15 for ENDMDL, 16 for TER, and 17 or 41
    // for atom lines.
    if (raw == nullptr) return 0;
    std::string line(raw);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    auto starts = [&](const char* s) { return line.compare(0, std::strlen(s), s) == 0; };

    if (starts("HEADER") || starts("OBSLTE") || starts("SOURCE") || starts("EXPDTA") ||
        starts("REVDAT") || starts("REMARK"))
        return dealheader(line);
    if (starts("SEQRES")) return dealseqres(line);
    // ORIGX, SCALE and MTRIX match any row digit; dealmatrix reads the digit from column 6.
    if (starts("ORIGX")) return dealmatrix(line, 2);
    if (starts("SCALE")) return dealmatrix(line, 3);
    if (starts("MTRIX")) return dealmatrix(line, 4);
    if (starts("HELIX")) return dealannotation(line, 5);
    if (starts("SHEET")) return dealannotation(line, 6);
    // The trailing blank in "TURN ", "LINK ", "SITE " and "ATOM " makes the prefix cover the whole
    // six-column record name.
    if (starts("TURN ")) return dealannotation(line, 7);
    if (starts("LINK ")) return dealannotation(line, 8);
    if (starts("SSBOND")) return dealannotation(line, 9);
    if (starts("HYDBND")) return dealannotation(line, 10);
    if (starts("SLTBRG")) return dealannotation(line, 11);
    if (starts("CISPEP")) return dealannotation(line, 12);
    if (starts("SITE ")) return dealannotation(line, 13);
    if (starts("MODEL")) return dealmodel();
    if (starts("ENDMDL")) return dealendmdl();
    if (starts("TER")) {
        // TER stores nothing. It only makes the next atom start a new segment.
        afterter = true;
        return 16;
    }
    if (starts("ATOM ")) return dealatom(line, false);
    if (starts("HETATM")) return dealatom(line, true);
    return 0;
}

void ParsePDB::closesegment()
{
    // Ends the last segment at the last atom read so far if it is still open; an end that is
    // already set is kept. With no atoms at all the end stays -1.
    if (modelstore.empty()) return;
    pdbmodel& m = modelstore[static_cast<size_t>(curmodel)];
    if (m.seg[m.lastseg].end == -1) m.seg[m.lastseg].end = numatom - 1;
}

void ParsePDB::ensuremodel()
{
    // Lines handed to dealline without a load start in a fresh model 0.
    if (!modelstore.empty()) return;
    modelstore.assign(1, pdbmodel());
    freshmodel(modelstore[0]);
    capmodel = 1;
    models = modelstore.data();
}

void ParsePDB::growmodels()
{
    // Doubles the model slots and resets only the new ones, so existing models keep their
    // segments. The view is refreshed because resize may move the models.
    capmodel *= 2;
    size_t old = modelstore.size();
    modelstore.resize(static_cast<size_t>(capmodel));
    for (size_t i = old; i < modelstore.size(); ++i) freshmodel(modelstore[i]);
    models = modelstore.data();
}

int ParsePDB::dealmodel()
{
    // The model serial (columns 11-14) is not kept.
    ensuremodel();
    // For example, with atoms, MODEL 1, atoms, MODEL 2: the first MODEL returns 42 and keeps model
    // 0, and the second closes model 0's last segment and opens model 1.
    if (curmodel == 0 && firstmodel) {
        // Atoms before and after the first MODEL record belong to model 0.
        firstmodel = false;
        return 42;
    }
    // Growing when curmodel reaches capmodel - 1 keeps a slot for curmodel + 1. With capmodel 1,
    // the second MODEL record grows it to 2, and the third grows it to 4.
    if (curmodel >= capmodel - 1) growmodels();
    closesegment();
    ++curmodel;
    // newmodel makes the next atom open segment 0 of the new model. segfull is reset per model, so
    // the overflow message appears at most once per model.
    newmodel = true;
    segfull = false;
    return 14;
}

int ParsePDB::dealendmdl()
{
    // ENDMDL closes the segment but does not advance the model; the next MODEL record does that.
    ensuremodel();
    closesegment();
    return 15;
}

void ParsePDB::notebadfield(const std::string& line)
{
    // Residue number, x, y, z: PDB columns 23-26, 31-38, 39-46, 47-54. Each
    // must hold one number, blanks around it allowed.
    static const int cols[4][2] = {{23, 26}, {31, 38}, {39, 46}, {47, 54}};
    // Only the first bad field of an atom is recorded (field 0 is the residue number, 1-3 are x,
    // y, z). It is tagged with the index the atom is about to get and the current file line.
    for (int f = 0; f < 4; ++f) {
        const int start = cols[f][0] - 1, len = cols[f][1] - cols[f][0] + 1;
        bool ok = false;
        if (f == 0)
            fieldint(line, start, len, 0, &ok);
        else
            fielddouble(line, start, len, 0.0, &ok);
        if (ok) continue;
        badfield b{};
        b.atom = numatom;
        b.line = curline;
        b.field = static_cast<std::uint8_t>(f);
        const std::string text = field(line, start, len);
        std::memcpy(b.text, text.data(), text.size());
        badfields.push_back(b);
        return;
    }
}

int ParsePDB::dealatom(const std::string& line, bool hetatm)
{
    ensuremodel();

    // Stored name: the non-blank characters of columns 13-16, left-aligned.
    std::string raw = field(line, 12, 4);
    // For example, " CA " gives name "CA  ", nlen 2 and nlead 1. An all-blank field gives nlen 0
    // and nlead 4.
    char name[4] = {' ', ' ', ' ', ' '};
    int nlen = 0;
    int nlead = 4;
    for (int i = 0; i < 4; ++i) {
        if (raw[i] == ' ') continue;
        if (nlead == 4) nlead = i;
        name[nlen++] = raw[i];
    }
    char altloc = field(line, 16, 1)[0];

    // An alternate location other than A right after the same atom is skipped.
    if (altloc != ' ' && altloc != 'A' && numatom > 0 &&
        std::memcmp(atomstore[static_cast<size_t>(numatom) - 1].name, name, 4) == 0)
        return 41;

    // One record always spare: the capacity doubles when the count reaches
    // capacity - 1.
    if (atomstore.empty()) atomstore.resize(static_cast<size_t>(capatom));
    // Starting from 800, the store doubles to 1600 when numatom reaches 799.
    if (numatom >= capatom - 1) {
        capatom *= 2;
        atomstore.resize(static_cast<size_t>(capatom));
    }
    // Refreshed on every call because resize may have moved the atoms.
    atoms = atomstore.data();

    atom& a = atomstore[static_cast<size_t>(numatom)];
    a.rectype = hetatm ? 2 : 1;
    a.serial = colint(line, 7, 11);
    std::memcpy(a.name, name, 4);
    a.nlead = static_cast<std::uint8_t>(nlead);
    a.nlen = static_cast<std::uint8_t>(nlen);
    // Columns 14-15 are passed along only for the iron test.
    a.atype = atomclass(name, nlen, field(line, 13, 2));
    a.altloc = altloc;
    std::string res = field(line, 17, 3);
    std::memcpy(a.resname, res.data(), 3);
    a.aaind = static_cast<std::int8_t>(aminoid(res.c_str()));
    // The chain id comes from column 22, the residue number from columns 23-26 and the insertion
    // code from column 27.
    a.chid = field(line, 21, 1)[0];
    a.resno = colint(line, 23, 26);
    a.icode = field(line, 26, 1)[0];
    a.xyz[0] = static_cast<float>(colreal(line, 31, 38));
    a.xyz[1] = static_cast<float>(colreal(line, 39, 46));
    a.xyz[2] = static_cast<float>(colreal(line, 47, 54));
    // A line shorter than 54 characters lacks a full z field. It is counted for loadpdb to reject
    // and is not checked field by field.
    if (line.size() < 54) ++numshortatom;
    else notebadfield(line);

    // Chain segments of the current model.
    pdbmodel& m = modelstore[static_cast<size_t>(curmodel)];
    int k = m.lastseg;
    if (k == 0 && newmodel) {
        m.seg[0].start = numatom;
        m.seg[0].end = -1;
        m.seg[0].chid = a.chid;
        newmodel = false;
    } else {
        bool stay = false;
        // The atom stays in the current segment only when three things hold: no TER came since the
        // previous atom, the previous atom has the same chain id or both are HETATM, and the chain
        // id matches the segment's or the atom is HETATM. For example, chain A atoms, then TER,
        // then chain A again opens a new segment.
        if (!afterter && numatom > 0) {
            const atom& p = atomstore[static_cast<size_t>(numatom) - 1];
            bool samechain = a.chid == p.chid || (hetatm && p.rectype == 2);
            bool segchain = a.chid == m.seg[k].chid || hetatm;
            stay = samechain && segchain;
        }
        if (!stay) {
            if (k >= maxchainseg - 1) {
                // No room for another segment: the last one takes the rest of
                // the model's atoms.
                if (!segfull)
                    std::printf("more than %d chain segments in model %d: "
                                "the rest of the model joins the last one\n",
                                maxchainseg, curmodel);
                segfull = true;
                // An end of -1 keeps the last segment open, so closesegment ends it at the model's
                // last atom.
                m.seg[k].end = -1;
            } else {
                // The current segment ends at the previous atom, and the next slot starts at this
                // atom with its chain id.
                m.seg[k].end = numatom - 1;
                m.lastseg = k + 1;
                m.seg[k + 1].start = numatom;
                m.seg[k + 1].end = -1;
                m.seg[k + 1].chid = a.chid;
            }
        }
    }
    // TER affects only the atom stored right after it.
    afterter = false;
    ++numatom;
    return 17;
}
