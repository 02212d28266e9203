// Hydrogen-bond lists on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    // An empty path means the input could not be written, so the input is skipped.
    if (path.empty()) return 0;
    {
        // The braces end the object's life before the return.
        ParseSeq ps;
        ps.loadhb(path.c_str());
    }
    return 0;
}
