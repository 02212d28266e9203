// Box-pruned sweep over the residue pairs of a chain: bounding boxes rule
// out most pairs, the overlap term confirms the rest, and every pair that
// still touches is re-packed by the pair move.

#include "sidechain/Vostrim.h"

namespace {

constexpr double boxgap = 2.5;       // angstrom; a larger gap on one axis clears a pairing
constexpr double clashlimit = 0.1;   // an overlap below this clears a pairing

}  // namespace

void Vostrim::hvoneiter10(residueatoms* model, int n, bool forward, double* /*extra*/)
{
    if (!model || n < 2) return;
    // Boxes of one pairing are apart when their gap along some axis exceeds
    // boxgap (min x, y, z then max x, y, z).
    auto apart = [this](const float* u, const float* v) {
        for (int k = 0; k < 3; k++)
            if (bf.mini1d(u[k], u[3 + k], v[k], v[3 + k]) > boxgap) return true;
        return false;
    };
    double e[5];
    for (int c = 0; c + 1 < n; c++) {
        int i = forward ? c : n - 1 - c;
        int ti = restype(model[i]);
        if (ti == 0 || ti == 5) continue;
        for (int c2 = c + 1; c2 < n; c2++) {
            int j = forward ? c2 : n - 1 - c2;
            int tj = restype(model[j]);
            if (tj == 0 || tj == 5) continue;
            const residueatoms& ri = model[i];
            const residueatoms& rj = model[j];
            // Pairings: side chain with side chain, main chain of i with side
            // chain of j, side chain of i with main chain of j.
            const float* boxes[3][2] = {{ri.bboxaa, rj.bboxaa}, {ri.bboxfix, rj.bboxaa}, {ri.bboxaa, rj.bboxfix}};
            const int sel[3][2] = {{-2, -2}, {-1, -2}, {-2, -1}};
            bool touch = false;
            for (int p = 0; p < 3 && !touch; p++) {
                if (apart(boxes[p][0], boxes[p][1])) continue;
                hvterms(ri, rj, i, j, sel[p][0], sel[p][1], e);
                if (!(e[0] < clashlimit)) touch = true;
            }
            if (touch) mvhvpair5(model, i, j);
        }
    }
}
