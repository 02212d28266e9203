// CA-trace decoy from fragments that each span two consecutive
// secondary-structure segments of the query (sselist). The fragments of the
// span starting at residue s with length len are read from
// "1F5TA/1F5Tseqfra<s>_<len>.topse" under the working directory, 200 per
// file, best first.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "fragments/fragtools.h"

namespace {

// Reads a fragment at a drawn rank of the span (s, len); false after one
// message when the file is missing or short.
bool readspan(int s, int len, point3f* out)
{
    char path[96];
    std::snprintf(path, sizeof path, "1F5TA/1F5Tseqfra%d_%d.topse", s, len);
    bool missing = false;
    int rank = fragtools::drawrank();
    if (fragtools::readwindowfragment(path, rank, len, out, &missing)) return true;
    if (missing) std::printf("Wrong to open seqfra%d_%d.topse\n", s, len);
    return false;
}

}  // namespace

bool ParseSeq::consegment()
{
    int n = seqnum;
    if (n < 1) {
        std::printf("consegment: no sequence\n");
        return false;
    }
    delete[] decoy;
    decoy = new point3f[n]();
    numdecoy = n;
    bool ok = true;
    if (numsse >= 2 && sselist) {
        // Segments must lie in order inside the chain.
        for (int k = 0; k < numsse; k++) {
            const sseseg& g = sselist[k];
            bool bad = g.start < 0 || g.end < g.start || g.end >= n ||
                       (k > 0 && g.start <= sselist[k - 1].end);
            if (bad) {
                std::printf("consegment: segment %d [%d,%d] outside the chain of %d residues\n", k,
                            g.start, g.end, n);
                ok = false;
                break;
            }
        }
        std::vector<point3f> tmp;
        for (int k = 0; ok && k + 1 < numsse; k++) {
            int s = sselist[k].start, e = sselist[k].end;
            int s2 = sselist[k + 1].start, e2 = sselist[k + 1].end;
            int len = e2 - s + 1;
            tmp.assign(len, point3f());
            if (k == 0) {
                if (!readspan(s, len, tmp.data())) {
                    ok = false;
                    break;
                }
                for (int i = 0; i < len; i++) decoy[s + i] = tmp[i];
                continue;
            }
            int m = e - s + 1;
            double R[9], t[3];
            int retries = 0;
            for (;;) {
                if (!readspan(s, len, tmp.data())) {
                    ok = false;
                    break;
                }
                std::vector<double> a(3 * m), b(3 * m);
                for (int q = 0; q < m; q++)
                    for (int d = 0; d < 3; d++) {
                        a[d * m + q] = decoy[s + q].ptca[d];
                        b[d * m + q] = tmp[q].ptca[d];
                    }
                double rmsd = fragtools::superpose(a.data(), b.data(), m, R, t);
                if (fragtools::rejected(rmsd) && retries < 30) {
                    retries++;
                    continue;
                }
                break;
            }
            if (!ok) break;
            fragtools::movecas(tmp.data(), len, R, t);
            // Junction: the first residue of the new segment 3.79 A from the
            // last of the shared one.
            double sh[3];
            fragtools::junctionshift(tmp[s2 - s].ptca, decoy[e].ptca, sh);
            for (int i = 0; i < len; i++)
                for (int d = 0; d < 3; d++) tmp[i].ptca[d] = (float)(tmp[i].ptca[d] + sh[d]);
            for (int i = s2; i <= e2; i++) decoy[i] = tmp[i - s];
        }
    }
    fragtools::repairca(decoy, n);
    return ok;
}
