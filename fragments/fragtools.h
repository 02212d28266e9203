#pragma once
// Helpers shared by the fragment code: reading one fragment of a fragment
// file, the rank draw of the decoy builders, superposition with a checked
// status, and moving CA positions.

#include <cstdio>
#include <string>

#include "chain/chainrecords.h"

class ParseSeq;

namespace fragtools {

// Reads one fragment: a header line "name start [score]" and `len` residue
// lines. With `full` the residue lines carry all 17 fields (letter, CA x y z,
// SS letter, CA torsion, length, angle, three torsion/length/angle triples),
// otherwise the first five. Writes out[k] for k = 0..len-1: resind = start +
// k, name (cut to `namemax` characters; `namecut` set when cut), and the
// fields read; with `scored` the header's score goes to ptsg[0] of out[0].
// False at end of file or on a line that does not parse.
bool readfragment(FILE* fp, int len, bool full, bool scored, int namemax,
                  point3f** out, bool* namecut);

// Rank k >= 1 of a fragment: U = Random(), add 1/k until the sum reaches
// U x H(50); at most 200.
int drawrank();

// Opens `path` and reads fragment number `rank` (1-based) of `len` residues
// whose headers are every len + 1 lines, the five short fields per residue,
// into out[0..len-1] (value-initialised first, name cut to five characters).
// False after one message when the file is too short; a missing file sets
// *missing when given (the caller reports it), else prints one message.
bool readwindowfragment(const std::string& path, int rank, int len, point3f* out,
                        bool* missing = nullptr);

// Least-squares fit of the m points b onto a (3m doubles each: x block,
// y block, z block). R and t start as identity and zero; returns the RMSD
// after the fit, or a negative value when the decomposition failed.
double superpose(const double* a, const double* b, int m, double* R, double* t);

// x <- R x + t on the CA of each record, stored as float.
void movecas(point3f* recs, int count, const double* R, const double* t);

// Shift that brings CA `u` to 3.79 A from CA `v` along their present
// direction when their distance lies outside [3.6, 4.1]; zero vector
// otherwise. A zero distance uses the x axis as direction.
void junctionshift(const float* u, const float* v, double shift[3]);

// CA repair of a chain: for i = 0..n-2, when CA(i)-CA(i+1) is not strictly
// inside (3.6, 4.1), CA(i+1) moves to 3.79 A from CA(i) along their present
// direction and every later residue moves with it.
void repairca(point3f* recs, int n);

// Fits records fb..fb+m-1 of B onto records ab..ab+m-1 of A (CA only,
// m <= 40); the RMSD, negative when the fit failed.
double fitcas(const point3f* A, int ab, const point3f* B, int bb, int m, double* R, double* t);

// A superposition the decoy stages reject: failed, or RMSD above 2.0.
inline bool rejected(double rmsd) { return rmsd < 0.0 || rmsd > 2.0; }

// Draws a rank and reads that fragment of window w ("1F5TA/1F5Tseqfra<w>.topse")
// into frag[0..8]; a window outside the decoy or a missing or short file
// prints one line, sets decoyfailed and gives false.
bool drawfragment(ParseSeq& ps, int w, point3f* frag);

// Makes coilwt hold exactly n entries (values kept, zeros added); coilwtini,
// when set, follows with the same count.
void sizecoilwt(ParseSeq& ps, int n);

// Shared preconditions of the decoy stages: a decoy of at least 9 residues,
// flag arrays, coil weights over the decoy. One message and false otherwise.
bool stageok(ParseSeq& ps, const bool* placed, const bool* links, const char* who);

}  // namespace fragtools
