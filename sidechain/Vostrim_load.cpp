// Loaders of the two side-chain library files.
//
// bnprobdof: three blocks of 160 rows x 400 float32 (probdof, enedof,
// cumdof), 768,000 bytes.
// rotamerliballf, six blocks:
//   1 pairpot   float64, types a = 1..158, b = 1..158, 30 bins each
//   2 sgic      float64, [6][20][72][72]
//   3 pairdist  float32, 160 x 160
//   4 dofpair   float32, 21 tables of 36 x 36 (types with two or more chi,
//               k = 1 .. chi count - 1 except k = 4, in residue order)
//   5 enedof    float32, 160 x 400
//   6 rotlib    108-byte ttdoflist records: for every type but ALA and GLY,
//               phi bin p = 0..N-1, psi bin q = 0..N-1, numaa[aa] records
// Both files are little-endian with no header. The size is checked before
// anything is read, every read is checked, and a failed load leaves the
// tables it writes zeroed with its ready flag false.

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "sidechain/Vostrim.h"

namespace {

constexpr int64_t pairpotblock = 158LL * 158 * Vostrim::numbin * 8;
constexpr int64_t sgicblock = (int64_t)Vostrim::numsgic * 20 * 72 * 72 * 8;
constexpr int64_t pairdistblock = 160LL * 160 * 4;
constexpr int numdofpairtables = 21;
constexpr int64_t dofpairblock = numdofpairtables * 36LL * 36 * 4;
constexpr int64_t dofblock = 160LL * 400 * 4;
static_assert(pairpotblock == 5991360 && sgicblock == 4976640 && pairdistblock == 102400 &&
                  dofpairblock == 108864 && dofblock == 256000,
              "block sizes of the rotamer library file");

// Rotamer records per (phi bin, psi bin) cell over all types: 347.
int recordspercell()
{
    int s = 0;
    for (int aa = 0; aa < 20; aa++) s += numaa[aa];
    return s;
}

// True for a type with library records (all but ALA and GLY).
bool haslibrary(int aa) { return aa != 0 && aa != 5 && numaa[aa] > 0; }

// Size of an open file in bytes, -1 when it cannot be told.
int64_t filesize(FILE* fp)
{
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) return -1;
    return (int64_t)st.st_size;
}

}  // namespace

int64_t Vostrim::probdofbytes() { return 3 * dofblock; }

int64_t Vostrim::librarybytes(int N)
{
    return pairpotblock + sgicblock + pairdistblock + dofpairblock + dofblock +
           (int64_t)recordspercell() * N * N * (int64_t)sizeof(ttdoflist);
}

void Vostrim::allocdof()
{
    auto make = [](std::vector<float>& buf, std::vector<float*>& rows, float**& table) {
        if (table) return;
        buf.assign((size_t)numdofrow * numdofcol, 0.0f);
        rows.resize(numdofrow);
        for (int r = 0; r < numdofrow; r++) rows[r] = buf.data() + (size_t)r * numdofcol;
        table = rows.data();
    };
    make(probdofbuf, probdofrows, probdof);
    make(enedofbuf, enedofrows, enedof);
    make(cumdofbuf, cumdofrows, cumdof);
}

void Vostrim::cleardof()
{
    for (std::vector<float>* b : {&probdofbuf, &enedofbuf, &cumdofbuf})
        std::fill(b->begin(), b->end(), 0.0f);
    probdofload = false;
}

void Vostrim::freebuffer::operator()(ttdoflist* p) const { std::free(p); }

bool Vostrim::alloclibrary(const char* path)
{
    if (!pairpot) {
        pairpotbuf.assign((size_t)numtype * numtype * numbin, 0.0);
        pairpotcells.resize((size_t)numtype * numtype);
        pairpotrows.resize(numtype);
        for (size_t c = 0; c < pairpotcells.size(); c++)
            pairpotcells[c] = pairpotbuf.data() + c * numbin;
        for (int a = 0; a < numtype; a++) pairpotrows[a] = pairpotcells.data() + (size_t)a * numtype;
        pairpot = pairpotrows.data();
    }
    if (!sgic) {
        sgicbuf.assign((size_t)numsgic * 20 * 72 * 72, 0.0);
        sgicrows.resize((size_t)numsgic * 20 * 72);
        sgicphi.resize((size_t)numsgic * 20);
        sgictypes.resize(numsgic);
        for (size_t r = 0; r < sgicrows.size(); r++) sgicrows[r] = sgicbuf.data() + r * 72;
        for (size_t t = 0; t < sgicphi.size(); t++) sgicphi[t] = sgicrows.data() + t * 72;
        for (int t = 0; t < numsgic; t++) sgictypes[t] = sgicphi.data() + (size_t)t * 20;
        sgic = sgictypes.data();
    }
    if (!pairdist[0]) {
        pairdistbuf.assign((size_t)numtype * numtype, 0.0f);
        for (int a = 0; a < numtype; a++) pairdist[a] = pairdistbuf.data() + (size_t)a * numtype;
    }
    if (!dofpair) {
        dofpairbuf.assign((size_t)numdofrow * numpairbin * numpairbin, 0.0f);
        dofpairrows.resize((size_t)numdofrow * numpairbin);
        dofpairentries.resize(numdofrow);
        for (size_t r = 0; r < dofpairrows.size(); r++)
            dofpairrows[r] = dofpairbuf.data() + r * numpairbin;
        for (int e = 0; e < numdofrow; e++)
            dofpairentries[e] = dofpairrows.data() + (size_t)e * numpairbin;
        dofpair = dofpairentries.data();
    }
    if (!enedof) {
        enedofbuf.assign((size_t)numdofrow * numdofcol, 0.0f);
        enedofrows.resize(numdofrow);
        for (int r = 0; r < numdofrow; r++) enedofrows[r] = enedofbuf.data() + (size_t)r * numdofcol;
        enedof = enedofrows.data();
    }
    if (!rotlibbuf) {
        // 194 MB, left uninitialised here: a load fills (or zeroes) all of it.
        // Aligned to 2 MB and marked for large pages, the first load touches
        // about a hundred pages instead of some 47,000, which is most of its
        // cost on a fresh object.
        rotlibcount = (size_t)recordspercell() * numlibbin * numlibbin;
        constexpr size_t large = (size_t)2 << 20;
        size_t bytes = (rotlibcount * sizeof(ttdoflist) + large - 1) / large * large;
        void* mem = std::aligned_alloc(large, bytes);
        if (!mem) {
            failnote("rotamer library %s: cannot allocate %zu bytes\n", path, bytes);
            rotlibcount = 0;
            return false;
        }
#ifdef MADV_HUGEPAGE
        madvise(mem, bytes, MADV_HUGEPAGE);
#endif
        ttdoflist* recs = static_cast<ttdoflist*>(mem);
        std::uninitialized_default_construct_n(recs, rotlibcount);
        rotlibbuf.reset(recs);
        size_t at = 0;
        for (int aa = 0; aa < 20; aa++) {
            if (!haslibrary(aa)) continue;
            for (int p = 0; p < numlibbin; p++)
                for (int q = 0; q < numlibbin; q++) {
                    rotlib[aa][p][q] = rotlibbuf.get() + at;
                    at += numaa[aa];
                }
        }
    }
    return true;
}

void Vostrim::clearlibrary()
{
    std::fill(pairpotbuf.begin(), pairpotbuf.end(), 0.0);
    std::fill(sgicbuf.begin(), sgicbuf.end(), 0.0);
    std::fill(pairdistbuf.begin(), pairdistbuf.end(), 0.0f);
    std::fill(dofpairbuf.begin(), dofpairbuf.end(), 0.0f);
    std::fill(enedofbuf.begin(), enedofbuf.end(), 0.0f);
    if (rotlibbuf) std::memset(static_cast<void*>(rotlibbuf.get()), 0, rotlibcount * sizeof(ttdoflist));
    libload = false;
}

bool Vostrim::loadprobdofbn(const char* path)
{
    fileptr fp = openfile(path, "rb");
    if (!fp) {
        failnote("no binary probdof %s\n", path);
        return false;
    }
    int64_t size = filesize(fp.get());
    if (size != probdofbytes()) {
        failnote("binary probdof %s has %lld bytes, expected %lld\n", path, (long long)size,
                 (long long)probdofbytes());
        cleardof();
        return false;
    }
    allocdof();
    size_t bytes = (size_t)dofblock;
    if (!readexact(fp.get(), probdofbuf.data(), bytes, path) ||
        !readexact(fp.get(), enedofbuf.data(), bytes, path) ||
        !readexact(fp.get(), cumdofbuf.data(), bytes, path)) {
        cleardof();
        return false;
    }
    probdofload = true;
    std::printf("probdof %f %f %f %f %f %f\n", probdof[152][30], probdof[153][30], enedof[152][30],
                enedof[153][30], cumdof[152][30], cumdof[153][30]);
    return true;
}

bool Vostrim::loadalldata(const char* path, int N)
{
    if (N < 1 || N > numlibbin) {
        failnote("rotamer library %s: %d bins outside 1..%d\n", path, N, numlibbin);
        return false;
    }
    fileptr fp = openfile(path, "rb");
    if (!fp) {
        failnote("no rotamer library %s\n", path);
        return false;
    }
    int64_t size = filesize(fp.get());
    if (size != librarybytes(N)) {
        failnote("rotamer library %s has %lld bytes, expected %lld\n", path, (long long)size,
                 (long long)librarybytes(N));
        clearlibrary();
        return false;
    }
    if (!alloclibrary(path)) {
        clearlibrary();
        return false;
    }
    // With fewer bins than the grid, cells outside the first N x N stay zero.
    if (N < numlibbin)
        std::memset(static_cast<void*>(rotlibbuf.get()), 0, rotlibcount * sizeof(ttdoflist));
    FILE* f = fp.get();
    bool ok = true;
    // Block 1: one read per row a of 158 cells (types b = 1..158).
    for (int a = 1; ok && a <= 158; a++)
        ok = readexact(f, pairpot[a][1], sizeof(double) * 158 * numbin, path);
    // Blocks 2 and 3 are contiguous as held.
    ok = ok && readexact(f, sgicbuf.data(), (size_t)sgicblock, path);
    ok = ok && readexact(f, pairdistbuf.data(), (size_t)pairdistblock, path);
    // Block 4: one read per 36 x 36 table.
    for (int aa = 0; ok && aa < 20; aa++) {
        int c = sgline[aa][0];
        for (int k = 1; ok && k < c; k++) {
            if (k == 4) continue;
            ok = readexact(f, dofpair[aa * 8 + k][0], sizeof(float) * numpairbin * numpairbin, path);
        }
    }
    ok = ok && readexact(f, enedofbuf.data(), (size_t)dofblock, path);
    // Block 6: one read per phi bin of a type (N cells of numaa[aa] records).
    for (int aa = 0; ok && aa < 20; aa++) {
        if (!haslibrary(aa)) continue;
        for (int p = 0; ok && p < N; p++)
            ok = readexact(f, rotlib[aa][p][0], sizeof(ttdoflist) * numaa[aa] * N, path);
    }
    if (!ok) {
        clearlibrary();
        return false;
    }
    libload = true;
    return true;
}
