#pragma once
// ParsePDB: one PDB file in memory. loadpdb reads the file into all atoms in
// file order, the models of the file and, per model, the runs of consecutive
// atoms of one chain (chain segments); extractbb groups the atoms of one model
// or segment into residues with their backbone roles, calcdihedral measures
// the main-chain angles of those residues; transpara and lsfrmsd superpose two
// point sets. The header facts, SEQRES chains, ORIGX/SCALE/MTRIX matrices and
// nine annotation record kinds are kept as well.
//
// The object owns every table it points to. The public pointers are views of
// that storage, valid until the next loadpdb (atoms, models, SEQRES and
// annotation arrays) or extractbb / calcdihedral (bb, resnoind, dih); callers
// read them and never free them. Atom indices in bb stay valid only until the
// next load, which also empties the residue and angle tables.
//
// Columns named in comments are 1-based PDB columns.

#include <cstdint>
#include <string>
#include <vector>

#include "structure/structrecords.h"

class ParsePDB {
public:
    ParsePDB();
    virtual ~ParsePDB();
    ParsePDB(const ParsePDB&) = delete;
    ParsePDB& operator=(const ParsePDB&) = delete;

    // ---- reading ----

    // Reads a PDB text file into the object, replacing everything it held.
    // Returns 1 when the file was read; 0 after "PDB file can not be opened %s"
    // (the object is then unchanged), and 0 after a message naming the file
    // when it holds no atom or atom lines that end before their coordinates
    // (the object then holds what was read).
    int loadpdb(const char* path);

    // Parses one line (with or without its line end) into the tables and
    // returns the code of its record kind: 0 header facts or unknown,
    // 1 SEQRES, 2/3/4 ORIGX/SCALE/MTRIX, 5-8 HELIX SHEET TURN LINK,
    // 9-13 SSBOND HYDBND SLTBRG CISPEP SITE, 14 MODEL (42 the first MODEL),
    // 15 ENDMDL, 16 TER, 17 ATOM/HETATM (41 skipped alternate location).
    int dealline(const char* line);

    // Residue index of a one-letter code and of a three-letter residue name,
    // as BasicFunc::aminoid.
    int aminoid(char c);
    int aminoid(const char* name);

    // ---- residues and angles ----

    // Rebuilds bb, numbb, numfullbb, maxresno and resnoind from model `model`
    // (-1 every model) and chain segment `chain` (-1 every segment) of the
    // last load. type 1: CA only; 3: backbone roles; 36: heavy atoms by atom
    // id; 79: every atom of sTab4 by atom id.
    void extractbb(int model, int chain, int type);

    // Leaves out of bb the HETATM residues that are no amino acid (ions,
    // waters, ligands): a HETATM residue stays when its name is a residue of
    // aad3 (XAA excepted) or a common modified amino acid (MSE, SEP, ...), or
    // when it has N, CA and C. Rebuilds numfullbb, maxresno and resnoind and
    // drops dih. Returns the number of residues left out.
    int dropheteros();

    // Rebuilds dih for the current bb: type 1 (CA trace) or 3 (backbone).
    void calcdihedral(int type);

    // ---- superposition ----
    // Point sets a (target) and b (mobile) hold 3n doubles: x of all n points,
    // then y, then z. R (nine doubles, row-major) and t (three doubles) map b
    // onto a: a_k ~ R b_k + t. R is always a proper rotation (det +1).
    // a and b are never changed.

    // Least-squares rotation and translation. Returns the status of the
    // decomposition: 1 on success, -1 on failure (n < 1, or no convergence),
    // with R = identity and t = 0 then. With n = 1: R = identity, t = a - b.
    int transpara(const double* a, const double* b, int n, double* R, double* t);

    // Superposes (transpara) and returns the RMSD after the motion (0 for n < 1).
    double lsfrmsd(const double* a, const double* b, int n, double* R, double* t);

    // As lsfrmsd, but a pair counts only by how much its squared distance
    // exceeds d0 squared.
    double lsfrmsd(const double* a, const double* b, int n, double d0, double* R, double* t);

    // RMSD of periodic values (period p) of two sets of 2n values (two blocks
    // of n, paired by position), divided by 180.
    double lsfrmsdp(const double* a, const double* b, int n, double p);

    // Longest path loadpdb accepts (characters).
    static constexpr int maxpath = 4095;
    // Longest line passed on by loadpdb; the rest of a longer line is dropped.
    static constexpr int maxline = 599;

    // ---- data ----

    char pdbid[5];  // first five characters of the loaded path (not terminated)

    // SEQRES chains.
    std::int32_t curchain;        // index of the current SEQRES chain, -1 none
    char seqchid[128];            // chain identifier of each chain
    std::int32_t numfilled;       // codes stored so far for the current chain
    std::int32_t seqlen[128];     // declared residue count of each chain
    std::int8_t* seqres[128];     // per chain seqlen residue codes (0..23)

    // ORIGXn, SCALEn, MTRIXn: row n-1 = three matrix values and the translation.
    bool hasorigx, hasscale, hasmtrix;
    double origx[3][4];
    double scale[3][4];
    double mtrix[3][4];

    std::int32_t numhelix, numsheet, numturn, numlink;
    std::int32_t caphelix, capsheet, capturn, caplink;
    pdbhelix* helix;
    pdbsheet* sheet;
    pdbturn* turn;
    pdblink* link;

    // Header facts.
    std::int32_t depdate[3];  // deposition day, month (0-11), year; -1 unset
    char idcode[5];           // id code, "XXXX" by default
    std::int32_t revdate[3];  // first REVDAT date; -1 unset
    std::int32_t date[3];     // the later of the two dates
    bool obsolete;            // an OBSLTE line was read
    bool hasrevdat;           // the first REVDAT line has been taken
    float resolution;         // angstroms, -1 unset
    std::int32_t expmethod;   // 0 diffraction, 1 NMR, 2 EM, 3 theoretical,
                              // 4 electron crystallography, 5 solution
                              // scattering, 6 infrared; -1 unset
    std::int32_t human;       // -1 not stated, 0 "HUMAN", 1 "HOMO SAPIENS"

    std::int32_t numssbond, numsltbrg, numcispep, numhydbnd, numsite;
    std::int32_t capssbond, capsltbrg, capcispep, caphydbnd, capsite;
    pdbssbond* ssbond;
    pdbsltbrg* sltbrg;
    pdbcispep* cispep;
    pdbhydbnd* hydbnd;
    pdbsite* site;

    // Models, chain segments and atoms.
    std::int32_t curmodel;  // index of the current (last) model
    std::int32_t capmodel;  // capacity of models in records
    pdbmodel* models;       // model table
    bool firstmodel;        // no MODEL record seen yet
    bool newmodel;          // the next stored atom is the first of the current model
    std::int32_t numatom;   // atoms stored
    std::int32_t capatom;   // capacity of atoms in records
    atom* atoms;            // all atoms of all models in file order
    bool afterter;          // a TER record came after the last stored atom

    // Residue and angle tables of the last extraction.
    std::int32_t numbb;      // residues in bb
    std::int32_t numfullbb;  // residues with N, CA, C and O all present
    boneinfo* bb;
    dihinfo* dih;            // numbb records, parallel to bb
    std::int32_t maxresno;   // largest boneinfo::resno, at least 0
    // maxresno + 1001 entries: entry resno + 1000 is the index of the residue
    // with that number, -1 none (numbers -1000 .. maxresno).
    std::int32_t* resnoind;

    // Line number (1-based) of the first atom line of the last load whose
    // coordinates are not finite or lie outside what a PDB coordinate field
    // holds (-999.999 .. 9999.999); 0 when there is none. loadpdb refuses
    // such a file.
    std::int32_t badxyzline;

    // Atoms of the last load whose residue number or a coordinate field holds
    // no number, in file order (one entry per atom: its first such field).
    // loadpdb reads such a field as far as it goes, as before; a run refuses
    // the atoms it keeps (pipelines/runinput).
    std::vector<badfield> badfields;

private:
    // Record handlers of dealline, by topic.
    int dealmodel();
    int dealendmdl();
    int dealatom(const std::string& line, bool hetatm);
    void notebadfield(const std::string& line);  // badfields entry of the atom being stored
    int dealseqres(const std::string& line);
    int dealmatrix(const std::string& line, int kind);
    int dealheader(const std::string& line);
    int dealannotation(const std::string& line, int kind);

    void resetfile();       // empties every table of a load
    void resetheader();     // header facts to their defaults
    void resetresidues();   // empties bb, dih and resnoind
    void closesegment();    // ends the current model's last segment if open
    void ensuremodel();     // a fresh model 0 when there is no model table
    void growmodels();      // doubles the model table, added models fresh
    void settledate();      // date = the later of depdate and revdate
    void trimtables();      // shrinks every array to its count
    void syncpointers();    // points the public views at the storage

    std::vector<atom> atomstore;
    std::vector<pdbmodel> modelstore;
    std::vector<std::int8_t> seqstore[128];
    std::vector<pdbhelix> helixstore;
    std::vector<pdbsheet> sheetstore;
    std::vector<pdbturn> turnstore;
    std::vector<pdblink> linkstore;
    std::vector<pdbssbond> ssbondstore;
    std::vector<pdbsltbrg> sltbrgstore;
    std::vector<pdbcispep> cispepstore;
    std::vector<pdbhydbnd> hydbndstore;
    std::vector<pdbsite> sitestore;
    std::vector<boneinfo> bbstore;
    std::vector<dihinfo> dihstore;
    std::vector<std::int32_t> resnostore;
    bool segfull;  // the current model already holds maxchainseg segments
    int numshortatom;  // atom lines of this load shorter than 54 columns
    float badxyzvalue = 0;  // the first refused coordinate (at badxyzline)
    std::int32_t curline = 0;  // line number of the line dealline is given (0 outside loadpdb)
};
