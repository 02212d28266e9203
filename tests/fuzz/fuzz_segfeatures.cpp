// Feature-file readers of the segment searches on arbitrary bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fragments/segfeatures.h"

namespace {

// Writes the input to a temporary file; its path, or "" on failure.
std::string writeinput(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/fuzz_segfeatures_XXXXXX";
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
    std::vector<ssef> rows;
    std::vector<double> v;
    segfeatures::readss2(path, rows);
    if (segfeatures::readsolseq(path, v)) segfeatures::scalsolve(v, rows);
    segfeatures::readsas(path, v);
    segfeatures::readphi(path, v);
    segfeatures::readpsi(path, v);
    std::remove(path.c_str());
    return 0;
}
