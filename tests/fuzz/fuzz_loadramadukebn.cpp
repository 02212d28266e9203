// Knowledge-base loader loadramadukebn on arbitrary bytes.
#include "fuzzinput.h"
#include "engine/Quendral.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    // A new object for each input, so every load starts from a freshly constructed one.
    Quendral obj;
    obj.loadramadukebn(path.c_str());
    return 0;
}
