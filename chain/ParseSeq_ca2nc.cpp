// Rebuilding N, C and O of a main chain from its CA trace, with the tables
// that map the local CA geometry to the carbonyl C and amide N positions.
//
// Cell of four consecutive CA atoms P0..P3 (double precision, truncated):
//   a = (int)(angle P0-P1-P2 [rad] x 50) - 53, clamped to 0..102
//   b = (int)(angle P1-P2-P3 [rad] x 50) - 53, clamped to 0..102
//   c = (int)(dihedral P0..P3 [rad, 0..2 pi) x 25), 0..157
// Slots 1, 3, 5: length CA(k+1)-C(k+1) (A), angle CA(k+2)-CA(k+1)-C(k+1) (rad),
// torsion CA(k)-CA(k+2)-CA(k+1)-C(k+1) (deg). Slots 7, 9, 11: the same for
// N(k+2) in the frame CA(k+3), CA(k+1), CA(k+2). Even slots come only from the
// text form and are not read.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/failnote.h"
#include "core/fileio.h"

namespace {

constexpr int ca2ncdim = 105;     // angle bins in the file
constexpr int ca2nctor = 160;     // torsion bins in the file
constexpr int ca2ncslots = 13;
constexpr int ca2ncread[6] = {1, 3, 5, 7, 9, 11};  // slots of the binary blocks
constexpr double ca2ncpi = 3.141592653589793;

static_assert(sizeof(float) == 4, "ca2nc tables are float32 records");

// Allocates a zeroed [105][105][160] table when the slot is null.
void allocslot(float***& slot)
{
    if (slot) return;
    slot = new float**[ca2ncdim];
    for (int a = 0; a < ca2ncdim; a++) {
        slot[a] = new float*[ca2ncdim];
        for (int b = 0; b < ca2ncdim; b++) slot[a][b] = new float[ca2nctor]();
    }
}

void zeroslot(float*** slot)
{
    if (!slot) return;
    for (int a = 0; a < ca2ncdim; a++)
        for (int b = 0; b < ca2ncdim; b++) std::memset(slot[a][b], 0, sizeof(float) * ca2nctor);
}

int anglebin(const float* p0, const float* p1, const float* p2)
{
    BasicFunc bf;
    point3d u{(double)p0[0] - p1[0], (double)p0[1] - p1[1], (double)p0[2] - p1[2]};
    point3d v{(double)p2[0] - p1[0], (double)p2[1] - p1[1], (double)p2[2] - p1[2]};
    double x = bf.angv(u, v) * 50.0;
    if (!std::isfinite(x)) return 0;
    int a = (int)x - 53;
    return a < 0 ? 0 : (a > 102 ? 102 : a);
}

int torsionbin(const float* p0, const float* p1, const float* p2, const float* p3)
{
    BasicFunc bf;
    double t = bf.phi((double)p0[0], (double)p0[1], (double)p0[2], (double)p1[0], (double)p1[1],
                      (double)p1[2], (double)p2[0], (double)p2[1], (double)p2[2], (double)p3[0],
                      (double)p3[1], (double)p3[2]);
    double x = t * ca2ncpi / 180.0 * 25.0;
    if (!std::isfinite(x)) return 0;
    int c = (int)x;
    return c < 0 ? 0 : (c > 157 ? 157 : c);
}

// D from (A, B, C; torsion A-B-C-D, length C-D, angle B-C-D), radians.
void place(BasicFunc& bf, const float* a, const float* b, const float* c, double tor, double len,
           double ang, float* d)
{
    bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], (float)tor, (float)len,
                 (float)ang, &d[0], &d[1], &d[2]);
}

}  // namespace

bool ParseSeq::loadca2ncbins2(const char* path)
{
    if (ca2ncready) return true;
    fileptr fp = openfile(path, "rb");
    if (!fp) {
        failnote("no ca2nc file %s\n", path);
        return false;
    }
    std::printf("loading ca2nc bins\n");
    for (auto& slot : ca2ncbin) allocslot(slot);
    bool ok = true;
    for (int s : ca2ncread) {
        for (int a = 0; a < ca2ncdim && ok; a++)
            for (int b = 0; b < ca2ncdim && ok; b++)
                ok = readexact(fp.get(), ca2ncbin[s][a][b], sizeof(float) * ca2nctor, path);
        if (!ok) break;
    }
    if (ok && std::fgetc(fp.get()) != EOF) {
        failnote("ca2nc file %s is longer than its tables\n", path);
        ok = false;
    }
    if (!ok) {
        for (auto& slot : ca2ncbin) zeroslot(slot);
        return false;
    }
    ca2ncready = true;
    return true;
}

bool ParseSeq::loadca2ncbins(const char* path)
{
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        failnote("no ca2nc file %s\n", path);
        return false;
    }
    std::printf("loading ca2nc bins\n");
    for (auto& slot : ca2ncbin) allocslot(slot);
    ca2ncready = false;
    char buf[300];
    int line = 0;
    bool ok = true;
    for (int a = 0; a < ca2ncdim && ok; a++)
        for (int b = 0; b < ca2ncdim && ok; b++)
            for (int c = 0; c < ca2nctor && ok; c++) {
                line++;
                if (!readline(fp.get(), buf, (int)sizeof buf)) {
                    failnote("short file %s\n", path);
                    ok = false;
                    break;
                }
                int i0, i1, i2;
                float v[ca2ncslots];
                int got = std::sscanf(buf, "%d %d %d %f %f %f %f %f %f %f %f %f %f %f %f %f", &i0, &i1, &i2,
                                      &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                      &v[9], &v[10], &v[11], &v[12]);
                if (got != 3 + ca2ncslots) {
                    failnote("malformed line %d in %s\n", line, path);
                    ok = false;
                    break;
                }
                for (int s = 0; s < ca2ncslots; s++) ca2ncbin[s][a][b][c] = v[s];
            }
    if (!ok) {
        for (auto& slot : ca2ncbin) zeroslot(slot);
        return false;
    }
    ca2ncready = true;
    return true;
}

namespace {

// The rebuild of one unbroken CA trace of n >= 3 residues from the loaded
// tables (bins: the 13 table slots).
void rebuildtrace(float*** const* bins, point3f* pts, int n)
{
    BasicFunc bf;
    const double d2r = ca2ncpi / 180.0;
    float*** const clen = bins[1];
    float*** const cang = bins[3];
    float*** const ctor = bins[5];
    float*** const nlen = bins[7];
    float*** const nang = bins[9];
    float*** const ntor = bins[11];
    // C(k+1) from the C slots of a cell, frame (CA(k), CA(k+2), CA(k+1)).
    auto placec = [&](const float* cak, const float* cak2, const float* cak1, int a, int b, int c, float* d) {
        place(bf, cak, cak2, cak1, ctor[a][b][c] * d2r, clen[a][b][c], cang[a][b][c], d);
    };
    // N(k+2) from the N slots of a cell, frame (CA(k+3), CA(k+1), CA(k+2)).
    auto placen = [&](const float* cak3, const float* cak1, const float* cak2, int a, int b, int c, float* d) {
        place(bf, cak3, cak1, cak2, ntor[a][b][c] * d2r, nlen[a][b][c], nang[a][b][c], d);
    };
    // End cell: virtual angle 1.58 rad, virtual torsion 0.84 rad.
    const int ea = 26, eb = 26, ec = 21;
    const double tfix = 1.937455;  // N-CA-C, 111.008 degrees

    // N-terminal end, with a virtual CA(-1).
    float cam1[3];
    place(bf, pts[2].ptca, pts[1].ptca, pts[0].ptca, 0.84, 3.813, 1.58, cam1);
    placec(cam1, pts[1].ptca, pts[0].ptca, ea, eb, ec, pts[0].ptc);
    placen(pts[2].ptca, pts[0].ptca, pts[1].ptca, ea, eb, ec, pts[1].ptn);
    place(bf, pts[1].ptn, pts[0].ptc, pts[0].ptca, ca2ncpi, 1.46, tfix, pts[0].ptn);

    // C-terminal end, with a virtual CA(n).
    float can[3];
    place(bf, pts[n - 3].ptca, pts[n - 2].ptca, pts[n - 1].ptca, 0.84, 3.813, 1.58, can);
    placec(pts[n - 3].ptca, pts[n - 1].ptca, pts[n - 2].ptca, ea, eb, ec, pts[n - 2].ptc);
    placen(can, pts[n - 2].ptca, pts[n - 1].ptca, ea, eb, ec, pts[n - 1].ptn);
    place(bf, pts[n - 2].ptc, pts[n - 1].ptn, pts[n - 1].ptca, ca2ncpi, 1.525, tfix, pts[n - 1].ptc);

    // Inside: C(k+1) from its cell; N(k+2) 1.46 A from CA(k+2), 0.275 rad off
    // the virtual bond to CA(k+1), on the side away from C(k+1).
    for (int k = 0; k + 3 < n; k++) {
        int a = anglebin(pts[k].ptca, pts[k + 1].ptca, pts[k + 2].ptca);
        int b = anglebin(pts[k + 1].ptca, pts[k + 2].ptca, pts[k + 3].ptca);
        int c = torsionbin(pts[k].ptca, pts[k + 1].ptca, pts[k + 2].ptca, pts[k + 3].ptca);
        placec(pts[k].ptca, pts[k + 2].ptca, pts[k + 1].ptca, a, b, c, pts[k + 1].ptc);
        place(bf, pts[k + 1].ptc, pts[k + 1].ptca, pts[k + 2].ptca, ca2ncpi, 1.46, 0.275, pts[k + 2].ptn);
    }

    // psi of the previous residue, degrees [0, 360); 180 for residue 0.
    pts[0].tor[0] = 180.0f;
    for (int i = 1; i < n; i++) {
        const float* a = pts[i - 1].ptn;
        const float* b = pts[i - 1].ptca;
        const float* c = pts[i - 1].ptc;
        const float* d = pts[i].ptn;
        pts[i].tor[0] = (float)bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
    }

    // Carbonyl O: in the peptide plane, anti to the next N; the last one cis
    // to its own N.
    for (int i = 1; i < n; i++)
        place(bf, pts[i].ptn, pts[i - 1].ptca, pts[i - 1].ptc, 3.1358593, 1.229, 2.0961, pts[i - 1].pto);
    place(bf, pts[n - 1].ptn, pts[n - 1].ptca, pts[n - 1].ptc, 0.0, 1.2439, 2.0855, pts[n - 1].pto);
}

// A CA-CA distance beyond this is a chain break, not a virtual bond.
constexpr double tracebreak = 4.5;

}  // namespace

bool ParseSeq::ca2nc(point3f* pts, int n)
{
    if (n < 3) {
        std::printf("ca2nc needs at least 3 residues, got %d\n", n);
        return false;
    }
    if (!ca2ncready) {
        std::printf("ca2nc tables not loaded\n");
        return false;
    }
    // A trace with breaks is first rebuilt whole (a piece of fewer than three
    // residues keeps those atoms), then every piece of three or more residues
    // again on its own, so that no placement reaches across a break.
    rebuildtrace(ca2ncbin, pts, n);
    int first = 0;
    for (int i = 1; i <= n; i++) {
        if (i < n) {
            double d2 = 0;
            for (int k = 0; k < 3; k++) {
                double d = (double)pts[i].ptca[k] - pts[i - 1].ptca[k];
                d2 += d * d;
            }
            if (!(d2 > tracebreak * tracebreak)) continue;
        }
        if (i - first >= 3 && i - first < n) rebuildtrace(ca2ncbin, pts + first, i - first);
        first = i;
    }
    return true;
}
