// Residue pairs whose side chains can touch, and per residue its nearest
// partners, from CA-CA distances and a per-type reach.

#include <cstring>

#include "sidechain/Vostrim.h"

namespace {

// Squared reach of each residue type (angstrom^2), added to the cut-off.
const double aareach[20] = {15, 16, 25, 48, 50, 14, 35, 30, 64, 32,
                            43, 31, 12, 42, 81, 20, 20, 21, 56, 77};

constexpr int maxneigh = 90;   // places of a neighbour list in use

// Inserts (d2, x) after every entry at distance d2 or nearer; a full list
// drops its farthest entry, or the new one when that is no nearer.
void insertneighbour(neighlist& l, float d2, int x)
{
    int c = l.num;
    if (c == maxneigh && l.dist2[maxneigh - 1] <= d2) return;
    int pos = c;
    while (pos > 0 && l.dist2[pos - 1] > d2) pos--;
    int last = c < maxneigh ? c : maxneigh - 1;   // the slot the shift fills
    for (int k = last; k > pos; k--) {
        l.dist2[k] = l.dist2[k - 1];
        l.resind[k] = l.resind[k - 1];
    }
    l.dist2[pos] = d2;
    l.resind[pos] = x;
    if (c < maxneigh) l.num = c + 1;
}

}  // namespace

void Vostrim::calccontactpair(residueatoms* r, int n, double cutoff)
{
    if (n < 0) n = 0;
    neigh.assign((size_t)n, neighlist());
    for (neighlist& l : neigh) std::memset(&l, 0, sizeof l);
    pairlist.clear();
    pairlist.shrink_to_fit();
    pairlist.reserve((size_t)2 * 20 * n);
    numpair = 0;

    std::vector<double> reach((size_t)n);
    for (int i = 0; i < n; i++) {
        int aa = bf.aminoid(r[i].aaa);
        reach[i] = aareach[aa > 19 ? 5 : aa];
    }
    for (int i = 0; i + 1 < n; i++) {
        const float* ci = r[i].pthv()[1];
        for (int j = i + 1; j < n; j++) {
            const float* cj = r[j].pthv()[1];
            double dx = (double)ci[0] - cj[0], dy = (double)ci[1] - cj[1], dz = (double)ci[2] - cj[2];
            double d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 <= reach[i] + reach[j] + cutoff)) continue;
            pairlist.push_back(i);
            pairlist.push_back(j);
            numpair++;
            insertneighbour(neigh[i], (float)d2, j);
            insertneighbour(neigh[j], (float)d2, i);
        }
    }
}
