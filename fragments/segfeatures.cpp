// Feature-file readers of the segment searches.

#include "fragments/segfeatures.h"

#include <cstdio>

#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"

namespace segfeatures {

namespace {

bool readall(const std::string& path, std::vector<std::string>& lines, const char* msg)
{
    lines.clear();
    fileptr fp = openfile(path, "rt");
    if (!fp) {
        // msg is a printf format that takes the path as its one %s argument; a file that opens but
        // is empty still gives true with no lines.
        std::printf(msg, path.c_str());
        return false;
    }
    std::string line;
    while (readline(fp.get(), line)) lines.push_back(line);
    return true;
}

bool readtorsion(const std::string& path, std::vector<double>& v, const char* msg)
{
    v.clear();
    std::vector<std::string> lines;
    if (!readall(path, lines, msg)) return false;
    for (const std::string& l : lines) {
        int num;
        float x;
        // Rows that do not parse as a number and an angle, such as header lines, are skipped
        // rather than failing the read.
        if (std::sscanf(l.c_str(), "%d %f", &num, &x) != 2) continue;
        double d = x;
        // Negative angles wrap by one turn before scaling: -60 becomes 300, and 300 / 360 gives
        // 0.833.
        if (d < 0) d += 360;
        v.push_back(d / 360);
    }
    return true;
}

int restype(char c)
{
    BasicFunc bf;
    int t = bf.aminoid(c);
    // Every index above 19 from aminoid shares table slot 5 in scaa and asarea2.
    return t > 19 ? 5 : t;
}

}  // namespace

bool readss2(const std::string& path, std::vector<ssef>& rows)
{
    rows.clear();
    std::vector<std::string> lines;
    if (!readall(path, lines, "Error when load ss2 file %s\n")) return false;
    for (size_t k = 2; k < lines.size(); k++) {
        const std::string& l = lines[k];
        // In the ss2 row layout the residue letter sits at column 5 and the SS letter starts at
        // column 7, so lines of 7 characters or fewer are skipped.
        if (l.size() <= 7) continue;
        ssef r = ssef();
        if (std::sscanf(l.c_str() + 7, "%c %f %f %f", &r.ss, &r.pc, &r.ph, &r.pe) != 4) continue;
        r.aa = l[5];
        rows.push_back(r);
    }
    return true;
}

bool readsolseq(const std::string& path, std::vector<double>& v)
{
    v.clear();
    std::vector<std::string> lines;
    if (!readall(path, lines, "Unable to open solseq %s\n")) return false;
    int m = 0;
    // The count must fit the lines after it; rows within that count that fail to parse keep 0.0,
    // and a second real of -0.4 gives 0.3.
    if (lines.empty() || std::sscanf(lines[0].c_str(), "%d", &m) != 1 || m < 0 ||
        (size_t)m > lines.size() - 1) {
        std::printf("count does not fit file %s\n", path.c_str());
        return false;
    }
    v.assign((size_t)m, 0.0);
    for (int i = 0; i < m; i++) {
        int num;
        double a, b;
        if (std::sscanf(lines[(size_t)i + 1].c_str(), "%d %lf %lf", &num, &a, &b) == 3)
            v[(size_t)i] = (1 + b) * 0.5;
    }
    return true;
}

void scalsolve(std::vector<double>& v, const std::vector<ssef>& ss)
{
    // Only indices present in both vectors are scaled; exposures beyond the SS rows stay as read.
    for (size_t i = 0; i < v.size() && i < ss.size(); i++) {
        double x = 0.91 * scaa[restype(ss[i].aa)] * v[i];
        v[i] = x > 1.0 ? 1.0 : x;
    }
}

bool readsas(const std::string& path, std::vector<double>& v)
{
    v.clear();
    std::vector<std::string> lines;
    if (!readall(path, lines, "Error when load sas file %s\n")) return false;
    // The header line at index 0 is skipped; rows that fail to parse add no value, so v can be
    // shorter than the file.
    for (size_t k = 1; k < lines.size(); k++) {
        int num;
        char c;
        float area;
        if (std::sscanf(lines[k].c_str(), "%d %c %f", &num, &c, &area) != 3) continue;
        double x = area / asarea2[restype(c)];
        v.push_back(x > 1.0 ? 1.0 : x);
    }
    return true;
}

bool readphi(const std::string& path, std::vector<double>& v)
{
    if (!readtorsion(path, v, "Error when load phi file %s\n")) return false;
    if (!v.empty()) v.front() = 0.825;
    return true;
}

bool readpsi(const std::string& path, std::vector<double>& v)
{
    if (!readtorsion(path, v, "Error when load psi file %s\n")) return false;
    if (!v.empty()) v.back() = 0.875;
    return true;
}

}  // namespace segfeatures
