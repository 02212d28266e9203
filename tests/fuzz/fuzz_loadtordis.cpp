// Knowledge-base loader loadtordis on arbitrary bytes.
#include "fuzzinput.h"
#include "structure/MCSimulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    // A new object for each input, so every load starts from a freshly constructed one.
    MCSimulation obj;
    obj.loadtordis(path.c_str());
    return 0;
}
