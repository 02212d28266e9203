#pragma once
// Readers of the per-residue feature files that the segment searches take
// for the query and for each template chain: ss2 rows, predicted solvent
// exposure, accessibility and torsion files. Each returns the rows that
// parse; false after one message when the file cannot be opened.

#include <string>
#include <vector>

#include "seqdata/seqrecords.h"

namespace segfeatures {

// ss2 file: two lines skipped, then rows "%4d %c %c %7.3f%7.3f%7.3f"
// (number, residue letter, SS letter, coil, helix, strand).
bool readss2(const std::string& path, std::vector<ssef>& rows);

// Solvent prediction: first line the count m, then m rows "%d %lf %lf";
// each value is (1 + second real) / 2. False also when the count is missing,
// negative or larger than the rows that follow.
bool readsolseq(const std::string& path, std::vector<double>& v);

// Scales exposures by residue type (letters of the SS rows): min(1,
// 0.91 x scaa[t] x v), t above 19 taken as 5.
void scalsolve(std::vector<double>& v, const std::vector<ssef>& ss);

// Accessibility rows "%d %c %f" after one header line: area / asarea2[t]
// (t above 19 taken as 5), capped at 1.0.
bool readsas(const std::string& path, std::vector<double>& v);

// Torsion rows "%d %f" in degrees, as fractions of a turn in [0, 1). The
// phi form sets the first value to 0.825, the psi form the last to 0.875.
bool readphi(const std::string& path, std::vector<double>& v);
bool readpsi(const std::string& path, std::vector<double>& v);

}  // namespace segfeatures
