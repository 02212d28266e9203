#pragma once
// Value checks of the knowledge-base tables a refinement reads. The loaders
// report files that are missing, short or hold no number where one belongs;
// these checks catch what a loader takes without complaint: values that are
// not finite or lie outside the range the table's terms rely on, flags outside
// their set, a text table that ends early (its loader repeats the last line),
// or a binary file longer than its table. Each returns true for a sound table.

#include <string>

class MCSimulation;
class ParseSeq;
class Quendral;

// newsgdistriaanew72.txt: 20 x 72 x 72 lines of six finite numbers.
bool checksgposfile(const std::string& path);

// bnramaprob: flags in {-1, 0, 1}, energies finite in [-20, 0], file exactly
// the size of the two tables.
bool checkramatables(const Quendral& qd, const std::string& path);

// phipsilogss.txt: 60 tables of 180 x 180 finite log values.
bool checkphipsiss(const ParseSeq& ps);

// data.dat: pair counts not negative, energies finite.
bool checkpairtables(const ParseSeq& ps);

// sgpolarity5.txt: 20 x 100 cells of 61 finite values.
bool checkpolarity(const ParseSeq& ps);

// prob-phipsi-360.txt: 360 x 360 finite values, none negative.
bool checktordis(const MCSimulation& mc);

// phipsiaass.txt: 8 x 20 cumulative rows of 360, finite and not decreasing.
bool checkphipsiprob(const ParseSeq& ps);
