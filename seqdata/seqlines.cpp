/*
 * Reads a text file into lines and gives column access into them: characters, words, sscanf fields
 * and text length. Each of these yields an empty, zero or -1 result past a line's end, so the
 * format readers can index columns without checking sizes first. Also included are a copy into a
 * fixed name field and a simple file-name check.
 */
#include "seqdata/seqlines.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/fileio.h"

bool readtextlines(const char* path, int maxlen, std::vector<std::string>& lines)
{
    lines.clear();
    // A null path is passed on as an empty string.
    fileptr fp = openfile(path ? path : "", "r");
    if (!fp) return false;
    std::vector<char> buf(maxlen + 1);
    while (readline(fp.get(), buf.data(), maxlen + 1)) lines.emplace_back(buf.data());
    return true;
}

int scanat(const std::string& line, int col, const char* fmt, ...)
{
    // Returns -1 for a column past the end; callers compare the result with the field count they
    // expect.
    if (col < 0 || col >= (int)line.size()) return -1;
    va_list ap;
    va_start(ap, fmt);
    int r = std::vsscanf(line.c_str() + col, fmt, ap);
    va_end(ap);
    return r;
}

const std::string& lineof(const std::vector<std::string>& lines, size_t k)
{
    // A static empty string lets a missing line be returned by reference.
    static const std::string none;
    return k < lines.size() ? lines[k] : none;
}

char charat(const std::string& line, int col)
{
    if (col < 0 || col >= (int)line.size()) return '\0';
    return line[col];
}

std::string wordat(const std::string& line, int col)
{
    if (col < 0) col = 0;
    size_t i = col;
    while (i < line.size() && std::isspace((unsigned char)line[i])) i++;
    size_t j = i;
    while (j < line.size() && !std::isspace((unsigned char)line[j]) && line[j] != '\0') j++;
    return i < line.size() ? line.substr(i, j - i) : std::string();
}

int fedlength(const std::string& line)
{
    // Counts up to the first NUL, plus one, so "abc" gives 4.
    return (int)std::strlen(line.c_str()) + 1;
}

void copyname(char* dst, int room, const std::string& src, const char* what)
{
    if (room <= 0) return;
    size_t n = src.size();
    if ((int)n > room - 1) {
        std::printf("%s %s cut to %d characters\n", what, src.c_str(), room - 1);
        n = room - 1;
    }
    std::memcpy(dst, src.data(), n);
    // The rest of dst is zeroed, so it is always terminated. For example, room 8 with a
    // 10-character name keeps 7 characters and prints one line.
    std::memset(dst + n, 0, room - n);
}

bool localname(const std::string& name)
{
    // Rejects an empty name, a leading '.' and any '/'.
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}
