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

struct atom;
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
    // residues or without loaded tables. No placement reaches across a
    // CA-CA distance beyond 4.5 A (a chain break).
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
    double* coilwtini;            // their saved copy; numcoilwt entries when set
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
    // -- predicted secondary structure, predictor outputs, sequence files and
    // -- lists, solvent/torsion/turn predictions, side-chain torsion comparison
    // Readers return 1, or 0 after one line when the file cannot be opened
    // (members then unchanged). Readers to the end of a file count the rows
    // that parse (a final newline, none, or trailing blank lines give the same
    // records); fixed columns past the end of a line are absent. Paths are
    // NUL-terminated strings.

    // ss2 files: "# header", empty line, rows "%4d %c %c %7.3f%7.3f%7.3f".
    int loadss2(const char* path);                 // sspred + coil weights
    int loadss22(const char* path);                // sspred only
    int loadss2(int n, const char* path);          // n rows; coil weights over seqnum
    int loadss22(const char* path, ssef* out, int n);  // n rows into out
    int writess2(const char* path);
    void ss2ratio();
    void normpss2();
    void modifyss2();
    // Segments (sselist, numsse) from the first n rows of an ss2 file, or
    // from sspred; both build coil weights. genesse2: plain runs, no weights.
    int genesse(int n, const char* path);
    int genesse();
    int genesse2(int n, const char* path);
    void dssp2sse(int n, const sseinfo* dssp);
    void getheadtail(int n, int* head, int* tail);
    int getlongestH(int* start, int* end);         // 0, start = end = -1 when none
    int getlongestH();

    // Secondary-structure predictor outputs; each replaces sspred/numsspred.
    int loadss2sable(const char* path);
    int loadss2jufo(const char* path);
    int loadss2preda(const char* path);
    int loadss2simpa96(const char* path);
    int loadss2dsc(const char* path);
    int loadss2netsurfp(const char* path);
    int loadss2esspred(const char* path);
    int loadss2predator(const char* path);
    int loadss2cdmfdmgorv(const char* path, int k);   // k 0..2
    int loadss23(const char* path);
    int loadss2profapssp2(const char* path, bool b);
    int loadss2gorv(const char* path);
    int loadss2yasspp(const char* path);
    int loadss2porter(const char* path);
    int loadss2ucisspro4(const char* path, bool b);
    int loadss2jpred3(const char* path, int k);       // k 0..5
    int loadss2gor4(const char* path);
    int loadhoriz(const char* path);
    int loadss2phd(const char* path);
    int loadss2predpro(const char* path);
    int loadss2cfssp(const char* path, bool b);

    // Sequence files and chain lists. The pdblist readers set numlist (and
    // numpdblist for the readpdblist family) to the list they install.
    int loadpdbselect(const char* path);
    int loadPISCES(const char* path);
    int loadlist(const char* path);
    int readpdblist(const char* path);
    int readpdblist2(const char* path);
    int readpdblist3(const char* path);
    int readpdbchainlist(const char* path);
    int readpdbchainlist2(const char* path);
    int readpdbchainlist3(const char* path);
    int readpdbchainlist22(const char* path);
    int readbiolist(const char* path);
    int loadlinecomm(const char* path, int* out, int n);
    int selectbiolist(const char* biopath, const char* pcpath, const char* outpath);
    int biounitdiff(const char* oldpath, const char* newpath, const char* outpath);
    int loadsse(const char* path);
    int fasta2seq(const char* path);
    int writefasta(const char* path);

    // Solvent accessibility, exposure, torsion and turn predictions.
    int loadsas(const char* path);
    int loadsas2(const char* path);
    int loadsas3(const char* path);
    int loadsas4(const char* path);
    int loadsas2(const char* path, double* out, int n);
    int loadsas3(const char* path, double* out, int n);
    int loadsas3b(const char* path);
    int loadsas3b(const char* path, double* out, int n);
    int loadexp(const char* path);
    int loadexp2(const char* path);
    int loadsolseq(const char* path);
    void emptysolseq(int n);
    void scalpredsolve(const char* seq);
    int loadphi(const char* path);
    int loadpsi(const char* path);
    int loadphi(const char* path, double* out, int n);
    int loadpsi(const char* path, double* out, int n);
    int loadspx(const char* path);
    int loadturn(const char* path, bool b);
    int loadturnp(const char* path);
    int horiz2dat(const char* path);
    double estalpha(double a, double b, double c);

    // Per-chi counts of residues compared (out[0..4]) and agreeing within
    // 40 degrees up to that chi (out[5..9]); residue k of b1 against b2.
    void compairdof(int n, const boneinfo* b1, const atom* a1, const boneinfo* b2,
                    const atom* a2, int* out);

    int numcoilwtini = 0;         // entries in coilwtini
    double* predsas = nullptr;    // relative solvent accessibility, 0..1
    int numpredsas = 0;           // entries allocated in predsas
    int numsas = 0;               // values after the accessibility readers and loadspx
    int numexp = 0;               // values after loadexp and loadexp2
    int* turnlist = nullptr;      // turn residues (0-based) or per-residue flags 1 / -1
    int numturn = 0;
    int numpdblist = 0;           // entries of pdblist after the readpdblist family
    int numbiolist = 0;
    char (*biolist)[100] = nullptr;  // entry names of a biological-unit list
    int numpclist = 0;
    pcentry* pclist = nullptr;    // chain list with dates and types


    // ---- profiles, alignment hits and homology filters ----
    // Readers return true on success and false after one message; a reader
    // given a missing file changes nothing. Every array they install is
    // value-initialised.

    // Matrix, dependency, PSSM and frequency profiles into prof.
    bool loadmtx(const char* path);
    bool loadmtx2(const char* path);
    bool loadmtx3(const char* path);
    // Matrix file of exactly n residues into the caller's n rows; members untouched.
    bool loadmtx3(const char* path, spdf* rows, int n);
    bool loaddep(const char* path);
    bool loadpssm(const char* path);
    bool loadpssm2(const char* path);
    // Residue number of the last matrix row of an ASCII PSSM; -1 when missing.
    int getpssmlen(const char* path);
    bool loadfreq(const char* path);
    // n rows of a frequency text file into the caller's n rows.
    bool loadfreq(const char* path, spdf* rows, int n);
    bool savefreq(const char* path);
    bool writefreqb(const char* textpath, const char* binpath);
    bool loadfreqb(const char* path);
    // Frequency file smoothed by blosumn and written again; nothing is
    // written when the input cannot be read.
    void freq2prof(const char* inpath, const char* outpath);

    // Alignment hits into hitlist.
    bool loadblast(const char* path);
    bool loadblastres(const char* path);
    bool loadstruprof(const char* path);
    bool loadstruprof2(const char* path);

    // Checkpoint, blapro and HMM profiles.
    bool loadchk(const char* path);
    // Into the caller's n rows; a stored count other than n stores at most
    // n rows and returns false with a message.
    bool loadchk(const char* path, spdf* rows, int n);
    bool loadblapro(const char* path);
    bool loadblapro(const char* path, spdf* rows, int n);
    bool loadhhm(const char* path);
    bool loadhhmb(const char* path);
    void hhm2bin(const char* path);
    void normhhm();

    // Profile arithmetic and statistics.
    void mergeprof(spdf* a, spdf* b, int n, double w);
    void mergeprof(spdf* a, spdf* b, int n, double wa, double wb);
    void mergeprob(blastpdf* a, blastpdf* b, int n, double w);
    void mergeprob(blastpdf* a, blastpdf* b, int n, double wa, double wb);
    void avgprof(spdf* a, spdf* b, double w);
    double calcneff(int n);
    double calcentro(int n);
    double calcneffblapro();
    double calcentroblapro();
    double expvalshift(double e);
    int findind(double x);
    // paa must hold n x n records.
    void filterpaa(int n, int mincount);

    // Profiles from alignment hits (the char* argument of the blast2prf
    // builders is not read).
    void calcspdf();
    void blast2prf(double ecut);
    double blast2prf2(const char* unused, double ecut);
    double blast2prf22(const char* unused, double ecut);
    void blast2prf3(const char* unused, double ecut);
    void struali2prf(int n, float cut);
    void calcstrufreq(int n, const char* seq, int count, const char* prefix, int self);

    // Alignment files from structure hits.
    void struali2msa(float cut, const char* path);
    void struali2msa2(float cut, const char* path);

    // Homology filters through outside programs (run without a shell; every
    // name that goes into a command line is checked first).
    void calchomo(const char* query, const char* dir, double thr, const char* out);
    void calchomo();
    void calchomostru(const char* query, const char* dir, double thr, const char* out);
    void calchomostru();
    void calchomoseq(const char* query, const char* rfile, const char* dir, const char* out);
    void calchomoseq();
    void calchomomusstru(const char* query, const char* list, const char* dir, double thr,
                         const char* out);
    void calchomomusstru();

    int numdep;                   // residue count of the last dependency file
    int profcap;                  // rows allocated in prof
    int blapdfnum;                // rows allocated in blapdf (0 when null)
    int queryhit;                 // index in hitlist of the query hit the builders appended; -1 none
    // ---- end profiles, alignment hits and homology filters ----
    // ---- end sequence-side readers ----

    // ---- fragments, decoys and template segments: further members and methods ----

    // -- fragment libraries (text files of fragments per window) --
    // Fragment f, residue k, window p of a library of length l: entry
    // f * l + k of the pointer array, record p. Every slot keeps its shape;
    // users check it against their own arguments.
    int loadfrag9(const ssef* pred, int n, const char* dir, const char* name);
    int loadfrag3(const ssef* pred, int n, const char* dir, const char* name);
    int loadfraga(const ssef* pred, int n, const char* dir, const char* name);
    int loadfragc(const ssef* pred, int n, const char* dir, const char* name);
    int loadfragb(int n, int l, const char* path);
    int loadfragd(int n, int l, int nf, const char* path);
    int frag9win;                 // records (windows) per frag9lib entry; 0 when empty
    int frag3win;                 // records (windows) per frag3lib entry; 0 when empty
    int fraglen[20];              // fragment length held by fraglib[k] (0: empty)
    int fragnf[20];               // fragments per window of fraglib[k]
    int fragwin[20];              // windows (records per entry) of fraglib[k]
    int fragdlen;                 // length of the library loadfragd put in slot 0
    // True when slot k holds length l with at least nf fragments over the
    // windows of an n-residue query; otherwise one message and false.
    bool fragslotok(int k, int l, int nf, int n, const char* who) const;

    // -- secondary structure from fragments --
    // Votes of the slot-0 library (length L, t fragments per window) into
    // sspred, written as an ss2 file.
    void fragtoss2(int L, int t, const char* path);

    // -- decoys from fragment files --
    // The window files are "1F5TA/1F5Tseqfra<p>.topse" under the working
    // directory. A missing or short file stops the build with one message.
    bool genedecoy();
    int fragfull(bool* placed, bool* links);
    int fraglarge3(bool* placed, bool* links);
    bool fraght(bool* placed, bool* links, bool strict);
    int fraggap123(bool* placed, bool* links);
    int fraggap0(bool* placed, bool* links);
    void geneemptydecoy(int n);
    // Decoy from fragments spanning consecutive segments of sselist.
    bool consegment();
    int numdecoy;                 // records in decoy
    bool decoyfailed;             // set by a decoy stage that had to stop

    // -- fragment-based estimates --
    void calcestpara3(int n, int l, int mode);
    void calcfragwt(int n, int l, int nf);
    int filtpaa(int n, double dmax, int mode, int smin, int smax);
    int calcaclash(const point3f* chain, int n);
    estparainfo* estpara;         // per-residue estimates, numestpara records
    int numestpara;

    // -- residue-pair distance statistics --
    // Fill paa (n x n) and write the pair file.
    void estpaa(const char* seq, int n, const char* path, int mode);
    void estpaa4(const char* seq, int n, int maxlen, const char* path);
    void estpaa5(const char* seq, int n, int nf, const char* path);
    void estpaa3(const char* seq, int n, int minlen, const char* path);
    void estpaa(const char* seq, int n, int l, const char* path);
    void estpaa(const char* seq, int n, int l, int nf, int t, const char* path);
    void estpaa2(const char* seqpath, const char* alipath, const char* path);
    double estpaa21(const char* seqpath, const char* alipath, int maxtemp, const char* path);
    int selecttop(int ntop, int n, int minsep, int maxsep);
    int pdb2cont(int n, const atom* atoms, const boneinfo* bb, int nbb);
    int numpaa;                   // n of the n x n paa matrix (0 when null)
    // True when paa is an n x n matrix; otherwise one message and false.
    bool paaok(int n, const char* who) const;

    // -- contact, distance and hydrogen-bond lists --
    int loaddistinfo(const char* path, int kind);
    int loadcont(const char* path);
    int loadcont(const char* path, int n, int lo, int hi);
    int loadcont2(const char* path, int n);
    int loadpaa(const char* path, int n);
    int loadpaa2(const char* path, int n, int minc);
    int loadhb(const char* path);
    int loadhomo(const char* path);
    int loadfragbest(int n, const char* path);
    contpair* contlist;           // predicted contacts
    int numcont;
    hbrec* hblist;                // hydrogen bonds
    int numhb;
    bestfrag* fragbest;           // best fragment per 9-residue window
    int numfragbest;

    // -- template segments: ranked lists, template windows and votes,
    // -- template decoys, segment searches, model comparison --
    // Lower scores are better; lists run best first.
    // Position for x in the ascending list[lo..hi].
    int findpos(const seginfo* list, int lo, int hi, float x);
    // Moves the k lowest-scored of recs[0..n-1] to the front, ascending;
    // order moves with the records.
    void partbub2(seginfo* recs, int n, int* order, int k);
    // Template windows of 9 residues over pdblist ("<name>.fasta" files).
    void calcsegnum();
    // Scores every template window against query window qpos of qname
    // ("<qname>.freq", "<qname>.ss2"); the 200 best end at the front of segall.
    void calcsegdist(int qpos, const char* qname);
    // Template votes from the fragment files under dir into tmprank.
    void calctmppdb(const char* dir, int n);
    void calctmppdb2(const char* dir);
    // CA decoy of the query from the fragments of template tmprank[t].
    bool genetmpdecoy(int t);
    bool genetmpdecoy2(int t);
    // Segment searches: lists[q] holds K records for query window q
    // (n - L + 1 windows); segment length L at most seginfomax.
    void calcsegdist10(seginfo** lists, int n, const char* qdir, const char* dbdir, int L, int K);
    void calcsegdist11(seginfo** lists, int n, const char* unused, const char* chk,
                       const char* ss2, const char* sol, const char* phi, const char* psi,
                       const char* chkdir, const char* ss2dir, const char* tordir,
                       const char* sasdir, const char* freqdir, int L, int K);
    void calcsegdist12(seginfo** lists, int n, const char* unused, const char* chk,
                       const char* ss2, const char* sol, const char* phi, const char* psi,
                       const char* db, int L, int K);
    void calcsegdist13(seginfo** lists, int n, const char* seq, const char* blast,
                       const char* ss2, const char* sol, const char* phi, const char* psi,
                       const char* mtxdir, const char* ss2dir, const char* tordir,
                       const char* sasdir, const char* freqdir, int L, int K);
    void calcsegdist14(seginfo** lists, int n, const char* seq, const char* blast,
                       const char* ss2, const char* sol, const char* phi, const char* psi,
                       const char* db, int L, int K);
    void calcsegdist15(seginfo** lists, const char* model, int n, const char* unused,
                       const char* chk, const char* ss2, const char* sol, const char* phi,
                       const char* psi, const char* db, const char* cadb, int L, int K);
    void calcsegdist16(seginfo** lists, int n, const char* seq, const char* blast,
                       const char* chk, const char* mtx, const char* ss2, const char* sol,
                       const char* phi, const char* psi, const char* db, int L, int K);
    // CA RMSD of the residues two PDB files have in common (paired by
    // residue number); -1.0 after one message when none.
    double calcrmsdboth(const char* path1, const char* path2);
    // Offers one snapshot to a bounded list, ascending by score.
    void insertletraj(residueatoms** models, int* count, double** comps, double* scores, int cap,
                      int nres, const residueatoms* model, const double* comp, double score);
    // Five restraint lists (kinds 1..5) into the n x n matrix contall.
    void loadcontall(int n, const char* const* paths);
    int numseg;                   // template windows counted by calcsegnum
    seginfo* segall;              // numsegall records (one per template window)
    int numsegall;
    int* segorder;                // numsegorder entries: place of each record before sorting
    int numsegorder;
    seginfo* tmprank;             // 200 records: templates by descending votes
    int numtmprank;               // records of tmprank filled by the last ranking
    contrec* contall;             // numcontall x numcontall restraint matrix
    int numcontall;

    // ---- end fragments, decoys and template segments ----

private:
    // Helpers of the builders, shared by the main-chain and full-atom forms.
    void freesidechaintables();
    // Frees the members of the prediction, list and turn readers.
    void freeseqpredictions();
    // Replaces sspred with the records given (numsspred = their count).
    void setsspred(const ssef* recs, int n);
    // Rebuilds coilwt and coilwtini from sspred over n residues.
    void buildcoilwt(int n);
};
