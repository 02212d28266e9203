#pragma once
// Plain records of the numerics library.

// A vector or point in double precision (angstroms for coordinates).
// Passed and returned by value by the BasicFunc vector routines.
struct point3d {
    double x;
    double y;
    double z;
};

// A point in single precision (angstroms); arrays of it are the two
// structures that BasicFunc::tmscore compares position by position.
struct point3s {
    float x;
    float y;
    float z;
};
