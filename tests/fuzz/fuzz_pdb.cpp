// PDB reader with its extractions: loadpdb, then every extraction type over
// all models and over the first model's first segment, and both dihedral
// types on the residues extracted.
#include "fuzzinput.h"
#include "structure/ParsePDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return 0;
    for (int type : {1, 3, 36, 79}) {
        for (int model : {-1, 0}) {
            pdb.extractbb(model, model, type);
            pdb.calcdihedral(1);
            pdb.calcdihedral(3);
        }
    }
    return 0;
}
