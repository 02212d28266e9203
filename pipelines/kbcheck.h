#pragma once
// Value checks of the knowledge-base tables a refinement reads. The loaders
// report files that are missing, short or hold no number where one belongs;
// these checks catch what a loader takes without complaint: a value read
// from the file that is not finite (anywhere in what the loader reads, also
// where no term looks), a value the terms use outside the range they rely
// on, flags outside their set, a text table that ends early (its loader
// repeats the last line), a binary file longer than its table, a cumulative
// table that does not end at 1, or a table of zeros where the statistics must
// put some weight. Each returns true for a sound table. The bounds are those
// of the tables' formats and terms, not of one generated knowledge base, so
// that any knowledge base in the same formats passes; the reason for each
// bound is given in kbcheck.cpp. Each check runs once per run, in a few
// plain loops over its table.

#include <functional>
#include <string>
#include <vector>

class MCSimulation;
class ParseSeq;
class Quendral;
class Vostrim;

// The verdict on one table of a run: loaded is its loader's result, sound its
// value check (run only when loaded). On a failure one line on standard error
// names the file, why (the loader's own reason when it could not load it) and
// what the run then does not do (consequence, "nothing run"); false. The
// loader's reason is forgotten either way, so the next load starts afresh.
bool tableverdict(const std::string& path, bool loaded, const std::function<bool()>& sound,
                  const char* consequence);

// Before any table is opened: every path of paths that exists is a regular
// file, links followed (a pipe would block its loader, a device such as
// /dev/zero would be read for ever). Otherwise one line on standard error
// names the first that is not, with the consequence; false.
bool tablesregular(const std::vector<std::string>& paths, const char* consequence);

// newsgdistriaanew72.txt: 20 x 72 x 72 lines of six finite numbers.
bool checksgposfile(const std::string& path);

// bnramaprob: flags in {-1, 0, 1}, energies finite in [-20, 0] and not all 0
// in any class, file exactly the size of the two tables.
bool checkramatables(const Quendral& qd, const std::string& path);

// phipsilogss.txt: 60 tables of 180 x 180 finite log values.
bool checkphipsiss(const ParseSeq& ps);

// data.dat: pair counts not negative, energies finite.
bool checkpairtables(const ParseSeq& ps);

// sgpolarity5.txt: 20 x 100 cells of 61 finite values.
bool checkpolarity(const ParseSeq& ps);

// prob-phipsi-360.txt: 360 x 360 finite weights, none negative, adding up to
// 1 within 0.01.
bool checktordis(const MCSimulation& mc);

// phipsiaass.txt: 8 x 20 cumulative rows of 360, finite, from 0 up, not
// decreasing, ending within 0.01 of 1.
bool checkphipsiprob(const ParseSeq& ps);

// bnnewallbinsra: every value of the six slots read (105 x 105 x 160 each)
// finite; in the cells a CA quadruple can reach (angle bins 0..102, torsion
// bins 0..157) bond lengths in (0, 3] A, bond angles in [0, pi] radians,
// torsions in [-360, 360] degrees.
bool checkca2nctables(const ParseSeq& ps);

// sgsolve.txt: 20 x 101 burial energies, finite in [-50, 50], not all 0.
bool checksolve(const ParseSeq& ps);

// bnprobdof: every value of the three blocks of 160 x 400 finite; in the
// rows of the chi each type has, degrees 0..359, probabilities in [0, 1]
// adding up to 1 within 0.01, energies in [-50, 50] and not all 0,
// cumulative rows from 0 up, not decreasing, ending within 0.01 of 1. Run
// before rotamerliballf replaces the energy block.
bool checkprobdof(const Vostrim& vs);

// rotamerliballf: every value read finite (the carried centroid tables 3..5,
// all 160 x 400 per-degree chi energies and every field of each library
// record included); pair potential of types 1..158 in [-50, 50], not all 0;
// centroid distance in [0, 10] A (not all 0), angle in [0, pi], torsion in
// [-2 pi, 2 pi] radians; squared contact distances in [0, 225] A^2, not all
// 0; joint chi energies and per-degree chi energies (rows of the chi each
// type has, degrees 0..359) in [-50, 50], not all 0; every library record
// with its chi in [-360, 360] degrees, secondary-structure weights and burial
// in [0, 1], score and energy in [-50, 50], and the cumulative probabilities
// of each cell from 0 up, not decreasing, ending within 0.01 of 1.
bool checkrotamerlib(const Vostrim& vs);
