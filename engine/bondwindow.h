#pragma once
// Pieces of the bond-length and bond-angle terms shared by the main-chain and
// full-atom forms: the table row of a residue type, the flat-bottom
// violation test and the CA-CA window across a cis peptide.

// CA(i-1)-CA(i) window across a cis peptide: 2.94 A (the mean of cis
// peptides in real structures) +- the tolerance of the trans row.
constexpr double cacacislo = 2.628;
constexpr double cacacishi = 3.252;

// Row of a residue type within a group of three (general, GLY, PRO).
inline int typerow(int aaind, int general, int gly, int pro)
{
    if (aaind == 5) return gly;
    if (aaind == 12) return pro;
    return general;
}

// Flat bottom, linear outside; a bound itself and a NaN do not violate.
inline bool violates(double x, double lo, double hi, double* dev)
{
    if (x < lo) {
        *dev = lo - x;
        return true;
    }
    if (x > hi) {
        *dev = x - hi;
        return true;
    }
    *dev = 0.0;
    return false;
}
