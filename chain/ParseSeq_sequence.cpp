// Sequence of the current chain: from a FASTA or raw sequence file, or from
// the residues extracted from a PDB model. The buffers hold seqcap - 1 letters;
// a longer input is refused, never truncated or overflowed.

#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "structure/structrecords.h"

namespace {

// Appends the letters of the rest of the file: 'A'..'Z' stay, CR and LF are
// skipped, every other byte counts as 'A'. False when the buffer would overflow.
bool readletters(FILE* fp, char* seq, int& num, int cap, const char* path)
{
    int c;
    while ((c = std::fgetc(fp)) != EOF) {
        if (c == 10 || c == 13) continue;
        if (num >= cap - 1) {
            std::fprintf(stderr, "sequence in %s longer than %d letters\n", path, cap - 1);
            num = 0;
            seq[0] = '\0';
            return false;
        }
        seq[num++] = (c >= 'A' && c <= 'Z') ? (char)c : 'A';
    }
    seq[num] = '\0';
    return true;
}

}  // namespace

bool ParseSeq::loadseq2(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::fprintf(stderr, "Error when loading sequence file %s\n", path);
        return false;
    }
    seqnum = 0;
    if (!seqdata) seqdata = new char[seqcap];
    return readletters(fp.get(), seqdata, seqnum, seqcap, path);
}

bool ParseSeq::loadseq(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::fprintf(stderr, "Error when loading sequence file %s\n", path);
        return false;
    }
    seqnum = 0;
    if (!seqhead) seqhead = new char[seqcap];
    if (!seqdata) seqdata = new char[seqcap];
    seqdata[0] = '\0';
    // Title line, kept with its line end.
    seqhead[0] = '\0';
    if (readline(fp.get(), seqhead, seqcap - 1)) std::strcat(seqhead, "\n");
    if (seqhead[0] == '>') return readletters(fp.get(), seqdata, seqnum, seqcap, path);

    // No title: the whole file is raw sequence.
    delete[] seqhead;
    delete[] seqdata;
    seqhead = nullptr;
    seqdata = nullptr;
    fp.reset();
    return loadseq2(path);
}

void ParseSeq::pdb2seq(const boneinfo* residues, int n)
{
    if (!seqdata) seqdata = new char[seqcap];
    if (n < 0 || !residues) n = 0;
    if (n > seqcap - 1) {
        std::printf("model of %d residues longer than %d\n", n, seqcap - 1);
        seqnum = 0;
        seqdata[0] = '\0';
        return;
    }
    BasicFunc bf;
    for (int i = 0; i < n; i++) {
        int aa = bf.aminoid(residues[i].aaa);
        if (aa > 19) aa = 5;
        seqdata[i] = aad1[aa];
    }
    seqdata[n] = '\0';
    seqnum = n;
}
