// Segment searches on an arbitrary segment database (and CA database); the
// query feature files are absent, so the query rows are zero-padded.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzzinput::write(data, size);
    if (path.empty()) return 0;
    {
        ParseSeq ps;
        // Chain lengths taken from the first bytes, so that the input decides
        // how much of the database each chain reads.
        ps.numlist = 3;
        ps.pdblist = new pdbentry[3]();
        for (int i = 0; i < 3; i++) {
            std::snprintf(ps.pdblist[i].name, sizeof ps.pdblist[i].name, "c%d", i);
            ps.pdblist[i].length = size > (size_t)i ? data[i] % 12 : 4;
        }
        const int n = 8, L = 3, K = 4, W = n - L + 1;
        std::vector<seginfo> recs((size_t)(W * K));
        std::vector<seginfo*> lists((size_t)W);
        for (int q = 0; q < W; q++) lists[(size_t)q] = recs.data() + q * K;
        const char* none = "/nonexistent/x";
        ps.calcsegdist12(lists.data(), n, "", none, none, none, none, none, path.c_str(), L, K);
        ps.calcsegdist16(lists.data(), n, none, none, none, none, none, none, none, none,
                         path.c_str(), L, K);
    }
    return 0;
}
