#include "pipelines/kbcheck.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"

namespace {

bool finiterow(const double* row, int n)
{
    if (!row) return false;
    for (int k = 0; k < n; k++)
        if (!std::isfinite(row[k])) return false;
    return true;
}

}  // namespace

bool checksgposfile(const std::string& path)
{
    fileptr fp = openfile(path, "rb");
    if (!fp) return false;
    // The whole file at once (about 5 MB), then one line at a time.
    std::string text;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, fp.get())) > 0) text.append(chunk, got);
    const long want = 20L * 72 * 72;
    long lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const char* p = line.c_str();
        for (int k = 0; k < 6; k++) {
            char* stop = nullptr;
            double v = std::strtod(p, &stop);
            if (stop == p || !std::isfinite(v)) return false;
            p = stop;
        }
        if (++lines > want) return false;
    }
    return lines == want;
}

bool checkramatables(const Quendral& qd, const std::string& path)
{
    struct stat st;
    const long long size =
        static_cast<long long>(NUMRAMACLASS) * RAMAGRID * RAMAGRID * (sizeof(int32_t) + sizeof(double));
    if (stat(path.c_str(), &st) != 0 || st.st_size != size) return false;
    for (int c = 0; c < NUMRAMACLASS; c++) {
        if (!qd.ramaflag[c] || !qd.ramaene[c]) return false;
        for (int r = 0; r < RAMAGRID; r++)
            for (int s = 0; s < RAMAGRID; s++) {
                int32_t f = qd.ramaflag[c][r][s];
                double e = qd.ramaene[c][r][s];
                if (f < -1 || f > 1 || !std::isfinite(e) || e > 0.0 || e < -20.0) return false;
            }
    }
    return true;
}

bool checkphipsiss(const ParseSeq& ps)
{
    for (int t = 0; t < 60; t++) {
        if (!ps.phipsiss[t]) return false;
        for (int i = 0; i < 180; i++)
            if (!finiterow(ps.phipsiss[t][i], 180)) return false;
    }
    return true;
}

bool checkpairtables(const ParseSeq& ps)
{
    if (!ps.dfirenum || !ps.dfireene) return false;
    for (int i = 0; i < 160; i++)
        for (int j = 0; j < 160; j++) {
            for (int b = 0; b < 30; b++)
                if (ps.dfirenum[i][j][b] < 0) return false;
            if (!finiterow(ps.dfireene[i][j], 30)) return false;
        }
    return true;
}

bool checkpolarity(const ParseSeq& ps)
{
    for (int a = 0; a < 20; a++)
        for (int k = 0; k < 100; k++)
            if (!finiterow(ps.polatab[a][k], 61)) return false;
    return true;
}

bool checktordis(const MCSimulation& mc)
{
    for (int i = 0; i < MCSimulation::tordisrows; i++) {
        if (!finiterow(mc.tordis[i], MCSimulation::tordisrows)) return false;
        for (int j = 0; j < MCSimulation::tordisrows; j++)
            if (mc.tordis[i][j] < 0.0) return false;
    }
    return mc.tordislin && finiterow(mc.tordislin, MCSimulation::tordiscells);
}

bool checkphipsiprob(const ParseSeq& ps)
{
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) {
            const double* row = ps.phipsiprob[g][a];
            if (!finiterow(row, 360) || row[0] < 0.0) return false;
            for (int k = 1; k < 360; k++)
                if (row[k] < row[k - 1]) return false;
        }
    return true;
}
