// Knowledge-base loader loadramaduke on arbitrary bytes: the loader reads the
// four files "rama500-%d.data" of a directory; each gets the same input.
#include "fuzzinput.h"
#include "engine/Quendral.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const char* name : {"rama500-1.data", "rama500-2.data", "rama500-3.data",
                             "rama500-4.data"})
        if (fuzzinput::write(data, size, name).empty()) return 0;
    Quendral obj;
    obj.loadramaduke(fuzzinput::dir().c_str());
    return 0;
}
