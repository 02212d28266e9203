#include "pipelines/kbcheck.h"

#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "engine/Quendral.h"
#include "sidechain/Vostrim.h"
#include "sidechain/sidechainrecords.h"
#include "structure/MCSimulation.h"

namespace {

constexpr double kpi = 3.141592653589793;

// Statistical energies of the side-chain, pair and solvation tables, in the
// units of the score: -ln of a probability or a log ratio of counts. A ratio
// of e^50 (5e21) is beyond what counts from any set of structures resolve, so
// a larger magnitude is a damaged value; sound tables stay far inside (the
// generated ones within 15).
constexpr double kenergybound = 50.0;

// Cumulative tables end at 1: the moves look a uniform number in [0, 1) up
// in them, so an end below 1 sends the remaining draws to the last bin and
// one above 1 leaves the last bins unreachable. Rounding of a written table
// moves the end by far less than this.
constexpr double kcumulativeslack = 0.01;

// Geometry of the CA-trace rebuild: bond lengths (A) of a covalent bond, at
// most twice the longest backbone bond; bond angles in radians; torsions in
// degrees, one turn either way.
constexpr double kmaxbond = 3.0;
constexpr double kmaxtorsiondeg = 360.0;

// Side-chain centroid: its distance from CA (A) stays within that of the
// longest side chain's far end (about 7 A); 10 A leaves room for any
// definition of the centroid.
constexpr double kmaxcentroid = 10.0;

// Squared contact distances (A^2) of atom pairs: the pair terms reach 15 A.
constexpr double kmaxcontact2 = 225.0;

template <typename T>
bool finiterow(const T* row, int n)
{
    if (!row) return false;
    for (int k = 0; k < n; k++)
        if (!std::isfinite(row[k])) return false;
    return true;
}

template <typename T, size_t N>
bool finitearray(const T (&a)[N])
{
    return finiterow(a, static_cast<int>(N));
}

// Every value of a table held as rows finite: the loaders read whole rows,
// also the parts no term reads.
template <typename T>
bool finiterows(const T* const* rows, int nrows, int ncols)
{
    if (!rows) return false;
    for (int r = 0; r < nrows; r++)
        if (!finiterow(rows[r], ncols)) return false;
    return true;
}

// Every field of a library record finite: the loader reads each record
// whole, the chi beyond the type's count and the carried fields too.
bool finiterecord(const ttdoflist& t)
{
    static_assert(sizeof(ttdoflist) == 27 * sizeof(float), "every float of a record is listed here");
    return finitearray(t.dof) && finitearray(t.ssprob) && std::isfinite(t.solve) &&
           finitearray(t.spare1) && std::isfinite(t.probsc) && std::isfinite(t.cumprob) &&
           std::isfinite(t.enesc) && finitearray(t.spare2);
}

// Every value finite and within [lo, hi] (a NaN fails the comparisons). The
// bounds are compared as the row's own type holds them: a float table stores
// pi as float(pi), which lies above the double pi, and must pass.
template <typename T>
bool rowin(const T* row, int n, double lo, double hi)
{
    if (!row) return false;
    const T tlo = static_cast<T>(lo), thi = static_cast<T>(hi);
    for (int k = 0; k < n; k++)
        if (!(row[k] >= tlo && row[k] <= thi)) return false;
    return true;
}

template <typename T>
bool anynonzero(const T* row, int n)
{
    for (int k = 0; k < n; k++)
        if (row[k] != 0) return true;
    return false;
}

// A distribution function: from 0 up, not decreasing, ending within the
// slack of 1 (NaN and infinite values fail).
template <typename T>
bool cumulativerow(const T* row, int n)
{
    if (!row || !(row[0] >= 0)) return false;
    for (int k = 1; k < n; k++)
        if (!(row[k] >= row[k - 1])) return false;
    return std::fabs(static_cast<double>(row[n - 1]) - 1.0) <= kcumulativeslack;
}

// Per-degree chi rows (aa x 8 + k) of the chi each type has; the other rows
// of the 160 hold nothing a term reads. f(row) checks one row of 360 degrees.
template <typename F>
bool eachchirow(F f)
{
    for (int aa = 0; aa < 20; aa++)
        for (int k = 0; k < numdof[aa][0]; k++)
            if (!f(aa * 8 + k)) return false;
    return true;
}

// Energies per degree of the chi each type has: finite within the energy
// bound and not all 0.
bool chienergies(const float* const* rows)
{
    if (!rows) return false;
    bool nonzero = false;
    bool ok = eachchirow([&](int r) {
        if (!rowin(rows[r], 360, -kenergybound, kenergybound)) return false;
        nonzero = nonzero || anynonzero(rows[r], 360);
        return true;
    });
    return ok && nonzero;
}

}  // namespace

bool tableverdict(const std::string& path, bool loaded, const std::function<bool()>& sound,
                  const char* consequence)
{
    bool ok = true;
    if (!loaded) {
        if (lastfailnote().empty())
            std::fprintf(stderr, "knowledge-base file %s cannot be loaded; %s\n", path.c_str(),
                         consequence);
        else
            std::fprintf(stderr, "knowledge-base file %s cannot be loaded (%s); %s\n", path.c_str(),
                         lastfailnote().c_str(), consequence);
        ok = false;
    } else if (!sound()) {
        std::fprintf(stderr, "knowledge-base file %s is short or holds values out of range; %s\n",
                     path.c_str(), consequence);
        ok = false;
    }
    clearfailnote();
    return ok;
}

bool tablesregular(const std::vector<std::string>& paths, const char* consequence)
{
    for (const std::string& path : paths)
        if (notregular(path)) {
            std::fprintf(stderr, "knowledge-base file %s is not a regular file; %s\n", path.c_str(),
                         consequence);
            return false;
        }
    return true;
}

bool checksgposfile(const std::string& path)
{
    fileptr fp = openfile(path, "rb");
    if (!fp) return false;
    // The whole file at once (about 5 MB), then one line at a time.
    std::string text;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, fp.get())) > 0) text.append(chunk, got);
    const long want = 20L * 72 * 72;
    long lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const char* p = line.c_str();
        for (int k = 0; k < 6; k++) {
            char* stop = nullptr;
            double v = std::strtod(p, &stop);
            if (stop == p || !std::isfinite(v)) return false;
            p = stop;
        }
        if (++lines > want) return false;
    }
    return lines == want;
}

bool checkramatables(const Quendral& qd, const std::string& path)
{
    struct stat st;
    const long long size =
        static_cast<long long>(NUMRAMACLASS) * RAMAGRID * RAMAGRID * (sizeof(int32_t) + sizeof(double));
    if (stat(path.c_str(), &st) != 0 || st.st_size != size) return false;
    for (int c = 0; c < NUMRAMACLASS; c++) {
        if (!qd.ramaflag[c] || !qd.ramaene[c]) return false;
        // Every class has cells of some weight, which score below 0; a class
        // whose energies are all 0 scores every backbone alike.
        bool nonzero = false;
        for (int r = 0; r < RAMAGRID; r++)
            for (int s = 0; s < RAMAGRID; s++) {
                int32_t f = qd.ramaflag[c][r][s];
                double e = qd.ramaene[c][r][s];
                if (f < -1 || f > 1 || !std::isfinite(e) || e > 0.0 || e < -20.0) return false;
                nonzero = nonzero || e != 0.0;
            }
        if (!nonzero) return false;
    }
    return true;
}

bool checkphipsiss(const ParseSeq& ps)
{
    for (int t = 0; t < 60; t++) {
        if (!ps.phipsiss[t]) return false;
        for (int i = 0; i < 180; i++)
            if (!finiterow(ps.phipsiss[t][i], 180)) return false;
    }
    return true;
}

bool checkpairtables(const ParseSeq& ps)
{
    // The file holds integer counts only; the energies are derived from them.
    if (!ps.dfirenum || !ps.dfireene) return false;
    for (int i = 0; i < 160; i++)
        for (int j = 0; j < 160; j++) {
            for (int b = 0; b < 30; b++)
                if (ps.dfirenum[i][j][b] < 0) return false;
            if (!finiterow(ps.dfireene[i][j], 30)) return false;
        }
    return true;
}

bool checkpolarity(const ParseSeq& ps)
{
    // The table holds each value read plus 3.65, the first 31 of a cell less
    // its 31st: a value read that is not finite leaves one held that is not.
    for (int a = 0; a < 20; a++)
        for (int k = 0; k < 100; k++)
            if (!finiterow(ps.polatab[a][k], 61)) return false;
    return true;
}

bool checktordis(const MCSimulation& mc)
{
    // The running sums of the raw weights are the table the moves draw from;
    // only weights adding up to 1 make it a distribution function.
    double total = 0.0;
    for (int i = 0; i < MCSimulation::tordisrows; i++) {
        if (!rowin(mc.tordis[i], MCSimulation::tordisrows, 0.0, 1.0)) return false;
        for (int j = 0; j < MCSimulation::tordisrows; j++) total += mc.tordis[i][j];
    }
    return std::fabs(total - 1.0) <= kcumulativeslack && mc.tordislin &&
           finiterow(mc.tordislin, MCSimulation::tordiscells);
}

bool checkphipsiprob(const ParseSeq& ps)
{
    // The table holds the running sums of the values read: a value that is
    // not finite makes its sum and every later one in the row not finite.
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++)
            if (!cumulativerow(ps.phipsiprob[g][a], 360)) return false;
    return true;
}

bool checkca2nctables(const ParseSeq& ps)
{
    // Slots 1, 3, 5 place the carbonyl C, 7, 9, 11 the amide N: a length, an
    // angle and a torsion each.
    struct slotrange {
        int slot;
        double lo, hi;
        bool lengths;  // above 0 too: a bond of length 0 puts two atoms on one spot
    };
    const slotrange ranges[] = {
        {1, 0.0, kmaxbond, true},
        {3, 0.0, kpi, false},
        {5, -kmaxtorsiondeg, kmaxtorsiondeg, false},
        {7, 0.0, kmaxbond, true},
        {9, 0.0, kpi, false},
        {11, -kmaxtorsiondeg, kmaxtorsiondeg, false},
    };
    // Angle bins beyond 102 and torsion bins beyond 157 are never looked up,
    // but the file holds 105 x 105 x 160 cells per slot and all are read:
    // those beyond the reach must be finite.
    const int reachangle = 103, reachtorsion = 158;
    const int fileangle = 105, filetorsion = 160;
    for (const slotrange& s : ranges) {
        float*** t = ps.ca2ncbin[s.slot];
        if (!t) return false;
        for (int a = 0; a < fileangle; a++)
            for (int b = 0; b < fileangle; b++) {
                const float* row = t[a][b];
                if (a >= reachangle || b >= reachangle) {
                    if (!finiterow(row, filetorsion)) return false;
                    continue;
                }
                if (!rowin(row, reachtorsion, s.lo, s.hi)) return false;
                if (s.lengths)
                    for (int c = 0; c < reachtorsion; c++)
                        if (!(row[c] > 0.0f)) return false;
                if (!finiterow(row + reachtorsion, filetorsion - reachtorsion)) return false;
            }
    }
    return true;
}

bool checksolve(const ParseSeq& ps)
{
    if (!ps.solveready) return false;
    bool nonzero = false;
    for (int a = 0; a < 20; a++) {
        if (!rowin(ps.solvetab[a], 101, -kenergybound, kenergybound)) return false;
        nonzero = nonzero || anynonzero(ps.solvetab[a], 101);
    }
    return nonzero;
}

bool checkprobdof(const Vostrim& vs)
{
    if (!vs.probdof || !vs.cumdof) return false;
    // Each chi's probabilities per degree form one distribution.
    bool ok = eachchirow([&](int r) {
        if (!rowin(vs.probdof[r], 360, 0.0, 1.0)) return false;
        double total = 0.0;
        for (int d = 0; d < 360; d++) total += vs.probdof[r][d];
        return std::fabs(total - 1.0) <= kcumulativeslack && cumulativerow(vs.cumdof[r], 360);
    });
    // All three blocks are read whole, 160 rows of 400: the degrees past 359
    // and the rows of chi a type does not have must be finite too. The
    // energy block is checked here, before the rotamer library replaces it.
    const int rows = Vostrim::numdofrow, cols = Vostrim::numdofcol;
    return ok && chienergies(vs.enedof) && finiterows(vs.probdof, rows, cols) &&
           finiterows(vs.enedof, rows, cols) && finiterows(vs.cumdof, rows, cols);
}

bool checkrotamerlib(const Vostrim& vs)
{
    if (!vs.pairpot || !vs.sgic || !vs.dofpair) return false;
    // Block 1: pair potential of the atom types 1..158 (0 and 159 are unused).
    bool nonzero = false;
    for (int a = 1; a <= 158; a++)
        for (int b = 1; b <= 158; b++) {
            if (!rowin(vs.pairpot[a][b], Vostrim::numbin, -kenergybound, kenergybound)) return false;
            nonzero = nonzero || anynonzero(vs.pairpot[a][b], Vostrim::numbin);
        }
    if (!nonzero) return false;

    // Block 2: centroid distance, angle and torsion (tables 3..5 are carried
    // and read by nothing, so they need only be finite).
    const int usedsgic = 3;
    const double sgiclo[usedsgic] = {0.0, 0.0, -2 * kpi}, sgichi[usedsgic] = {kmaxcentroid, kpi, 2 * kpi};
    nonzero = false;
    for (int t = 0; t < Vostrim::numsgic; t++)
        for (int aa = 0; aa < 20; aa++)
            for (int p = 0; p < Vostrim::numlibbin; p++) {
                const double* row = vs.sgic[t][aa][p];
                if (t >= usedsgic) {
                    if (!finiterow(row, Vostrim::numlibbin)) return false;
                    continue;
                }
                if (!rowin(row, Vostrim::numlibbin, sgiclo[t], sgichi[t])) return false;
                if (t == 0) nonzero = nonzero || anynonzero(row, Vostrim::numlibbin);
            }
    if (!nonzero) return false;

    // Block 3: squared contact distances; the engine reads every row for its
    // reach.
    nonzero = false;
    for (int a = 0; a < Vostrim::numtype; a++) {
        if (!rowin(vs.pairdist[a], Vostrim::numtype, 0.0, kmaxcontact2)) return false;
        nonzero = nonzero || anynonzero(vs.pairdist[a], Vostrim::numtype);
    }
    if (!nonzero) return false;

    // Block 4: joint energies of consecutive chi (no table for ARG's chi 4
    // and 5), 36 x 36 bins.
    nonzero = false;
    for (int aa = 0; aa < 20; aa++)
        for (int k = 1; k < numdof[aa][0]; k++) {
            if (k == 4) continue;
            float** t = vs.dofpair[aa * 8 + k];
            for (int x = 0; x < Vostrim::numpairbin; x++) {
                if (!rowin(t[x], Vostrim::numpairbin, -kenergybound, kenergybound)) return false;
                nonzero = nonzero || anynonzero(t[x], Vostrim::numpairbin);
            }
        }
    if (!nonzero) return false;

    // Block 5: energies per degree of the chi; the rest of its 160 rows of
    // 400 is read too and must be finite.
    if (!chienergies(vs.enedof) || !finiterows(vs.enedof, Vostrim::numdofrow, Vostrim::numdofcol))
        return false;

    // Block 6: the library records of every type with rotamers, cell by cell.
    for (int aa = 0; aa < 20; aa++) {
        if (aa == 0 || aa == 5 || numaa[aa] <= 0) continue;
        const int chis = numdof[aa][0];
        for (int p = 0; p < Vostrim::numlibbin; p++)
            for (int q = 0; q < Vostrim::numlibbin; q++) {
                const ttdoflist* cell = vs.rotlib[aa][p][q];
                if (!cell) return false;
                double last = 0.0;
                for (int r = 0; r < numaa[aa]; r++) {
                    const ttdoflist& t = cell[r];
                    if (!rowin(t.dof, chis, -kmaxtorsiondeg, kmaxtorsiondeg) ||
                        !rowin(t.ssprob, 3, 0.0, 1.0) || !rowin(&t.solve, 1, 0.0, 1.0) ||
                        !rowin(&t.probsc, 1, -kenergybound, kenergybound) ||
                        !rowin(&t.enesc, 1, -kenergybound, kenergybound) || !(t.cumprob >= last) ||
                        !finiterecord(t))
                        return false;
                    last = t.cumprob;
                }
                if (!(std::fabs(last - 1.0) <= kcumulativeslack)) return false;
            }
    }
    return true;
}
