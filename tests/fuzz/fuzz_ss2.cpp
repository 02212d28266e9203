// ss2 readers and the operations on a loaded prediction. The first input
// byte selects the reader, the second gives a residue count; the rest is
// the file.
#include <vector>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int sel = data[0] % 6, n = data[1];
    std::string path = fuzzinput::write(data + 2, size - 2);
    if (path.empty()) return 0;
    ParseSeq ps;
    ps.seqnum = n / 2;
    std::vector<ssef> out(n + 1);
    switch (sel) {
    case 0: ps.loadss2(path.c_str()); break;
    case 1: ps.loadss22(path.c_str()); break;
    case 2: ps.loadss2(n, path.c_str()); break;
    case 3: ps.loadss22(path.c_str(), out.data(), n); break;
    case 4: ps.genesse(n, path.c_str()); break;
    case 5: ps.genesse2(n, path.c_str()); break;
    }
    ps.modifyss2();
    ps.normpss2();
    ps.genesse();
    int head, tail, s, e;
    ps.getheadtail(n, &head, &tail);
    ps.getlongestH(&s, &e);
    return 0;
}
