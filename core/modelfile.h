#pragma once
// One model written to a PDB-style file: either a new file (written under a
// temporary name and renamed into place, so a run stopped while writing never
// leaves a partial model under the final name) or appended to an existing
// file. Every write is checked; finish() says whether all of them landed.

#include <cstdio>
#include <string>

#include "core/fileio.h"
#include "core/outfiles.h"

class modelfile {
public:
    // Opens path anew (append false) or for appending. Null, after the line
    // "cannot write file <path>", when it cannot be opened.
    FILE* open(const std::string& path, bool append);

    // Records the result of one fprintf (negative means it failed).
    void put(int written)
    {
        if (written < 0) ok_ = false;
    }

    // The "MODEL" line: model number, residue count, energy and the terms.
    void header(int model, int n, double energy, const double* terms, int nterms);

    // Closes the file (a new one is renamed into place, or removed when any
    // write failed). False, after the line "write error <path>", when a write,
    // the close or the rename failed.
    bool finish();

private:
    replacefile fresh_;
    fileptr appended_;
    FILE* fp_ = nullptr;
    std::string path_;
    bool ok_ = true;
};
