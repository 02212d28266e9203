#pragma once
// Plain records of the chain geometry: the main-chain residue (point3f), the
// full-atom residue (residueatoms), secondary-structure segments (sseseg) and
// the helix-pair statistics record.
//
// Units: coordinates and lengths in angstroms; bond angles and torsions in
// degrees, torsions in [0, 360). A strictly negative length, angle or torsion
// marks the value as unset; the chain builders write their default there.
// The torsion triple `tor` of residue i holds psi(i-1), omega(i), phi(i).

#include <cstdint>

// One residue of a main-chain model (backbone atoms plus pseudo-atoms).
struct point3f {
    int32_t resind;      // residue number given by the filler; printed, never used in geometry
    float ptca[3];       // CA
    float leng[3];       // C(i-1)-N(i), N(i)-CA(i), CA(i)-C(i)
    float angl[3];       // CA(i-1)-C(i-1)-N(i), C(i-1)-N(i)-CA(i), N(i)-CA(i)-C(i)
    float tor[3];        // psi(i-1), omega(i), phi(i)
    float hbene[2];      // energies of the two backbone hydrogen bonds in hbpart
    int32_t hbpart[2];   // residue indices of the hydrogen-bond partners, -1 none
    int32_t hbpartx[2];  // pairing kind (0..3) of the sheet partner in the same slot, -1 none
    float caleng;        // CA-trace virtual bond CA(i-1)-CA(i)
    float caangl;        // CA-trace virtual angle CA(i-2)-CA(i-1)-CA(i)
    float cator;         // CA-trace virtual torsion CA(i-3)..CA(i)
    float ptn[3];        // backbone N
    float ptc[3];        // carbonyl C
    float pto[3];        // carbonyl O
    float ptcb[3];       // CB (CA for glycine)
    float pth[3];        // amide H
    float ptha[3];       // alpha H
    float ptsg[3];       // side-chain centroid pseudo-atom
    float ptcen[3];      // residue centre
    char name[8];        // source label, NUL-terminated
    char aasrc;          // one-letter code of the residue the coordinates come from
    char stype;          // working secondary-structure letter 'H', 'E' or 'C'
    char sspred;         // predicted secondary-structure letter
    char sshb;           // letter from the backbone hydrogen bonds
    char aaa;            // one-letter code of the model residue
    int8_t aaind;        // amino-acid index 0..19 ("ACDEFGHIKLMNPQRSTVWY"); 5 for anything else
    char icode;          // insertion code of the input residue (PDB column 27); blank or NUL none
};

// One residue of a full-atom model: a plain record copied whole and passed by
// value. Its 31 atom positions form one array `atompos`:
//   0..13  heavy atoms in aminoheavy slot order (N, CA, C, O, CB, side chain)
//   14     terminal OXT
//   15..27 hydrogens in aminohydrogen slot order (slot 0: amide H, HA for PRO)
//   28..30 N-terminal H1, H2, H3
// Code that walks all atoms uses atompos[k]; code that means one group uses
// the accessors pthv(), ptoxt(), pthd(), ptnterm(), so no index ever crosses
// from one group into another by accident.
struct residueatoms {
    static constexpr int nheavy = 14;     // heavy-atom slots
    static constexpr int nhydro = 13;     // hydrogen slots
    static constexpr int ioxt = 14;       // position of OXT in atompos
    static constexpr int ihydro = 15;     // first hydrogen slot in atompos
    static constexpr int interm = 28;     // first N-terminal hydrogen in atompos
    static constexpr int natompos = 31;   // all positions

    int32_t hbpart[2];   // backbone hydrogen-bond partners, -1 none
    int32_t hbpartx[2];  // two further partner slots, reset with hbpart
    int32_t rotind;      // current rotamer within its rotamer-library cell, -1 none
    int32_t dihbin[2];   // phi and psi bins of dih (5-degree bins; 48 / 36 when unset)
    int32_t oflag;       // carbonyl O present in the input: 1 yes, -1 no
    float dof[10];       // side-chain torsions: chi angles, then hydrogen rotors; [9] NH3 rotor of residue 0
    float dih[2];        // the residue's own phi and psi
    float tor[3];        // psi(i-1), omega(i), phi(i)
    float leng[3];       // C(i-1)-N(i), N-CA, CA-C
    float angl[3];       // CA(i-1)-C(i-1)-N(i), C(i-1)-N(i)-CA(i), N-CA-C
    float hbene[2];      // energies of the two hbpart bonds
    float ssprob[3];     // secondary-structure weights, summing to 1
    float solve;         // burial estimate in [0, 1]
    float atompos[natompos][3];
    float bboxaa[6];     // bounding box of the residue: min x, y, z, max x, y, z
    float bboxfix[6];    // bounding box of backbone atoms and CB
    float ptsg[3];       // side-chain centroid
    float ptcen[3];      // residue centre
    char aaa;            // one-letter code
    int8_t aaind;        // amino-acid index 0..19; 5 for anything else
    char ssmark;         // letter printed by one style of the full-atom writer
    char stype;          // picks the psi default of the builders ('H' -> 300, else 120)
    char sshb;           // 'C', 'H' or 'E' from the backbone hydrogen bonds

    // Heavy atoms: pthv()[j] is slot j (0 N, 1 CA, 2 C, 3 O, 4 CB, ...).
    float (*pthv())[3] { return atompos; }
    const float (*pthv() const)[3] { return atompos; }
    // Terminal OXT.
    float* ptoxt() { return atompos[ioxt]; }
    const float* ptoxt() const { return atompos[ioxt]; }
    // Hydrogens: pthd()[j] is hydrogen slot j.
    float (*pthd())[3] { return atompos + ihydro; }
    const float (*pthd() const)[3] { return atompos + ihydro; }
    // N-terminal H1, H2, H3.
    float (*ptnterm())[3] { return atompos + interm; }
    const float (*ptnterm() const)[3] { return atompos + interm; }
};

// One secondary-structure segment: residues start..end (0-based, inclusive).
struct sseseg {
    int32_t start;
    int32_t end;
    char ss;
};

// One helix-pair statistics record (400 rows of 20 in ParseSeq::helixpair).
struct helixpairrec {
    uint8_t marked;      // 1 when the histogram has a clear peak below the last bin
    double a;            // 5th field of the line
    double b;            // 6th field of the line
    double distance;     // 0.5 * bestbin + 0.25 for marked records
    int32_t bestbin;     // index of the histogram maximum, -1 none
    int32_t kind;        // 4th field of the line, 0 = no histogram
    double hist[20];     // entries 0..14 from the line; 19 holds the maximum
};
