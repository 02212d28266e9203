// Sequence-side reader loadblapro (blapro profile) on arbitrary bytes.
#include "fuzzinput.h"
#include "chain/ParseSeq.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty() || chdir(fuzzinput::dir().c_str()) != 0) return 0;
    ParseSeq obj;
    obj.loadblapro(path.c_str());  // also writes cc.pro into the working directory
    unlink("cc.pro");
    return 0;
}
