// Bond-length and bond-angle terms of the main-chain model: each backbone
// length (angstroms) and angle (degrees) is tested against the window
// [min, max] of its ideal-geometry row; a value outside violates by its linear
// distance to the window. Rows are chosen by residue i's own type (GLY, PRO or
// general); a quantity spanning residues i-1 and i belongs to residue i.
//
// Main-chain slots: termnum[k] violations of kind k, termres[k] the violating
// residues in ascending order, termres[20 + k][i] 0/1 per residue. Kinds:
// 0 CA(i-1)-C(i-1)-N(i), 1 C(i-1)-N(i)-CA(i), 2 N-CA-C, 3 C(i-1)-N(i), 4 N-CA,
// 5 CA-C, 6 CA(i-1)-CA(i).

#include "engine/Quendral.h"
#include "engine/bondwindow.h"

#include <cmath>

#include "core/CommonPara.h"

namespace {

constexpr double pi = 3.141592653589793;

inline double cadistance(const point3f& a, const point3f& b)
{
    double dx = static_cast<double>(b.ptca[0]) - static_cast<double>(a.ptca[0]);
    double dy = static_cast<double>(b.ptca[1]) - static_cast<double>(a.ptca[1]);
    double dz = static_cast<double>(b.ptca[2]) - static_cast<double>(a.ptca[2]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The value and row of kind k (0..6) for residue i; `general` selects the
// count-only variants, which use the general rows for every type.
struct bondkind {
    int first;          // first residue tested
    const double (*table)[4];
    int rows[3];        // general, GLY, PRO
};

const bondkind kinds[7] = {
    {1, stdangle, {1, 4, 7}},   {1, stdangle, {2, 5, 8}},   {0, stdangle, {0, 3, 6}},
    {1, stdlength, {2, 6, 9}},  {0, stdlength, {0, 4, 7}},  {0, stdlength, {1, 5, 8}},
    {1, stdlength, {3, 3, 3}},
};

inline double kindvalue(const point3f* m, int k, int i)
{
    switch (k) {
    case 0: return m[i].angl[0];
    case 1: return m[i].angl[1];
    case 2: return m[i].angl[2];
    case 3: return m[i].leng[0];
    case 4: return m[i].leng[1];
    case 5: return m[i].leng[2];
    default: return cadistance(m[i - 1], m[i]);
    }
}

// Cosine bounds of the O-C-N windows (rows 12-14 of stdangle) within which an
// angle surely lies inside its window: cos(max) + 1e-9 < c < cos(min) - 1e-9.
struct ocnwindow {
    double lo[3];
    double hi[3];
};

ocnwindow getocnwindow()
{
    ocnwindow w{};
    for (int r = 0; r < 3; r++) {
        w.lo[r] = std::cos(stdangle[12 + r][3] * pi / 180.0) + 1e-9;
        w.hi[r] = std::cos(stdangle[12 + r][2] * pi / 180.0) - 1e-9;
    }
    return w;
}

// Kinds 0, 1, 3 and 6 span the link from residue i-1 to i; across a chain
// break (link kind 2) they are not tested.
constexpr bool spanslink(int k) { return k == 0 || k == 1 || k == 3 || k == 6; }

}  // namespace

// Tests kind K over its residues: fills slot K and flag slot 20 + K and adds
// the deviations to *sum (when given). Returns termnum[K]. The kind is a
// template argument so that each pass reads its own field directly.
template <int K>
static int bondpassk(const point3f* m, int n, bool general, int* num, int* list, int* flags,
                     double* sum, const unsigned char* links)
{
    const bondkind& kd = kinds[K];
    *num = 0;
    for (int i = 0; i < n; i++) flags[i] = 0;
    for (int i = kd.first; i < n; i++) {
        int row = general ? kd.rows[0] : typerow(m[i].aaind, kd.rows[0], kd.rows[1], kd.rows[2]);
        double lo = kd.table[row][2], hi = kd.table[row][3];
        if (links && spanslink(K) && links[i] != 0) {
            if (links[i] == 2) continue;
            if (K == 6) {
                lo = cacacislo;
                hi = cacacishi;
            }
        }
        double dev;
        if (!violates(kindvalue(m, K, i), lo, hi, &dev)) continue;
        list[*num] = i;
        (*num)++;
        flags[i] = 1;
        if (sum) *sum += dev;
    }
    return *num;
}

static int bondpass(int k, const point3f* m, int n, bool general, int* num, int* list,
                    int* flags, double* sum, const unsigned char* links)
{
    switch (k) {
    case 0: return bondpassk<0>(m, n, general, num, list, flags, sum, links);
    case 1: return bondpassk<1>(m, n, general, num, list, flags, sum, links);
    case 2: return bondpassk<2>(m, n, general, num, list, flags, sum, links);
    case 3: return bondpassk<3>(m, n, general, num, list, flags, sum, links);
    case 4: return bondpassk<4>(m, n, general, num, list, flags, sum, links);
    case 5: return bondpassk<5>(m, n, general, num, list, flags, sum, links);
    default: return bondpassk<6>(m, n, general, num, list, flags, sum, links);
    }
}

int Quendral::energybondlength(point3f* model, int n, double* dev)
{
    double sum = 0.0;
    int count = 0;
    for (int k = 3; k <= 6; k++)
        count += bondpass(k, model, n, false, &termnum[k], termres[k].data(),
                          termres[20 + k].data(), &sum, linksof(n - 1));
    *dev = sum;
    return count;
}

int Quendral::energybondangle(point3f* model, int n, double* dev)
{
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k <= 2; k++)
        count += bondpass(k, model, n, false, &termnum[k], termres[k].data(),
                          termres[20 + k].data(), &sum, linksof(n - 1));
    // O(i-1)-C(i-1)-N(i): counted and summed, kept in no slot. An angle whose
    // cosine lies inside its window by a margin (1e-9, far above the rounding
    // of the cosine, the arc cosine and the conversion to degrees) cannot
    // violate, so its arc cosine is not taken.
    static const ocnwindow win = getocnwindow();
    for (int i = 1; i < n; i++) {
        if (isbreak(i)) continue;
        const point3f& p = model[i - 1];
        point3d co = bf.setv(static_cast<double>(p.pto[0]) - p.ptc[0],
                             static_cast<double>(p.pto[1]) - p.ptc[1],
                             static_cast<double>(p.pto[2]) - p.ptc[2]);
        point3d cn = bf.setv(static_cast<double>(model[i].ptn[0]) - p.ptc[0],
                             static_cast<double>(model[i].ptn[1]) - p.ptc[1],
                             static_cast<double>(model[i].ptn[2]) - p.ptc[2]);
        int row = typerow(model[i].aaind, 12, 13, 14);
        double la2 = co.x * co.x + co.y * co.y + co.z * co.z;
        double lb2 = cn.x * cn.x + cn.y * cn.y + cn.z * cn.z;
        if (la2 >= 1e-12 && lb2 >= 1e-12) {
            double c = (co.x * cn.x + co.y * cn.y + co.z * cn.z) / std::sqrt(la2 * lb2);
            if (c > win.lo[row - 12] && c < win.hi[row - 12]) continue;
        }
        double ang = bf.angv(co, cn) * 180.0 / pi;
        double d;
        if (violates(ang, stdangle[row][2], stdangle[row][3], &d)) {
            sum += d;
            count++;
        }
    }
    *dev = sum;
    return count;
}

int Quendral::energybondlength2(point3f* model, int n)
{
    int count = 0;
    for (int k = 3; k <= 6; k++)
        count += bondpass(k, model, n, true, &termnum[k], termres[k].data(),
                          termres[20 + k].data(), nullptr, linksof(n - 1));
    return count;
}

int Quendral::energybondangle2(point3f* model, int n)
{
    int count = 0;
    for (int k = 0; k <= 2; k++)
        count += bondpass(k, model, n, true, &termnum[k], termres[k].data(),
                          termres[20 + k].data(), nullptr, linksof(n - 1));
    return count;
}
