#pragma once
// MCSimulation: the joint distribution of the backbone torsions phi and psi on
// a one-degree grid (knowledge-base file prob-phipsi-360.txt), made cumulative
// so that a torsion move draws a (phi, psi) cell with one uniform number; the
// class also carries the writer of main-chain models.
//
// Grid: row i holds phi in [i, i+1) degrees, column j psi in [j, j+1);
// cell k = 360 i + j of the cumulative table.

#include <memory>

class MCSimulation {
public:
    MCSimulation();
    virtual ~MCSimulation();
    MCSimulation(const MCSimulation&) = delete;
    MCSimulation& operator=(const MCSimulation&) = delete;

    // Cells of the grid and of the cumulative table.
    static constexpr int tordisrows = 360;
    static constexpr int tordiscells = 360 * 360;

    // Reads the 129600 lines of the distribution (one value per line, row
    // major) into tordis and the row-normalised tordisnorm. Returns 1 when
    // every line was read; 0 after a message when the file cannot be opened
    // ("no torsion distribution file %s"), is short or holds a line without a
    // number; the tables are then left as they were.
    int loadtordis(const char* path);

    // Builds tordislin, the running sums of tordis in row order with the last
    // entry 1.01, and prints "last value: %.8f". Does nothing without tordis.
    void lineartordis();

    // ---- main-chain writer ----
    // Writes residues chain[0..n-1] as one PDB model to path (mode 0 creates
    // or truncates the file, mode 1 appends): a MODEL line with modelno, n,
    // energy and the nterms values of terms (not for option 71), one ATOM line
    // per atom of the option, then "TER" (and "ENDMDL" but for option 71).
    // Options: 71, 8, 7, 61, 6, 5, 51, 4, 41 (N CA C O), 3, 1, 0 (CA).
    // Residue numbers 1..n, or resnum[k-1] in the second form. Returns 1 after
    // writing; 0 after one message when the file cannot be opened
    // ("cannot write file %s"), the option or mode is unknown, a coordinate or
    // number does not fit its columns (checked before the file is opened, so
    // nothing is written), or a write fails. point3f: chain/chainrecords.h.
    int writepdb(struct point3f* chain, int n, const char* path, int modelno, double energy,
                 double* terms, int nterms, int option, int mode);
    int writepdb(struct point3f* chain, int n, int* resnum, const char* path, int modelno,
                 double energy, double* terms, int nterms, int option, int mode);
    // ---- end main-chain writer ----

    double* tordis[360];      // raw table, rows of 360 values; null until loaded
    double* tordisnorm[360];  // each row divided by its sum (1/360 for an empty row)
    // Cumulative table of 129600 entries, lent to the engine. It is not
    // released with this object: it stays valid until the process ends.
    double* tordislin;

private:
    std::unique_ptr<double[]> tordisstore;      // rows of tordis, 360 x 360
    std::unique_ptr<double[]> tordisnormstore;  // rows of tordisnorm, 360 x 360
};
