// Residue and atom lookups: residue-type index, atom id, owner of an atom
// type, and the mixed-radix numbering of rotamers.

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kUnknownResidue = 23;  // X
constexpr int kNoAtom = 83;
constexpr int kMaxAatype = 158;

// Place values {m0, m1, m2} of a rotamer number per residue type: the last
// chi bin counts 1, the one before m0, then m1, then m2.
constexpr int rotbase[20][3] = {
    {0, 0, 0},   // ALA
    {0, 0, 0},   // CYS
    {3, 0, 0},   // ASP
    {3, 9, 0},   // GLU
    {3, 0, 0},   // PHE
    {0, 0, 0},   // GLY
    {3, 0, 0},   // HIS
    {3, 0, 0},   // ILE
    {3, 9, 27},  // LYS
    {3, 0, 0},   // LEU
    {3, 9, 0},   // MET
    {6, 0, 0},   // ASN
    {1, 0, 0},   // PRO
    {4, 12, 0},  // GLN
    {3, 9, 27},  // ARG
    {0, 0, 0},   // SER
    {0, 0, 0},   // THR
    {0, 0, 0},   // VAL
    {3, 0, 0},   // TRP
    {3, 0, 0}};  // TYR

}  // namespace

int BasicFunc::aminoid(char c)
{
    if (c == ' ')
        return kUnknownResidue;
    for (int i = 0; i < 26; i++)
        if (aad1[i] == c)
            return i;
    return kUnknownResidue;
}

int BasicFunc::aminoid(const char* name)
{
    if (std::strncmp(name, "   ", 3) == 0)
        return kUnknownResidue;
    for (int i = 0; i < 26; i++) {
        if (std::strncmp(name, aad3[i], 3) == 0)
            return i == 24 ? kUnknownResidue : i;  // XAA counts as unknown
    }
    for (int i = 0; i < 8; i++) {
        if (std::strncmp(name, dnarnares[i], 3) == 0)
            return -(i + 1);
    }
    return kUnknownResidue;
}

int BasicFunc::atomid(const char* name)
{
    for (int i = 0; i < 83; i++)
        if (std::strcmp(name, sTab4[i]) == 0)
            return i;
    return kNoAtom;
}

int BasicFunc::findaatype(int t)
{
    if (t < 1 || t > kMaxAatype) {
        std::printf("wrong index %d\n", t);
        return 0;
    }
    for (int i = 0; i < 20; i++)
        if (t < numaatype[i])
            return i;
    return 0;
}

int BasicFunc::getrotindex(int aa, int b1, int b2, int b3, int b4)
{
    const int* m = rotbase[aa];
    switch (numdof[aa][0]) {
    case 1:
        return b1 - 1;
    case 2:
        return (b1 - 1) * m[0] + (b2 - 1);
    case 3:
        return (b1 - 1) * m[1] + (b2 - 1) * m[0] + (b3 - 1);
    case 4:
    case 5:  // only the first four chi are numbered
        return (b1 - 1) * m[2] + (b2 - 1) * m[1] + (b3 - 1) * m[0] + (b4 - 1);
    default:
        return 0;
    }
}

int BasicFunc::aaaa2ind(const unsigned char* b, int aa)
{
    return getrotindex(aa, b[0], b[1], b[2], b[3]);
}

void BasicFunc::ind2aaaa(unsigned char* b, int aa, int r)
{
    const int* m = rotbase[aa];
    int d0, d1, d2;
    switch (numdof[aa][0]) {
    case 1:
        b[0] = static_cast<unsigned char>(r + 1);
        b[1] = b[2] = b[3] = 0;
        break;
    case 2:
        d0 = r / m[0];
        b[0] = static_cast<unsigned char>(d0 + 1);
        b[1] = static_cast<unsigned char>(r - d0 * m[0] + 1);
        b[2] = b[3] = 0;
        break;
    case 3:
        d0 = r / m[1];
        d1 = (r - d0 * m[1]) / m[0];
        b[0] = static_cast<unsigned char>(d0 + 1);
        b[1] = static_cast<unsigned char>(d1 + 1);
        b[2] = static_cast<unsigned char>(r - d0 * m[1] - d1 * m[0] + 1);
        b[3] = 0;
        break;
    case 4:
    case 5:
        d0 = r / m[2];
        d1 = (r - d0 * m[2]) / m[1];
        d2 = (r - d0 * m[2] - d1 * m[1]) / m[0];
        b[0] = static_cast<unsigned char>(d0 + 1);
        b[1] = static_cast<unsigned char>(d1 + 1);
        b[2] = static_cast<unsigned char>(d2 + 1);
        b[3] = static_cast<unsigned char>(r - d0 * m[2] - d1 * m[1] - d2 * m[0] + 1);
        break;
    default:
        break;  // no chi torsions: nothing to number
    }
}
