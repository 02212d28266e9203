/*
 * Replaces ParseSeq's profile, BLAST profile and hit arrays, each time releasing the old array
 * before installing the new one. Alongside are small column readers and size checks that let a
 * reader refuse a count before allocating rows for it.
 */
#include "seqdata/seqhelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"

fileptr openreport(const char* path, const char* mode, const char* what)
{
    fileptr fp = openfile(path, mode);
    if (!fp) std::printf("%s %s\n", what, path);
    return fp;
}

bool rowsgiven(const void* rows, int n, const char* kind, const char* path)
{
    if (rows && n >= 0) return true;
    std::printf("no rows given for %s file %s\n", kind, path);
    return false;
}

void newprof(ParseSeq& ps, int n)
{
    delete[] ps.prof;
    ps.prof = nullptr;
    ps.profnum = 0;
    ps.profcap = 0;
    if (n < 0) n = 0;
    // At least one row is allocated even for n = 0, so prof is never null after this call while
    // profnum stays 0.
    ps.prof = new spdf[(size_t)(n > 0 ? n : 1)]();
    ps.profnum = n;
    ps.profcap = n;
}

void newblapdf(ParseSeq& ps, int n)
{
    delete[] ps.blapdf;
    ps.blapdf = nullptr;
    ps.blapdfnum = 0;
    if (n < 0) n = 0;
    ps.blapdf = new blastpdf[(size_t)(n > 0 ? n : 1)]();
    ps.blapdfnum = n;
}

void freehits(ParseSeq& ps)
{
    if (ps.hitlist) {
        for (int i = 0; i < ps.numhit; i++) {
            delete[] ps.hitlist[i].qali;
            delete[] ps.hitlist[i].mali;
            delete[] ps.hitlist[i].sali;
        }
        delete[] ps.hitlist;
    }
    ps.hitlist = nullptr;
    ps.numhit = 0;
    // -1 marks that no hit is the query.
    ps.queryhit = -1;
}

void installhits(ParseSeq& ps, const hitinfo* hits, int n)
{
    // freehits runs first, so hits must not point into the current ps.hitlist.
    freehits(ps);
    if (n <= 0) return;
    ps.hitlist = new hitinfo[(size_t)n]();
    std::memcpy(ps.hitlist, hits, sizeof(hitinfo) * (size_t)n);
    ps.numhit = n;
}

char* newstr(const std::string& src, int n, char pad)
{
    if (n < 0) n = 0;
    char* s = new char[(size_t)n + 1]();
    for (int i = 0; i < n; i++) s[i] = (size_t)i < src.size() ? src[(size_t)i] : pad;
    s[n] = '\0';
    return s;
}

long long filebytes(FILE* fp)
{
    long pos = std::ftell(fp);
    if (pos < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(fp);
    // The original position is restored, so a caller can measure the file in the middle of reading
    // it.
    std::fseek(fp, pos, SEEK_SET);
    return end;
}

bool countfits(long long count, long long rowbytes, FILE* fp, const char* path)
{
    if (count < 0) {
        std::printf("negative count %lld in %s\n", count, path);
        return false;
    }
    long long size = filebytes(fp);
    // For example, count 1000 with 40-byte rows in a 20000-byte file exceeds 500 and is refused.
    // An unknown size of -1 always passes.
    if (size >= 0 && rowbytes > 0 && count > size / rowbytes) {
        std::printf("count %lld too large for file %s\n", count, path);
        return false;
    }
    return true;
}

bool intat(const std::string& line, int col, int& v)
{
    if (col < 0 || (size_t)col >= line.size()) return false;
    return std::sscanf(line.c_str() + col, "%d", &v) == 1;
}

bool floatat(const std::string& line, int col, float& v)
{
    if (col < 0 || (size_t)col >= line.size()) return false;
    return std::sscanf(line.c_str() + col, "%f", &v) == 1;
}

int residuetype(char c)
{
    BasicFunc bf;
    int t = bf.aminoid(c);
    // Negative results from aminoid pass through unchanged.
    return t > 19 ? 5 : t;
}
