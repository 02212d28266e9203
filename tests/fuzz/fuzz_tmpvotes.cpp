// Template votes and template decoys on arbitrary fragment files: the bytes
// become every window and span file the calls read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "chain/ParseSeq.h"

namespace {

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
    // A new directory per input, because the calls read fixed file names under 1F5TA relative to
    // the working directory.
    char tmpl[] = "/tmp/fuzz_tmpvotes_XXXXXX";
    if (!mkdtemp(tmpl)) return 0;
    std::string dir = tmpl;
    char old[4096];
    // The starting directory is kept so the process can return there before removing dir.
    if (!getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) return 0;
    mkdir("1F5TA", 0755);
    const int n = 12;
    // With n = 12 and windows of 9, p runs from 0 to 3, giving window files 0 to 3, the same four
    // removed at the end.
    for (int p = 0; p + 9 <= n; p++)
        writefile("1F5TA/1F5Tseqfra" + std::to_string(p) + ".topse", data, size);
    // Two span files, 0_7 and 4_8, complete the six files listed in cmd below.
    writefile("1F5TA/1F5Tseqfra0_7.topse", data, size);
    writefile("1F5TA/1F5Tseqfra4_8.topse", data, size);
    {
        ParseSeq ps;
        ps.numlist = 3;
        ps.pdblist = new pdbentry[3]();
        std::strcpy(ps.pdblist[0].name, "1abcA");
        std::strcpy(ps.pdblist[1].name, "REALA");
        std::strcpy(ps.pdblist[2].name, "TMPLA");
        ps.numsse = 3;
        ps.sselist = new sseseg[3]();
        // Three segments cover residues 0 to 11 without a gap, matching seqnum = n = 12.
        int seg[3][2] = {{0, 3}, {4, 6}, {7, 11}};
        for (int k = 0; k < 3; k++) {
            ps.sselist[k].start = seg[k][0];
            ps.sselist[k].end = seg[k][1];
        }
        ps.seqnum = n;
        // Each decoy pass follows its vote pass on the same object; indices 0 to 2 match the three
        // pdblist entries.
        ps.calctmppdb("1F5TA/1F5T", n);
        for (int t = 0; t < 3; t++) ps.genetmpdecoy(t);
        ps.calctmppdb2("1F5TA/1F5T");
        for (int t = 0; t < 3; t++) ps.genetmpdecoy2(t);
    }
    std::string cmd[] = {"1F5TA/1F5Tseqfra0.topse", "1F5TA/1F5Tseqfra1.topse",
                         "1F5TA/1F5Tseqfra2.topse", "1F5TA/1F5Tseqfra3.topse",
                         "1F5TA/1F5Tseqfra0_7.topse", "1F5TA/1F5Tseqfra4_8.topse"};
    // Only the six files written above are removed, so rmdir of 1F5TA fails if the calls left
    // anything else there.
    for (const std::string& f : cmd) std::remove(f.c_str());
    rmdir("1F5TA");
    if (chdir(old) != 0) return 0;
    rmdir(dir.c_str());
    return 0;
}
