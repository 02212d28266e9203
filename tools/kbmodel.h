#pragma once
// Common code of the knowledge-base generator: the statistics read from
// tools/data/kbstats.txt, a deterministic random stream, periodic smoothing of
// angular histograms, backbone placement and a buffered text writer.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kbgen {

constexpr double kpi = 3.141592653589793;
constexpr int kntypes = 160;  // heavy-atom types 1..158 plus the unused 0 and 159
constexpr int knbins = 30;    // 0.5 A distance bins of the atom-pair counts

// One residue of the statistics: amino-acid index (ACDEFGHIKLMNPQRSTVWY order),
// secondary-structure letter, torsions in degrees [0, 360) (999 = undefined),
// side-chain centroid as CA distance (A), angle C-CA-centroid (rad), torsion
// N-C-CA-centroid (rad), the CA neighbour count within 10 A, chi 1..5 in
// degrees [0, 360) (999 = none), the burial (1 exposed, 0 buried) and the
// coil, helix and strand weights from backbone hydrogen bonds.
struct kbresidue {
    int aa = 0;
    int ss = 0;  // 0 coil, 1 helix, 2 strand
    double phi = 999, psi = 999, omega = 999;
    double sglen = 0, sgang = 0, sgtor = 0;
    int nb = 0;
    double chi[5] = {999, 999, 999, 999, 999};
    double solve = 1;
    double ssw[3] = {0, 0, 0};
    bool prepro = false;  // the next residue of the same chain is PRO
};

constexpr int knclose = 50;  // 0.1 A bins below 5 A of the close-approach counts

struct kbstats {
    std::vector<kbresidue> res;
    // Residues of further chains read only by the side-chain tables (chi
    // statistics and the rotamer library), after res there.
    std::vector<kbresidue> scextra;
    std::vector<int> chainstart;  // index of the first residue of each chain, then res.size()
    std::vector<int64_t> pairs;   // [160][160][30] symmetric counts of atom pairs
    // [160][160][50] close-approach counts: first index the type of the atom
    // of the residue earlier in the chain.
    std::vector<int64_t> close;
    int64_t& closecount(int i, int j, int b) { return close[(static_cast<size_t>(i) * kntypes + j) * knclose + b]; }
    int64_t closecount(int i, int j, int b) const { return close[(static_cast<size_t>(i) * kntypes + j) * knclose + b]; }
    int64_t& pair(int i, int j, int b) { return pairs[(static_cast<size_t>(i) * kntypes + j) * knbins + b]; }
    int64_t pair(int i, int j, int b) const { return pairs[(static_cast<size_t>(i) * kntypes + j) * knbins + b]; }
};

bool loadstats(const std::string& path, kbstats& st);
// Reads the residues of a side-chain statistics file (C and R lines of the
// statistics format) into st.scextra.
bool loadsidechainstats(const std::string& path, kbstats& st);

// Kyte-Doolittle hydropathy of amino-acid index aa (ACDEFGHIKLMNPQRSTVWY).
double hydropathy(int aa);

// Deterministic random stream (splitmix64), identical on every platform.
class kbrandom {
public:
    explicit kbrandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();   // in (0, 1)
    double gauss();     // standard normal (Box-Muller)
private:
    uint64_t state_;
    bool spare_ = false;
    double sparev_ = 0;
};

// In-place periodic Gaussian smoothing (sigma in bins) of an n-entry ring and
// of an n x n torus (row-major).
void smooth1(std::vector<double>& v, double sigma);
void smooth2(std::vector<double>& g, int n, double sigma);

// Sampling table: draws a cell index from non-negative weights.
class kbsampler {
public:
    explicit kbsampler(const std::vector<double>& weights);
    int draw(kbrandom& rnd) const;
private:
    std::vector<double> cum_;
};

struct vec3 {
    double x = 0, y = 0, z = 0;
};
vec3 operator-(const vec3& a, const vec3& b);
vec3 operator+(const vec3& a, const vec3& b);
vec3 operator*(double s, const vec3& a);
double dot(const vec3& a, const vec3& b);
vec3 cross(const vec3& a, const vec3& b);
double norm(const vec3& a);
vec3 unit(const vec3& a);
// Angle A-B-C in radians.
double angle(const vec3& a, const vec3& b, const vec3& c);
// Dihedral A-B-C-D in degrees [0, 360): 0 cis, 180 trans.
double dihedral(const vec3& a, const vec3& b, const vec3& c, const vec3& d);
// D with |D - C| = len, angle B-C-D = ang (rad) and dihedral A-B-C-D = tor (rad).
vec3 place(const vec3& a, const vec3& b, const vec3& c, double tor, double len, double ang);

// Buffered text output; reports a failed write once at close.
class kbwriter {
public:
    explicit kbwriter(const std::string& path);
    ~kbwriter();
    bool ok() const { return fp_ != nullptr; }
    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void write(const void* data, size_t bytes);
    bool close();
private:
    std::string path_;
    FILE* fp_ = nullptr;
    std::vector<char> buf_;
};

// Writers, one per file family; each returns false after printing a line.
bool writerama(const kbstats& st, const std::string& dir);
bool writebackbone(const kbstats& st, const std::string& dir);
bool writepairs(const kbstats& st, const std::string& dir);
bool writeca2nc(const kbstats& st, const std::string& dir);
// writesidechain writes the side-chain plane tables too when planes is set.
bool writesidechain(const kbstats& st, const std::string& dir, bool planes);
// rotamerliballf and bnprobdof.
bool writerotamers(const kbstats& st, const std::string& dir);
// A library record's probsc is its probability within its cell times this
// scale, so that the side-chain packing's fixed weight of -2.5 on probsc
// weighs the library against the pair energies; enesc stays -ln of the
// probability (scale 1). Chosen on five chains the statistics never saw
// (d1crj, 1gv0 A, 3p7m D, d1cih, 1ez4 A 80-160) over scales 5 to 30 and
// enesc scales 0 to 1: 15 and 1 gave the best chi1 and chi1+2 there, with
// and without the two-level chi1 prior of the library.
constexpr double kprobscscale = 15.0;

// Atom-pair counts of data.dat ([160][160][30], symmetric): the observed
// counts with pseudo-counts from the chemical classes of the two types.
std::vector<int64_t> paircounts(const kbstats& st);
// Energy of data.dat's loader for counts n in bin b against the reference
// count nref (bin 29): the same reference state everywhere.
double pairenergy(double n, double nref, int b);
// Chemical class (0..9) of heavy-atom type t (1..158).
int atomclass(int t);
// Side-chain centroid tables [6][20][72][72]: CA distance, angle C-CA-centroid,
// torsion N-C-CA-centroid, then their spreads, per amino acid and 5-degree cell.
std::vector<double> centroidtables(const kbstats& st);

// Ramachandran class density on the one-degree grid (360 x 360, phi-major,
// index = floor of the angle in [0, 360)), normalised to sum 1; class 0 general,
// 1 GLY, 2 PRO, 3 pre-PRO, 4 all residues.
std::vector<double> ramadensity(const kbstats& st, int rclass);

}  // namespace kbgen
