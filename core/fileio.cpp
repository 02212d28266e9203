/*
 * Small file helpers for the readers: opening a path into a fileptr, reading lines with the
 * newline and one trailing carriage return removed, fixed-width reads and writes that record a
 * failure note, slicing fixed-column text records into padded, trimmed or parsed fields, and
 * joining a directory and a file name.
 */
#include "core/fileio.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/failnote.h"

fileptr openfile(const std::string& path, const char* mode)
{
    return fileptr(std::fopen(path.c_str(), mode));
}

// A path stat cannot see gives false, so only an existing non-regular entry such as a directory is
// reported.
bool notregular(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Returns true when any byte was read, so an empty line counts, and false only at end of file with
// nothing read.
bool readline(FILE* fp, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool readline(FILE* fp, char* buf, int size)
{
    if (size <= 0) return false;
    int n = 0;
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Bytes past size - 1 are dropped but still consumed up to the newline, so the next call
        // starts on the next line.
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    if (n > 0 && buf[n - 1] == '\r') --n;
    buf[n] = '\0';
    return any;
}

bool readexact(FILE* fp, void* dst, size_t bytes, const char* path)
{
    if (bytes == 0) return true;
    if (std::fread(dst, 1, bytes, fp) != bytes) {
        failnote("short file %s\n", path);
        return false;
    }
    return true;
}

bool writeexact(FILE* fp, const void* src, size_t bytes, const char* path)
{
    if (bytes == 0) return true;
    if (std::fwrite(src, 1, bytes, fp) != bytes) {
        failnote("write error %s\n", path);
        return false;
    }
    return true;
}

std::string field(const std::string& line, int start, int len)
{
    // Positions outside the line, before it or past its end, come back as spaces: field("ATOM", 2,
    // 4) gives "OM  ".
    std::string out(static_cast<size_t>(len > 0 ? len : 0), ' ');
    for (int i = 0; i < len; ++i) {
        size_t pos = static_cast<size_t>(start + i);
        if (start + i >= 0 && pos < line.size()) out[i] = line[pos];
    }
    return out;
}

std::string fieldtrim(const std::string& line, int start, int len)
{
    std::string f = field(line, start, len);
    size_t b = f.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = f.find_last_not_of(" \t");
    return f.substr(b, e - b + 1);
}

int fieldint(const std::string& line, int start, int len, int def, bool* ok)
{
    std::string f = fieldtrim(line, start, len);
    char* end = nullptr;
    errno = 0;
    long v = f.empty() ? 0 : std::strtol(f.c_str(), &end, 10);
    // The whole trimmed field must parse: " 12a" yields def with *ok false, as does an empty
    // field.
    bool good = !f.empty() && end && *end == '\0' && errno == 0 && v >= INT32_MIN &&
                v <= INT32_MAX;
    if (ok) *ok = good;
    return good ? static_cast<int>(v) : def;
}

double fielddouble(const std::string& line, int start, int len, double def, bool* ok)
{
    std::string f = fieldtrim(line, start, len);
    char* end = nullptr;
    double v = f.empty() ? 0.0 : std::strtod(f.c_str(), &end);
    bool good = !f.empty() && end && *end == '\0';
    if (ok) *ok = good;
    return good ? v : def;
}

int colint(const std::string& line, int col1, int col2)
{
    // Columns are 1-based and inclusive: colint(line, 23, 26) reads indices 22 to 25; unparsable
    // text gives 0.
    std::string f = field(line, col1 - 1, col2 - col1 + 1);
    return static_cast<int>(std::strtol(f.c_str(), nullptr, 10));
}

double colreal(const std::string& line, int col1, int col2)
{
    std::string f = field(line, col1 - 1, col2 - col1 + 1);
    return std::strtod(f.c_str(), nullptr);
}

std::string joinpath(const std::string& dir, const std::string& name)
{
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}
