// The working model of the full-atom run: residues kept, completeness tests,
// restraint weights and the fill of the residue records.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "pipelines/TestingFunc.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

// Residue type of a letter: anything outside the twenty standard residues is
// handled as glycine (index 5), as the residue records store it.
int residuetype(char letter)
{
    BasicFunc bf;
    int a = bf.aminoid(letter);
    return a > 19 ? 5 : a;
}

}  // namespace

weightplan TestingFunc::calcweights(double str_val)
{
    if (str_val < 0) return {0.0, 0.0};
    if (str_val <= 100) {
        const double cap = 200.0 * str_val;
        return {cap / 4, cap};
    }
    return {5000.0, 20000.0};
}

std::vector<boneinfo> TestingFunc::residueswithca(const ParsePDB& pdb)
{
    std::vector<boneinfo> kept;
    for (int i = 0; i < pdb.numbb; i++)
        if (pdb.bb[i].indbb[1] >= 0) kept.push_back(pdb.bb[i]);
    return kept;
}

bool TestingFunc::hasallheavy(const boneinfo& res)
{
    const int a = residuetype(res.aaa);
    for (int k = 1; k <= aminoheavy[a][0]; k++)
        if (res.indatom[aminoheavy[a][k]] < 0) return false;
    return true;
}

bool TestingFunc::hassidechain(const boneinfo& res)
{
    return aminoheavy[residuetype(res.aaa)][0] > 4;
}

bool TestingFunc::fillmodel(const ParsePDB& pdb, const std::vector<boneinfo>& residues,
                            residueatoms* model, const std::string& path)
{
    const int n = static_cast<int>(residues.size());
    for (int i = 0; i < n; i++) {
        const boneinfo& res = residues[i];
        residueatoms& r = model[i];
        r.sshb = 'C';
        r.aaa = res.aaa;
        const int a = residuetype(res.aaa);
        r.aaind = static_cast<int8_t>(a);
        for (int k = 1; k <= aminoheavy[a][0]; k++) {
            const int at = res.indatom[aminoheavy[a][k]];
            if (at < 0) {
                std::fprintf(stderr, "residue %d (%c) of %s lacks heavy atom %d of its type\n",
                             res.resno, res.aaa, path.c_str(), k);
                return false;
            }
            std::memcpy(r.pthv()[k - 1], pdb.atoms[at].xyz, sizeof(float) * 3);
        }
    }
    if (n > 0) {
        // psi 180, phi unset and no incoming bond: residue 0 is the fixed
        // frame of the chain and gets no default geometry.
        model[0].tor[0] = 180;
        model[0].tor[2] = -1;
        model[0].leng[0] = 0;
    }
    return true;
}
