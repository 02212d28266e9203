#pragma once
// Comparison shared by the side-chain packing searches.

#include <cmath>

// True when score s replaces the best so far: the first candidate always,
// a later one only when strictly lower; NaN is worse than any number.
inline bool beats(double s, double best, bool have)
{
    if (!have) return true;
    if (std::isnan(s)) return false;
    return std::isnan(best) || s < best;
}
