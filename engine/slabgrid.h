#pragma once
// slabgrid: candidate neighbours of points (residue CAs) within a reach, as
// bit sets. Along each axis the points are binned in slabs; the points whose
// slabs lie within k slabs of a point's own along all three axes (a box a
// little larger than the reach on every side) are its candidates. A caller
// tests each candidate exactly; no pair within the reach is ever left out.
//
// The sets come out in increasing point order, so a caller that must visit
// pairs in index order takes the bits lowest first. Buffers grow to the
// largest size used and are kept, so steady use allocates nothing.

#include <cstdint>
#include <vector>

class slabgrid {
public:
    // Bins points 0..n-1 for pairs closer than reach (angstroms, > 0).
    // A point with a coordinate that is not finite is a candidate of every
    // point, and every point is one of its candidates.
    void build(const double* x, const double* y, const double* z, int n, double reach);
    // 64-bit words of one set.
    int words() const { return nwords; }
    // Writes the candidate set of point i (itself included) into out[0..words()-1].
    void candidates(int i, uint64_t* out) const;

private:
    int npoints = 0;
    int nwords = 0;
    int nslab[3] = {0, 0, 0};
    std::vector<int> slabof[3];        // slab of each point along each axis, -1 when not finite
    std::vector<uint64_t> window[3];   // per axis and slab: points within k slabs (nslab x nwords)
    std::vector<uint64_t> scratch;     // prefix and suffix runs of the window pass
    std::vector<uint64_t> wild;        // points that are not finite
};
