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

    void allocdof();
    bool alloclibrary(const char* path);
    void cleardof();
    void clearlibrary();
};
