// Readers of the secondary-structure predictor outputs. The first input byte
// selects the reader (and its flag or key); the rest is the file.
#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // Modulo 32 maps every first byte onto cases 0 to 31; only 31 falls to the default, the plain
    // ss2 reader.
    const int sel = data[0] % 32;
    // The reader sees the bytes after the selector; with a one-byte input the file is empty.
    std::string p = fuzzinput::write(data + 1, size - 1);
    if (p.empty()) return 0;
    const char* f = p.c_str();
    ParseSeq ps;
    switch (sel) {
    case 0: ps.loadss2sable(f); break;
    case 1: ps.loadss2jufo(f); break;
    case 2: ps.loadss2preda(f); break;
    case 3: ps.loadss2simpa96(f); break;
    case 4: ps.loadss2dsc(f); break;
    case 5: ps.loadss2netsurfp(f); break;
    case 6: ps.loadss2esspred(f); break;
    case 7: ps.loadss2predator(f); break;
    // Flags 0, 1 and 2 of loadss2cdmfdmgorv each get a case, as do keys 0 to 5 of loadss2jpred3,
    // spread over cases 19, 20 and 27 to 30.
    case 8: ps.loadss2cdmfdmgorv(f, 0); break;
    case 9: ps.loadss2cdmfdmgorv(f, 1); break;
    case 10: ps.loadss2cdmfdmgorv(f, 2); break;
    case 11: ps.loadss23(f); break;
    case 12: ps.loadss2profapssp2(f, false); break;
    case 13: ps.loadss2profapssp2(f, true); break;
    case 14: ps.loadss2gorv(f); break;
    case 15: ps.loadss2yasspp(f); break;
    case 16: ps.loadss2porter(f); break;
    case 17: ps.loadss2ucisspro4(f, false); break;
    case 18: ps.loadss2ucisspro4(f, true); break;
    case 19: ps.loadss2jpred3(f, 0); break;
    case 20: ps.loadss2jpred3(f, 3); break;
    case 21: ps.loadss2gor4(f); break;
    case 22: ps.loadhoriz(f); break;
    case 23: ps.loadss2phd(f); break;
    case 24: ps.loadss2predpro(f); break;
    case 25: ps.loadss2cfssp(f, false); break;
    case 26: ps.loadss2cfssp(f, true); break;
    case 27: ps.loadss2jpred3(f, 1); break;
    case 28: ps.loadss2jpred3(f, 2); break;
    case 29: ps.loadss2jpred3(f, 4); break;
    case 30: ps.loadss2jpred3(f, 5); break;
    default: ps.loadss2(f); break;
    }
    // genesse and ss2ratio run after every reader, also after one that rejected the file, on
    // whatever prediction the object then holds.
    ps.genesse();
    ps.ss2ratio();
    return 0;
}
