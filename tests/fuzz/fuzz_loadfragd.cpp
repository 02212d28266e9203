// Fragment library files (lengths 3 and 9, 2 fragments per window) on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    {
        ParseSeq ps;
        ps.loadfragd(12, 3, 2, path.c_str());
        ps.loadfragd(12, 9, 2, path.c_str());
        ps.loadfragb(12, 3, path.c_str());
    }
    return 0;
}
