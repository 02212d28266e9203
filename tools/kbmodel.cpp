/*
 * Reads a line-typed statistics file into kbstats and supplies the numeric helpers the table
 * generators share. loadstats fills residue records, chain starts and two count tables, then marks
 * each residue followed by type 12 in the same chain. kbrandom gives a seeded, repeatable stream
 * of uniform and Gaussian draws, and kbsampler turns weights into index draws from it. smooth1 and
 * smooth2 blur rings and square periodic grids with one normalized kernel. ramadensity builds on
 * smooth2, the vector functions build and measure geometry, and kbwriter buffers text output until
 * close.
 */
#include "tools/kbmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace kbgen {

// A 'C' line opens a chain and an 'R' line adds a residue, which must come after some 'C'. 'Q' and
// 'P' lines fill count tables, and all other lines are ignored. It fails if the file is missing,
// any line is malformed, or there are fewer than 1000 residues; in that case st may already be
// partly filled.
bool loadstats(const std::string& path, kbstats& st)
{
    FILE* fp = std::fopen(path.c_str(), "r");
    if (!fp) {
        std::printf("no statistics file %s\n", path.c_str());
        return false;
    }
    st.res.clear();
    st.chainstart.clear();
    // The tables are sized and zeroed afresh, so type pairs absent from the file read as zero
    // counts.
    st.pairs.assign(static_cast<size_t>(kntypes) * kntypes * knbins, 0);
    st.close.assign(static_cast<size_t>(kntypes) * kntypes * knclose, 0);
    std::vector<char> line(4096);
    bool ok = true;
    while (std::fgets(line.data(), static_cast<int>(line.size()), fp)) {
        if (line[0] == 'C') {
            st.chainstart.push_back(static_cast<int>(st.res.size()));
        } else if (line[0] == 'R') {
            kbresidue r;
            char ss = 'C';
            if (std::sscanf(line.data() + 1, "%d %c %lf %lf %lf %lf %lf %lf %d %lf %lf %lf %lf %lf %lf %lf %lf %lf",
                            &r.aa, &ss, &r.phi, &r.psi, &r.omega, &r.sglen, &r.sgang, &r.sgtor, &r.nb,
                            &r.chi[0], &r.chi[1], &r.chi[2], &r.chi[3], &r.chi[4], &r.solve, &r.ssw[0],
                            &r.ssw[1], &r.ssw[2]) != 18 ||
                r.aa < 0 || r.aa > 19 || st.chainstart.empty()) {
                ok = false;
                break;
            }
            // Only 'H' and 'E' get their own codes (1 and 2); every other character maps to 0.
            r.ss = ss == 'H' ? 1 : (ss == 'E' ? 2 : 0);
            st.res.push_back(r);
        } else if (line[0] == 'Q') {
            char* end = nullptr;
            long t1 = std::strtol(line.data() + 1, &end, 10);
            long t2 = std::strtol(end, &end, 10);
            long b0 = std::strtol(end, &end, 10);
            // Values fill bins b0, b0+1, … until the numbers run out or knclose is reached. Bins
            // before b0 keep whatever an earlier line stored, or zero.
            if (t1 < 1 || t1 > 158 || t2 < 1 || t2 > 158 || b0 < 0 || b0 >= knclose) {
                ok = false;
                break;
            }
            for (long b = b0; b < knclose; b++) {
                char* next = nullptr;
                long long v = std::strtoll(end, &next, 10);
                // strtoll leaves next equal to end when no number follows, which ends the row.
                if (next == end) break;
                end = next;
                st.closecount(static_cast<int>(t1), static_cast<int>(t2), static_cast<int>(b)) = v;
            }
        } else if (line[0] == 'P') {
            char* p = line.data() + 1;
            char* end = nullptr;
            long t1 = std::strtol(p, &end, 10);
            long t2 = std::strtol(end, &end, 10);
            // t1 <= t2 is required because each value is stored under both orders, keeping the
            // table symmetric.
            if (t1 < 1 || t1 > 158 || t2 < t1 || t2 > 158) {
                ok = false;
                break;
            }
            // Unlike 'Q', exactly knbins values are read; a missing number converts to 0.
            for (int b = 0; b < knbins; b++) {
                long long v = std::strtoll(end, &end, 10);
                st.pair(static_cast<int>(t1), static_cast<int>(t2), b) = v;
                st.pair(static_cast<int>(t2), static_cast<int>(t1), b) = v;
            }
        }
    }
    std::fclose(fp);
    // This closing entry makes chainstart[c + 1] the end of chain c for the loop below.
    st.chainstart.push_back(static_cast<int>(st.res.size()));
    if (!ok || st.res.size() < 1000) {
        std::printf("malformed statistics file %s\n", path.c_str());
        return false;
    }
    // The last residue of each chain has no successor, so its prepro is not set here.
    for (size_t c = 0; c + 1 < st.chainstart.size(); c++) {
        for (int i = st.chainstart[c]; i + 1 < st.chainstart[c + 1]; i++)
            st.res[i].prepro = st.res[i + 1].aa == 12;
    }
    return true;
}

// Only the residues of the second file are kept, in st.scextra; st's count tables and chains stay
// as they were.
bool loadsidechainstats(const std::string& path, kbstats& st)
{
    kbstats extra;
    if (!loadstats(path, extra)) return false;
    st.scextra = std::move(extra.res);
    return true;
}

double hydropathy(int aa)
{
    static const double kd[20] = {1.8, 2.5, -3.5, -3.5, 2.8, -0.4, -3.2, 4.5, -3.9, 3.8,
                                  1.9, -3.5, -1.6, -3.5, -4.5, -0.8, -0.7, 4.2, -0.9, -1.3};
    // Indices outside 0..19 give 0.
    return aa >= 0 && aa < 20 ? kd[aa] : 0.0;
}

uint64_t kbrandom::next()
{
    // The state advances by a fixed step and is then mixed, so equal seeds give equal streams.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double kbrandom::uniform()
{
    // This keeps the top 53 bits, adds half a step and scales by 2^-53, so the result lies
    // strictly between 0 and 1 and log(u1) below stays finite.
    return (static_cast<double>(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
}

double kbrandom::gauss()
{
    // Each pair of uniforms yields two normals; the second is cached and returned by the next
    // call.
    if (spare_) {
        spare_ = false;
        return sparev_;
    }
    double u1 = uniform(), u2 = uniform();
    double r = std::sqrt(-2.0 * std::log(u1));
    sparev_ = r * std::sin(2.0 * kpi * u2);
    spare_ = true;
    return r * std::cos(2.0 * kpi * u2);
}

static std::vector<double> kernel(double sigma, int n)
{
    // The kernel reaches 3.5 sigma but no wider than fits in n, so no cell is counted twice. With
    // sigma 3 and n 72: half = min(11, 35) = 11, giving 23 taps that sum to 1, so the total mass
    // is kept.
    int half = std::min(static_cast<int>(std::ceil(3.5 * sigma)), (n - 1) / 2);
    std::vector<double> k(2 * half + 1);
    double s = 0;
    for (int i = -half; i <= half; i++) {
        k[i + half] = std::exp(-0.5 * i * i / (sigma * sigma));
        s += k[i + half];
    }
    for (double& v : k) v /= s;
    return k;
}

void smooth1(std::vector<double>& v, double sigma)
{
    int n = static_cast<int>(v.size());
    std::vector<double> k = kernel(sigma, n);
    int half = static_cast<int>(k.size() / 2);
    std::vector<double> out(n, 0.0);
    for (int i = 0; i < n; i++) {
        double s = 0;
        // The double modulo wraps negative offsets onto the ring.
        for (int d = -half; d <= half; d++) s += k[d + half] * v[((i + d) % n + n) % n];
        out[i] = s;
    }
    v.swap(out);
}

void smooth2(std::vector<double>& g, int n, double sigma)
{
    // g holds an n x n grid in row-major order that wraps in both directions. It is blurred along
    // rows and then along columns.
    std::vector<double> k = kernel(sigma, n);
    int half = static_cast<int>(k.size() / 2);
    // Each row, then each column, is copied with its wrapped ends into a
    // padded line, so the sums need no index arithmetic; the terms are added
    // in the same order as over the ring itself.
    std::vector<double> pad(static_cast<size_t>(n + 2 * half));
    std::vector<double> tmp(g.size(), 0.0);
    for (int i = 0; i < n; i++) {
        for (int t = 0; t < n + 2 * half; t++) pad[t] = g[i * n + ((t - half) % n + n) % n];
        for (int j = 0; j < n; j++) {
            double s = 0;
            for (int d = 0; d <= 2 * half; d++) s += k[d] * pad[j + d];
            tmp[i * n + j] = s;
        }
    }
    for (int j = 0; j < n; j++) {
        for (int t = 0; t < n + 2 * half; t++) pad[t] = tmp[((t - half) % n + n) % n * n + j];
        for (int i = 0; i < n; i++) {
            double s = 0;
            for (int d = 0; d <= 2 * half; d++) s += k[d] * pad[i + d];
            g[i * n + j] = s;
        }
    }
}

kbsampler::kbsampler(const std::vector<double>& weights) : cum_(weights.size())
{
    double s = 0;
    for (size_t i = 0; i < weights.size(); i++) {
        s += weights[i];
        cum_[i] = s;
    }
    // The last entry becomes 1, so draw maps u to the first index whose cumulative share reaches
    // u.
    for (double& c : cum_) c /= s;
}

int kbsampler::draw(kbrandom& rnd) const
{
    double u = rnd.uniform();
    auto it = std::lower_bound(cum_.begin(), cum_.end(), u);
    // Rounding can leave the last cumulative value just below u, so this clamps to the last index.
    if (it == cum_.end()) --it;
    return static_cast<int>(it - cum_.begin());
}

vec3 operator-(const vec3& a, const vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 operator+(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 operator*(double s, const vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(const vec3& a, const vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(const vec3& a, const vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const vec3& a) { return std::sqrt(dot(a, a)); }
vec3 unit(const vec3& a)
{
    double n = norm(a);
    return n > 1e-12 ? (1.0 / n) * a : vec3{};
}

double angle(const vec3& a, const vec3& b, const vec3& c)
{
    vec3 u = unit(a - b), v = unit(c - b);
    // Clamping keeps acos defined when rounding pushes the cosine past ±1. The result is in
    // radians.
    double cs = std::max(-1.0, std::min(1.0, dot(u, v)));
    return std::acos(cs);
}

double dihedral(const vec3& a, const vec3& b, const vec3& c, const vec3& d)
{
    // a-b and d-c are projected onto the plane normal to b-c, and the signed angle between them is
    // taken. The result is in degrees, in [0, 360).
    vec3 b0 = a - b, b1 = unit(c - b), b2 = d - c;
    vec3 v = b0 - dot(b0, b1) * b1;
    vec3 w = b2 - dot(b2, b1) * b1;
    double x = dot(v, w);
    double y = dot(cross(b1, v), w);
    double t = std::atan2(y, x) * 180.0 / kpi;
    if (t < 0) t += 360.0;
    if (t >= 360.0) t -= 360.0;
    return t;
}

// Returns a point d with |c-d| = len, angle b-c-d = ang and dihedral a-b-c-d = tor, all in
// radians. With tor = 0, d lies on a's side, and with ang = pi/2, dx is 0.
vec3 place(const vec3& a, const vec3& b, const vec3& c, double tor, double len, double ang)
{
    vec3 bc = unit(c - b);
    vec3 n = unit(cross(b - a, bc));
    vec3 m = cross(n, bc);
    double dx = -len * std::cos(ang);
    double dy = len * std::sin(ang) * std::cos(tor);
    double dz = len * std::sin(ang) * std::sin(tor);
    return c + (dx * bc + (dy * m + dz * n));
}

kbwriter::kbwriter(const std::string& path) : path_(path)
{
    // If opening fails, printf, write and close do nothing, and close returns false.
    fp_ = std::fopen(path.c_str(), "wb");
    if (!fp_) std::printf("cannot write %s\n", path.c_str());
    buf_.reserve(1 << 20);
}

kbwriter::~kbwriter() { close(); }

void kbwriter::printf(const char* fmt, ...)
{
    if (!fp_) return;
    // Output longer than 4095 characters is cut to 4095.
    char tmp[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(tmp, sizeof tmp, fmt, ap);
    va_end(ap);
    if (n > 0) write(tmp, static_cast<size_t>(std::min(n, static_cast<int>(sizeof tmp) - 1)));
}

void kbwriter::write(const void* data, size_t bytes)
{
    if (!fp_) return;
    const char* p = static_cast<const char*>(data);
    buf_.insert(buf_.end(), p, p + bytes);
    // Output is flushed in chunks of about 1 MiB. After a failed write the file is closed, and
    // every later call does nothing.
    if (buf_.size() >= (1u << 20)) {
        if (std::fwrite(buf_.data(), 1, buf_.size(), fp_) != buf_.size()) {
            std::printf("write error %s\n", path_.c_str());
            std::fclose(fp_);
            fp_ = nullptr;
        }
        buf_.clear();
    }
}

bool kbwriter::close()
{
    // A second close, such as the destructor's after an explicit one, returns false without
    // touching the file.
    if (!fp_) return false;
    bool ok = std::fwrite(buf_.data(), 1, buf_.size(), fp_) == buf_.size();
    buf_.clear();
    ok = std::fclose(fp_) == 0 && ok;
    fp_ = nullptr;
    if (!ok) std::printf("write error %s\n", path_.c_str());
    return ok;
}

std::vector<double> ramadensity(const kbstats& st, int rclass)
{
    std::vector<double> g(360 * 360, 0.0);
    int count = 0;
    for (const kbresidue& r : st.res) {
        if (r.phi > 360 || r.psi > 360) continue;
        // Classes: 0 is the general case, 1 is type 5, 2 is type 12, 3 is a residue before type
        // 12, and 4 takes every residue.
        int c = r.aa == 5 ? 1 : (r.aa == 12 ? 2 : (r.prepro ? 3 : 0));
        if (rclass != 4 && c != rclass) continue;
        // Angles are truncated to whole degrees, and 360 wraps to 0.
        int i = static_cast<int>(r.phi) % 360, j = static_cast<int>(r.psi) % 360;
        g[i * 360 + j] += 1.0;
        count++;
    }
    // Sparse classes get a wider kernel.
    double sigma = count > 8000 ? 4.0 : (count > 2000 ? 6.0 : 8.0);
    smooth2(g, 360, sigma);
    double s = 0;
    for (double v : g) s += v;
    // The grid is scaled to total 0.9995 and 0.0005 is spread evenly, so the sum is 1 and every
    // cell is positive. For example, an empty cell gets 0.0005 / 129600.
    for (double& v : g) v = 0.9995 * v / s + 0.0005 / (360.0 * 360.0);
    return g;
}

}  // namespace kbgen
