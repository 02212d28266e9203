// Decoy assembly from window files on arbitrary bytes: the input is the file
// of window 0 of a 9-residue query, read from a scratch working directory
// (the target changes the working directory: give corpus paths in full).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"
#include "core/Random.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/fuzz_fragwindow_XXXXXX";
        if (!mkdtemp(tmpl)) return 0;
        dir = tmpl;
        if (chdir(dir.c_str()) != 0) return 0;
        mkdir("1F5TA", 0755);
    }
    FILE* fp = std::fopen("1F5TA/1F5Tseqfra0.topse", "wb");
    if (!fp) return 0;
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    SelectStream(1);
    PutSeed(12345);
    ParseSeq ps;
    ps.seqnum = 9;
    ps.genedecoy();
    return 0;
}
