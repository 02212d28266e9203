#pragma once
// Helpers of the full-atom engine tests: real chains read from tests/data
// into full-atom records with every heavy atom of the file in its slot.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "structure/ParsePDB.h"

namespace fatest {

inline std::string testdata(const std::string& name) { return std::string(REFINE_TESTDATA) + "/" + name; }

// One residue of a real chain and what the file holds of it.
struct realresidue {
    residueatoms r;
    bool complete;   // every heavy atom of its type is in the file
    bool hcomplete;  // every hydrogen of its type's aminohydrogen row is in the file
    bool altloc;     // some atom has an alternate location
    int resno;
    char icode;
};

// First chain segment of the first model, residues with N, CA and C: heavy
// atoms in their aminoheavy slots, hydrogens the file has in their
// aminohydrogen slots, everything else zero, dof unset (0).
inline std::vector<realresidue> loadfullatom(const std::string& path)
{
    std::vector<realresidue> out;
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return out;
    pdb.extractbb(0, 0, 79);
    BasicFunc bf;
    for (int i = 0; i < pdb.numbb; i++) {
        const boneinfo& b = pdb.bb[i];
        if (b.indatom[17] < 0 || b.indatom[1] < 0 || b.indatom[0] < 0) continue;
        int aa = bf.aminoid(b.aaa);
        if (aa < 0 || aa > 19) continue;
        realresidue rr;
        std::memset(&rr, 0, sizeof rr);
        rr.r.aaa = b.aaa;
        rr.r.aaind = (int8_t)aa;
        rr.r.rotind = -1;
        rr.r.stype = rr.r.sshb = rr.r.ssmark = 'C';
        rr.complete = true;
        for (int j = 0; j < aminoheavy[aa][0]; j++) {
            int at = b.indatom[aminoheavy[aa][1 + j]];
            if (at < 0) {
                rr.complete = false;
                continue;
            }
            std::memcpy(rr.r.pthv()[j], pdb.atoms[at].xyz, sizeof(float) * 3);
        }
        rr.hcomplete = true;
        for (int j = 0; j < aminohydrogen[aa][0]; j++) {
            int at = b.indatom[aminohydrogen[aa][1 + j]];
            if (at < 0) {
                rr.hcomplete = false;
                continue;
            }
            std::memcpy(rr.r.pthd()[j], pdb.atoms[at].xyz, sizeof(float) * 3);
        }
        for (int a = b.start; a <= b.end; a++)
            if (pdb.atoms[a].altloc != ' ' && pdb.atoms[a].altloc != '\0') rr.altloc = true;
        rr.resno = b.resno;
        rr.icode = pdb.atoms[b.start].icode;
        out.push_back(rr);
    }
    return out;
}

inline double dist(const float* a, const float* b)
{
    double s = 0;
    for (int k = 0; k < 3; k++) s += ((double)a[k] - b[k]) * ((double)a[k] - b[k]);
    return std::sqrt(s);
}

// Dihedral a-b-c-d in degrees [0, 360), in double precision.
inline double dihedral(const float* a, const float* b, const float* c, const float* d)
{
    BasicFunc bf;
    double p[12] = {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]};
    return bf.phi(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
}

// Smallest difference of two angles in degrees, modulo 360.
inline double angdiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Position of atom `name` of residue type aa in atompos (heavy slot j -> j,
// hydrogen slot j -> ihydro + j), -1 when the type lacks it.
inline int atomat(int aa, const char* name)
{
    for (int j = 0; j < aminoheavy[aa][0]; j++)
        if (std::strcmp(sTab4[aminoheavy[aa][1 + j]], name) == 0) return j;
    for (int j = 0; j < aminohydrogen[aa][0]; j++)
        if (std::strcmp(sTab4[aminohydrogen[aa][1 + j]], name) == 0) return residueatoms::ihydro + j;
    return -1;
}

}  // namespace fatest
