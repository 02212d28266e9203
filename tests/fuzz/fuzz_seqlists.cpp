// Readers of sequence files and chain lists. The first input byte selects
// the reader; the rest is the file. (writefasta and the list utilities write
// files named by the list and are left to the unit tests.)
#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int sel = data[0] % 13;
    std::string p = fuzzinput::write(data + 1, size - 1);
    if (p.empty()) return 0;
    const char* f = p.c_str();
    ParseSeq ps;
    int comm[16];
    switch (sel) {
    case 0: ps.loadpdbselect(f); break;
    case 1: ps.loadPISCES(f); break;
    case 2: ps.loadlist(f); break;
    case 3: ps.readpdblist(f); break;
    case 4: ps.readpdblist2(f); break;
    case 5: ps.readpdblist3(f); break;
    case 6: ps.readpdbchainlist(f); break;
    case 7: ps.readpdbchainlist2(f); break;
    case 8: ps.readpdbchainlist3(f); break;
    case 9: ps.readpdbchainlist22(f); break;
    case 10: ps.readbiolist(f); break;
    case 11: ps.loadlinecomm(f, comm, 16); break;
    default: ps.loadsse(f); break;
    }
    return 0;
}
