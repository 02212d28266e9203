// Secondary structure of the query from the fragment library in slot 0:
// every fragment residue votes with its own letter, the votes become the
// three probabilities of each residue, written as an ss2 file.

#include <algorithm>
#include <cstdio>

#include "chain/ParseSeq.h"
#include "core/fileio.h"

// Uses the first nf fragments of each window of slot 0, where nf is t clamped to 0..200. Each
// fragment residue adds one vote to its query residue. Every residue's votes are then normalised
// into pc, ph and pe.
void ParseSeq::fragtoss2(int L, int t, const char* path)
{
    if (!fraglib[0]) {
        std::printf("no input topse\n");
        return;
    }
    if (!seqdata) {
        std::printf("no seq\n");
        return;
    }
    // t = 250 gives 200. t = -3 gives 0, and then every residue falls to the coil case below.
    int nf = std::min(std::max(t, 0), 200);
    if (!fragslotok(0, L, nf, seqnum, "fragtoss2")) return;
    int n = seqnum;
    delete[] sspred;
    sspred = n > 0 ? new ssef[n]() : nullptr;
    numsspred = n;
    point3f** lib = fraglib[0];
    for (int s = 0; s + L <= n; s++)
        for (int f = 0; f < nf; f++)
            for (int k = 0; k < L; k++) {
                char c = lib[f * L + k][s].stype;
                ssef& r = sspred[s + k];
                if (c == 'H')
                    r.ph += 1.0f;
                else if (c == 'E')
                    r.pe += 1.0f;
                else
                    r.pc += 1.0f;
            }
    for (int i = 0; i < n; i++) {
        ssef& r = sspred[i];
        float s = r.pc + r.ph + r.pe;
        if (s >= 1e-7f) {
            r.pc /= s;
            r.ph /= s;
            r.pe /= s;
            // Ties go to 'C', then 'H', then 'E'.
            r.ss = (r.pc >= r.ph && r.pc >= r.pe) ? 'C' : (r.ph >= r.pe ? 'H' : 'E');
        } else {
            // ph and pe stay at the values they started with.
            r.pc = 1.0f;
            r.ss = 'C';
        }
    }
    fileptr fp = openfile(path ? path : "", "wt");
    if (!fp) {
        std::printf("Error when write ss2 file %s\n", path ? path : "");
        return;
    }
    std::fprintf(fp.get(), "# PSIPRED VFORMAT (FRAG2ss2 by Penvik)\n\n");
    for (int i = 0; i < n; i++) {
        const ssef& r = sspred[i];
        // A zero byte in the sequence is written as 'X'.
        char aa = seqdata[i] ? seqdata[i] : 'X';
        // Residues are numbered from 1 in the output.
        std::fprintf(fp.get(), "%4d %c %c %7.3f%7.3f%7.3f\n", i + 1, aa, r.ss, r.pc, r.ph, r.pe);
    }
}
