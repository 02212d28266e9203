#pragma once
// Quendral: the refinement engine. One object scores a protein model with the
// knowledge-based energy and changes it by Monte Carlo moves. It works on the
// main-chain model (an array of point3f, one per residue) and, with the
// full-atom members, on the full-atom model (residueatoms).
//
// Life of an engine: construct -> size (setinitialarray) -> restraints
// (getinitcontact) -> the pipeline lends the knowledge tables and sets wt ->
// evaluations (calcrmsdenergy) and Monte Carlo steps -> destroy.
// Every per-residue array holds exactly the n residues given to the sizing
// call; all operations must be called with that n.
//
// Borrowed tables (sgpos, phipsidis, pola, pairpot, tordis, phipsiprob) are
// pointer copies of tables that other objects loaded and own: the engine reads
// them and never frees them. Everything else is owned here.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "engine/enginerecords.h"
#include "engine/slabgrid.h"
#include "fragments/fragrecords.h"  // paainfo: restraint records
#include "sidechain/sidechainrecords.h"  // ttdoflist: library rotamers lent by Vostrim
#include "structure/ParsePDB.h"

class Quendral {
public:
    Quendral();
    virtual ~Quendral();
    Quendral(const Quendral&) = delete;
    Quendral& operator=(const Quendral&) = delete;

    // ---- energy components ----
    // Components of the model evaluated last (trial or accepted); slots 0-19
    // are zeroed and refilled by each main-chain evaluation:
    // 0 restraint, 1 0.3 x angle violations, 2 0.5 x length violations,
    // 3 clash score, 4 4 x Ramachandran outliers, 5 5 x H-bond result,
    // 6 0.1 x continuous H-bond result, 7 residues predicted H/E but coil by
    // H-bonds, 8 minus the residues helical by H-bonds.
    double ene[NUMENE];
    // Components of the last accepted model (copied from ene by a sweep).
    double eneacc[NUMENE];

    // ---- borrowed main-chain table ----
    // Side-chain centroid placement tables of ParseSeq (root of sgpos2: 6 tables
    // x 20 residue types x phi bin x psi bin), handed to ParseSeq::tor2strsg.
    double**** sgpos;

    // ---- reference restraints ----
    int numcont;                        // number of restraint records
    std::vector<paainfo> initcont;      // restraint records 0..numcont-1 (getinitcontact writes them)
    std::vector<double> refca;          // reference CA: x block, y block, z block
    std::vector<double> modelca;        // scratch model CA, same layout
    int numref;                         // reference residues matched to the model
    std::vector<unsigned char> refsel;  // 1 for a model residue with a matched reference

    // ---- term slots ----
    // Slot k: termnum[k] count, termene[k] energy total, termres[k] per-residue
    // flags or a list of residue indices, termval[k] per-residue values or, on
    // the main chain, the cumulative position distributions (slots 0-10).
    // Main-chain slots: 0-2 bond angles CA-C-N, C-N-CA, N-CA-C (lists);
    // 3-6 bond lengths C-N, N-CA, CA-C, CA-CA (lists); 7 Ramachandran outliers
    // (list); 8 clashing residues (list); 20-28 per-residue 0/1 flags of slots
    // 0-8 (termres); termnum 20-30 counts of the eleven position kinds.
    // The *bak arrays hold what a move saved before it scored its trial; a
    // rejected trial swaps them back into the slots, so afterwards they hold
    // the rejected trial's values (only termnumbak/termenebak are copies).
    int termnum[NUMSLOT];
    double termene[NUMSLOT];
    std::vector<int> termres[NUMSLOT];
    std::vector<double> termval[NUMSLOT];
    int termnumbak[NUMSLOT];
    double termenebak[NUMSLOT];
    std::vector<int> termresbak[NUMSLOT];
    std::vector<double> termvalbak[NUMSLOT];

    // ---- main-chain trial model ----
    std::vector<point3f> trialmc;

    // ---- Ramachandran tables ----
    // Per class (0 other, 1 GLY, 2 PRO, 3 pre-PRO): 360 rows (phi, whole
    // degrees) of 360 columns (psi). ramaflag: 1 outlier, 0 allowed,
    // -1 favoured; ramaene: log(0.0001) - log(p), 0 or negative. Null until
    // loaded; a term never reads a table that is null.
    std::unique_ptr<int32_t[][RAMAGRID]> ramaflag[NUMRAMACLASS];
    std::unique_ptr<double[][RAMAGRID]> ramaene[NUMRAMACLASS];
    // Count tables of the older text loader (loadrama); nothing reads them.
    std::unique_ptr<unsigned char[][RAMAGRID]> ramaseen;
    std::unique_ptr<double[][RAMAGRID]> ramalog;

    // ---- borrowed tables of the main-chain pipeline that nothing here reads ----
    double** phipsidis[60];     // ParseSeq::phipsiss tables (180 x 180)
    double* pola[20][100];      // ParseSeq::polatab rows (61 values)
    double*** pairpot;          // pair-energy table [160][160][bins]

    // Accepted [0] and rejected [1] moves per move-statistics index.
    int movestat[20][2];

    // ---- borrowed sampling tables of the moves ----
    double* tordis;             // joint phi/psi cumulative table, 129600 entries
    double* phipsiprob[8][20];  // ParseSeq phi/psi sampling rows (360 entries)

    // Restraint weight multiplied into the restraint term.
    double wt;

    // ---- member objects ----
    ParseSeq ps;    // chain builders
    BasicFunc bf;   // numerics
    ParsePDB pp;    // superposition

    // Pipeline's current cycle number; nothing in the engine reads it.
    int cycle;

    // ---- sizing ----
    // (Re)allocates the main-chain working state for n residues: trial model,
    // the 60 term slots and their saved copies, reference CA arrays, cleared
    // reference flags, and the evaluation scratch.
    void setinitialarray(int n);

    // ---- restraint to the reference model ----
    // Records a restraint for every pair of reference residues that are in the
    // model (matched by residue number and insertion code) and lie more than
    // one residue apart in the model; appends to the restraints already present.
    void getinitcontact(atom* refatoms, boneinfo* refres, int nref, boneinfo* modres,
                        int nmod, int n);
    // wt x mean over the restraints of |d(i,j) - d0| / sigma (CA-CA, angstroms).
    double energyinitcontact(point3f* model, int n);
    // 5 x RMSD^2 of the matched CA after superposition onto the reference.
    double energypartialrmsd(point3f* model, int n);

    // ---- Ramachandran tables and term ----
    // Loads the four classes' flags and energies from the binary file
    // (4 x 360 x 360 int32, then 4 x 360 x 360 float64, little-endian).
    bool loadramadukebn(const char* path);
    // Builds the same tables from the text files "rama500-%d.data" in dir.
    bool loadramaduke(const char* dir);
    // Older count list of (phi, psi, count) lines into ramaseen/ramalog.
    bool loadrama(const char* path);
    // Number of outliers of residues 1..n-2; *energy receives the energy sum.
    int energyrama(point3f* chain, int n, double* energy);
    // Class of residue i (1 <= i <= n-2): 1 GLY, 2 PRO, 3 before a PRO, else 0.
    static int ramaclass(const point3f* chain, int i);
    // Table cell of an angle in degrees: truncated toward zero, clamped to
    // 0..359 (a negative or NaN angle gives 0).
    static int ramaindex(float angle);

    // ---- main-chain total energy ----
    // Completes the derived atoms, runs every main-chain term, fills ene[0..8]
    // and the position distributions; returns the total (lower is better).
    double calcrmsdenergy(point3f* model, int n);
    int energyss2(point3f* model, int n);
    int energycontinuoushb2(point3f* model, int n);

    // ---- bond-length and bond-angle terms (main chain) ----
    // Violations of C-N, N-CA, CA-C and CA-CA outside their windows; *dev
    // receives the summed deviation (angstroms).
    int energybondlength(point3f* model, int n, double* dev);
    // Violations of CA-C-N, C-N-CA, N-CA-C and O-C-N; *dev in degrees.
    int energybondangle(point3f* model, int n, double* dev);
    int energybondlength2(point3f* model, int n);
    int energybondangle2(point3f* model, int n);

    // ---- backbone hydrogen-bond terms (main chain) ----
    // Finds helix and sheet bonds, rewrites hbpart/hbpartx/hbene/sshb of every
    // residue; *helixE and *sheetE receive the bond energy sums; returns
    // minus (sheet partner entries + helical residues).
    int energyhbondnhoc2(point3f* model, int n, double* helixE, double* sheetE);
    int energyhbondnhoc(point3f* model, int n, double* helixE, double* sheetE);
    // Minus the ladder-continuity score over the partners left by the above.
    int energycontinuoushb(point3f* model, int n);

    // ---- main-chain clash terms ----
    // 5 x close CA-CA contacts + stretched CA-CA links + clashing residues;
    // *overlap receives the summed overlap (angstrom^2). Uses a slab grid of the CAs.
    int energyclash(point3f* model, int n, double* overlap);
    // The same result by visiting every residue pair (kept to check the above).
    int energyclashplain(point3f* model, int n, double* overlap);
    // Number of clashing atom pairs among CA, N, C, O (margin 0.01 angstrom^2).
    int energyclash2(point3f* model, int n);

    // ---- main-chain Monte Carlo: repair, moves, sweep ----
    // Rows of movestat, one per move kind (accepted [0], rejected [1]).
    enum movestatidx : int {
        msang = 0,   // bond angles: 0 + angle index (0-2)
        mslen = 3,   // bond lengths: 3 + bond index (0-2)
        msome = 6, mstor = 7, msphi = 8, mspsi = 9, msrot = 10, mslmp = 11,
        mssft = 12,  // shift and translation
        mshel = 13, msrub = 14, mspos = 15
    };

    // Local geometry repair of the trial model. singlemoveLMP pulls one
    // backbone atom of residues i-1, i onto its neighbour's target distance
    // (type 0-6, direction 0 moves the later atom, 1 the earlier one);
    // mcfragsweepLMP2 repairs residues from..to-1 of trialmc (the array and n
    // are not read) until every distance window holds, at most 2000 attempts.
    // Callers keep 1 <= from and to <= n-1.
    void singlemoveLMP(point3f* model, int i, int type, int direction);
    void singlemoveLMP(residueatoms* model, int i, int type, int direction);
    bool mcfragsweepLMP2(point3f* model, int n, int from, int to);

    // Main-chain moves: each perturbs a copy of model in trialmc, rescores it
    // and keeps it only when its total is strictly below ecur. Result 1 when
    // accepted (model then holds the trial); *enew receives the trial's total
    // whenever one was scored. A rejected move leaves model and every term
    // slot as they were.
    int movementang(point3f* model, int n, double ecur, double* enew);
    int movementlen(point3f* model, int n, double ecur, double* enew);
    int movementome(point3f* model, int n, double ecur, double* enew);
    int movementtor(point3f* model, int n, double ecur, double* enew);
    int movementphi(point3f* model, int n, double ecur, double* enew);
    int movementpsi(point3f* model, int n, double ecur, double* enew);
    int movementrot(point3f* model, int n, double ecur, double* enew);
    int movementlmp(point3f* model, int n, double ecur, double* enew);
    int movementsft(point3f* model, int n, double ecur, double* enew);
    int movementtra(point3f* model, int n, double ecur, double* enew);
    int movementpos(point3f* model, int n, double ecur, double* enew);
    int movementhel(point3f* model, int n, double ecur, double* enew);
    int movementrub(point3f* model, int n, double ecur, double* enew);

    // One greedy Monte Carlo step: adapts the move-type table to the current
    // violation counts, draws a move type (*movetype) and runs that move.
    // On acceptance eneacc receives the accepted components.
    bool mcfragsweepcom(point3f* model, int n, double ecur, double* enew, int* movetype);
    // Rewrites the cumulative move-type table (ntype + 1 entries) from the
    // position-kind counts termnum[20..30] of the current model.
    void getmovratio(int ntype, double* table, int n);
    // Turns the weights table[1..ntype] into a cumulative distribution
    // (table[0] = 0, the last entry just above 1 so every draw lands).
    static void cumulateweights(double* table, int ntype);

    // Cumulative base probabilities of the eleven main-chain move types.
    static const double movratio[12];

    // Helpers of the moves above (internal to the move set).
    // Residue choice of the moves: draws from position kind `kind` when it has
    // violations, else uniformly (coil residues always, others one time in
    // ten). firstres 1 draws the uniform residue from 1..n-1. Returns 1 with
    // *pos from the violation branch, 2 from the uniform branch, 0 when the
    // move gives up.
    int pickresidue(point3f* model, int n, int kind, int firstres, int* pos);
    // Copies model into trialmc.
    void begintrial(point3f* model, int n);
    // Saves, just before a trial is scored, the term slots that a main-chain
    // evaluation rewrites: termnum and termene whole, the lists and flags
    // termres[trialres[k]] and the position distributions
    // termval[trialval[k]]. No other slot changes during a trial. A rejected
    // trial takes the saved vectors back by swapping (their data() moves).
    void savetermslots(int n);
    static const int trialres[18];
    static const int trialval[11];
    // Saves the term slots and scores trialmc; keeps it (1) when strictly
    // below ecur, else restores the term slots (0). Counts the outcome in movestat[idx].
    int endtrial(point3f* model, int n, double ecur, double* enew, int idx);
    // Counts a rejection of a move that gave up before scoring.
    int giveup(int idx);
    // Rebuilds trialmc from residue r, or the whole chain when r < limit.
    void rebuildfrom(int n, int r, int limit, const char* what);
    // Segment of the shift and translation moves (kind 8); false: give up.
    bool pickshiftsegment(point3f* model, int n, int* start, int* end);
    // Shared end of sft and tra: closes both seams, re-measures, rebuilds.
    int closeseams(point3f* model, int n, double ecur, double* enew, int start, int end);
    // Repair sweeps over residues from..to of a trial model (at most
    // maxsweeps sweeps of 14 random single repairs per residue); true when
    // every window holds. The full-atom form serves the full-atom moves.
    bool repairwindow(point3f* m, int from, int to, int maxsweeps);
    bool repairwindow(residueatoms* m, int from, int to, int maxsweeps);
    // ---- end main-chain Monte Carlo ----

    // ---- chain breaks and cis peptides ----
    // Kind of the link from residue i-1 to residue i, as found in the input
    // model by marklinks (entry 0 is always linktrans). A break link keeps
    // the internal coordinates that place N(i) and CA(i) from residue i-1
    // (tor[0], tor[1], leng[0], angl[0], angl[1] of residue i) exactly as
    // read: moves that would change them give up, the repair leaves the pair
    // alone, and the bond and consecutive-CA terms skip it. A cis link keeps
    // omega near 0 as a trans link keeps it near 180, and stays cis. A
    // proline whose phi is negative in the input keeps it negative (its ring
    // holds phi near -65).
    enum linktype : unsigned char { linktrans = 0, linkcis = 1, linkbreak = 2 };
    std::vector<unsigned char> linkkind;  // per residue, sized by setinitialarray
    std::vector<int> breaklinks;          // residues i whose link i-1 -> i is a break
    std::vector<int> cislinks;            // residues i whose link i-1 -> i is cis
    std::vector<int> prolines;            // prolines i >= 1 with a negative phi in the input
    // Marks the links of a measured model (str2tor done): a break where
    // C(i-1)-N(i) is longer than 4.2 A, or longer than 2.0 A where the
    // residue numbers (resno, may be null) jump by more than one; for a CA
    // trace (catrace) where CA(i-1)-CA(i) is longer than 4.5 A. A link whose
    // omega lies within 30 degrees of 0 is cis. Also lists the prolines of
    // negative phi. Returns the number of breaks.
    int marklinks(const point3f* model, int n, const int* resno, bool catrace);
    bool isbreak(int i) const {
        return i > 0 && static_cast<size_t>(i) < linkkind.size() && linkkind[i] == linkbreak;
    }
    bool iscis(int i) const {
        return i > 0 && static_cast<size_t>(i) < linkkind.size() && linkkind[i] == linkcis;
    }
    // Before a trial is rebuilt or scored: false when the trial changed the
    // placement of a residue across a break, turned a cis peptide more than
    // 30 degrees from 0 or a listed proline's phi positive (the move then
    // gives up); else restores the exact input values across the breaks, so
    // that rounding never drifts.
    bool keeplinks(const point3f* model, int n);
    // The full-atom forms: links of a measured full-atom model by the
    // peptide rule (N and C in heavy slots 0 and 2), and the same test on
    // the full-atom trial (trialfa).
    int marklinks(const residueatoms* model, int n, const int* resno);
    bool keeplinks(const residueatoms* model, int n);
    // The link kinds when they cover residue i (the repair reads residues up
    // to i), else null: a model the links were not sized for has none.
    const unsigned char* linksof(int i) const {
        return i >= 0 && static_cast<size_t>(i) < linkkind.size() ? linkkind.data() : nullptr;
    }

    // Drops what evaluations keep from the previous one (completed atoms,
    // restraint block sums), so that the next evaluation computes everything.
    // Results never depend on it; a caller that changes a lent table in place
    // calls it.
    void forgetcaches();

private:
    // Evaluation scratch, sized by setinitialarray; an evaluation allocates
    // nothing once the buffers have reached their working size.
    std::vector<unsigned char> clashflag;    // per residue: takes part in a clash
    std::vector<int> helixmark;              // per residue: helix mark of the H-bond pass
    std::vector<int> hbtable;                // n x 2 partner table of the ladder score
    std::vector<double> clashatoms;          // per residue CA N C O CB centroid: 6 x, 6 y, 6 z
    std::vector<double> clashrad;            // per residue: reach of each atom class, rho
    std::vector<clashhit> clashhits;         // overlapping atom pairs of one evaluation
    // Restraints in compact form, built with initcont: runs of consecutive
    // partners, and d0 and sigma of every restraint side by side.
    std::vector<contrun> contruns;
    std::vector<double> contd0, contsigma;
    std::vector<double> cax, cay, caz;       // model CA coordinates of one evaluation
    slabgrid clashgrid;                      // clash term: CA pairs within reach of an overlap
    std::vector<uint64_t> clashbits;         // clash term: moved residues, candidates (bit sets)
    std::vector<int> posweight;              // weights of the eleven position kinds, n each
    slabgrid sheetgrid;                      // H-bond term: CA pairs within reach of a bridge
    std::vector<uint64_t> sheetbits;         // H-bond term: residue bit sets of the sheet pass

    void clashpair(int lo, int hi, int* close);
    int clashpublish(int n, double* overlap, int close, int stretched);

    // ---- incremental evaluation (Quendral_cache.cpp) ----
    // Atom completion of the base evaluation (the accepted model's, see
    // commitcaches): the residue records as they were completed, valid when
    // every placement of them succeeded with the table compsgpos. A residue whose inputs (N, CA, C of it and its two
    // neighbours, its and its successor's torsions, its type) are bitwise
    // those of the record takes the record's derived atoms unchanged.
    std::vector<point3f> compsnap;            // base records
    std::vector<point3f> compnew;             // records completed by the last evaluation
    std::vector<unsigned char> compchanged, compredo;
    bool compready = false;
    bool comppending = false, compclean = false;
    double**** compsgpos = nullptr;           // table of the base records
    double**** compnewsgpos = nullptr;        // table of the last evaluation
    // ParseSeq::tor2strsg(model, n, sgpos) with the same results, placing only
    // the atoms of residues whose inputs changed since the last evaluation.
    void completeatoms(point3f* model, int n);

    // Restraints grouped by 16 x 16 residue blocks (contblocks, in block
    // order; contbi/contbj/contbd0/contbsg hold the restraints block by block,
    // each block in restraint order). A block's sum depends only on the CA of
    // its residues, so it is kept (blocksum) while their bits stay as they
    // were at the last evaluation (restca); blockmoved flags the 16-residue
    // groups with a CA that changed.
    std::vector<contblock> contblocks;
    std::vector<int32_t> contbi, contbj;
    std::vector<double> contbd0, contbsg;
    std::vector<double> blocksum;
    std::vector<float> restca;                // CA of the base evaluation
    std::vector<float> restcur;               // CA of the last evaluation
    std::vector<double> restx, resty, restz;  // the same CA in double, x, y, z arrays
    std::vector<double> blocknew;             // block sums of the last evaluation
    bool restpending = false;
    std::vector<unsigned char> blockmoved;
    bool restready = false;
    // Rebuilds the block form from initcont (after getinitcontact).
    void buildcontblocks();

    // The clash term's hits ordered by residue pair without a comparison
    // sort: counts per lower residue, and the hits scattered by them.
    std::vector<int> hitcount;
    std::vector<clashhit> hitsorted;
    // Orders clashhits by (lo, hi, a, b) into hitsorted.
    void sortclashhits(int n);

    // Incremental clash term. A residue pair's hits and its close-CA count
    // depend only on the atoms of its two residues. The term keeps a base
    // evaluation (the accepted model's: clashbase atoms, clashbasehits in
    // order, closebase pairs); the pairs of residues whose six scored atoms
    // are bitwise those of the base keep its hits, only pairs with a moved
    // residue (clashmoved) are scored again, and the two ordered lists are
    // merged. An evaluation becomes the base at once, or, for a Monte Carlo
    // trial (intrial), when the trial is accepted (commitcaches).
    std::vector<double> clashbase;
    std::vector<double> clashradbase;         // clashrad of the base evaluation
    std::vector<clashhit> clashbasehits;
    std::vector<int> closebase;
    std::vector<unsigned char> clashmoved;
    std::vector<clashhit> clashkept;
    std::vector<int> closepairs;              // lo, hi of every pair with CA-CA below 3.6
    // Sheet candidate distances found on the way (see nearpair): the base
    // evaluation's pairs (nearbase), those of them between unmoved residues
    // (nearkept), the pairs with a moved residue found now (nearfound, any
    // order) and all pairs of the last evaluation in order (nearnew), which
    // the hydrogen-bond term reads when its model has the same CAs.
    std::vector<nearpair> nearbase, nearkept, nearfound, nearnew;
    bool nearready = false;                   // nearnew belongs to the last clash evaluation
    // Orders nearfound by (lo, hi) and merges it with nearkept into nearnew.
    void mergenearpairs(int n);
    // nearnew when the last clash evaluation had exactly the CAs of model
    // (n residues), else null (the H-bond term then finds its pairs itself).
    const std::vector<nearpair>* nearpairsfor(const point3f* model, int n) const;
    bool clashready = false;
    int clashn = 0;
    bool intrial = false;
    bool clashpending = false;
    // Makes the last evaluation the base of every term (each part only when
    // an evaluation is waiting for it).
    void commitcaches();
    void commitcompletion();
    void commitrestraint();
    void commitclash();
    // Incremental hydrogen-bond term (energyhbondnhoc2): a helix window's
    // result depends only on residues i-1..i+4, a sheet candidate's score only
    // on i-1..i+1 and j-1..j+1 (their N, CA, C, O, H). Windows and candidates
    // whose residues equal those of the base evaluation (hbbase) take the
    // base's results (helixokbase/helixebase, bridgebase in visiting order);
    // the partner bookkeeping always runs again in order.
    std::vector<float> hbbase, hbcur;         // N, CA, C, O, H of every residue
    std::vector<unsigned char> hbmoved;
    std::vector<int> hbmovedbefore;
    std::vector<unsigned char> helixokbase, helixoknew;
    std::vector<double> helixebase, helixenew;
    std::vector<bridgerec> bridgebase, bridgenew;
    bool hbready = false, hbpending = false;
    int hbn = 0;
    void commithbond();
    // Merges clashkept and hitsorted (both ordered, no pair in both) into
    // hitsorted.
    void mergeclashhits();

    // ======================= full-atom model =======================
    // Working state, lent tables, side-chain and hydrogen builders and the
    // writer of the full-atom model (residueatoms). Atom slots: heavy slot j
    // holds aminoheavy[aa][1 + j], hydrogen slot j aminohydrogen[aa][1 + j].
    // dof[0 .. m-1] are chi 1 .. m (m = numdof[aa][0]), the hydrogen rotors
    // follow, dof[9] of residue 0 is its NH3 rotor; degrees in [0, 360).
public:
    // Per-residue recompute flags of the full-atom terms and their saved
    // copies (sized by fsetinitialarray).
    std::vector<unsigned char> termchg[NUMSLOT];
    std::vector<unsigned char> termchgbak[NUMSLOT];
    // Full-atom trial model; all bytes 0xFF after sizing.
    std::vector<residueatoms> trialfa;
    // Residue-pair cache of the pair energy: matnum rows of matnum records,
    // pair (a, b) at a * matnum + b (only a < b used), and its saved copy.
    int matnum = 0;
    std::vector<pairrec> pairmat;
    std::vector<pairrec> pairmatbak;
    pairrec& pairat(int a, int b) { return pairmat[static_cast<size_t>(a) * matnum + b]; }

    // Borrowed chi tables of Vostrim: 160 rows (aa * 8 + chi) of 400 floats,
    // column = whole degree.
    float** probdof = nullptr;
    float** enedof = nullptr;
    float** cumdof = nullptr;
    // Squared contact distance per atom-type pair: the array is owned, its
    // 160 rows are borrowed from Vostrim.
    float* pairdist[160] = {};
    // Borrowed CA-trace tables of ParseSeq (13 slots).
    float*** ca2ncbins[13] = {};
    // Library cells [aa][phi bin][psi bin] (5-degree bins): the grid is owned,
    // the ttdoflist records it points to are borrowed from Vostrim.
    std::unique_ptr<ttdoflist* [][72][72]> rotlib{new ttdoflist* [20][72][72]()};
    // Borrowed solvation tables of ParseSeq (20 rows of 101).
    double* sgsolve[20] = {};

    // Sizes the full-atom working state for n residues (every array
    // replaced): trial model, term slots with their recompute flags and
    // saved copies, reference CA and flags, the n x n pair cache.
    void fsetinitialarray(int n);
    // Measures the chi torsions of residues 0..n-1 from their coordinates.
    void calcdof(residueatoms* model, int n);

    // ---- side-chain and hydrogen builders (one residue each) ----
    // A residue whose aaind lies outside 0..19 is left alone. A failed
    // placement prints "wrong to get <label> <aa>" and the builder goes on.
    // Heavy atoms beyond CB from the chi torsions.
    void addhvinit(residueatoms* r);
    // addhvinit on residues from..to (inclusive); always true.
    bool tor2strsgful(residueatoms* r, int n, int from, int to);
    // Hydrogens turned by rotor dof[k] (nothing for a k that is no rotor).
    void addhdinitd(residueatoms* r, int k);
    // Every rotor of the residue, in ascending dof order.
    void addhdinitd(residueatoms* r);
    // Side-chain hydrogens that no rotor turns.
    void addhdinits(residueatoms* r);
    // Terminal OXT of the residue, or of residue n-1 of the array.
    void tor2cterm(residueatoms* r);
    void tor2cterm(residueatoms* r, int n);
    // Carbonyl O of from..to-1 and amide H of from+1..to; with to = n-1 also
    // the last O and residue 0's H. False when an H or a terminal placement
    // failed or the window lies outside the chain.
    bool tor2strp(residueatoms* r, int n, int from, int to);
    // Default hydrogen-rotor values (chi values untouched).
    void sethdinitdof(residueatoms* r, int n);
    // Measures chi 1..m into dof[0..m-1] (degrees, [0, 360)).
    void calchvdof(residueatoms* r);

    // ---- full-atom model writer ----
    // One MODEL block: header "MODEL <model> <n> <energy>" with nterms terms,
    // the atom lines of the style (100: amide H and heavy atoms; 200: all
    // atoms; 7: main-chain view), "TER", "ENDMDL". Mode 0 creates the file,
    // mode 1 appends. Returns 1 after writing; 0 with one line when the file
    // cannot be written, a write fails, or a value does not fit its columns
    // (checked before the file is opened). The second form numbers residues
    // 1..n.
    int writepdb(residueatoms* chain, int n, int* resnum, const char* path, int model,
                 double energy, double* terms, int nterms, int style, int mode);
    int writepdb(residueatoms* chain, int n, const char* path, int model, double energy,
                 double* terms, int nterms, int style, int mode);

    // ---- full-atom energy ----
    // Total of a full-atom model: refreshes dih, runs every term, fills
    // ene[0..6] and ene[10..19] (the other slots 0) and returns their sum.
    // incremental true lets the bond, pair, rotamer and Ramachandran terms
    // recompute only what termchg and the pair-record flags mark (valid only
    // after a full evaluation, with every change since then flagged); the
    // restraint, backbone H-bond and disulfide terms always recompute.
    double fcalcrmsdenergy(residueatoms* model, int n, bool incremental);
    // Restraint term on the CA of heavy slot 1 (the main-chain form's sum).
    double fenergyinitcontact(residueatoms* model, int n);
    // Backbone H-bonds of a full-atom model, by the main-chain algorithm on
    // N, CA, C, O (heavy slots 0-3) and the amide H (hydrogen slot 0).
    int energyhbondnhoc2(residueatoms* model, int n, double* helixE, double* sheetE);
    // Class of residue i (1 <= i <= n-2): 1 GLY, 2 PRO, 3 before a PRO, else 0.
    static int ramaclass(const residueatoms* chain, int i);
    // Ramachandran flag sum of residues 1..n-2 (termnum[13]); *energy the
    // energy sum; flags and energies per residue in slot 7.
    int fenergyrama(residueatoms* chain, int n, double* energy, bool incremental);
    // Bond-angle (slots 0-2 and 14, O-C-N) and bond-length (slots 3-6)
    // violations; *dev the summed deviations; returns the violation count.
    int fenergybondangle(residueatoms* model, int n, double* dev, bool incremental);
    int fenergybondlength(residueatoms* model, int n, double* dev, bool incremental);

    // Side-chain hydrogen bonds: heavy slot ds of d as donor, slot as of acc
    // as acceptor; scd / sca select side-chain (true) or backbone (false)
    // polar atoms. energyhb: the pair qualifies and the angle D...A-AA at the
    // acceptor exceeds 90 degrees. energyhb2: the pair qualifies and one
    // donor hydrogen passes energyhbdha.
    bool energyhb(const residueatoms& d, const residueatoms& acc, int ds, int as, bool scd,
                  bool sca);
    bool energyhb2(const residueatoms& d, const residueatoms& acc, int ds, int as, bool scd,
                   bool sca);
    // Distance and angle limits of one donor hydrogen (hydrogen slot hs) and
    // the acceptor's bonded heavy atom (heavy slot aas).
    bool energyhbdha(const residueatoms& d, const residueatoms& acc, int ds, int as, int hs,
                     int aas);
    // The same for the TYR hydroxyl acceptor, judged against its ring normal.
    bool energyhbdhaaromatic(const residueatoms& d, const residueatoms& acc, int ds, int as,
                             int hs);
    // Disulfide energy of two cysteines (CB slot 4, SG slot 5):
    // ln(1e-4) - ln(p), in [ln(1e-4), 0]; 0 when SG-SG exceeds 3.5 A.
    double energydisulfide(const residueatoms& a, const residueatoms& b);
    // Sum of energydisulfide over all CYS pairs i < j.
    double fenergydisulfide(residueatoms* model, int n);

    // Heavy-atom pair energy of different residues, cached per residue pair
    // in pairmat. Returns the clashing atom pairs; out[0] clash energy,
    // out[1] minus the side-chain H-bonds, out[2] pair potential, out[3]
    // Lennard-Jones-type energy.
    int fenergypairaa(residueatoms* model, int n, double* out, bool incremental);
    // Hydrogen clashes (slots 33-35, record entries 13-15); out[0] energy.
    int fenergypairaah(residueatoms* model, int n, double* out, bool incremental);
    // Solvation pair function of lksolve rows t1, t2 at x.
    double fenergylksolve(double x, int t1, int t2);

    // Rotamer statistics: low-probability chi count (slots 8-11); out[0]
    // chi energy, out[1] nearest-rotamer energy (slot 12).
    int fenergyrotout(residueatoms* model, int n, double* out, bool incremental);
    // Index of the library rotamer of cell (phibin, psibin) nearest to the
    // residue's chi angles; -1 for ALA, GLY or a cell without records.
    int calcindrot(int phibin, int psibin, const residueatoms& res);
    // Hydrogen-rotor energy (slot 13), 0.01 x the summed rotor offsets.
    double fenergyrothyd(residueatoms* model, int n, bool incremental);
    // Burial energy from sgsolve; writes ptcen and solve of every residue.
    double fenergysolve(residueatoms* model, int n);

    // ---- full-atom Monte Carlo: moves and sweep ----
    // Rows of movestat of the full-atom moves not shared with the main chain
    // (ang 0-2, len 3-5, ome 6, tor 7, phi 8, psi 9, rot 10, lmp 11, sft and
    // tra 12 as there).
    enum famovestatidx : int { fmskai = 14, fmsanc = 15, fmskpr = 16, fmshyd = 17, fmspos = 18 };

    // Full-atom moves: each perturbs a copy of model in trialfa, rebuilds what
    // the change moved, flags for incremental scoring every term entry and
    // residue pair whose inputs changed, scores the trial with
    // fcalcrmsdenergy(incremental) and keeps it only when its total is
    // strictly below ecur. Result 1 when accepted (model then holds the
    // trial); *enew receives the trial's total whenever one was scored. A
    // rejected or abandoned move leaves model, term slots, recompute flags and
    // pair records bitwise as they were.
    int fmovementphi(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementpsi(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementtor(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementome(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementlen(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementang(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementanc(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementkai(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementkpr(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementhyd(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementrot(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementlmp(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementsft(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementtra(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    int fmovementpos(residueatoms* model, int n, double ecur, double* enew, bool incremental);
    // Local repair of residues from..to-1 of trialfa (model and n not read).
    bool mcfragsweepLMP2(residueatoms* model, int n, int from, int to);

    // One greedy full-atom Monte Carlo step (incremental scoring): adapts the
    // move-type table to the current counts, draws a type (*movetype) and
    // runs its move. On acceptance eneacc receives the accepted components.
    bool fmcfragsweepcom(residueatoms* model, int n, double ecur, double* enew, int* movetype);
    // Rewrites the cumulative table of the full-atom move types (ntype + 1
    // entries) from the violation counts of the current model.
    void getmovratio2(int ntype, double* table, int n);
    // Cumulative base probabilities of the full-atom move types.
    static const double fmovratio[15];

private:
    // Residue choice by the flags of the listed slots (walk) or uniformly.
    // Returns 1 with *pos from the walk, 2 from the uniform branch, 0 when
    // the move gives up, -1 when the walk passed the last residue (*m and
    // *reached then say how far it got). uniformn: residues of the uniform
    // draw; coil: residues in a helix or strand move one time in ten.
    int fpickresidue(const residueatoms* model, int n, const int* slots, int ns, int uniformn,
                     bool coil, int* pos, int* m = nullptr, int* reached = nullptr);
    // Residue holding flag number m of the listed slots, -1 past the end.
    int fwalk(int n, const int* slots, int ns, int m, int* reached);
    // Copies model into trialfa and saves termnum and termene.
    void fbegintrial(const residueatoms* model, int n);
    // Compares trialfa with model and flags what changed: bond slots 0-6 of
    // every residue whose backbone atoms moved and of the one after it, slot
    // 7 where a residue's phi or psi changed, slots 8-11 where a chi changed,
    // and the pair-record groups of every pair with a moved residue (backbone
    // group of slots 0-4, side-chain group of the others). Every flagged pair
    // record is saved first (pairlog lists them in ascending order); the
    // term slots are saved whole.
    void fflagchanges(const residueatoms* model, int n);
    // Scores trialfa; accepts (1) on a strictly lower total, else restores.
    int fendtrial(residueatoms* model, int n, double ecur, double* enew, int idx, bool incremental);
    // Undoes the saving of a trial that was abandoned after fflagchanges.
    void frestore(int n);
    // Rebuilds N, CA, C (and O, H, CB) of trialfa from residue r on from the
    // internal coordinates, then the side chains of r..n-1.
    void frebuildfrom(int n, int r, const char* what);
    // Re-measures residues from..to of trialfa and completes them.
    void fremeasure(int n, int from, int to);
    // Segment of the shift and translation moves; false: give up.
    bool fpickshiftsegment(residueatoms* model, int n, int* start, int* end);
    // Shared end of sft and tra: closes both seams, re-measures, scores.
    int fcloseseams(residueatoms* model, int n, double ecur, double* enew, int start, int end,
                    bool incremental);
    std::vector<size_t> pairlog;               // pair records flagged by the current trial
    bool pairlogon = false;                    // the pair term may read pairlog
    std::vector<unsigned char> fabbmoved, fascmoved;  // per residue, set by fflagchanges
    std::vector<int> famoved;                  // residues moved by the current trial, ascending
    // Pair-term spheres (centre, radius) of the residues the current trial
    // moved; fasphere holds those of the accepted model, out of date as a
    // whole while spheresall is set (after a rejected full evaluation).
    std::vector<double> fatsphere;
    bool spheresall = true;
    const double* trialsphere(int i) const
    {
        const size_t k = 4 * static_cast<size_t>(i);
        return (pairlogon && (fabbmoved[static_cast<size_t>(i)] || fascmoved[static_cast<size_t>(i)]))
                   ? &fatsphere[k]
                   : &fasphere[k];
    }
public:

private:
    // Full-atom evaluation scratch, sized by fsetinitialarray.
    std::vector<point3f> fabb;     // backbone atoms handed to the shared main-chain terms
    std::vector<double> fabox;     // per residue: heavy-atom box min x, y, z, max x, y, z
    std::vector<double> fasphere;  // per residue: centre x, y, z and radius of its heavy atoms
    std::vector<int> facand;       // partner residues of one residue whose boxes are in reach
    // Distance beyond which no atom pair adds to the pair term (reach or the
    // widest contact distance, plus a margin), set by each full evaluation.
    double pairskip = HUGE_VAL;
    // Heavy-atom box and bounding sphere of one residue.
    static void residuesphere(const residueatoms& r, double* box, double* sp);
    // Box and sphere (fabox, fasphere) of residues 0..n-1 of m.
    void pairbounds(const residueatoms* m, int n);
    // The two spheres lie close enough for an atom pair to count.
    bool spheresnear(const double* sa, const double* sb) const;
    // Results of the last restraint and backbone H-bond evaluations with the
    // exact inputs they were computed from (CA; N, CA, C, O, H per residue),
    // so that a model whose backbone did not move reuses them bit for bit.
    struct hbresult {
        int32_t hbpart[2];
        int32_t hbpartx[2];
        float hbene[2];
        char sshb;
    };
    std::vector<float> restkey;    // CA x, y, z per residue
    double restwt = 0.0;
    int restnum = -1;              // numcont of the cached value; -1 none
    int restn = -1;                // residues of the cached value
    double restval = 0.0;
    std::vector<float> hbkey;      // N, CA, C, O, H per residue
    bool hbvalid = false;
    int fahbn = -1;                 // residues of the cached results
    int hbval = 0;
    double hbhelix = 0.0, hbsheet = 0.0;
    std::vector<hbresult> hbout;
    // Pair energy of every heavy-atom pair of residues a < b whose group is
    // selected in `groups` (bit g), added to the record.
    void pairresidues(const residueatoms* m, int a, int b, unsigned groups, const double* sa,
                      const double* sb);
public:
    // ===================== end full-atom model =====================
};
