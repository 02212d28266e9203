// MCSimulation: construction and the phi/psi distribution (loadtordis,
// lineartordis).

#include "core/failnote.h"
#include "structure/MCSimulation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/fileio.h"

namespace {

// Cumulative tables handed to the engine live as long as the process: the
// engine keeps the pointer after the MCSimulation that built it is gone.
double* processtable(size_t n)
{
    static std::vector<std::unique_ptr<double[]>> tables;
    tables.emplace_back(new double[n]);
    return tables.back().get();
}

}  // namespace

MCSimulation::MCSimulation()
{
    for (int i = 0; i < tordisrows; ++i) {
        tordis[i] = nullptr;
        tordisnorm[i] = nullptr;
    }
    tordislin = nullptr;
}

MCSimulation::~MCSimulation() = default;

int MCSimulation::loadtordis(const char* path)
{
    if (path == nullptr) return 0;
    fileptr fp = openfile(path, "r");
    if (!fp) {
        failnote("no torsion distribution file %s\n", path);
        return 0;
    }

    // Read into fresh storage; the tables change only when every line was read.
    std::unique_ptr<double[]> raw(new double[tordiscells]);
    std::unique_ptr<double[]> norm(new double[tordiscells]);
    double sums[tordisrows];
    char buf[255];
    for (int i = 0; i < tordisrows; ++i) {
        sums[i] = 0.0;
        for (int j = 0; j < tordisrows; ++j) {
            const int line = i * tordisrows + j;
            if (!readline(fp.get(), buf, sizeof(buf))) {
                failnote("torsion distribution file %s is short: %d of %d lines\n", path,
                         line, tordiscells);
                return 0;
            }
            // The first number of the line, read in single precision.
            char* end = nullptr;
            float value = std::strtof(buf, &end);
            if (end == buf) {
                failnote("no number on line %d of torsion distribution file %s\n",
                         line + 1, path);
                return 0;
            }
            raw[line] = value;
            sums[i] += raw[line];
        }
    }
    fp.reset();

    for (int i = 0; i < tordisrows; ++i) {
        double* row = norm.get() + i * tordisrows;
        const double* rawrow = raw.get() + i * tordisrows;
        if (sums[i] > 1e-7) {
            for (int j = 0; j < tordisrows; ++j) row[j] = rawrow[j] / sums[i];
        } else {
            for (int j = 0; j < tordisrows; ++j) row[j] = 1.0 / 360.0;
            std::printf("line %d equal to zero\n", i);
        }
    }
    tordisstore = std::move(raw);
    tordisnormstore = std::move(norm);
    for (int i = 0; i < tordisrows; ++i) {
        tordis[i] = tordisstore.get() + i * tordisrows;
        tordisnorm[i] = tordisnormstore.get() + i * tordisrows;
    }
    return 1;
}

void MCSimulation::lineartordis()
{
    if (tordis[0] == nullptr) return;
    if (tordislin == nullptr) tordislin = processtable(tordiscells);
    tordislin[0] = tordis[0][0];
    for (int k = 1; k < tordiscells; ++k)
        tordislin[k] = tordislin[k - 1] + tordis[k / tordisrows][k % tordisrows];
    // The last entry lies above every uniform number, so every draw finds a cell.
    tordislin[tordiscells - 1] = 1.01;
    std::printf("last value: %.8f\n", tordislin[tordiscells - 1]);
}
