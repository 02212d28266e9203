// Ramachandran tables and term. Each residue i (1 <= i <= n-2) is scored by
// the (phi(i), psi(i)) cell of its class: 1 GLY, 2 PRO, 3 the residue before
// a PRO, 0 any other. phi(i) is tor[2] of residue i, psi(i) is tor[0] of
// residue i+1, both in degrees [0, 360); the cell of an angle is the angle
// truncated toward zero and clamped to 0..359.

#include "core/failnote.h"
#include "engine/Quendral.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/fileio.h"

namespace {

constexpr size_t ramacells = static_cast<size_t>(RAMAGRID) * RAMAGRID;

// Probability thresholds per class: below t0 an outlier, from t1 favoured.
constexpr double ramat0[NUMRAMACLASS] = {0.00896247, 0.00503954, 0.0115491, 0.00538655};
constexpr double ramat1[NUMRAMACLASS] = {0.242731, 0.0238681, 0.0425468, 0.0433809};

}  // namespace

int Quendral::ramaclass(const point3f* chain, int i)
{
    if (chain[i].aaind == 5) return 1;
    if (chain[i].aaind == 12) return 2;
    if (chain[i + 1].aaind == 12) return 3;
    return 0;
}

int Quendral::ramaindex(float angle)
{
    // NaN and negative (unset) angles fall in cell 0, 359 and above in 359.
    if (!(angle > 0.0f)) return 0;
    if (angle >= 359.0f) return 359;
    return static_cast<int>(angle);
}

bool Quendral::loadramadukebn(const char* path)
{
    fileptr fp = openfile(path, "rb");
    if (!fp) {
        failnote("no rama binary file %s\n", path);
        return false;
    }
    for (int c = 0; c < NUMRAMACLASS; c++)
        if (!ramaene[c]) ramaene[c] = std::make_unique<double[][RAMAGRID]>(RAMAGRID);
    for (int c = 0; c < NUMRAMACLASS; c++)
        if (!ramaflag[c]) ramaflag[c] = std::make_unique<int32_t[][RAMAGRID]>(RAMAGRID);
    bool ok = true;
    for (int c = 0; ok && c < NUMRAMACLASS; c++)
        for (int r = 0; ok && r < RAMAGRID; r++)
            ok = readexact(fp.get(), ramaflag[c][r], sizeof(int32_t) * RAMAGRID, path);
    for (int c = 0; ok && c < NUMRAMACLASS; c++)
        for (int r = 0; ok && r < RAMAGRID; r++)
            ok = readexact(fp.get(), ramaene[c][r], sizeof(double) * RAMAGRID, path);
    if (!ok) {
        // A short file leaves no partial table behind: every cell reads 0.
        for (int c = 0; c < NUMRAMACLASS; c++)
            for (int r = 0; r < RAMAGRID; r++)
                for (int s = 0; s < RAMAGRID; s++) {
                    ramaflag[c][r][s] = 0;
                    ramaene[c][r][s] = 0.0;
                }
        return false;
    }
    std::printf("loading four rama\n");
    return true;
}

bool Quendral::loadramaduke(const char* dir)
{
    std::vector<double> work(ramacells, 0.0);
    auto cell = [&](int r, int s) -> double& {
        return work[static_cast<size_t>((r + RAMAGRID) % RAMAGRID) * RAMAGRID +
                    static_cast<size_t>((s + RAMAGRID) % RAMAGRID)];
    };
    for (int c = 0; c < NUMRAMACLASS; c++)
        if (!ramaene[c]) ramaene[c] = std::make_unique<double[][RAMAGRID]>(RAMAGRID);
    for (int c = 0; c < NUMRAMACLASS; c++)
        if (!ramaflag[c]) ramaflag[c] = std::make_unique<int32_t[][RAMAGRID]>(RAMAGRID);

    for (int c = 0; c < NUMRAMACLASS; c++) {
        char name[32];
        std::snprintf(name, sizeof(name), "rama500-%d.data", c + 1);
        fileptr fp = openfile(joinpath(dir, name), "r");
        if (!fp) return false;
        char line[600];
        for (int k = 0; k < 6; k++) readline(fp.get(), line, sizeof(line));
        // File point (a, b) of the 2-degree grid goes to work cell (2a, 2b).
        for (int a = 0; a < 180; a++)
            for (int b = 0; b < 180; b++) {
                double phi = 0.0, psi = 0.0, p = 0.0;
                if (!readline(fp.get(), line, sizeof(line)) ||
                    std::sscanf(line, "%lf %lf %lf", &phi, &psi, &p) != 3)
                    p = 0.0;
                cell(2 * a, 2 * b) = p;
            }
        // The other cells are means of file values, wrapping at the edges.
        for (int r = 0; r < RAMAGRID; r++)
            for (int s = 0; s < RAMAGRID; s++) {
                if (r % 2 == 0 && s % 2 == 1)
                    cell(r, s) = (cell(r, s - 1) + cell(r, s + 1)) / 2.0;
                else if (r % 2 == 1 && s % 2 == 0)
                    cell(r, s) = (cell(r - 1, s) + cell(r + 1, s)) / 2.0;
                else if (r % 2 == 1 && s % 2 == 1)
                    cell(r, s) = (cell(r - 1, s - 1) + cell(r - 1, s + 1) + cell(r + 1, s - 1) +
                                  cell(r + 1, s + 1)) /
                                 4.0;
            }
        // Cell k stands for the angle k - 179 degrees, stored at (k - 179) mod 360.
        for (int r = 0; r < RAMAGRID; r++)
            for (int s = 0; s < RAMAGRID; s++) {
                double p = cell(r, s);
                int flag = p < ramat0[c] ? 1 : (p < ramat1[c] ? 0 : -1);
                double e = p >= 0.0001 ? std::log(0.0001) - std::log(p) : 0.0;
                int pr = (r + 181) % RAMAGRID, ps = (s + 181) % RAMAGRID;
                ramaflag[c][pr][ps] = flag;
                ramaene[c][pr][ps] = e;
            }
    }
    std::printf("loading four rama\n");
    return true;
}

bool Quendral::loadrama(const char* path)
{
    fileptr fp = openfile(path, "r");
    if (!fp) {
        std::printf("no ramafile %s\n", path);
        return false;
    }
    if (!ramaseen) ramaseen = std::make_unique<unsigned char[][RAMAGRID]>(RAMAGRID);
    if (!ramalog) ramalog = std::make_unique<double[][RAMAGRID]>(RAMAGRID);
    auto index = [](int x) { return (x <= 180 ? x + 180 : x - 180) - 1; };
    char line[256];
    for (int k = 0; k < 43109; k++) {
        int a, b, count;
        if (!readline(fp.get(), line, sizeof(line)) ||
            std::sscanf(line, "%d %d %d", &a, &b, &count) != 3)
            continue;
        int ia = index(a), ib = index(b);
        // Angles outside -179..540 fall outside the table.
        if (ia < 0 || ia >= RAMAGRID || ib < 0 || ib >= RAMAGRID) continue;
        ramaseen[ia][ib] = 1;
        ramalog[ia][ib] = -std::log(count + 2.0);
    }
    return true;
}

int Quendral::energyrama(point3f* chain, int n, double* energy)
{
    termnum[7] = 0;
    for (int i = 0; i < n; i++) termres[27][i] = 0;
    double sum = 0.0;
    if (n < 3) {
        *energy = 0.0;
        return 0;
    }
    for (int i = 1; i <= n - 2; i++) {
        int c = ramaclass(chain, i);
        if (!ramaflag[c] || !ramaene[c]) continue;  // not loaded: no contribution
        int p = ramaindex(chain[i].tor[2]);
        int s = ramaindex(chain[i + 1].tor[0]);
        if (ramaflag[c][p][s] > 0) {
            termres[7][termnum[7]] = i;
            termnum[7]++;
            termres[27][i] = 1;
        }
        sum += ramaene[c][p][s];
    }
    *energy = sum;
    return termnum[7];
}
