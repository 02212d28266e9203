#pragma once
// SubFunction: the main-chain refinement run of vostrim.
//
// refinemainchain reads a starting model and a reference model from the run
// directory, loads the knowledge base from the library directory, rebuilds a
// missing main chain from the CA trace, refines the main chain by Monte Carlo
// descent restrained to the reference's CA-CA distances, writes a snapshot
// every 200 accepted moves, and at the end superposes the refined model onto
// the starting CA trace and writes it once more.
//
// Output files in the run directory: "ncaco.pdb" (the rebuilt main chain of a
// CA-trace input) and "mc" + ini_name (snapshots and the final model), each
// written under a temporary name and renamed into place.

#include "pipelines/seedrun.h"

class MCSimulation;
class ParsePDB;
class ParseSeq;
class Quendral;
struct point3f;

// The limits of one run, derived from the model length and the hours asked.
struct runlimits {
    int cycles;          // 30,000,000 / L cycles (30,000,000 when L < 1)
    int cutnum;          // L x 1000 consecutive rejections end the run
    double timelimit;    // processor seconds: hours x 3600 for 0 < hours < 24, else 86,400
    double timeshown;    // hours as printed in the setting line (24 outside (0, 24))
};

class SubFunction {
public:
    SubFunction() = default;
    virtual ~SubFunction() = default;

    // The whole run; hours is the processor-time limit (outside (0, 24): 24 h);
    // maxcycles, when 0 or more, lowers the cycle count to at most that many
    // (so that a run can be stopped by cycles whatever the machine's speed).
    // Returns true when the run completed and wrote its final model. Returns
    // false after one line on standard error, and before anything is written
    // or run, when the starting model cannot be read or is refused (see
    // readrunmodel; also too long), is a CA trace that cannot
    // be rebuilt, when an output would replace an input or cannot be written,
    // when the reference is refused, or when a knowledge-base table the run
    // reads is missing or unsound. Also false when a model file cannot be
    // written during the run or the starting model cannot be re-read at the
    // end (snapshots already written stay). A reference that cannot be read
    // is replaced by the starting model, with a warning on standard error.
    bool refinemainchain(const char* data_dir, const char* bin_dir, const char* ini_name,
                         const char* ref_name, int ran_num, double hours, int maxcycles = -1);

    // Prints "loading library files", loads the eight knowledge-base files of
    // bin_dir into the chain object, the engine and the writer and lends the
    // tables to the engine. A missing or unsound table the energy or the moves
    // read stops the loading: one line on standard error names the file and
    // the result is false. The CA-trace tables may be missing or unsound
    // unless needca2nc is set (a CA trace is to be rebuilt). A table that is
    // there but no regular file (a pipe, a device, a directory) stops it
    // before any table is opened.
    static bool loadtables(const char* bin_dir, bool needca2nc, ParseSeq& ps, Quendral& qd,
                           MCSimulation& mc);

    // Fills the first pdb.numbb records of model from the extracted residues of
    // pdb (type-3 extraction) and the sequence in ps: number 1..n, CA (and N and
    // C when withnc is set), label "abcde", coil letters, residue letters,
    // index and insertion code. The carbonyl O is left to the chain builders.
    static void fillmodel(const ParsePDB& pdb, const ParseSeq& ps, point3f* model, bool withnc);

    // Limits for a model of L residues and a time limit in hours.
    static runlimits calcrunlimits(int L, double hours);

    // The restraint weight after a snapshot: x 1.08, capped at 20,000.
    static double raiseweight(double wt);

    // Superposes the first n records of model (n = the residues of the CA-only
    // extraction of the reloaded starting model, at most L) onto the starting
    // CA trace held by start: CA, N, C and O move by the rotation and
    // translation that carry the model's CA onto the starting CAs. Returns false
    // and leaves the model as it is when there is no residue to fit or the fit
    // fails.
    static bool superposeonto(ParsePDB& start, point3f* model, int L);

    // Seeding constants of vostrim: sgenrand(q x 1013 + 13), srand(q x 1019 + 23),
    // streams planted from q x 1021 + 43.
    static constexpr seedplan seeds = {1013, 13, 1019, 23, 1021, 43};
};
