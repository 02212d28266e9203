#pragma once
// Vostrim: the side-chain modelling object. It owns the knowledge tables of
// side-chain placement (rotamer library, per-residue-type chi statistics,
// atom-type pair tables, side-chain centroid geometry) and the per-run
// neighbour lists.
//
// Tables are held in contiguous owned buffers; the public members are row
// pointers into them (null until loaded), so that the full-atom pipeline can
// lend them to the engine by pointer. Lent pointers must not outlive the
// object. The object cannot be copied.
//
// Chi tables (probdof, enedof, cumdof, dofpair) use the row aa * 8 + k, with
// aa the residue index 0..19 ("ACDEFGHIKLMNPQRSTVWY") and k the 0-based chi
// number; per-degree rows have 400 entries of which 0..359 are the integer
// degrees.

#include <cstdint>
#include <memory>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "sidechain/sidechainrecords.h"

class Vostrim {
public:
    // Shapes of the tables.
    static constexpr int numdofrow = 160;    // chi rows: 20 types x 8
    static constexpr int numdofcol = 400;    // per-degree columns of a chi row
    static constexpr int numtype = 160;      // atom types of Tab5 (1..158 filled)
    static constexpr int numbin = 30;        // 0.5-angstrom bins of pairpot
    static constexpr int numlibbin = 72;     // 5-degree phi and psi bins of the library
    static constexpr int numpairbin = 36;    // 10-degree bins of dofpair
    static constexpr int numsgic = 6;        // centroid tables (0 length, 1 angle, 2 torsion)

    Vostrim();
    virtual ~Vostrim();
    Vostrim(const Vostrim&) = delete;
    Vostrim& operator=(const Vostrim&) = delete;

    // ---- neighbour lists and contact pairs of the last contact-pair call ----
    std::vector<neighlist> neigh;   // one per residue
    int numpair;                    // pairs in pairlist
    std::vector<int> pairlist;      // residue pairs (i, j), two entries per pair

    // ---- chi statistics (bnprobdof; enedof again from rotamerliballf) ----
    float** probdof;    // 160 rows of 400: probability of a chi value per degree
    float** enedof;     // 160 rows of 400: energy of a chi value per degree
    float** cumdof;     // 160 rows of 400: cumulative distribution per degree

    // ---- rotamer library and pair tables (rotamerliballf) ----
    // Squared contact distance (angstrom^2) per atom-type pair: 160 rows of 160.
    float* pairdist[numtype];
    // Joint chi table of entry aa * 8 + k: row = chi k-1, column = chi k, in
    // 10-degree bins 0..35. Only the 36 x 36 cells the file fills are held.
    float*** dofpair;
    // Pair potential per atom-type pair [160][160] and 0.5-angstrom bin (30);
    // types 1..158 are filled, 0 and 159 stay 0.
    double*** pairpot;
    // Library rotamers of type aa for phi bin p and psi bin q: numaa[aa]
    // records each; null for ALA and GLY (and before loading).
    ttdoflist* rotlib[20][numlibbin][numlibbin];
    // Side-chain centroid internal coordinates [6][20][72][72]: table 0 bond
    // length, 1 bond angle (radians), 2 torsion (radians); 3..5 carried.
    double**** sgic;

    // Ready flags: true once the file was read completely. A failed read
    // leaves the tables it writes zeroed and its flag false (a failed
    // library load also zeroes enedof).
    bool probdofload;   // bnprobdof
    bool libload;       // rotamerliballf

    BasicFunc bf;

    // Reads bnprobdof (3 blocks of 160 x 400 float32: probdof, enedof,
    // cumdof; 768,000 bytes). False with one line when the file is missing
    // ("no binary probdof <path>"), short or of another size.
    bool loadprobdofbn(const char* path);
    // Reads rotamerliballf with N (1..72) phi and psi bins in its rotamer
    // block: pairpot, sgic, pairdist, dofpair, enedof, rotlib. False with one
    // line when the file is missing ("no rotamer library <path>"), short or
    // of another size than N implies.
    bool loadalldata(const char* path, int N);

    // Expected sizes of the two files in bytes.
    static int64_t probdofbytes();
    static int64_t librarybytes(int N);

    // ---- residue descriptors (Vostrim_descriptors.cpp) ----
    // Throughout, a residue type outside 0..19 is taken as GLY.
    // Phi and psi bins of dih with N bins per axis (width 360 / N degrees,
    // truncated toward zero); a negative bin becomes N * 48 / 72 (phi) or
    // N * 36 / 72 (psi), a bin of N or more (an angle of 360 or more) wraps
    // into 0..N-1.
    void calctorbin(residueatoms* r, int N);
    // Side-chain centroid: CA for GLY, else the mean of CB and every atom beyond it.
    void calcsg(residueatoms* r);
    // Residue centre: N, CA, C, O and sgatomnum[aa] times ptsg, averaged.
    void calccenter(residueatoms* r);
    // Burial of every residue from the density of residue centres within
    // 9.2 angstrom: solve in [0, 1], 1 = exposed. Needs every ptcen.
    void estimatesolve(residueatoms* r, int n);
    // Backbone box (N, CA, C, O and CB except for GLY): min x, y, z, max x, y, z.
    void calcbboxaafix(residueatoms* r);
    // Residue box: mode 0 the backbone box, 1 with the side chain beyond it,
    // 2 with the hydrogens too; -1 the side chain alone, -2 with its
    // hydrogens. Modes 0..2 start from bboxfix.
    void calcbboxaa(residueatoms* r, int mode);
    // ---- end residue descriptors ----

    // ---- secondary-structure weights (Vostrim_sse.cpp) ----
    // sshb ('H', 'E' or 'C') of every residue from Gaussian likelihoods of
    // its backbone hydrogen bonds (needs N, CA, C, O and the amide H), and
    // ssprob: coil, helix and strand weights summing to 1.
    void estimatesse2(residueatoms* r, int n);
    // ---- end secondary-structure weights ----

    // ---- contact pairs (Vostrim_contacts.cpp) ----
    // Replaces pairlist (every pair i < j whose squared CA distance is at
    // most the two types' reaches plus cutoff, angstrom^2) and neigh (per
    // residue the nearest 90 of those partners, ascending).
    void calccontactpair(residueatoms* r, int n, double cutoff);
    // ---- end contact pairs ----

    // ---- library-match terms (Vostrim_libmatch.cpp) ----
    // Sum of enedof over the residue's chi angles (ARG chi5 left out); 0
    // without the table.
    double eneprobdof(residueatoms r);
    // Sum of dofpair over consecutive chi pairs (10-degree bins, ARG chi4-5
    // left out); 0 without the table.
    double enecondprob(residueatoms r);
    // |burial of the residue - burial of the rotamer|.
    double enesoldiff(residueatoms r, ttdoflist rot);
    // Euclidean distance of the two secondary-structure weight vectors.
    double enessediff(residueatoms r, ttdoflist rot);
    // ---- end library-match terms ----

    // ---- side-chain atom builders (Vostrim_builders.cpp) ----
    // Amide H, carbonyl O and (flag false) side-chain centroid of residue i
    // of a chain of n whose N, CA and C are placed. The O is built for every
    // residue, also one whose input had none (oflag -1).
    void addho(residueatoms* model, int n, int i, bool flag);
    // Side-chain heavy atoms of torsion level k (0 = chi1 .. 4 = chi5) from
    // dof[k]; after changing chi k rebuild levels k, k+1, ... in order.
    void addhvinit2(residueatoms* residue, int k);
    // Every side-chain heavy atom beyond CB, level by level.
    void addhvinit(residueatoms* residue);
    // ---- end side-chain atom builders ----

    // ---- side-chain pair energy (Vostrim_pairenergy.cpp) ----
    // Heavy atoms of a (slots selected by sela) against those of b (selb):
    // -1 backbone (N, CA, C, O and CB except for GLY), -2 side chain beyond
    // CB, -3 all, k >= 0 slot k alone. ia, ib are the residues' chain
    // positions: pairdist is read with the earlier residue's atom type as
    // row. Outputs: e1 overlap penalty, e2 pair potential, e3 minus the
    // number of hydrogen bonds, e4 contact energy, e5 always 0.
    void energyhvpair(residueatoms a, residueatoms b, int ia, int ib, int sela, int selb,
                      double* e1, double* e2, double* e3, double* e4, double* e5);
    // True when heavy slot sd of d is a donor, slot sa of acc an acceptor,
    // and the angle donor-acceptor-base exceeds 90 degrees; dist is unused
    // (the caller applies the distance limit).
    bool energyhb(residueatoms d, residueatoms acc, int sd, int sa, double dist);
    // ---- end side-chain pair energy ----

    // ---- disulfide energy (Vostrim_disulfide.cpp) ----
    // ln(0.0001) - ln(product of Gaussians of the SG-SG distance and the two
    // CB-SG-SG angles), in [-9.2103, 0]; 0 beyond 3.5 angstrom. Slots 4 and 5
    // are taken as CB and SG.
    double energydissulfide(residueatoms a, residueatoms b);
    // ---- end disulfide energy ----

    // ---- packing search (Vostrim_packing.cpp, Vostrim_moves.cpp, Vostrim_boxpass.cpp) ----
    // Scores are lower-is-better; a candidate replaces the best so far only
    // when strictly lower, so the first of equal candidates in library order
    // wins. A NaN score counts as worse than any number, and every search
    // ends on some candidate of the cell (rotind is never left at -1 for a
    // type with library records). A residue's library cell is rotlib[aa][p][q]
    // with p, q its dihbin (48 and 36 when unset); ARG's fifth torsion is
    // always 180. A rotind of -1 (or outside the cell) is never used as an
    // index: that state is scored without the record terms.
    //
    // Preconditions of the whole search: backbone N, CA, C, O of every
    // residue, dihbin, solve and ssprob computed, neigh filled by
    // calccontactpair for this model, the rotamer library loaded.

    // First side chain of every residue: CB of every type but GLY, then for
    // every type but ALA and GLY the library rotamer that scores best against
    // the neighbours' main chains (N, CA, C, O, CB) and the library terms.
    void addheavyinit8(residueatoms* model, int n);
    // One packing sweep: types from the largest side chain to the smallest,
    // residues of a type in index order (forward) or reverse; each residue
    // takes its best library rotamer against everything around it as it
    // stands, or keeps its current side chain when that scores strictly
    // better. extra is not read.
    void hvoneiter9(residueatoms* model, int n, bool forward, double* extra);
    // The visit of one residue by hvoneiter9 (nothing for ALA, GLY or a
    // residue without a library cell).
    void repackone(residueatoms* model, int n, int i);
    // Packing score of residue i as it stands (the score hvoneiter9
    // compares), its record the one at rotind.
    double packscore(residueatoms* model, int n, int i);
    // Single-residue move: residue i takes the best library rotamer of its
    // cell under the weights w1..w12 (per type: bb pair potential, bb
    // overlap, bb hydrogen bonds, bb contact, joint torsions, enesc, ss
    // distance, burial difference, torsion energy, sc pair potential, sc
    // hydrogen bonds, sc contact) and onepweight for the side-chain overlap;
    // rebuilds its side-chain box. Returns the overlap sum of the chosen
    // rotamer (0 for ALA and GLY, which are left unchanged).
    double mvhvone1p(residueatoms* model, int i, const double* w1, const double* w2, const double* w3,
                     const double* w4, const double* w5, const double* w6, const double* w7,
                     const double* w8, const double* w9, const double* w10, const double* w11,
                     const double* w12);
    // Pair move on two different residues, neither ALA nor GLY: leaves them
    // when neither clashes (overlap sum at most 0.1), re-chooses the one
    // that clashes alone, else searches every pair of their rotamers.
    void mvhvpair5(residueatoms* model, int a, int b);
    // Box-pruned sweep over every pair of residues (forward or reverse):
    // a pair whose boxes come within 2.5 A and whose overlap reaches 0.1 in
    // some pairing goes to mvhvpair5. Needs bboxaa (side chain) and bboxfix
    // of every residue. extra is not read.
    void hvoneiter10(residueatoms* model, int n, bool forward, double* extra);
    // One column of the packing pass's weights as a per-type table of 20
    // (0 bb overlap, 1 bb pair potential, 2 bb hydrogen bonds, 3 bb contact,
    // 4..7 the same for side chains, 8 joint torsions, 9 enesc, 10 ss
    // distance, 11 burial difference, 12 torsion energy), as the pair move
    // hands them to mvhvone1p.
    static const double* hvcolumn(int term);
    // ---- end packing search ----

private:
    // ---- packing internals ----
    // Sums of one residue's side chain against its surroundings: the four
    // energyhvpair results against main chains (bb) and side chains (sc),
    // and the disulfide term (already x 100).
    struct packsums {
        double bb[4];   // overlap, pair potential, hydrogen bonds, contact
        double sc[4];
        double ds;
    };
    // Weights of one residue type for the packing score.
    struct packweights {
        double bb[4];   // overlap, pair potential, hydrogen bonds, contact
        double sc[4];
        double joint, enesc, ss, burial, torsion;
    };
    // energyhvpair on records held in place (the public form copies them).
    void hvterms(const residueatoms& a, const residueatoms& b, int ia, int ib, int sela, int selb,
                 double* e);
    bool hbterm(const residueatoms& d, const residueatoms& acc, int sd, int sa);
    // Library cell of a residue and its record count; null when there is none.
    const ttdoflist* rotcell(const residueatoms& r, int* count) const;
    // Puts the torsions of a record (ARG's fifth set to 180) on the residue
    // and rebuilds its side chain level by level.
    void putrotamer(residueatoms* r, const float* dof);
    // Sums of residue i of a chain of n over its neighbours, leaving out
    // residue skip: against main chains, and when scwith also against side
    // chains with the disulfide term between cysteines.
    void neighboursums(residueatoms* model, int n, int i, int skip, bool scwith, packsums* s);
    // Weighted library part: joint torsions, enesc, ss distance, burial
    // difference, torsion energy and -2.5 x probsc (record terms left out
    // when rec is null).
    double librarypart(const residueatoms& r, const ttdoflist* rec, const packweights& w);
    static double weighted(const packsums& s, const packweights& w, double lib);
    // Puts each of the count records of cell on residue i in turn and scores
    // it (neighboursums with scwith, then weighted): the lowest score, the
    // first on a tie, is returned, its index set in *chosen (-1 for none) and,
    // when given, its nd torsions copied to keep and s.bb[0] + s.sc[0] to
    // *overlap. The residue is left on the last record.
    double bestrotamer(residueatoms* model, int n, int i, const ttdoflist* cell, int count,
                       const packweights& w, bool scwith, int nd, float* keep, double* overlap,
                       int* chosen);
    // Record of the residue's current rotind in its cell, null for none.
    const ttdoflist* currentrecord(const residueatoms& r) const;
    // Weights of the packing pass by type.
    static const packweights& hvweightof(int aa);

    // Owned storage behind the public row pointers.
    std::vector<float> probdofbuf, enedofbuf, cumdofbuf;
    std::vector<float*> probdofrows, enedofrows, cumdofrows;
    std::vector<float> pairdistbuf;
    std::vector<float> dofpairbuf;
    std::vector<float*> dofpairrows;
    std::vector<float**> dofpairentries;
    std::vector<double> pairpotbuf;
    std::vector<double*> pairpotcells;
    std::vector<double**> pairpotrows;
    std::vector<double> sgicbuf;
    std::vector<double*> sgicrows;
    std::vector<double**> sgicphi;
    std::vector<double***> sgictypes;
    // Every rotamer cell of the full 72 x 72 grid for the 18 types with
    // records, type by type (phi bin outer, psi bin inner); allocated with
    // std::aligned_alloc on large-page boundaries.
    struct freebuffer {
        void operator()(ttdoflist* p) const;
    };
    std::unique_ptr<ttdoflist[], freebuffer> rotlibbuf;
    size_t rotlibcount;

    // Residue type of a record for indexing the per-type tables: aaind,
    // or 5 (GLY) outside 0..19.
    static int restype(const residueatoms& r)
    {
        return r.aaind >= 0 && r.aaind < 20 ? r.aaind : 5;
    }

    void allocdof();
    bool alloclibrary(const char* path);
    void cleardof();
    void clearlibrary();
};
