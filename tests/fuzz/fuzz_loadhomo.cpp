// Homolog exclusion lists on arbitrary bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"

namespace {

// Writes the input to a temporary file; its path, or "" on failure.
std::string writeinput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/fuzz_loadhomo_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    FILE* fp = fdopen(fd, "wb");
    if (!fp) return "";
    if (size) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = writeinput(data, size);
    if (path.empty()) return 0;
    {
        ParseSeq ps;
        ps.loadhomo(path.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
