// Contact lists, as a list and into a 12 x 12 pair table, on arbitrary bytes.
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
        ps.loadcont(path.c_str());
        ps.loadcont(path.c_str(), 12, 0, 11);
    }
    return 0;
}
