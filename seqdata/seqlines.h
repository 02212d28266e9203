#pragma once
// Line access shared by the sequence-side readers. A file is read once into
// its lines; a reader then walks the lines and parses each at its fixed
// columns. A column past the end of a line is absent (nothing is parsed
// there), never a byte of an earlier line.

#include <cstdarg>
#include <string>
#include <vector>

// Every line of a text file without its end-of-line characters, each cut to
// at most maxlen characters (the rest of an over-long line is skipped, not
// read as a further line). False when the file cannot be opened.
bool readtextlines(const char* path, int maxlen, std::vector<std::string>& lines);

// sscanf on the line from 0-based column col; the number of fields
// converted, or -1 when col lies at or past the end of the line.
int scanat(const std::string& line, int col, const char* fmt, ...)
    __attribute__((format(scanf, 3, 4)));

// Line k of a file's lines; an empty line past the end.
const std::string& lineof(const std::vector<std::string>& lines, size_t k);

// Character at 0-based column col, '\0' past the end of the line.
char charat(const std::string& line, int col);

// The whitespace-delimited word that starts at or after column col (as "%s"
// reads it); empty when there is none.
std::string wordat(const std::string& line, int col);

// Length of a line as a line-buffer reader counts it: its characters plus
// the line feed (counted whether or not the file's last line has one).
int fedlength(const std::string& line);

// Copies src into a field of `room` bytes (NUL included). A longer word is
// cut to room - 1 characters with one message naming what and the word.
void copyname(char* dst, int room, const std::string& src, const char* what);

// True when a name read from a list may be used as an output file name: it
// stays in the working directory (no '/', no leading '.', not empty).
bool localname(const std::string& name);
