#include "pipelines/runinput.h"

#include <cstdio>

#include "core/outfiles.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

// Closest distance that separates two real CA atoms of a model (angstroms);
// a model whose CAs all lie this close together has collapsed.
constexpr double kCollapsed = 0.1;

bool collapsed(const ParsePDB& pdb)
{
    if (pdb.numbb < 2) return false;
    const float* first = pdb.atoms[pdb.bb[0].indbb[1]].xyz;
    for (int i = 1; i < pdb.numbb; i++) {
        const float* p = pdb.atoms[pdb.bb[i].indbb[1]].xyz;
        double dx = p[0] - first[0], dy = p[1] - first[1], dz = p[2] - first[2];
        if (dx * dx + dy * dy + dz * dz > kCollapsed * kCollapsed) return false;
    }
    return true;
}

// Residues of every chain segment and model but the first one's first.
long leftoutresidues(ParsePDB& pdb)
{
    long count = 0;
    for (int m = 0; m <= pdb.curmodel; m++)
        for (int s = 0; s <= pdb.models[m].lastseg; s++) {
            if (m == 0 && s == 0) continue;
            if (pdb.models[m].seg[s].start < 0) continue;
            pdb.extractbb(m, s, 3);
            pdb.dropheteros();
            count += pdb.numbb;
        }
    return count;
}

}  // namespace

void extractrunchain(ParsePDB& pdb, int type)
{
    pdb.extractbb(0, 0, type);
    pdb.dropheteros();
}

modelread readrunmodel(ParsePDB& pdb, const std::string& path, const char* role)
{
    if (!pdb.loadpdb(path.c_str())) {
        if (pdb.nonfiniteline > 0) {
            std::fprintf(stderr, "%s %s line %d: coordinates are not finite\n", role, path.c_str(),
                         pdb.nonfiniteline);
            return modelread::refused;
        }
        return modelread::unreadable;
    }
    const long leftout = leftoutresidues(pdb);
    extractrunchain(pdb, 3);
    if (pdb.numbb < 1) {
        std::fprintf(stderr, "no residue with a CA atom in the %s %s\n", role, path.c_str());
        return modelread::refused;
    }
    if (collapsed(pdb)) {
        std::fprintf(stderr, "all CA atoms of the %s %s lie within %.1f A of each other\n", role,
                     path.c_str(), kCollapsed);
        return modelread::refused;
    }
    if (leftout > 0)
        std::fprintf(stderr,
                     "%s %s: %ld residues after the first chain of the first model are left out\n",
                     role, path.c_str(), leftout);
    return modelread::ok;
}

bool checkoutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    for (const std::string& out : outputs)
        for (const std::string& in : inputs)
            if (samefile(out, in)) {
                std::fprintf(stderr, "output %s would replace the input %s; nothing done\n",
                             out.c_str(), in.c_str());
                return false;
            }
    for (const std::string& out : outputs) {
        std::string why;
        if (!canreplace(out, &why)) {
            std::fprintf(stderr, "cannot write the output %s (%s); nothing done\n", out.c_str(),
                         why.c_str());
            return false;
        }
    }
    return true;
}

bool readstart(ParsePDB& pdb, const std::string& inipath)
{
    modelread got = readrunmodel(pdb, inipath, "starting model");
    if (got == modelread::unreadable)
        std::fprintf(stderr, "cannot read the starting model %s\n", inipath.c_str());
    return got == modelread::ok;
}

bool readreference(ParsePDB& ref, const std::string& refpath, const std::string& inipath)
{
    modelread got = readrunmodel(ref, refpath, "reference model");
    if (got == modelread::refused) return false;
    if (got == modelread::unreadable) {
        std::fprintf(stderr, "reference model %s cannot be read; restraining to the starting model %s\n",
                     refpath.c_str(), inipath.c_str());
        ref.loadpdb(inipath.c_str());
        extractrunchain(ref, 3);
    }
    return true;
}
