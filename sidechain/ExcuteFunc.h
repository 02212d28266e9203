#pragma once
// ExcuteFunc: the side-chain addition run. addsgsingle completes a model
// that has its main chain with side-chain heavy atoms placed from the
// rotamer library and packed against each other, and writes every heavy
// atom as plain ATOM lines (no header, no TER or END line), residues
// numbered from 1 in input order.
//
// The run is also offered in its three pieces (read the model, pack it with
// a loaded library, write it), so that a caller holding the library loads
// it once.

#include <string>
#include <vector>

#include "chain/chainrecords.h"

class Vostrim;

class ExcuteFunc {
public:
    ExcuteFunc() = default;
    virtual ~ExcuteFunc() = default;

    // libpath: a path inside the library directory, or the directory ending
    // in "/" or "\"; the library file is its part up to the last separator
    // followed by "rotamerliballf". seqfile: a sequence whose letters replace
    // the model's when it has the model's length, or "" for none. Returns
    // true when outpdb was written; false after one line otherwise (nothing
    // is written then).
    bool addsgsingle(const char* libpath, const char* inpdb, const char* seqfile, const char* outpdb);

    // Library file named by a libpath.
    static std::string libraryfile(const char* libpath);
    // The model of inpdb (first model, first chain segment, HETATM residues
    // that are no amino acid left out) as residue records: N, CA, C (and O
    // when present), residue letters (from seqfile when it matches), phi and
    // psi with the chain-end and fill values. False after one line when the
    // file cannot be read, has no residue, or a residue lacks N, CA or C.
    bool readmodel(const char* inpdb, const char* seqfile, std::vector<residueatoms>* model);
    // Every placement and packing stage of the run on a model from
    // readmodel, with the rotamer library loaded into vs.
    void packmodel(Vostrim* vs, residueatoms* model, int n);
    // The ATOM lines of every heavy atom. Values are checked against their
    // columns before the file is opened; the file is written under a
    // temporary name and renamed into place. False after one line.
    bool writemodel(const residueatoms* model, int n, const char* outpdb);
};
