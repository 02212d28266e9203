#pragma once
// Plain records of the PDB reader: atoms, models and chain segments, the
// per-residue tables built from them, and the header annotation records.
// Columns named in comments are 1-based PDB columns.

#include <cstdint>

// One ATOM or HETATM line.
struct atom {
    std::uint8_t rectype;  // 1 ATOM, 2 HETATM
    std::int32_t serial;   // columns 7-11
    char name[4];          // non-blank characters of columns 13-16, left-aligned,
                           // blank-padded, not NUL-terminated
    std::uint8_t nlead;    // blanks before the first non-blank of 13-16 (4 if none)
    std::uint8_t nlen;     // non-blank characters of 13-16 (0-4)
    // Atom class by the stored name, first rule that applies: 0 "CA", 1 "C",
    // 7 other C..., 3 "O", 11 other O..., 2 "N", 8 other N..., 4 S..., 6 P...,
    // 5 "H", 12 H in the first or second place, 9 "FE" in columns 14-15, 10 other.
    std::uint8_t atype;
    char resname[3];       // columns 18-20 as written
    std::int8_t aaind;     // residue index of resname: 0..25, nucleotides -1..-8
    char chid;             // column 22
    std::int32_t resno;    // columns 23-26
    float xyz[3];          // columns 31-38, 39-46, 47-54 (angstroms)
    char altloc;           // column 17
    char icode;            // column 27
};

// A field of an atom line that holds no number (blank, "x.xxx", "1.0abc",
// "-1.2.3"): the value stored in the atom is what a scanf-style read made of
// it. Only residue number and coordinates are judged.
struct badfield {
    std::int32_t atom;  // index of the atom in ParsePDB::atoms
    std::int32_t line;  // line number of its atom line (1-based), 0 when unknown
    std::uint8_t field; // 0 residue number (23-26), 1 x (31-38), 2 y (39-46), 3 z (47-54)
    char text[9];       // the field as written, NUL-terminated
};

// A run of consecutive atoms of one chain inside one model.
struct chainseg {
    std::int32_t start;  // index of the first atom, -1 none
    std::int32_t end;    // index of the last atom (inclusive), -1 while open
    char chid;           // chain identifier of the run
};

// Most chain segments one model can hold.
constexpr int maxchainseg = 128;

// One model of a file: its chain segments in file order.
struct pdbmodel {
    chainseg seg[maxchainseg];
    std::int32_t lastseg;  // index of the last segment (lastseg + 1 segments)
};

// One residue extracted from a model.
struct boneinfo {
    // Atom indices of the backbone roles: 0 N, 1 CA, 2 C, 3 O, 4 CB,
    // 5 side-chain end atom, 6 amide H, 7 alpha H; -1 missing.
    std::int32_t indbb[8];
    // Atom index by atom id (sTab4 order); -1 missing. Entry 83 is never set.
    std::int32_t indatom[84];
    std::int32_t resno;  // residue number of the residue's first atom
    char aaa;            // one-letter code; '0' for a nucleotide in types 1 and 3
    std::int32_t start;  // index of the residue's first atom
    std::int32_t end;    // index of the residue's last atom (inclusive)
    bool flag;           // always false
    char icode;          // insertion code of the residue's first atom (column 27)
};

// Main-chain angles of one residue, parallel to ParsePDB::bb.
// Backbone (type 3): phi = C(i-1) N CA C, psi = N CA C N(i+1),
// omega = CA C N(i+1) CA(i+1); leng = {C-N(i+1), N(i+1)-CA(i+1), CA-C};
// angl = {CA-C-N(i+1), C-N(i+1)-CA(i+1), N-CA-C}.
// CA trace (type 1): phi = CA(i-1..i+2) torsion, leng[0] = CA(i+1)-CA(i+2),
// angl[0] = CA(i)-CA(i+1)-CA(i+2).
// Torsions in degrees [0, 360) and angles in degrees, -360 unset;
// lengths in angstroms, -1 unset.
struct dihinfo {
    double phi;
    double psi;
    double omega;
    double leng[3];
    double angl[3];
};

// Header annotation records. Residue codes follow the rule of
// ParsePDB::aminoid(char*); atom names are the four columns as written.

struct pdbhelix {
    std::int8_t aa1, aa2;  // first (16-18) and last (28-30) residue codes
    char ch1, ch2;         // chains (20, 32)
    std::int32_t no1, no2; // residue numbers (22-25, 34-37)
    std::int8_t hclass;    // helix class (39-40)
    std::int32_t length;   // 72-76
};

struct pdbsheet {
    // first (18-20), last (29-31), current registration (46-48) and
    // previous registration (61-63) residues
    std::int8_t aa[4];
    char ch[4];             // 22, 33, 50, 65
    std::int32_t no[4];     // 23-26, 34-37, 51-54, 66-69
    char curatom[4];        // 42-45
    char prevatom[4];       // 57-60
    std::int8_t sense;      // 39-40
};

struct pdbturn {
    std::int8_t aa1, aa2;  // 16-18, 27-29
    char ch1, ch2;         // 20, 31
    std::int32_t no1, no2; // 21-24, 32-35
};

struct pdblink {
    char res1[3], res2[3];   // residue names as written (18-20, 48-50)
    char ch1, ch2;           // 22, 52
    std::int32_t no1, no2;   // 23-26, 53-56
    char atom1[4], atom2[4]; // 13-16, 43-46
};

struct pdbssbond {
    char ch1, ch2;         // 16, 30
    std::int32_t no1, no2; // 18-21, 32-35
};

struct pdbsltbrg {
    std::int8_t aa1, aa2;    // 18-20, 48-50
    char ch1, ch2;           // 22, 52
    std::int32_t no1, no2;   // 23-26, 53-56
    char atom1[4], atom2[4]; // 13-16, 43-46
};

struct pdbcispep {
    std::int8_t aa1, aa2;  // 12-14, 26-28
    char ch1, ch2;         // 16, 30
    std::int32_t no1, no2; // 18-21, 32-35
};

struct pdbhydbnd {
    std::int8_t aa1, aa2;    // 18-20, 49-51
    char ch1, ch2;           // 22, 53
    std::int32_t no1, no2;   // 23-26, 54-57
    char atom1[4], atom2[4]; // 13-16, 44-47
};

struct pdbsite {
    char name[3];          // 12-14
    std::int8_t numres;    // 16-17
    std::int8_t aa[4];     // 19-21, 30-32, 41-43, 52-54
    char ch[4];            // 23, 34, 45, 56
    std::int32_t no[4];    // 24-27, 35-38, 46-49, 57-60
};
