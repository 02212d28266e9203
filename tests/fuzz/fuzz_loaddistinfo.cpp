// Restraint lists (every kind) on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

// A fresh object per input; the braces end its life before returning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    {
        ParseSeq ps;
        // Kinds 1 to 6 all read the same file through one object, so each later call follows
        // whatever the earlier ones left in it.
        for (int kind = 1; kind <= 6; kind++) ps.loaddistinfo(path.c_str(), kind);
    }
    return 0;
}
