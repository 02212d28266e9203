// Readers of solvent accessibility, exposure, torsion and turn predictions.
// The first input byte selects the reader, the second gives a residue count
// for the readers into a caller's array; the rest is the file.
#include <vector>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int sel = data[0] % 22, n = data[1];
    std::string p = fuzzinput::write(data + 2, size - 2);
    if (p.empty()) return 0;
    const char* f = p.c_str();
    ParseSeq ps;
    std::vector<double> out(n + 1);
    switch (sel) {
    case 0: ps.loadsas(f); break;
    case 1: ps.loadsas2(f); break;
    case 2: ps.loadsas3(f); break;
    case 3: ps.loadsas4(f); break;
    case 4: ps.loadsas2(f, out.data(), n); break;
    case 5: ps.loadsas3(f, out.data(), n); break;
    case 6: ps.loadsas3b(f); break;
    case 7: ps.loadsas3b(f, out.data(), n); break;
    case 8: ps.loadexp(f); break;
    case 9: ps.loadexp2(f); break;
    case 10: ps.loadsolseq(f); ps.scalpredsolve("ACDEFGHIKLMNPQRSTVWYXBZ"); break;
    case 11: ps.loadphi(f); break;
    case 12: ps.loadpsi(f); break;
    case 13: ps.loadphi(f, out.data(), n); break;
    case 14: ps.loadpsi(f, out.data(), n); break;
    case 15: ps.loadspx(f); break;
    case 16: ps.loadturn(f, false); break;
    case 17: ps.loadturn(f, true); break;
    case 18: ps.loadturnp(f); break;
    case 19: ps.loadhoriz(f); ps.horiz2dat("/dev/null"); break;
    case 20: ps.loadss23(f); break;
    default: ps.loadsolseq(f); break;
    }
    return 0;
}
