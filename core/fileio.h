#pragma once
// Shared file helpers: every loader reads through these so that no line is read
// past its end, a short binary file is reported, and fixed columns of a short
// line read as blanks.
//
// Binary files of the knowledge base are little-endian with fixed-width fields;
// this build writes and reads them in the machine's own order, so it only runs
// on little-endian machines.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "binary knowledge-base files are little-endian");

// Closes the FILE when it goes out of scope.
struct fileclose {
    void operator()(FILE* fp) const { if (fp) std::fclose(fp); }
};
using fileptr = std::unique_ptr<FILE, fileclose>;

// fopen wrapped in a fileptr (null when the file cannot be opened).
fileptr openfile(const std::string& path, const char* mode);

// True when path names something that is no regular file, links followed:
// a directory, a pipe, a socket or a device, which a reader would fail on,
// block on or read for ever. False for a regular file and for no file.
bool notregular(const std::string& path);

// Reads one whole line of any length into `line`, without its end-of-line
// characters ("\n", "\r\n"). Returns false at end of file when nothing was read.
bool readline(FILE* fp, std::string& line);

// Bounded form: keeps at most size-1 characters of the line in buf (always
// NUL-terminated, end-of-line removed) and skips the rest of that line.
// Returns false at end of file when nothing was read.
bool readline(FILE* fp, char* buf, int size);

// Reads exactly `bytes` bytes; a short read prints "short file <path>" and
// returns false.
bool readexact(FILE* fp, void* dst, size_t bytes, const char* path);

// Writes exactly `bytes` bytes; a failed write prints "write error <path>" and
// returns false.
bool writeexact(FILE* fp, const void* src, size_t bytes, const char* path);

// Fixed-column field: `len` characters from 0-based column `start`, padded with
// blanks where the line is shorter.
std::string field(const std::string& line, int start, int len);

// Field with leading and trailing blanks removed.
std::string fieldtrim(const std::string& line, int start, int len);

// Numeric fields: the value parsed from the trimmed field; `ok` (when given)
// is false and the default returned when the field is blank or not a number.
int fieldint(const std::string& line, int start, int len, int def = 0, bool* ok = nullptr);
double fielddouble(const std::string& line, int start, int len, double def = 0.0,
                   bool* ok = nullptr);

// PDB-style columns, 1-based and inclusive (col1..col2): the leading number
// of the field, read as far as it goes as scanf would (0 when blank or past
// the end of the line).
int colint(const std::string& line, int col1, int col2);
double colreal(const std::string& line, int col1, int col2);

// dir + "/" + name, without doubling a slash already at the end of dir.
std::string joinpath(const std::string& dir, const std::string& name);
