// Fragment reading, rank draw and superposition helpers of the fragment code.

#include "fragments/fragtools.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/Random.h"
#include "core/fileio.h"
#include "structure/ParsePDB.h"

namespace fragtools {

bool readfragment(FILE* fp, int len, bool full, bool scored, int namemax,
                  point3f** out, bool* namecut)
{
    std::string line;
    if (!readline(fp, line)) return false;
    std::vector<char> name(line.size() + 1, 0);
    int start = 0;
    float score = 0.0f;
    // The name buffer spans the whole line, so %s cannot overrun it; the score is optional unless
    // `scored` is set.
    int got = std::sscanf(line.c_str(), "%s %d %f", name.data(), &start, &score);
    if (got < 2 || (scored && got < 3)) return false;
    // The cut writes the terminator inside the buffer, since the name is longer than namemax here;
    // `namecut` is only ever set, never cleared.
    if ((int)std::strlen(name.data()) > namemax) {
        name[namemax] = 0;
        if (namecut) *namecut = true;
    }
    for (int k = 0; k < len; k++) {
        if (!readline(fp, line)) return false;
        point3f& r = *out[k];
        char aa = 0, ss = 0;
        float v[15] = {0};
        float ca[3] = {0, 0, 0};
        if (full) {
            got = std::sscanf(line.c_str(),
                              "%c %f %f %f %c %f %f %f %f %f %f %f %f %f %f %f %f",
                              &aa, &ca[0], &ca[1], &ca[2], &ss, &v[0], &v[1], &v[2], &v[3],
                              &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
            if (got != 17) return false;
        } else {
            got = std::sscanf(line.c_str(), "%c %f %f %f %c", &aa, &ca[0], &ca[1], &ca[2], &ss);
            if (got != 5) return false;
        }
        r.resind = start + k;
        std::memset(r.name, 0, sizeof r.name);
        // The memset and a copy of at most sizeof - 1 bytes keep the name terminated even when
        // namemax exceeds the field.
        std::strncpy(r.name, name.data(), sizeof r.name - 1);
        r.aasrc = aa;
        r.stype = ss;
        for (int d = 0; d < 3; d++) r.ptca[d] = ca[d];
        if (full) {
            r.cator = v[0];
            r.caleng = v[1];
            r.caangl = v[2];
            for (int j = 0; j < 3; j++) {
                // The nine values v[3..11] form three tor/leng/angl triples: j = 1 reads v[6],
                // v[7] and v[8].
                r.tor[j] = v[3 + 3 * j];
                r.leng[j] = v[4 + 3 * j];
                r.angl[j] = v[5 + 3 * j];
            }
        }
        if (k == 0 && scored) r.ptsg[0] = score;
    }
    return true;
}

int drawrank()
{
    // 4.499205338329423 is the 50th harmonic number: since U < 1 the rank
    // never exceeds 50.
    double target = Random() * 4.499205338329423;
    // The first k whose partial sum reaches the target is returned, so rank k has probability
    // (1/k) / H(50): a target of 1.2 passes k = 1 (sum 1.0) and stops at k = 2 (sum 1.5).
    double sum = 0.0;
    int k = 1;
    for (; k <= 200; k++) {
        sum += 1.0 / k;
        if (sum >= target) break;
    }
    return k > 200 ? 200 : k;
}

bool readwindowfragment(const std::string& path, int rank, int len, point3f* out, bool* missing)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        if (missing)
            *missing = true;
        else
            std::printf("cannot open fragment file %s\n", path.c_str());
        return false;
    }
    std::string line;
    // Each fragment is a header plus len residue lines, so rank 3 of 9-residue fragments skips 2 x
    // 10 = 20 lines to reach the third header.
    long skip = (long)(rank - 1) * (len + 1);
    for (long i = 0; i < skip; i++) {
        if (!readline(fp.get(), line)) {
            std::printf("short fragment file %s (fragment %d)\n", path.c_str(), rank);
            return false;
        }
    }
    // readfragment takes one pointer per record, so this array points into out; value-initialising
    // first leaves the fields that the short format does not read at zero.
    std::vector<point3f*> ptr(len);
    for (int k = 0; k < len; k++) {
        out[k] = point3f();
        ptr[k] = &out[k];
    }
    if (!readfragment(fp.get(), len, false, false, 5, ptr.data(), nullptr)) {
        std::printf("short fragment file %s (fragment %d)\n", path.c_str(), rank);
        return false;
    }
    return true;
}

double superpose(const double* a, const double* b, int m, double* R, double* t)
{
    // Indices 0, 4 and 8 are the diagonal of a row-major 3x3, so R starts as identity, and m < 1
    // returns it with a negative status.
    for (int i = 0; i < 9; i++) R[i] = (i % 4 == 0) ? 1.0 : 0.0;
    t[0] = t[1] = t[2] = 0.0;
    if (m < 1) return -1.0;
    ParsePDB pdb;
    if (pdb.transpara(a, b, m, R, t) < 0) {
        // R and t are reset after a failed fit, whatever transpara wrote, so applying them moves
        // nothing.
        for (int i = 0; i < 9; i++) R[i] = (i % 4 == 0) ? 1.0 : 0.0;
        t[0] = t[1] = t[2] = 0.0;
        return -1.0;
    }
    // The RMSD is measured by applying R and t to b and comparing the result with a; coordinate d
    // of point k sits at d * m + k in both arrays.
    double sum = 0.0;
    for (int k = 0; k < m; k++) {
        double x = b[k], y = b[m + k], z = b[2 * m + k];
        for (int d = 0; d < 3; d++) {
            double p = R[3 * d] * x + R[3 * d + 1] * y + R[3 * d + 2] * z + t[d];
            double e = p - a[d * m + k];
            sum += e * e;
        }
    }
    return std::sqrt(sum / m);
}

void movecas(point3f* recs, int count, const double* R, const double* t)
{
    for (int k = 0; k < count; k++) {
        // The coordinates are copied first because each new coordinate needs all three old ones.
        double x = recs[k].ptca[0], y = recs[k].ptca[1], z = recs[k].ptca[2];
        for (int d = 0; d < 3; d++)
            recs[k].ptca[d] = (float)(R[3 * d] * x + R[3 * d + 1] * y + R[3 * d + 2] * z + t[d]);
    }
}

void junctionshift(const float* u, const float* v, double shift[3])
{
    double d[3] = {(double)u[0] - v[0], (double)u[1] - v[1], (double)u[2] - v[2]};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    shift[0] = shift[1] = shift[2] = 0.0;
    // This band is inclusive, unlike the one in repairca. Example: u = (8,0,0) and v at the origin
    // give len 8, dir (1,0,0) and shift (-4.21,0,0), which puts u at (3.79,0,0).
    if (len >= 3.6 && len <= 4.1) return;
    double dir[3] = {1.0, 0.0, 0.0};
    if (len > 1e-6)
        for (int k = 0; k < 3; k++) dir[k] = d[k] / len;
    // new position of u: v + dir * 3.79
    for (int k = 0; k < 3; k++) shift[k] = (double)v[k] + dir[k] * 3.79 - u[k];
}

void repairca(point3f* recs, int n)
{
    for (int i = 0; i + 1 < n; i++) {
        double d[3];
        for (int k = 0; k < 3; k++) d[k] = (double)recs[i + 1].ptca[k] - recs[i].ptca[k];
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // This band is strict, so distances of exactly 3.6 or 4.1 are also moved. The whole tail
        // i+1..n-1 moves by one vector and keeps its own spacings: CA(i+1) at (5,0,0) from CA(i)
        // at the origin shifts the tail by (-1.21,0,0).
        if (len > 3.6 && len < 4.1) continue;
        double dir[3] = {1.0, 0.0, 0.0};
        if (len > 1e-6)
            for (int k = 0; k < 3; k++) dir[k] = d[k] / len;
        double shift[3];
        for (int k = 0; k < 3; k++)
            shift[k] = (double)recs[i].ptca[k] + dir[k] * 3.79 - recs[i + 1].ptca[k];
        for (int j = i + 1; j < n; j++)
            for (int k = 0; k < 3; k++) recs[j].ptca[k] = (float)(recs[j].ptca[k] + shift[k]);
    }
}

double fitcas(const point3f* A, int ab, const point3f* B, int bb, int m, double* R, double* t)
{
    // 120 doubles hold 40 points in three blocks, hence the cap; the capped m is also the block
    // stride, so only the first 40 pairs are fitted.
    double a[120], b[120];
    if (m > 40) m = 40;
    for (int k = 0; k < m; k++)
        for (int d = 0; d < 3; d++) {
            a[d * m + k] = A[ab + k].ptca[d];
            b[d * m + k] = B[bb + k].ptca[d];
        }
    return superpose(a, b, m, R, t);
}

bool drawfragment(ParseSeq& ps, int w, point3f* frag)
{
    if (w < 0 || w + 9 > ps.numdecoy) {
        std::printf("fragment window %d outside the chain of %d residues\n", w, ps.numdecoy);
        ps.decoyfailed = true;
        return false;
    }
    char path[64];
    std::snprintf(path, sizeof path, "1F5TA/1F5Tseqfra%d.topse", w);
    if (!readwindowfragment(path, drawrank(), 9, frag)) {
        ps.decoyfailed = true;
        return false;
    }
    return true;
}

void sizecoilwt(ParseSeq& ps, int n)
{
    // An array that already has n entries is kept; otherwise both arrays are rebuilt, keeping the
    // first min(n, numcoilwt) values and zero-filling the rest.
    if (ps.coilwt && ps.numcoilwt == n) return;
    double* cw = new double[n]();
    for (int i = 0; i < n && i < ps.numcoilwt && ps.coilwt; i++) cw[i] = ps.coilwt[i];
    if (ps.coilwtini) {
        double* ini = new double[n]();
        // numcoilwt still holds the old count here and bounds the coilwtini copy, so it must be
        // updated only after both arrays are replaced.
        for (int i = 0; i < n && i < ps.numcoilwt; i++) ini[i] = ps.coilwtini[i];
        delete[] ps.coilwtini;
        ps.coilwtini = ini;
    }
    delete[] ps.coilwt;
    ps.coilwt = cw;
    ps.numcoilwt = n;
}

bool stageok(ParseSeq& ps, const bool* placed, const bool* links, const char* who)
{
    if (!ps.decoy || ps.numdecoy < 9 || !placed || !links) {
        std::printf("%s: no decoy of at least 9 residues\n", who);
        ps.decoyfailed = true;
        return false;
    }
    if (!ps.coilwt || ps.numcoilwt < ps.numdecoy) sizecoilwt(ps, ps.numdecoy);
    return true;
}

}  // namespace fragtools
