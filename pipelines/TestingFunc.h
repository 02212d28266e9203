#pragma once
// TestingFunc: the full-atom run of quendral.
//
// quendral reads a starting model and a reference model from the run
// directory, completes the starting model where atoms are missing (N, C and O
// rebuilt from a CA trace into "ncaco.pdb", then side-chain heavy atoms added
// into "fulinit.pdb", both in the run directory), loads the knowledge base,
// rebuilds the model from internal coordinates and scores it with the
// full-atom energy. With a time limit of 0 hours it prints the total and the
// twenty energy components on one line; with any other limit it refines the
// model by Monte Carlo descent and writes it to "em" + ini_name in the run
// directory at the start, every 200 accepted moves and at the end,
// superposed onto the starting CA trace.

#include <string>
#include <vector>

#include "pipelines/seedrun.h"

class MCSimulation;
class ParsePDB;
class ParseSeq;
class Quendral;
class Vostrim;
struct boneinfo;
struct residueatoms;

// Restraint weight at the start of a run and its cap, from str_val.
struct weightplan {
    double start;  // Quendral::wt at the start
    double cap;    // wtmax
};

class TestingFunc {
public:
    TestingFunc() = default;
    virtual ~TestingFunc() = default;

    // The whole run; hours is the processor-time limit (0: score only; 24
    // hours when negative or 24 and more). maxcycles, when 0 or more, lowers
    // the cycle count of a refinement to at most that many (tests stop runs
    // by cycles). Returns true when the model was completed, scored and its
    // energy line printed, or refined and its final model written. Returns
    // false after one line on standard error, before anything is scored,
    // when the starting model cannot be read or is refused (see
    // readrunmodel: no regular file, coordinates not finite or out of the
    // PDB range, no residue with a CA, an atom name twice in a residue,
    // collapsed), when an input names a
    // file the run writes or an output cannot be written, when the reference
    // is refused, when a knowledge-base table the run reads is missing or
    // unsound, when a rebuild step fails or its file does not read back as
    // the run's chain, or when the energy is not finite; a
    // refinement also returns false when a model file cannot be written or
    // the starting model cannot be read again for the final superposition.
    bool quendral(const char* data_dir, const char* bin_dir, const char* ini_name,
                  const char* ref_name, double str_val, int ran_num, double hours,
                  int maxcycles = -1);

    // Prints "loading library files" and loads the seven knowledge-base files
    // of bin_dir into the chain object, the writer, the side-chain object and
    // the engine, then lends the tables to the engine. The CA-trace tables
    // may be missing unless needca2nc is set. A missing (where needed) or
    // unsound table stops the loading: one line on standard error names the
    // file; false. So does, before any table is opened, a table that is there
    // but no regular file (a pipe, a device, a directory).
    static bool loadtables(const char* bin_dir, bool needca2nc, ParseSeq& ps, MCSimulation& mc,
                           Vostrim& vs, Quendral& qd);

    // The restraint weights of str_val: below 0 none; 0 to 100 a cap of
    // 200 x str_val and a start of a quarter of it; above 100 20,000 and 5,000.
    static weightplan calcweights(double str_val);

    // The residues of the last extraction of pdb that have a CA atom.
    static std::vector<boneinfo> residueswithca(const ParsePDB& pdb);

    // Whether residue res has every heavy atom of its type (N, CA, C, O, CB
    // and the side chain); the residue type comes from its letter.
    static bool hasallheavy(const boneinfo& res);

    // Whether the type of residue res has heavy atoms beyond N, CA, C and O
    // (every type but glycine and the residues handled as glycine): a main
    // chain rebuilt from its CA trace still lacks them.
    static bool hassidechain(const boneinfo& res);

    // Fills the working model (n records, cleared) from the extracted
    // residues: coil letter, residue letter and index, heavy atoms. Residue 0
    // keeps the marks that give it no default geometry. False with one line
    // on standard error when a residue lacks a heavy atom of its type.
    static bool fillmodel(const ParsePDB& pdb, const std::vector<boneinfo>& residues,
                          residueatoms* model, const std::string& path);

    // Seeding constants of quendral: sgenrand(q x 913 + 11), srand(q x 919 + 21),
    // streams planted from q x 921 + 41.
    static constexpr seedplan seeds = {913, 11, 919, 21, 921, 41};
};
