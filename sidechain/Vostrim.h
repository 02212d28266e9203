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

private:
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
