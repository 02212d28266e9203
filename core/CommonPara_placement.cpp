// Placement of side-chain heavy atoms beyond CB: one row per atom, per
// residue type in the order the atoms are placed. Shared by the full-atom
// builders of the engine and of the side-chain object.
//
// Chi-driven rows hang the atom on the atom before it along the side chain at
// torsion chi(level) + tor degrees; a second branch atom takes its partner's
// chi shifted by +120 (THR OG1, VAL CG2, LEU CD2), -120 (ILE CG2) or 180 (ASP
// OD2, ASN OD1). Fixed rows (torsion pi) build a planar ring or group from the
// frame of its first atom: there len is the through-space distance from the
// third reference atom and ang the angle at it, not a bond. ASP OD2 takes
// OD1's length and angle (a symmetric carboxylate).

#include "core/CommonPara.h"

namespace {
constexpr float rad180 = 3.1415927f;   // pi in single precision
}

// {type, atom, r1, r2, r3, length (angstrom), angle (radians), level, chi-driven,
//  torsion, label}; the comment gives the angle in degrees.
extern const hvplacerow hvplace[numhvplace] = {
    {"CYS", "SG", "N", "CA", "CB", 1.81f, 1.9543325f, 0, true, 0.0f, "cb"},  // 111.975
    {"ASP", "CG", "N", "CA", "CB", 1.526f, 1.9437034f, 0, true, 0.0f, "cb1"},  // 111.366
    {"ASP", "OD1", "CA", "CB", "CG", 1.235f, 2.0613735f, 1, true, 0.0f, "cb21"},  // 118.108
    {"ASP", "OD2", "CA", "CB", "CG", 1.235f, 2.0613735f, 1, true, 180.0f, "cb22"},  // 118.108
    {"GLU", "CG", "N", "CA", "CB", 1.529f, 1.9456756f, 0, true, 0.0f, "cb1"},  // 111.479
    {"GLU", "CD", "CA", "CB", "CG", 1.525f, 1.9372108f, 1, true, 0.0f, "cb2"},  // 110.994
    {"GLU", "OE1", "CB", "CG", "CD", 1.234f, 2.0613735f, 2, true, 0.0f, "cb31"},  // 118.108
    {"GLU", "OE2", "CG", "CD", "OE1", 2.182f, 0.48858747f, 2, false, rad180, "cb32"},  // 27.994
    {"PHE", "CG", "N", "CA", "CB", 1.512f, 1.9560778f, 0, true, 0.0f, "cb1"},  // 112.075
    {"PHE", "CD1", "CA", "CB", "CG", 1.393f, 2.1007133f, 1, true, 0.0f, "cb21"},  // 120.362
    {"PHE", "CD2", "CB", "CG", "CD1", 2.406f, 0.52839845f, 1, false, rad180, "cb22"},  // 30.275
    {"PHE", "CE1", "CB", "CG", "CD1", 1.394f, 2.099404f, 1, false, rad180, "cb23"},  // 120.287
    {"PHE", "CE2", "CB", "CG", "CD1", 2.781f, 1.0534807f, 1, false, rad180, "cb24"},  // 60.360
    {"PHE", "CZ", "CB", "CG", "CD1", 2.411f, 1.576678f, 1, false, rad180, "cb25"},  // 90.337
    {"HIS", "CG", "N", "CA", "CB", 1.501f, 1.9771788f, 0, true, 0.0f, "cb1"},  // 113.284
    {"HIS", "ND1", "CA", "CB", "CG", 1.378f, 2.150106f, 1, true, 0.0f, "cb21"},  // 123.192
    {"HIS", "CD2", "CB", "CG", "ND1", 2.188f, 0.63887775f, 1, false, rad180, "cb22"},  // 36.605
    {"HIS", "CE1", "CB", "CG", "ND1", 1.327f, 1.9013442f, 1, false, rad180, "cb23"},  // 108.939
    {"HIS", "NE2", "CB", "CG", "ND1", 2.158f, 1.280356f, 1, false, rad180, "cb24"},  // 73.359
    {"ILE", "CG1", "N", "CA", "CB", 1.533f, 1.9269133f, 0, true, 0.0f, "cb11"},  // 110.404
    {"ILE", "CG2", "N", "CA", "CB", 1.53f, 1.9257613f, 0, true, -120.0f, "cb12"},  // 110.338
    {"ILE", "CD1", "CA", "CB", "CG1", 1.525f, 1.9481714f, 1, true, 0.0f, "cb2"},  // 111.622
    {"LYS", "CG", "N", "CA", "CB", 1.529f, 1.9473162f, 0, true, 0.0f, "cb1"},  // 111.573
    {"LYS", "CD", "CA", "CB", "CG", 1.529f, 1.9324983f, 1, true, 0.0f, "cb2"},  // 110.724
    {"LYS", "CE", "CB", "CG", "CD", 1.528f, 1.9316257f, 2, true, 0.0f, "cb3"},  // 110.674
    {"LYS", "NZ", "CG", "CD", "CE", 1.487f, 1.9188673f, 3, true, 0.0f, "cb4"},  // 109.943
    {"LEU", "CG", "N", "CA", "CB", 1.533f, 1.9690106f, 0, true, 0.0f, "cb1"},  // 112.816
    {"LEU", "CD1", "CA", "CB", "CG", 1.527f, 1.9231085f, 1, true, 0.0f, "cb21"},  // 110.186
    {"LEU", "CD2", "CA", "CB", "CG", 1.528f, 1.9240335f, 1, true, 120.0f, "cb22"},  // 110.239
    {"MET", "CG", "N", "CA", "CB", 1.528f, 1.9452393f, 0, true, 0.0f, "cb1"},  // 111.454
    {"MET", "SD", "CA", "CB", "CG", 1.807f, 1.9461468f, 1, true, 0.0f, "cb2"},  // 111.506
    {"MET", "CE", "CB", "CG", "SD", 1.802f, 1.725066f, 2, true, 0.0f, "cb3"},  // 98.839
    {"ASN", "CG", "N", "CA", "CB", 1.525f, 1.9415915f, 0, true, 0.0f, "cb1"},  // 111.245
    {"ASN", "ND2", "CA", "CB", "CG", 1.317f, 2.0540605f, 1, true, 0.0f, "cb21"},  // 117.689
    {"ASN", "OD1", "CA", "CB", "CG", 1.223f, 2.1121275f, 1, true, 180.0f, "cb22"},  // 121.016
    {"PRO", "CG", "N", "CA", "CB", 1.513f, 1.8398912f, 0, true, 0.0f, "cb1"},  // 105.418
    {"PRO", "CD", "CA", "CB", "CG", 1.519f, 1.8565067f, 1, true, 0.0f, "cb2"},  // 106.370
    {"GLN", "CG", "N", "CA", "CB", 1.529f, 1.9471766f, 0, true, 0.0f, "cb1"},  // 111.565
    {"GLN", "CD", "CA", "CB", "CG", 1.525f, 1.9384674f, 1, true, 0.0f, "cb2"},  // 111.066
    {"GLN", "NE2", "CB", "CG", "CD", 1.316f, 2.05708f, 2, true, 0.0f, "cb31"},  // 117.862
    {"GLN", "OE1", "CG", "CD", "NE2", 2.212f, 0.49260172f, 2, false, rad180, "cb32"},  // 28.224
    {"ARG", "CG", "N", "CA", "CB", 1.529f, 1.9484332f, 0, true, 0.0f, "cb1"},  // 111.637
    {"ARG", "CD", "CA", "CB", "CG", 1.528f, 1.9325682f, 1, true, 0.0f, "cb2"},  // 110.728
    {"ARG", "NE", "CB", "CG", "CD", 1.478f, 1.9158654f, 2, true, 0.0f, "cb3"},  // 109.771
    {"ARG", "CZ", "CG", "CD", "NE", 1.321f, 2.1344504f, 3, true, 0.0f, "cb4"},  // 122.295
    {"ARG", "NH1", "CD", "NE", "CZ", 1.318f, 2.1010623f, 4, true, 0.0f, "cb51"},  // 120.382
    {"ARG", "NH2", "NE", "CZ", "NH1", 2.279f, 0.5247682f, 4, false, rad180, "cb52"},  // 30.067
    {"SER", "OG", "N", "CA", "CB", 1.42f, 1.9207523f, 0, true, 0.0f, "cb"},  // 110.051
    {"THR", "OG1", "N", "CA", "CB", 1.421f, 1.9047127f, 0, true, 120.0f, "cb1"},  // 109.132
    {"THR", "CG2", "N", "CA", "CB", 1.527f, 1.9431973f, 0, true, 0.0f, "cb2"},  // 111.337
    {"VAL", "CG1", "N", "CA", "CB", 1.528f, 1.9290076f, 0, true, 0.0f, "cb1"},  // 110.524
    {"VAL", "CG2", "N", "CA", "CB", 1.528f, 1.9263548f, 0, true, 120.0f, "cb2"},  // 110.372
    {"TRP", "CG", "N", "CA", "CB", 1.503f, 1.9540008f, 0, true, 0.0f, "cb1"},  // 111.956
    {"TRP", "CD1", "CA", "CB", "CG", 1.356f, 2.1986437f, 1, true, 0.0f, "cb21"},  // 125.973
    {"TRP", "CD2", "CB", "CG", "CD1", 2.237f, 0.6639756f, 1, false, rad180, "cb22"},  // 38.043
    {"TRP", "NE1", "CB", "CG", "CD1", 1.376f, 1.9089888f, 1, false, rad180, "cb23"},  // 109.377
    {"TRP", "CE2", "CB", "CG", "CD1", 2.259f, 1.3006543f, 1, false, rad180, "cb24"},  // 74.522
    {"TRP", "CE3", "CB", "CG", "CD1", 3.62f, 0.58732074f, 1, false, rad180, "cb25"},  // 33.651
    {"TRP", "CZ2", "CB", "CG", "CD1", 3.63f, 1.3856692f, 1, false, rad180, "cb26"},  // 79.393
    {"TRP", "CZ3", "CB", "CG", "CD1", 4.586f, 0.8345466f, 1, false, rad180, "cb27"},  // 47.816
    {"TRP", "CH2", "CB", "CG", "CD1", 4.593f, 1.1403458f, 1, false, rad180, "cb28"},  // 65.337
    {"TYR", "CG", "N", "CA", "CB", 1.515f, 1.9588004f, 0, true, 0.0f, "cb1"},  // 112.231
    {"TYR", "CD1", "CA", "CB", "CG", 1.396f, 2.102633f, 1, true, 0.0f, "cb21"},  // 120.472
    {"TYR", "CD2", "CB", "CG", "CD1", 2.408f, 0.530039f, 1, false, rad180, "cb22"},  // 30.369
    {"TYR", "CE1", "CB", "CG", "CD1", 1.396f, 2.1016383f, 1, false, rad180, "cb23"},  // 120.415
    {"TYR", "CE2", "CB", "CG", "CD1", 2.785f, 1.0551562f, 1, false, rad180, "cb24"},  // 60.456
    {"TYR", "CZ", "CB", "CG", "CD1", 2.412f, 1.5778998f, 1, false, rad180, "cb25"},  // 90.407
    {"TYR", "OH", "CB", "CG", "CD1", 3.667f, 1.7660986f, 1, false, rad180, "cb26"},  // 101.190
};
