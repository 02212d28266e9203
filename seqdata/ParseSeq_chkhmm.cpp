// Checkpoint, blapro and HMM profiles.
//
// Binary files: checkpoint = int32 n, n letters, n x 20 float64 in the
// column order A R N D C Q E G H I L K M F P S T W Y V; blapro = int32 n,
// n spdf, n blastpdf; binary HMM = int32 n, float64 NEFF, n spdf, n blastpdf.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace {

// Reads the letters and the first `keep` rows of a checkpoint whose count
// n has been read; rows beyond `keep` are checked for size only.
bool readchkrows(FILE* fp, const char* path, int n, int keep, spdf* rows)
{
    std::vector<char> letters((size_t)n + 1);
    if (!readexact(fp, letters.data(), (size_t)n, path)) return false;
    BasicFunc bf;
    for (int i = 0; i < keep; i++) {
        rows[i] = spdf();
        rows[i].aa = letters[(size_t)i];
        double v[20];
        if (!readexact(fp, v, sizeof v, path)) return false;
        double sum = 0;
        for (int j = 0; j < 20; j++) {
            rows[i].val[chkind[j]] = (float)v[j];
            sum += rows[i].val[chkind[j]];
        }
        // An empty row takes the substitution row of its residue; letters
        // outside the 20 standard residues take row 20 (all 1/26).
        if (sum < 1e-7) {
            int a = bf.aminoid(rows[i].aa);
            if (a > 20) a = 20;
            for (int k = 0; k < 20; k++) rows[i].val[k] = (float)blosumn[a][k];
        }
    }
    return true;
}

void writeblaprorow(FILE* fp, int i, const spdf& p, const blastpdf& b, int nb, const char* fmt)
{
    std::fprintf(fp, "%3d", i + 1);
    for (int k = 0; k < 20; k++) std::fprintf(fp, fmt, p.val[k]);
    std::fprintf(fp, "|");
    for (int k = 0; k < nb; k++) std::fprintf(fp, fmt, b.val[k]);
    std::fprintf(fp, "\n");
}

// Field k of an HMM line: fields start at column 7, each one past the next
// tab. '*' or a missing field gives -1 (no value).
void hmmfields(const std::string& line, int count, double* out)
{
    size_t p = 7;
    for (int k = 0; k < count; k++) {
        out[k] = -1.0;
        if (p >= line.size()) continue;
        int v;
        if (line[p] != '*' && std::sscanf(line.c_str() + p, "%d", &v) == 1) out[k] = v;
        size_t tab = line.find('\t', p);
        p = tab == std::string::npos ? line.size() : tab + 1;
    }
}

}  // namespace

bool ParseSeq::loadchk(const char* path)
{
    fileptr fp = openreport(path, "rb", "not find chk file");
    if (!fp) return false;
    int32_t n = 0;
    if (!readexact(fp.get(), &n, sizeof n, path) || !countfits(n, 161, fp.get(), path)) return false;
    std::vector<spdf> rows((size_t)n);
    if (!readchkrows(fp.get(), path, n, n, rows.data())) return false;
    newprof(*this, n);
    if (n > 0) std::memcpy(prof, rows.data(), sizeof(spdf) * (size_t)n);
    numchk = n;
    return true;
}

bool ParseSeq::loadchk(const char* path, spdf* rows, int n)
{
    if (!rowsgiven(rows, n, "chk", path)) return false;
    fileptr fp = openreport(path, "rb", "not find chk file");
    if (!fp) return false;
    int32_t stored = 0;
    if (!readexact(fp.get(), &stored, sizeof stored, path) || !countfits(stored, 161, fp.get(), path))
        return false;
    // Rows are stored at most as far as the caller's array reaches.
    int keep = stored < n ? stored : n;
    if (!readchkrows(fp.get(), path, stored, keep, rows)) return false;
    if (stored != n) {
        std::printf("lengths are not equal %d %d\n", stored, n);
        return false;
    }
    return true;
}

bool ParseSeq::loadblapro(const char* path)
{
    fileptr fp = openreport(path, "rb", "Error when load blapro file");
    if (!fp) return false;
    int32_t n = 0;
    if (!readexact(fp.get(), &n, sizeof n, path) ||
        !countfits(n, (long long)(sizeof(spdf) + sizeof(blastpdf)), fp.get(), path))
        return false;
    std::vector<spdf> p((size_t)n);
    std::vector<blastpdf> b((size_t)n);
    if (!readexact(fp.get(), p.data(), sizeof(spdf) * (size_t)n, path) ||
        !readexact(fp.get(), b.data(), sizeof(blastpdf) * (size_t)n, path))
        return false;
    newprof(*this, n);
    newblapdf(*this, n);
    if (n > 0) {
        std::memcpy(prof, p.data(), sizeof(spdf) * (size_t)n);
        std::memcpy(blapdf, b.data(), sizeof(blastpdf) * (size_t)n);
        // val[6]: the weight entering the row's match state.
        blapdf[0].val[0] = 1.0f;
        for (int i = 0; i < n; i++) blapdf[i].val[6] = blapdf[i].val[0] + blapdf[i].val[3] + blapdf[i].val[5];
    }

    fileptr out = openfile("cc.pro", "wt");
    if (!out) return true;
    std::fprintf(out.get(), "%d\n", n);
    for (int i = 0; i < n; i++) {
        std::fprintf(out.get(), "%3d %c %3d", i + 1, letterout(prof[i].aa), i + 1);
        for (int k = 0; k < 20; k++) std::fprintf(out.get(), " %9.7f", prof[i].val[k]);
        std::fprintf(out.get(), "|");
        for (int k = 0; k < 20; k++) std::fprintf(out.get(), " %9.6f", blapdf[i].val[k]);
        std::fprintf(out.get(), "\n");
    }
    return true;
}

bool ParseSeq::loadblapro(const char* path, spdf* rows, int n)
{
    if (!rowsgiven(rows, n, "blapro", path)) return false;
    fileptr fp = openreport(path, "rb", "Error when load blapro file");
    if (!fp) return false;
    int32_t stored = 0;
    if (!readexact(fp.get(), &stored, sizeof stored, path)) return false;
    if (stored != n) {
        std::fprintf(stderr, "blapro not equal %d %d\n", stored, n);
        return false;
    }
    std::vector<spdf> p((size_t)n);
    if (!readexact(fp.get(), p.data(), sizeof(spdf) * (size_t)n, path)) return false;
    if (n > 0) {
        std::memcpy(rows, p.data(), sizeof(spdf) * (size_t)n);
        // This form reads only the first block, and derives the match-state
        // weight on its rows: row 0's val[0] is 1, val[6] = val[0] + val[3]
        // + val[5] on every row.
        rows[0].val[0] = 1.0f;
        for (int i = 0; i < n; i++) rows[i].val[6] = rows[i].val[0] + rows[i].val[3] + rows[i].val[5];
    }
    return true;
}

bool ParseSeq::loadhhm(const char* path)
{
    fileptr fp = openreport(path, "rt", "Error when load hhm file");
    if (!fp) return false;
    std::string line;
    int n = -1;
    double neff = 0;
    while (readline(fp.get(), line))
        if (line.compare(0, 4, "LENG") == 0) {
            if (std::sscanf(line.c_str() + 4, "%d", &n) != 1) n = -1;
            break;
        }
    while (n >= 0 && readline(fp.get(), line))
        if (line.compare(0, 4, "NEFF") == 0) {
            if (std::sscanf(line.c_str() + 4, "%lf", &neff) != 1) neff = 0;
            break;
        }
    if (n < 0) {
        std::printf("no LENG line in hhm file %s\n", path);
        return false;
    }
    // Each state takes three lines of at least a few bytes.
    if (!countfits(n, 3, fp.get(), path)) return false;
    newprof(*this, n);
    newblapdf(*this, n);
    hhmneff = neff;
    bool found = false;
    while (readline(fp.get(), line))
        if (line.compare(0, 4, "NULL") == 0) {
            found = true;
            break;
        }
    for (int k = 0; k < 3 && found; k++) found = readline(fp.get(), line);
    if (!found) {
        std::printf("no NULL line in hhm file %s\n", path);
        return false;
    }
    for (int i = 0; i < n; i++) {
        std::string em, tr, skip;
        if (!readline(fp.get(), em) || !readline(fp.get(), tr)) {
            std::printf("short hhm file %s\n", path);
            return false;
        }
        readline(fp.get(), skip);
        double v[20];
        hmmfields(em, 20, v);
        for (int k = 0; k < 20; k++) prof[i].val[k] = v[k] < 0 ? -1.0f : (float)(v[k] / hhmnull[k]);
        hmmfields(tr, 10, v);
        for (int k = 0; k < 10; k++) blapdf[i].val[k] = v[k] < 0 ? -1.0f : (float)(v[k] / 5000.0);
    }
    return true;
}

bool ParseSeq::loadhhmb(const char* path)
{
    fileptr fp = openreport(path, "rb", "Error when load hhm bfile");
    if (!fp) return false;
    int32_t n = 0;
    double neff = 0;
    if (!readexact(fp.get(), &n, sizeof n, path) || !readexact(fp.get(), &neff, sizeof neff, path) ||
        !countfits(n, (long long)(sizeof(spdf) + sizeof(blastpdf)), fp.get(), path))
        return false;
    std::vector<spdf> p((size_t)n);
    std::vector<blastpdf> b((size_t)n);
    if (!readexact(fp.get(), p.data(), sizeof(spdf) * (size_t)n, path) ||
        !readexact(fp.get(), b.data(), sizeof(blastpdf) * (size_t)n, path))
        return false;
    newprof(*this, n);
    newblapdf(*this, n);
    hhmneff = neff;
    if (n > 0) {
        std::memcpy(prof, p.data(), sizeof(spdf) * (size_t)n);
        std::memcpy(blapdf, b.data(), sizeof(blastpdf) * (size_t)n);
    }
    return true;
}

void ParseSeq::hhm2bin(const char* path)
{
    if (!prof || !blapdf) return;
    if (blapdfnum < profnum) {
        std::printf("profile rows %d and transition rows %d differ\n", profnum, blapdfnum);
        return;
    }
    fileptr fp = openfile(path, "wt");
    if (!fp) {
        std::printf("cannot write hhm text file %s\n", path);
        return;
    }
    std::fprintf(fp.get(), "%d %.3f\n", profnum, hhmneff);
    for (int i = 0; i < profnum; i++) writeblaprorow(fp.get(), i, prof[i], blapdf[i], 10, " %6.3f");
}

void ParseSeq::normhhm()
{
    if (!prof || !blapdf) return;
    if (blapdfnum < profnum) {
        std::printf("profile rows %d and transition rows %d differ\n", profnum, blapdfnum);
        return;
    }
    for (int i = 0; i < profnum; i++) {
        for (int k = 0; k < 20; k++) {
            float v = prof[i].val[k];
            prof[i].val[k] = v >= 0 ? (float)std::pow(2.0, -v * hhmnull[k] / 1000.0) : 0.0f;
        }
        for (int k = 0; k < 10; k++) {
            float v = blapdf[i].val[k];
            blapdf[i].val[k] = v >= 0 ? (float)std::pow(2.0, -5.0 * v) : 0.0f;
        }
    }
    fileptr fp = openfile("hhh.txt", "wt");
    if (!fp) return;
    for (int i = 0; i < profnum; i++) writeblaprorow(fp.get(), i, prof[i], blapdf[i], 10, " %6.3f");
}
