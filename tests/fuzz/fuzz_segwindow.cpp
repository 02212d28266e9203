// Template window scores on arbitrary profile and ss2 files: the bytes are
// the query's and the template's .freq and .ss2 files at once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "chain/ParseSeq.h"

namespace {

// Writes size bytes to path; false only when the file cannot be opened.
bool writefile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input gets its own directory, removed at the end, because the four files have fixed
    // names.
    char tmpl[] = "/tmp/fuzz_segwindow_XXXXXX";
    if (!mkdtemp(tmpl)) return 0;
    std::string dir = tmpl;
    const char* names[] = {"q.freq", "q.ss2", "t.freq", "t.ss2"};
    // The same bytes serve as all four files, so the query's and the template's profile and ss2
    // files are identical.
    for (const char* f : names) writefile(dir + "/" + f, data, size);
    {
        ParseSeq ps;
        ps.numlist = 1;
        ps.pdblist = new pdbentry[1]();
        std::string t = dir + "/t";
        std::strncpy(ps.pdblist[0].name, "t", 7);
        char old[4096];
        // Moving into dir lets the bare names q and t resolve to the files written there; the old
        // directory is restored afterwards.
        if (getcwd(old, sizeof old) && chdir(dir.c_str()) == 0) {
            // Each numseg value, zero included, is run with both modes 0 and 2 of calcsegdist.
            for (int numseg : {0, 3, 40}) {
                ps.numseg = numseg;
                ps.calcsegdist(0, "q");
                ps.calcsegdist(2, "q");
            }
            if (chdir(old) != 0) return 0;
        }
    }
    // Removes the four files, then the directory; rmdir fails if anything else was left in it.
    for (const char* f : names) std::remove((dir + "/" + f).c_str());
    rmdir(dir.c_str());
    return 0;
}
