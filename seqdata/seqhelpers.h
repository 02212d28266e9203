#pragma once
// Helpers shared by the profile and alignment-hit code of ParseSeq: installing
// fresh profile rows, freeing the hit list, and the size checks that keep a
// count read from a file from allocating more than the file can hold.

#include <cstdio>
#include <string>

#include "core/fileio.h"

class ParseSeq;
struct hitinfo;

// Replaces ps.prof by n value-initialised rows; profnum = profcap = n.
void newprof(ParseSeq& ps, int n);
// Replaces ps.blapdf by n value-initialised rows; blapdfnum = n.
void newblapdf(ParseSeq& ps, int n);
// Frees every hit's strings and the list; numhit = 0, no query hit.
void freehits(ParseSeq& ps);
// Installs hits[0..n-1] as ps.hitlist (copied into an array of exactly n;
// none when n is 0). The hits' strings move with them.
void installhits(ParseSeq& ps, const hitinfo* hits, int n);
// A new string of n characters taken from src (padded with `pad` past the
// end of src) and a terminating NUL.
char* newstr(const std::string& src, int n, char pad);
// Opens path with mode; when that fails prints "<what> <path>" and returns
// an empty handle.
fileptr openreport(const char* path, const char* mode, const char* what);
// False, with a line naming the kind of file, when the caller's row array is
// missing or n is negative.
bool rowsgiven(const void* rows, int n, const char* kind, const char* path);
// Size of an open file in bytes (-1 when unknown); the position is kept.
long long filebytes(FILE* fp);
// Checks a row count read from `path`: negative, or more rows of `rowbytes`
// bytes than the file holds, prints one line and returns false.
bool countfits(long long count, long long rowbytes, FILE* fp, const char* path);
// sscanf-style "%d" / "%f" of the text from 0-based column `col` of line
// (leading blanks skipped); false when the column is past the end of the line
// or no number is there.
bool intat(const std::string& line, int col, int& v);
bool floatat(const std::string& line, int col, float& v);
// Character at column col, 0 past the end of the line.
inline char colchar(const std::string& line, int col)
{
    return col >= 0 && (size_t)col < line.size() ? line[(size_t)col] : '\0';
}
// One-letter code as written to a file: 'X' for a NUL letter.
inline char letterout(char c) { return c ? c : 'X'; }

// Residue type of an aligned letter: its aad1 index, 5 (glycine) above 19.
int residuetype(char c);
// True for the letters 'A'..'Z' that advance the residue index of a column.
inline bool upperletter(char c) { return c >= 'A' && c <= 'Z'; }
