// Sequence-side reader loadblapro (blapro profile) on arbitrary bytes.
#include "fuzzinput.h"
#include "chain/ParseSeq.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string home = [] {
        char buf[4096];
        return std::string(getcwd(buf, sizeof buf) ? buf : ".");
    }();
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    // The reader also writes cc.pro into the working directory: keep it in
    // the scratch directory and go back afterwards.
    if (chdir(fuzzinput::dir().c_str()) != 0) return 0;
    ParseSeq obj;
    obj.loadblapro(path.c_str());
    unlink("cc.pro");
    if (chdir(home.c_str()) != 0) return 0;
    return 0;
}
