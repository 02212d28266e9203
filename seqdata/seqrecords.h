#pragma once
// Plain records of the sequence-side data: predicted secondary structure,
// profile rows, alignment hits, template-chain lists and restraint lists.
// Records that are stored in binary files have fixed sizes, checked below.

#include <cstddef>
#include <cstdint>

// One residue's predicted secondary structure (16 bytes in binary files:
// aa, ss, two unused bytes, then pc, ph, pe as float32).
struct ssef {
    char aa;      // one-letter residue code; 0 where the source gives none
    char ss;      // 'C', 'H' or 'E'
    char unused[2];
    float pc;     // coil probability
    float ph;     // helix probability
    float pe;     // strand probability
};
static_assert(sizeof(ssef) == 16, "ssef is 16 bytes in binary files");
static_assert(offsetof(ssef, aa) == 0 && offsetof(ssef, ss) == 1 && offsetof(ssef, pc) == 4 &&
                  offsetof(ssef, ph) == 8 && offsetof(ssef, pe) == 12,
              "ssef field offsets in binary files");

// One residue's profile row (108 bytes in binary files).
struct spdf {
    char aa;      // one-letter residue code; 0 where the source gives none
    char pad[3];  // carried unchanged in binary files, never interpreted
    float val[26];
};
static_assert(sizeof(spdf) == 108, "spdf is 108 bytes in binary files");
static_assert(offsetof(spdf, aa) == 0 && offsetof(spdf, val) == 4, "spdf field offsets");

// Second per-residue profile row (80 bytes in binary files).
struct blastpdf {
    float val[20];
};
static_assert(sizeof(blastpdf) == 80, "blastpdf is 80 bytes in binary files");
static_assert(offsetof(blastpdf, val) == 0, "blastpdf field offsets");

// One alignment hit. The three aligned strings are owned by the hit's list
// and freed by whoever frees the list.
struct hitinfo {
    int32_t numid;          // identifiers in ids (at most 1,199)
    char ids[1200][35];     // per slot: bytes 0-2 field lengths, fields at 3 (5), 8 (15), 23 (12)
    int32_t slen;           // subject length
    char name[100];         // hit name (structure hits)
    float score;            // bit score
    int32_t ident;          // identical positions
    int32_t posit;          // positive positions; aligned length for structure hits
    int32_t gaps;           // gap positions
    int32_t alen;           // alignment length = length of the three strings
    double expect;          // E-value
    float identfrac;        // ident / alen; TM-score for structure hits
    float gapfrac;          // gaps / alen; sequence identity for structure hits
    float positfrac;        // posit / alen; RMSD for structure hits
    int32_t qstart, qend;   // query range, 1-based
    int32_t sstart, send;   // subject range, 1-based
    char* qali;             // aligned query row
    char* mali;             // middle row
    char* sali;             // aligned subject row
};

// One residue of a DSSP assignment, as the caller of ParseSeq::dssp2sse
// gives it; only the eight-state letter is read.
struct sseinfo {
    char ss;      // DSSP letter: H G I E B T S, blank for none
};

// One chain of a pclist file (chain list with dates and types). Each reader
// fills the fields it names; the others stay zero.
struct pcentry {
    int32_t date[3];    // day, month, year (file columns 3-5)
    int32_t ival[3];    // file columns 6-8
    uint8_t type0;      // low byte of file column 10
    float value;        // file column 11
    int32_t count;      // file column 9
    char code[8];       // file column 1, NUL-terminated; longer codes are cut
    char chain;         // file column 2
    uint8_t type1;      // low byte of file column 12
    uint8_t type2;      // low byte of file column 13
    int32_t extra;      // column 2 of a pclist3 file
    int32_t length[2];  // file columns 15, 16
    int32_t size;       // file column 14
};

// One template chain of a chain list.
struct pdbentry {
    char name[8];       // entry code and chain letter, NUL-terminated
    int32_t length;     // residues of the chain
    int32_t namelen;    // length of name
    int32_t moltype;    // 0 prot, 1 nuc, 2 prot-nuc, 3 carb, -1 other
    int32_t method;     // 0 diffraction, 1 NMR, 2 EM, -1 other
    float r1;           // second real-valued column
    float r2;           // first real-valued column
    float r3;           // third real-valued column
};

// One distance restraint of a restraint list.
struct distrec {
    int32_t resi;       // first residue, 0-based
    int32_t resj;       // second residue, 0-based
    int32_t ival;
    float fval[3];
};

// One predicted residue contact.
struct contpair {
    int32_t resi;       // first residue, 0-based
    int32_t resj;       // second residue, 0-based
    double value;       // third column of the contact file
};

// One hydrogen bond of a hydrogen-bond list (donor D, acceptor A).
struct hbrec {
    char dchain;        // donor chain letter
    char achain;        // acceptor chain letter
    int32_t dres;       // donor residue number as in the file
    int32_t ares;       // acceptor residue number
    char datom[6];      // donor atom name, blanks removed
    char aatom[6];      // acceptor atom name, blanks removed
    int32_t datomid;    // atom id of datom when dtype is 0 or 1, else -1
    int32_t aatomid;    // atom id of aatom when atype is 0 or 1, else -1
    int32_t dtype;      // donor category: M 0, S 1, H 2, other 3
    int32_t atype;      // acceptor category, same code
    float val[6];       // the six real columns of the line
};

// Best fragment of one 9-residue window.
struct bestfrag {
    float score;
    int32_t start;      // 0-based
    int32_t ival;
    char name[6];       // five characters and a NUL
};
