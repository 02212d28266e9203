// Knowledge-base loader loadphipsiprob on arbitrary bytes.
#include "fuzzinput.h"
#include "chain/ParseSeq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes go to the shared scratch file; an empty path skips this input.
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    ParseSeq obj;
    obj.loadphipsiprob(path.c_str());
    return 0;
}
