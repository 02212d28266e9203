#pragma once
// Constant tables shared by every subsystem: residue codes and names, atom
// names and the atom slots of each residue type, ideal backbone geometry,
// placement constants, contact distances, hydrogen-bond donors and acceptors,
// solvation and profile constants. One definition each (CommonPara_*.cpp),
// read-only, identical wherever used.
//
// Indexing conventions:
//   aa  residue-type index, the position of the one-letter code in aad1
//       (0..19 the standard residues, 20..25 J B Z X O U; 5 GLY, 12 PRO,
//       23 X answers every unknown letter or name). Tables with 20 rows take
//       an index above 19 as 5 (GLY) at the caller.
//   id  atom id, the position of an atom name in sTab4 (0..35 heavy atoms,
//       36..78 hydrogens, 79..81 H1 H2 H3, 82 OXT; 83 = not in the table).
//   aatype  residue-specific heavy-atom class 1..158 (0 and 159 unused).

#include <cstdint>

// ---- residue and atom tables ----

// One-letter codes "ACDEFGHIKLMNPQRSTVWYJBZXOU" (26 letters and the
// terminating NUL, so the table can also be used as a string).
extern const char aad1[27];
// Three-letter names by aa, NUL-terminated (ALA ... TYR, XLE ASX GLX UNK XAA SEC).
extern const char aad3[26][4];
// Terminal side-chain atom name of each aa, blank-padded to three characters.
extern const char ffff[26][4];
// Nucleotide residue names as in PDB columns 18-20; entry i is residue code -(i+1).
extern const char dnarnares[8][4];
// Month abbreviations of PDB header dates; entry i is month i+1.
extern const char strmonth[12][4];
// Atom names by atom id.
extern const char sTab4[83][8];

// Per standard aa: {n, atom ids of the n heavy atoms in slot order, 0...}.
extern const int aminoheavy[20][15];
// Per standard aa: {n, atom ids of the n hydrogens in slot order, 0...}.
extern const int aminohydrogen[20][14];
// 1-based slot of atom id 0..35 in aminoheavy[aa] and of id 36..78 in
// aminohydrogen[aa]; 999 when the type has no such atom.
extern const int atominresidue[20][79];
// {number of chi torsions, number of hydrogen-rotor torsions} per aa.
extern const int numdof[20][2];
// Rotamers per (phi, psi) cell of the rotamer library, per aa.
extern const int numaa[20];
// One past the last aatype of each aa; aa owns numaatype[aa-1] (1 for ALA)
// to numaatype[aa]-1.
extern const int numaatype[20];

// ---- geometry and energy constant tables ----

// Backbone bond lengths (angstrom) and angles (degrees), rows
// {mean, tol, min, max} with min = mean - tol and max = mean + tol.
// stdlength rows: 0 N-CA, 1 CA-C, 2 C-N, 3 CA-CA, 4-6 GLY N-CA CA-C C-N,
// 7-9 PRO N-CA CA-C C-N, 10 C=O, 11 GLY C=O, 12 PRO C=O.
extern const double stdlength[13][4];
// stdangle rows: 0 N-CA-C, 1 CA-C-N, 2 C-N-CA, 3-5 GLY, 6-8 PRO (same order),
// 9 CA-C-O, 10 GLY CA-C-O, 11 PRO CA-C-O, 12 O-C-N, 13 GLY O-C-N, 14 PRO O-C-N.
extern const double stdangle[15][4];
extern const double rwCUT;

// Placement triples per aa: {bond length (angstrom), bond angle (radians),
// torsion (degrees)} of CB, of the side-chain centroid and of the
// alternative centroid.
extern const double cbsta[20][3];
extern const double sglatavg[20][3];
extern const double sglatavg2[20][3];
// Alpha hydrogen {length (angstrom), angle (degrees), torsion (degrees)}
// per aa; row 20 is the second GLY alpha hydrogen.
extern const double havalue[21][3];
// Side-chain heavy atoms beyond CA per aa (centre weight).
extern const int sgatomnum[26];

// Squared contact distances (angstrom^2) of the main-chain clash term, rows
// and columns CA, N, C, O, CB, H, centroid, side-chain point; not symmetric.
extern const double vdwds[8][8];
// Well depth and contact distance (angstrom) per ambertype pair
// (0 N, 1 sp3 C, 2 sp2 C, 3 carbonyl O, 4 CYS SG, 5 carboxylate O,
// 6 aromatic C, 7 LYS NZ, 8 MET SD, 9 hydroxyl O).
extern const double ambereps[10][10];
extern const double scwrldis[10][10];

// aatype of heavy atom id 0..35 per aa (999 where the type lacks the atom).
extern const int Tab5[20][36];
// ambertype, residue type and backbone-or-CB flag of each aatype 0..159.
extern const int amberatom[160];
extern const int inddireaa[160];
extern const bool flagmainsg[160];

// Side-chain torsion chain per aa: {chi count, 1 if the chain ends on a
// hydrogen, atom ids N CA CB ...}.
extern const int sgline[20][12];
// Hydrogen rotors scored by the rotor term: {count, side-chain torsion slots}.
extern const int indhddof[20][3];
// aa ordered by side-chain size (G A C P S N V I T L D Q K E M H F W Y R).
extern const int aalengthindex[20];

// Placement of one side-chain heavy atom beyond CB from three placed atoms
// r1, r2, r3 (atom names): |r3-atom| = len (angstrom), angle r2-r3-atom = ang
// (radians, degrees x pi / 180 rounded to single precision), torsion
// r1-r2-r3-atom = dof[level] + tor degrees when chi is true, else tor radians.
struct hvplacerow {
    const char* res;     // three-letter residue name
    const char* atom;    // atom placed
    const char* r1;
    const char* r2;
    const char* r3;
    float len;
    float ang;
    int level;           // side-chain torsion the atom hangs on (0 = chi1)
    bool chi;            // torsion follows dof[level]
    float tor;           // chi offset in degrees, or fixed torsion in radians
    const char* label;   // text of the failure line "wrong to get <label> <aa>"
};
// The 68 placements of the 18 types with atoms beyond CB, per type in
// placement order (levels ascending within a type).
constexpr int numhvplace = 68;
extern const hvplacerow hvplace[numhvplace];

// Hydrogen-bond donors {count, atom ids} with the hydrogen of each donor in
// the same positions, and acceptors {count, atom ids} with the heavy atom
// bonded to each acceptor in the same positions. Entry 1 is the backbone
// atom (N/H, O/C).
extern const int scdonor[20][5];
extern const int scdonorh[20][5];
extern const int scaccept[20][4];
extern const int scacceptca[20][4];
// Backbone hydrogen-bond features: mean and standard deviation per class.
extern const double nhocmeanval[6][4];
extern const double nhocstdval[6][4];
extern const double nhochhmean[22];
extern const double nhochhsigma[22];

// Ideal {phi, psi} per class (0 helix, 1 strand, 2 coil) and aa, coded v
// for the angle 2v + 1 degrees.
extern const int torideal[3][20][2];
// {phi, psi} in degrees that fill unset terminal torsions.
extern const int headtailphipsi[20][2];

// Solvation parameters per solvation atom class (five each).
extern const double lksolve[25][5];
// Reference accessible surface areas (angstrom^2) per aa.
extern const double asarea[26];
extern const double asarea2[26];
// Burial scales and atom-pair exponents per aa.
extern const double scalaa[20];
extern const double scaa[20];
extern const double aaalpham[20];
extern const double aaalphass[20];

// Sequence-profile tables: probability of residue b given residue a;
// null-model scores of HMM emissions; column of each aa in a 28-column
// matrix-profile row; aa filled by column j of a PSSM or checkpoint row
// (column order A R N D C Q E G H I L K M F P S T W Y V).
extern const double blosumn[26][26];
extern const int hhmnull[20];
extern const std::uint8_t mtxind[26];
extern const std::uint8_t chkind[26];

// expval[i] = exp(-i / 100), seven significant digits.
extern const double expval[1000];

// Ideal disulfide bridge: {mean, standard deviation} of the SG-SG distance
// (angstrom, row 0) and of each CB-SG-SG angle (degrees, row 1); the product
// of the three Gaussians is floored at ssfloor, and sulfurs farther apart
// than sscutoff (angstrom) form no bridge.
extern const double ssideal[2][2];
extern const double ssfloor;
extern const double sscutoff;
