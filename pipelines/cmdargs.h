#pragma once
// Numeric arguments of the two command lines. A text is a number when it is
// read whole as one, blanks before and after allowed: "12abc", "abc" and ""
// are not numbers (taken as their leading number or 0, they would run with a
// value the user never gave).

// Base 10, clamped to the int range. False when text is no whole number.
bool argint(const char* text, int* value);

// As strtod reads it; false when text is no whole number or not finite.
bool argreal(const char* text, double* value);
