#pragma once
// Input and output checks shared by the refinement runs. Each function that
// refuses something prints one line on standard error naming the file and
// returns false (or `refused`); the run then stops before it writes anything.

#include <string>
#include <vector>

class ParsePDB;
struct boneinfo;

// What became of a model file of a run.
enum class modelread {
    ok,          // read; pdb holds the run's chain
    unreadable,  // could not be opened or holds no atoms (nothing printed on stderr)
    refused,     // read but unusable; the reason is printed on stderr
};

// The chain a run works on: the first chain segment of the first model,
// extracted with extractbb type `type` (1 CA only, 3 backbone), without the
// HETATM residues that are no amino acid (ions, waters, ligands).
void extractrunchain(ParsePDB& pdb, int type);

// Reads a model of a run (role names it in messages: "starting model",
// "reference model") and extracts its chain (type 3). Refused: a path that is
// no regular file (device, pipe, directory), coordinates that are not finite
// or no PDB field holds (the line is named), a residue number or coordinate
// field of a kept atom that holds no number, no residue with a CA, a residue
// that holds one atom name twice or a residue identifier (number and
// insertion code) that occurs twice in the chain, or CA atoms that all lie
// within 0.1 A of the first. When residues after the first chain
// segment of the first model are left out (a TER inside the chain, further
// chains, further models), one line on standard error says how many; so does
// one line for the residues of the chain that have no CA atom.
modelread readrunmodel(ParsePDB& pdb, const std::string& path, const char* role);

// A residue's identifier as written: its number and insertion code ("184A").
std::string residueid(const boneinfo& res);

// Why the model at path was not read: the reader's own line (which names
// the file) when it left one, else the path.
std::string readfailure(const std::string& path);

// Reads the starting model of a run (as readrunmodel); false, with one line
// on standard error, when it cannot be read or is refused.
bool readstart(ParsePDB& pdb, const std::string& inipath);

// Reads the reference model of a run; when it cannot be read, one line on
// standard error says so and the starting model (inipath) is read in its
// place. False only when the reference was read and refused.
bool readreference(ParsePDB& ref, const std::string& refpath, const std::string& inipath);

// Refuses a reference that restrains nothing: one line on standard error
// when no pair of residues two or more apart could be restrained although the
// starting model (L residues) has such pairs. numcont restraints were made
// from the reference, whose numpaired residues pair with the model by
// residue number and insertion code.
bool checkpairing(int numcont, int numpaired, int L, const std::string& refpath,
                  const std::string& inipath);

// Refuses an output that names the same file as an input (compared as files,
// not as names) or that cannot be written (missing directory, a directory in
// its place, a directory that cannot be written into).
bool checkoutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// Called when the main chain of the model at path (n residues res) is to be
// rebuilt from its CA trace: one line on standard error names the first
// residue that lacks its N or C.
void reportrebuild(const boneinfo* res, int n, const std::string& path);
