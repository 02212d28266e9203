// Ranked lists of template segments: binary search for an insertion place
// and the partial sort that brings the k best records to the front.

#include <cstdio>

#include "chain/ParseSeq.h"

int ParseSeq::findpos(const seginfo* list, int lo, int hi, float x)
{
    if (!list || lo > hi) {
        std::printf("findpos: empty range %d..%d\n", lo, hi);
        return lo;
    }
    while (lo < hi) {
        if (lo == hi - 1) return list[lo].score >= x ? lo : hi;
        int mid = (lo + hi) / 2;
        if (list[mid].score == x) return mid;
        if (list[mid].score > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    // x above every element the search could reach: cannot happen when the
    // caller only searches for values below the list's last element.
    if (x > list[lo].score) std::printf("Wrong order\n");
    return lo;
}

void ParseSeq::partbub2(seginfo* recs, int n, int* order, int k)
{
    if (!recs || !order || n < 1 || k < 1) {
        std::printf("partbub2: nothing to sort (n %d, k %d)\n", n, k);
        return;
    }
    // Exchange sort of the front; never past the n records held.
    int front = k < n ? k : n;
    for (int i = 0; i + 1 < front; i++)
        for (int j = i + 1; j < front; j++)
            if (recs[i].score > recs[j].score) {
                seginfo t = recs[i];
                recs[i] = recs[j];
                recs[j] = t;
                int o = order[i];
                order[i] = order[j];
                order[j] = o;
            }
    if (k >= n) return;
    // Each later record that beats the last kept one is inserted in place;
    // the last kept record drops off the front (the later records stay).
    for (int m = k; m < n; m++) {
        if (!(recs[k - 1].score > recs[m].score)) continue;
        int p = findpos(recs, 0, k - 1, recs[m].score);
        for (int i = k - 1; i > p; i--) {
            recs[i] = recs[i - 1];
            order[i] = order[i - 1];
        }
        recs[p] = recs[m];
        order[p] = order[m];
    }
}
