#pragma once
// ParseSeq: the chain object. It holds the sequence of the current chain, its
// secondary-structure data, the sequence-side data and every statistical table
// the chain code loads, and it carries the chain builders that convert between
// internal and Cartesian coordinates.
//
// Tables are nested arrays of row pointers allocated with new[]; the object
// owns every table it loaded and frees it in its destructor, also tables it
// lent to the engine by pointer. The object cannot be copied.
//
// Chain builders use no member; all of them take a residue array and its
// length. Torsion triple of residue i: psi(i-1), omega(i), phi(i), degrees.

#include <cstdint>

#include "chain/chainrecords.h"
#include "fragments/fragrecords.h"
#include "seqdata/seqrecords.h"

struct boneinfo;

class ParseSeq {
public:
    // Capacity of the sequence buffers, terminating NUL included.
    static constexpr int seqcap = 65525;

    ParseSeq();
    virtual ~ParseSeq();
    ParseSeq(const ParseSeq&) = delete;
    ParseSeq& operator=(const ParseSeq&) = delete;

    // ---- main-chain internal coordinates ----
    // Mode 3: bond lengths, angles, torsions from N, CA, C. Modes 1 and 6: the
    // CA-trace values from CA. Other modes do nothing.
    void str2tor(point3f* pts, int n, int mode);
    // Mode-3 measurement of residues from..to (from 0 or 1 also measures
    // residue 0). A negative from is refused; to is cut to n-1.
    void str2torp(point3f* pts, int n, int from, int to);
    // Mode 3: N, CA, C of the whole chain; modes 1 and 6: CA only.
    // False when a placement failed.
    bool tor2str(point3f* pts, int n, int mode);
    // Mode-3 rebuild of residues start..n-1 from residue start-1; a start
    // below 1 is refused (message, false), one past the chain rebuilds nothing.
    bool tor2strp(point3f* pts, int n, int start);
    // Backward build from the last residue to residue 0.
    bool itor2str(point3f* pts, int n);
    // Backward rebuild of residues to, to-1, ..., from, each from its
    // successor; to >= n-1 is the whole backward build. False when a
    // placement failed or from is negative.
    bool itor2strp(point3f* pts, int n, int from, int to);
    // True when the CA trace has no close pair and no odd virtual angle.
    bool calcclash(point3f* pts, int n);

    // ---- main-chain atom completion ----
    // O, amide H, CB, side-chain centroid (from sgpos, or the fixed averages
    // when sgpos is null) and residue centre.
    bool tor2strsg(point3f* pts, int n, double**** sgpos);
    // The same completion for the residues flagged in redo only (every
    // derived atom of residue i is a function of N, CA, C of i-1..i+1, the
    // torsions of i and i+1 and the residue type), in the order of the whole
    // pass. *clean receives whether every placement, including the carbonyl
    // O, succeeded.
    bool tor2strsgsel(point3f* pts, int n, double**** sgpos, const unsigned char* redo,
                      bool* clean);
    // O, amide H and CB only.
    bool tor2strsg(point3f* pts, int n);
    // Alternative centroid rule (Gly and Ala on CA, sglatavg2 fallback).
    bool tor2strsg2(point3f* pts, int n, double**** sgpos);
    // O, amide H, CB and alpha H.
    bool tor2stroh(point3f* pts, int n);

    // ---- full-atom internal coordinates ----
    // As the main-chain mode 3, from heavy slots 0..2, plus each residue's own
    // (phi, psi) in dih: residue 0's phi 240, the last residue's psi 180.
    void str2tor(residueatoms* r, int n);
    // Window form; residue 0's phi 180 when from is 0, the last psi 180 when
    // to is n-1. Window checks as the main-chain form.
    void str2torp(residueatoms* r, int n, int from, int to);
    // dih from the torsion triples; the last psi from its carbonyl O.
    void tor2dih(residueatoms* r, int n);

    // ---- full-atom backbone and hydrogen builders ----
    // A negative start or an empty chain is refused (message, false); an end
    // past the chain is cut to the last residue. A result is false when a
    // placement failed.
    // N, CA, C of start..n-1 (start 0: fixed frame of residue 0), then O,
    // amide H and CB (none for glycine and indices above 19).
    bool tor2strp2(residueatoms* r, int n, int start);
    // The same for residues from..to.
    bool tor2strp2p(residueatoms* r, int n, int from, int to);
    // O, amide H and CB of from..to from the positions as they stand.
    bool tor2strp2p2(residueatoms* r, int n, int from, int to);
    // Backbone, O anti to the next N through the stored psi, and CB; no H.
    bool tor2strp(residueatoms* r, int n, int start);
    // N-terminal H1, H2, H3 of residue 0 (proline: H1, H2 from CD).
    void tor2nterm(residueatoms* r);
    // Alpha hydrogen(s): slot 0 for proline, slot 1 (and 2 for glycine) otherwise.
    void tor2ha(residueatoms* r);
    // Full-atom twin of the main-chain completion: O, H, CB, centroid, centre.
    bool tor2strsg(residueatoms* r, int n, double**** sgpos);

    // ---- secondary structure and sequence of a model ----
    // Smooths stype (H, E, C; no lone H) and fills coilwt (grown to n).
    void calcstype(point3f* pts, int n);
    void calcdispos(point3f* pts, double* weights, int n);
    int genesse(point3f* pts, int n);
    int mergesse(point3f* pts, int n);
    void emptyss2(const char* sequence, int n);
    paainfo* emptypaa(int n);
    // Sequence readers (FASTA or raw letters) and the sequence of extracted
    // PDB residues; an input longer than seqcap - 1 letters is refused.
    bool loadseq(const char* path);
    bool loadseq2(const char* path);
    void pdb2seq(const boneinfo* residues, int n);

    // ---- side-chain position and packing tables ----
    // Text tables; false with one message when the file cannot be opened.
    // loadsgpos2 and loadsgpos3 fill an n x n (n) grid, n in 1..180.
    bool loadsgpos(const char* path);
    bool loadsgpos2(const char* path, int n);
    bool loadsgpos3(const char* path, int n);
    bool loadsgpos4(const char* path);
    bool loadhelixpair(const char* path);
    bool loadhelixpairsg(const char* path);
    bool loadhelixpair2(const char* path);
    bool loadhelixhelix(const char* path);
    bool loadbetapair(const char* path);
    bool loadsgplane(const char* path);
    bool loadsgplane2(const char* path);

    // ---- knowledge-table loaders: CA-trace rebuild, backbone and atom-pair statistics ----
    // Every loader prints one line naming the file and returns false when the
    // file is missing, short or malformed. A file that cannot be opened changes
    // nothing (tables and ready flag stay as they were); a short or malformed
    // one leaves its tables zeroed and its ready flag below false.

    // CA-trace rebuild tables: binary file (slots 1, 3, 5, 7, 9, 11) and text
    // file (all 13 slots).
    bool loadca2ncbins2(const char* path);
    bool loadca2ncbins(const char* path);
    // Places N, C and O of every residue and tor[0] (psi of the previous
    // residue) from the CA trace. False with a message for fewer than 3
    // residues or without loaded tables.
    bool ca2nc(point3f* pts, int n);

    // Backbone torsion, polarity and solvation tables (one value per line).
    bool loadphipsidis(const char* path);
    bool loadphipsidisss(const char* path);
    bool loadphipsiprob(const char* path);
    bool loadpola(const char* path);
    bool loadpola2(const char* path);
    bool loadpola3(const char* path);
    bool loadsolve(const char* path);

    // Atom-pair counts per distance bin and the pair energies derived from them.
    bool loaddfire(const char* path);
    bool loaddfire6(const char* path);
    bool loaddfirehha(const char* path);
    bool loadrwdata(const char* path);
    bool loadrwdatan(const char* path);
    void normalizerw(int nref);
    void normalizerw2(int nref);

    // Ready flags: true once the table was read completely.
    bool ca2ncready = false;
    bool phipsidisready = false;
    bool phipsissready = false;
    bool phipsiprobready = false;
    int polacells = 0;            // cells per residue type read by the last polarity load (0: none)
    bool solveready = false;
    bool dfireready = false;      // dfirenum and dfireene from a pair-count file
    bool dfirehhaready = false;
    int rwbins = 0;               // bins of the loaded raw table (30 or 31; 0: none)
    int dfirebins = 0;            // bins allocated per dfireene cell (31 once allocated; 0: none)

    // Tables of these loaders (each null until loaded; freed by the destructor):
    float*** ca2ncbin[13];        // 13 slots of [105][105] cells of 160 floats
    int*** dfirenum;              // [160][160] cells of 30 bin counts
    double*** dfireene;           // [160][160] cells of 30 (31 from the raw counts) bins; 31 allocated
    double*** dfirehha;           // [160][40] cells of 30 bins
    double*** rwdata;             // [160][160] cells of 30 or 31 bins
    double** phipsidis[20];       // 20 tables of 180 rows of 180
    double** phipsiss[60];        // 60 tables of 180 rows of 180
    double* phipsiprob[8][20];    // cumulative tables of 360
    double* polatab[20][120];     // rows of 61
    double* solvetab[20];         // tables of 101
    // ---- end knowledge-table loaders ----

    // ---- sequence and secondary structure ----
    int seqnum;                   // residues of the current sequence
    char* seqdata;                // one-letter sequence, NUL-terminated, seqcap bytes
    char* seqhead;                // first line of a FASTA file, seqcap bytes

    // ---- sequence-side data ----
    int numhit;
    hitinfo* hitlist;             // alignment hits; each owns its three strings
    float evalcut;                // E-value cut-off
    float identcut;               // identity cut-off
    int profnum;
    spdf* prof;                   // sequence profile, profnum rows
    double hhmneff;               // NEFF of a loaded HMM profile
    blastpdf* blapdf;             // second profile row per residue
    int nummtx;                   // length of a loaded matrix profile
    int numlist;
    pdbentry* pdblist;            // template-chain list
    int numsse;
    sseseg* sselist;              // secondary-structure segments, in order, without gaps
    point3f* decoy;               // CA-trace decoy
    double* coilwt;               // per-residue coil weights
    int numcoilwt;                // entries allocated in coilwt (0 when null); kept by every writer
    double* coilwtini;            // their saved copy
    double* predphi;
    double* predpsi;
    int numpsi;
    int numphi;
    ssef* sspred;                 // predicted secondary structure per residue
    int numsspred;
    int numchk;                   // length stored in a checkpoint profile
    int numhomo;
    int* homolist;                // template indices to leave out
    char* workbuf;                // 300-byte scratch buffer
    point3f* frag3lib[600];       // fragment libraries
    point3f* frag9lib[1800];
    point3f** fraglib[20];        // fragment libraries by length (pointer arrays)
    int fraglibnum[20];           // pointers held by fraglib[k]; set by whoever fills the slot
    int numsolseq;
    double* solseq;               // predicted solvent exposure
    paainfo* paa;                 // residue-pair statistics, n x n

    // ---- side-chain position and packing tables ----
    double**** sgplane;           // [60][60][sgplanedim] of 36 (dim 20) or 12 (dim 60)
    int sgplanedim;               // third dimension of sgplane: 0 unset, 20 or 60
    helixpairrec** helixpair;     // 400 rows of 20 records
    double*** helixpairsg;        // [20][20] of 30
    double** helixhelix;          // 30 rows of 36
    double**** sgpos;             // [6][20][72] of 72
    double**** sgpos2;            // [6][20][180] of 180: centroid length, angle, torsion, ...
    double*** sgpos3;             // [6][20] of 180
    double**** sgpos4;            // [6][20][13] of 400
    double*** betapair;           // [2][20] of 20

    int numdistinfo;
    distrec* distinfo;            // restraint list

    // ---- sequence-side readers: further members and methods ----
    // ---- end sequence-side readers ----

    // ---- fragments, decoys and template segments: further members and methods ----
    // ---- end fragments, decoys and template segments ----

private:
    // Helpers of the builders, shared by the main-chain and full-atom forms.
    void freesidechaintables();
};
