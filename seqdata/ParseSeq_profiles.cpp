// Sequence profiles: matrix, dependency, PSSM and frequency files.
//
// Two index conventions exist for spdf::val: the letter convention
// (index = letter - 'A', frequency files) and the residue-index convention
// (position in aad1; matrix, PSSM and checkpoint files).

#include <cstdio>
#include <cstring>
#include <string>

#include "chain/ParseSeq.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "seqdata/seqhelpers.h"

namespace {

// Reads a matrix profile: count line, sequence line, 12 skipped lines, then
// n rows of 28 integers. `scale` maps a raw score to the stored value.
// rows == nullptr: into a fresh (or reused, keepcap) ps.prof.
template <typename Scale>
bool readmtx(ParseSeq& ps, const char* path, spdf* rows, int want, bool keepcap, Scale scale)
{
    fileptr fp = openreport(path, "rt", "not find mtx file");
    if (!fp) return false;
    std::string line;
    int n = 0;
    if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &n) != 1) {
        std::printf("no residue count in mtx file %s\n", path);
        return false;
    }
    // Caller rows must match the file's count exactly; a mismatch fails without a message.
    if (rows && n != want) return false;
    // A count refused here ends the read before any profile rows are replaced.
    if (!countfits(n, 1, fp.get(), path)) return false;

    if (!rows) {
        // With keepcap, an array already large enough is cleared and reused instead of
        // reallocated.
        if (keepcap && ps.prof && ps.profcap >= n) {
            for (int i = 0; i < n; i++) ps.prof[i] = spdf();
            ps.profnum = n;
        } else {
            // A longer file than the room held grows the array.
            int room = keepcap ? (n > 3000 ? n : 3000) : n;
            newprof(ps, room);
            ps.profnum = n;
        }
        // nummtx is only set when reading into the object's own profile.
        ps.nummtx = n;
        rows = ps.prof;
    }

    std::string seq;
    bool ok = readline(fp.get(), seq);
    for (int i = 0; i < n; i++) rows[i].aa = colchar(seq, i);
    // The 12 skipped lines are read only while the sequence line was present.
    for (int k = 0; k < 12 && ok; k++) ok = readline(fp.get(), line);
    for (int i = 0; i < n && ok; i++) {
        if (!readline(fp.get(), line)) {
            ok = false;
            break;
        }
        int v[28];
        int got = std::sscanf(line.c_str(),
                              "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d "
                              "%d %d %d %d",
                              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                              &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18],
                              &v[19], &v[20], &v[21], &v[22], &v[23], &v[24], &v[25], &v[26], &v[27]);
        if (got != 28) continue;  // a malformed row stays cleared
        // mtxind picks which of the 28 raw columns feeds each of the 26 stored values.
        for (int k = 0; k < 26; k++) rows[i].val[k] = scale(v[mtxind[k]]);
    }
    // A short file returns false with the rows read so far left in place, and ps.prof already
    // replaced.
    if (!ok) {
        std::printf("short mtx file %s\n", path);
        return false;
    }
    return true;
}

float mtxscaled(int v)
{
    // Raised to -1000 but not limited above: -1000 gives 0, 0 gives 0.05, 1000 gives 0.1.
    if (v < -1000) v = -1000;
    return (float)((v + 1000) / 20000.0);
}

// Hundredths: 250 gives 2.5.
float mtxcent(int v) { return (float)(v * 0.01); }

// Row of a frequency text file: 26 fields of 9 characters, letter at 235.
void freqrow(const std::string& line, spdf& row)
{
    for (int k = 0; k < 26; k++) {
        float v;
        // Fields at columns 0, 9, ... 225; a field that fails to parse leaves the row's earlier
        // value.
        if (floatat(line, 9 * k, v)) row.val[k] = v;
    }
    row.aa = colchar(line, 235);
}

// Shared reader of the two ASCII PSSM layouts: values from column
// `first` + `step` * j, divided by `div`.
bool readpssm(ParseSeq& ps, const char* path, int first, int step, double div)
{
    fileptr fp = openreport(path, "rt", "not find pssm file");
    if (!fp) return false;
    std::string line;
    // The three header lines are skipped without checking that they exist.
    for (int k = 0; k < 3; k++) readline(fp.get(), line);
    int room = 100, count = 0;
    spdf* rows = new spdf[(size_t)room]();
    while (readline(fp.get(), line)) {
        // A row has non-blank columns 4 and 6; the blank line after the matrix ends it.
        char c4 = colchar(line, 4), c6 = colchar(line, 6);
        if (c4 == '\0' || c4 == ' ' || c6 == '\0' || c6 == ' ') break;
        // Capacity doubles when full, so the 101st row grows the buffer from 100 to 200 rows.
        if (count == room) {
            spdf* grown = new spdf[(size_t)room * 2]();
            std::memcpy(grown, rows, sizeof(spdf) * (size_t)room);
            delete[] rows;
            rows = grown;
            room *= 2;
        }
        spdf& r = rows[count++];
        r.aa = c6;
        for (int j = 0; j < 20; j++) {
            int v;
            // chkind maps the j-th column to its val index. loadpssm reads columns 70, 74, ... 146
            // divided by 100; loadpssm2 reads 9, 12, ... 66 as they are. Unparsed fields stay 0.
            if (intat(line, first + step * j, v)) r.val[chkind[j]] = (float)(v / div);
        }
    }
    // The old profile is freed before the count is checked, so a file with no rows leaves no
    // profile.
    delete[] ps.prof;
    ps.prof = nullptr;
    ps.profnum = ps.profcap = 0;
    if (count == 0) {
        delete[] rows;
        std::printf("pssm length is zero\n");
        return false;
    }
    // The profile is sized to exactly the rows found.
    newprof(ps, count);
    std::memcpy(ps.prof, rows, sizeof(spdf) * (size_t)count);
    delete[] rows;
    return true;
}

}  // namespace

// loadmtx scales with mtxscaled into a fresh array; loadmtx2 and loadmtx3 use mtxcent, and
// loadmtx3 keeps room for at least 3000 rows.
bool ParseSeq::loadmtx(const char* path) { return readmtx(*this, path, nullptr, 0, false, mtxscaled); }

bool ParseSeq::loadmtx2(const char* path) { return readmtx(*this, path, nullptr, 0, false, mtxcent); }

bool ParseSeq::loadmtx3(const char* path) { return readmtx(*this, path, nullptr, 0, true, mtxcent); }

// Reads into caller rows whose count must equal the file's; rowsgiven checks the arguments first.
bool ParseSeq::loadmtx3(const char* path, spdf* rows, int n)
{
    if (!rowsgiven(rows, n, "mtx", path)) return false;
    return readmtx(*this, path, rows, n, false, mtxcent);
}

bool ParseSeq::loaddep(const char* path)
{
    fileptr fp = openreport(path, "rt", "not find dep file");
    if (!fp) return false;
    std::string line;
    int n = 0, second = 0;
    // Only the first integer is required; the second is optional.
    if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d %d", &n, &second) < 1) {
        std::printf("no residue count in dep file %s\n", path);
        return false;
    }
    if (!countfits(n, 1, fp.get(), path)) return false;
    // numdep and the new profile are set before any row is read, so a short file leaves them
    // partly filled.
    numdep = n;
    newprof(*this, n);
    for (int i = 0; i < n; i++) {
        if (!readline(fp.get(), line)) {
            std::printf("short dep file %s\n", path);
            return false;
        }
        // First line: number, letter, an integer, then up to 20 values;
        // fields not present count as -1.
        int num = 0, third = 0;
        char letter = 0;
        float v[20];
        for (float& x : v) x = -1.0f;
        int got = std::sscanf(line.c_str(),
                              "%d %c %d %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f",
                              &num, &letter, &third, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                              &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                              &v[16], &v[17], &v[18], &v[19]);
        if (got >= 2) prof[i].aa = letter;
        int held = 0;
        // Values are taken up to the first negative one, so the -1 default for a missing field and
        // any negative value in the file both end the line. Example: 8 values on the first line
        // leave 12 for continuation lines.
        for (int k = 0; k < 20 && v[k] >= 0; k++) prof[i].val[held++] = v[k];
        // Continuation lines until the residue holds 20 values.
        while (held < 20) {
            if (!readline(fp.get(), line)) {
                std::printf("short dep file %s\n", path);
                return false;
            }
            for (float& x : v) x = -1.0f;
            std::sscanf(line.c_str(), "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f",
                        &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                        &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]);
            // A continuation line with no usable value adds nothing and the next line is read.
            for (int k = 0; k < 20 && held < 20 && v[k] >= 0; k++) prof[i].val[held++] = v[k];
        }
    }
    return true;
}

bool ParseSeq::loadpssm(const char* path) { return readpssm(*this, path, 70, 4, 100.0); }

bool ParseSeq::loadpssm2(const char* path) { return readpssm(*this, path, 9, 3, 1.0); }

int ParseSeq::getpssmlen(const char* path)
{
    fileptr fp = openreport(path, "rt", "not find pssm file");
    // -1 means the file could not be opened; 0 means no matrix rows were found.
    if (!fp) return -1;
    std::string line;
    for (int k = 0; k < 3; k++) readline(fp.get(), line);
    int len = 0;
    // Matrix rows are the lines of at least 100 characters, newline included.
    while (readline(fp.get(), line) && line.size() + 1 >= 100) {
        int v;
        // The last row's leading integer wins, so rows numbered 1 to 250 give 250.
        if (std::sscanf(line.c_str(), "%d", &v) == 1) len = v;
    }
    return len;
}

bool ParseSeq::loadfreq(const char* path)
{
    fileptr fp = openreport(path, "rt", "not find freq file");
    if (!fp) return false;
    std::string line;
    int n = 0;
    if (!readline(fp.get(), line) || std::sscanf(line.c_str(), "%d", &n) != 1) {
        std::printf("no row count in freq file %s\n", path);
        return false;
    }
    if (!countfits(n, 1, fp.get(), path)) return false;
    newprof(*this, n);
    // Skips the header line of column letters.
    readline(fp.get(), line);
    for (int i = 0; i < n; i++) {
        if (!readline(fp.get(), line)) {
            std::printf("short freq file %s\n", path);
            return false;
        }
        freqrow(line, prof[i]);
    }
    return true;
}

bool ParseSeq::loadfreq(const char* path, spdf* rows, int n)
{
    if (!rowsgiven(rows, n, "freq", path)) return false;
    fileptr fp = openreport(path, "rt", "not find freq file");
    if (!fp) return false;
    std::string line;
    // The count and header lines are skipped unchecked; the file's count is not compared with n.
    readline(fp.get(), line);
    readline(fp.get(), line);
    for (int i = 0; i < n; i++) {
        if (!readline(fp.get(), line)) {
            std::printf("short freq file %s\n", path);
            return false;
        }
        freqrow(line, rows[i]);
    }
    return true;
}

bool ParseSeq::savefreq(const char* path)
{
    // The file is opened before the profile is checked, so an empty profile still leaves an empty
    // file.
    fileptr fp = openfile(path, "wt");
    if (!fp) {
        std::printf("cannot save freq file %s\n", path);
        return false;
    }
    if (profnum < 1 || !prof) {
        std::printf("freq length equals to zero\n");
        return false;
    }
    std::fprintf(fp.get(), "%d\n", profnum);
    for (int k = 0; k < 26; k++) std::fprintf(fp.get(), "     %c   ", 'A' + k);
    std::fprintf(fp.get(), "\n");
    for (int i = 0; i < profnum; i++) {
        // Each value fills 9 characters, so 26 of them take columns 0 to 233 and the letter after
        // the space lands at column 235, where freqrow reads it.
        for (int k = 0; k < 26; k++) std::fprintf(fp.get(), "%9.6f", prof[i].val[k]);
        std::fprintf(fp.get(), " %c\n", letterout(prof[i].aa));
    }
    if (std::ferror(fp.get())) {
        std::printf("write error %s\n", path);
        return false;
    }
    return true;
}

// Reads the text file into the profile, then writes an int32 count and the raw rows, the layout
// loadfreqb reads.
bool ParseSeq::writefreqb(const char* textpath, const char* binpath)
{
    if (!loadfreq(textpath)) return false;
    fileptr fp = openfile(binpath, "wb");
    if (!fp) {
        std::printf("cannot write freq binary file %s\n", binpath);
        return false;
    }
    int32_t n = profnum;
    return writeexact(fp.get(), &n, sizeof n, binpath) &&
           writeexact(fp.get(), prof, sizeof(spdf) * (size_t)n, binpath);
}

bool ParseSeq::loadfreqb(const char* path)
{
    fileptr fp = openfile(path, "rb");
    if (!fp) return false;
    int32_t n = 0;
    if (!readexact(fp.get(), &n, sizeof n, path)) return false;
    if (!countfits(n, (long long)sizeof(spdf), fp.get(), path)) return false;
    // At least one element is allocated, so a count of zero still yields a non-null array.
    spdf* rows = new spdf[(size_t)(n > 0 ? n : 1)]();
    if (!readexact(fp.get(), rows, sizeof(spdf) * (size_t)n, path)) {
        delete[] rows;
        return false;
    }
    // The held profile is replaced only after the whole read succeeds; capacity is set to the
    // count.
    delete[] prof;
    prof = rows;
    profnum = profcap = n;
    return true;
}

void ParseSeq::freq2prof(const char* inpath, const char* outpath)
{
    // The profile held after the read is smoothed and written whatever the
    // read gave: a missing file (reported by loadfreq in its one line) leaves
    // the profile held before, which is processed as it is.
    loadfreq(inpath);
    for (int i = 0; i < profnum; i++) {
        float old[20];
        // A copy of the row's first 20 values is needed because they are overwritten while still
        // used as inputs.
        std::memcpy(old, prof[i].val, sizeof old);
        for (int j = 0; j < 20; j++) {
            double s = 0;
            for (int k = 0; k < 20; k++) s += old[k] * blosumn[j][k];
            prof[i].val[j] = (float)s;
        }
        // Columns 20 to 25 are cleared, so the written file holds only the 20 smoothed values per
        // row.
        for (int j = 20; j < 26; j++) prof[i].val[j] = 0;
    }
    savefreq(outpath);
}
