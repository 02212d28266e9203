// TM-score against the TMscore program, and the point, line, circle and
// sphere constructions.

#include "core/BasicFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/peerprogram.h"


namespace {

const std::string kData = REFINE_TESTDATA;

// CA atoms of the first chain of a PDB file by residue number (first
// alternate location only), in file order.
std::vector<std::pair<int, point3d>> readca(const std::string& path)
{
    std::vector<std::pair<int, point3d>> out;
    std::ifstream in(path);
    std::string line;
    std::map<int, bool> seen;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, "ENDMDL") == 0) break;
        if (line.size() < 54 || line.compare(0, 4, "ATOM") != 0) continue;
        if (line.substr(12, 4) != " CA ") continue;
        int resno = std::atoi(line.substr(22, 4).c_str());
        if (seen[resno]) continue;
        seen[resno] = true;
        point3d p = {std::atof(line.substr(30, 8).c_str()), std::atof(line.substr(38, 8).c_str()),
                     std::atof(line.substr(46, 8).c_str())};
        out.push_back({resno, p});
    }
    return out;
}

struct tmcase {
    std::string model, native;
    int len = 0;
    double tm = 0, d0 = 0;
    int nsel5 = 0;
    double t[3] = {0, 0, 0};
    double u[9] = {0};
};

bool parsecase(const std::string& line, tmcase* c)
{
    std::istringstream ss(line);
    ss >> c->model >> c->native >> c->len >> c->tm >> c->d0 >> c->nsel5;
    for (int i = 0; i < 3; i++) ss >> c->t[i] >> c->u[3 * i] >> c->u[3 * i + 1] >> c->u[3 * i + 2];
    return static_cast<bool>(ss);
}

std::vector<tmcase> loadexpected()
{
    std::vector<tmcase> out;
    std::ifstream in(kData + "/tm_expected.txt");
    std::string line;
    tmcase c;
    while (std::getline(in, line))
        if (parsecase(line, &c)) out.push_back(c);
    return out;
}

// The TM-score distance scale of a chain of len residues.
double tmd0(int len)
{
    double d0 = 1.24 * std::cbrt(len - 15.0) - 1.8;
    return d0 < 0.5 ? 0.5 : d0;
}

struct tmresult {
    double tm, tm10, maxsub;
    int nsel, ncommon;
};

// Residues matched by number; the model moved by native = t + u model.
tmresult score(BasicFunc& bf, const tmcase& c)
{
    auto model = readca(kData + "/" + c.model);
    auto native = readca(kData + "/" + c.native);
    std::map<int, point3d> bynum;
    for (auto& r : model) bynum[r.first] = r.second;
    std::vector<point3s> a, b;
    for (auto& r : native) {
        auto it = bynum.find(r.first);
        if (it == bynum.end()) continue;
        point3d m = bf.addv(bf.mmat(const_cast<double*>(c.u), it->second),
                            bf.setv(c.t[0], c.t[1], c.t[2]));
        a.push_back({(float)r.second.x, (float)r.second.y, (float)r.second.z});
        b.push_back({(float)m.x, (float)m.y, (float)m.z});
    }
    int n = (int)a.size();
    std::unique_ptr<bool[]> sel(new bool[n > 0 ? n : 1]);
    int c05, c1, c2, c4, c8, nsel;
    tmresult r;
    bf.tmscore(a.data(), b.data(), n, c.len, 5.0, tmd0(c.len), &c05, &c1, &c2, &c4, &c8,
               &r.maxsub, &r.tm, &r.tm10, &nsel, sel.get());
    r.nsel = nsel;
    r.ncommon = n;
    return r;
}

// Full path of an executable on PATH, or "" when there is none.
// The fields of tm_expected.txt from TMscore's report (as tm_make_expected.sh).
bool parsereport(const std::string& text, tmcase* c)
{
    std::istringstream in(text);
    std::string line;
    bool rot = false;
    int got = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string w;
        if (line.rfind("Structure2:", 0) == 0) {
            ls >> w >> w >> w >> c->len; // "Structure2:" name "Length=" len
            got |= 1;
        } else if (line.rfind("TM-score    =", 0) == 0) {
            ls >> w >> w >> c->tm >> w >> c->d0; // "TM-score" "=" tm "(d0=" d0)
            got |= 2;
        } else if (line.rfind("Superposition in the TM-score", 0) == 0) {
            size_t p = line.find("Length(d<5.0)=");
            if (p != std::string::npos) c->nsel5 = std::atoi(line.c_str() + p + 14);
            got |= 4;
        } else if (line.find("rotation matrix") != std::string::npos) {
            rot = true;
        } else if (rot && line.size() > 2 && line[0] == ' ' && line[1] >= '1' && line[1] <= '3') {
            int i;
            ls >> i;
            ls >> c->t[i - 1] >> c->u[3 * (i - 1)] >> c->u[3 * (i - 1) + 1] >> c->u[3 * (i - 1) + 2];
            got |= 8 << (i - 1);
        }
    }
    return got == 63;
}

} // namespace

TEST(BasicFuncTmscore, IdenticalSetsScoreOne)
{
    BasicFunc bf;
    point3s a[4] = {{0, 0, 0}, {3.8f, 0, 0}, {3.8f, 3.8f, 0}, {0, 3.8f, 1}};
    int c05, c1, c2, c4, c8, nsel;
    double maxsub, tm, tm10;
    bool sel[4];
    bf.tmscore(a, a, 4, 4, 5.0, 1.5, &c05, &c1, &c2, &c4, &c8, &maxsub, &tm, &tm10, &nsel, sel);
    EXPECT_EQ(tm, 1.0);
    EXPECT_EQ(tm10, 1.0);
    EXPECT_EQ(maxsub, 1.0);
    EXPECT_EQ(c05 + c1 + c2 + c4 + c8 + nsel, 24);
}

TEST(BasicFuncTmscore, DistanceClassesAndNormalisation)
{
    // One pair at each distance; thresholds are inclusive and nested.
    BasicFunc bf;
    const float dist[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 9.0f, 12.0f};
    const int n = 7;
    point3s a[n], b[n];
    for (int i = 0; i < n; i++) {
        a[i] = {(float)(20 * i), 1, 2};
        b[i] = {(float)(20 * i), 1, 2 + dist[i]};
    }
    int c05, c1, c2, c4, c8, nsel;
    double maxsub, tm, tm10;
    bool sel[n];
    bf.tmscore(a, b, n, 10, 4.0, 2.0, &c05, &c1, &c2, &c4, &c8, &maxsub, &tm, &tm10, &nsel, sel);
    EXPECT_EQ(c05, 1);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(c2, 3);
    EXPECT_EQ(c4, 4);
    EXPECT_EQ(c8, 5);
    EXPECT_EQ(nsel, 4);
    EXPECT_TRUE(sel[3]);
    EXPECT_FALSE(sel[4]);
    double wtm = 0, wtm10 = 0, wms = 0;
    for (float d : dist) {
        double t = 1 / (1 + (d / 2.0) * (d / 2.0));
        wtm += t;
        if (d <= 10) wtm10 += t;
        if (d <= 3.5) wms += 1 / (1 + (d / 3.5) * (d / 3.5));
    }
    EXPECT_NEAR(tm, wtm / 10, 1e-12);
    EXPECT_NEAR(tm10, wtm10 / 10, 1e-12);
    EXPECT_NEAR(maxsub, wms / 10, 1e-12);
}

TEST(BasicFuncTmscore, MatchesTmscoreProgramOnRealEntries)
{
    // With the superposition TMscore prints, tmscore gives its TM-score and
    // its count of pairs within 5 A (stored values: tests/data/tm_make_expected.sh).
    BasicFunc bf;
    std::vector<tmcase> cases = loadexpected();
    ASSERT_EQ(cases.size(), 3u);
    for (const tmcase& c : cases) {
        EXPECT_NEAR(tmd0(c.len), c.d0, 0.005 + 1e-9) << c.model;
        tmresult r = score(bf, c);
        EXPECT_GT(r.ncommon, 20) << c.model;
        EXPECT_NEAR(r.tm, c.tm, 1e-3) << c.model << " " << c.native;
        EXPECT_EQ(r.nsel, c.nsel5) << c.model << " " << c.native;
    }
}

TEST(BasicFuncTmscore, AgreesWithInstalledTmscore)
{
    std::string prog = findprogram("TMscore");
    if (prog.empty()) GTEST_SKIP() << "TMscore (package tm-align) is not installed";
    BasicFunc bf;
    for (const tmcase& stored : loadexpected()) {
        std::string out = runprogram(prog, kData + "/" + stored.model, kData + "/" + stored.native);
        tmcase live = stored;
        ASSERT_TRUE(parsereport(out, &live)) << out;
        EXPECT_EQ(live.len, stored.len);
        EXPECT_NEAR(live.tm, stored.tm, 1e-9);
        for (int i = 0; i < 9; i++) EXPECT_NEAR(live.u[i], stored.u[i], 1e-6);
        tmresult r = score(bf, live);
        EXPECT_NEAR(r.tm, live.tm, 1e-3) << live.model;
        EXPECT_EQ(r.nsel, live.nsel5) << live.model;
    }
}

TEST(BasicFuncGeometry, FootPoint)
{
    BasicFunc bf;
    point3d a = bf.setv(1, 1, 1), b = bf.setv(3, 1, 1), f;
    double t;
    EXPECT_NEAR(bf.footpoint(a, b, bf.setv(2, 4, 1), &f, &t), 3.0, 1e-12);
    EXPECT_NEAR(f.x, 2, 1e-12);
    EXPECT_NEAR(t, 1, 1e-12);
    EXPECT_NEAR(bf.footpoint(a, b, bf.setv(-1, 1, 0), &f, &t), 1.0, 1e-12);
    EXPECT_NEAR(t, -2, 1e-12);
    // On the line beyond b, and behind a.
    EXPECT_EQ(bf.footpoint(a, b, bf.setv(7, 1, 1), &f, &t), 0.0);
    EXPECT_NEAR(t, 6, 1e-12);
    EXPECT_EQ(f.x, 7);
    EXPECT_EQ(bf.footpoint(a, b, bf.setv(-2, 1, 1), &f, &t), 0.0);
    EXPECT_NEAR(t, -3, 1e-12);
}

TEST(BasicFuncGeometry, CircleAndSphericalCaps)
{
    BasicFunc bf;
    point3d out[4];
    point3d c = bf.setv(1, 2, 3);
    bf.calccircle(c, bf.setv(0, 0, 1), bf.setv(1, 0, 0), 4, 2.0, out);
    double want[4][2] = {{3, 2}, {1, 4}, {-1, 2}, {1, 0}};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(out[k].x, want[k][0], 1e-12) << k;
        EXPECT_NEAR(out[k].y, want[k][1], 1e-12) << k;
        EXPECT_NEAR(out[k].z, 3, 1e-12) << k;
    }

    double h2 = -1;
    EXPECT_NEAR(bf.hsphericalcap(1, 1, 1, &h2), 0.5, 1e-12);
    EXPECT_NEAR(h2, 0.5, 1e-12);
    // The plane of intersection lies x = (d^2 + r1^2 - r2^2) / (2 d) from the
    // first centre: between the centres, beyond the second, behind the first.
    struct {
        double r1, r2, d;
    } caps[] = {{2, 1.5, 2.5}, {3, 2, 2}, {1, 3, 2.5}};
    for (auto& c : caps) {
        double x = (c.d * c.d + c.r1 * c.r1 - c.r2 * c.r2) / (2 * c.d);
        EXPECT_NEAR(bf.hsphericalcap(c.r1, c.r2, c.d, &h2), c.r1 - x, 1e-12) << c.r1;
        EXPECT_NEAR(h2, c.r2 - (c.d - x), 1e-12) << c.r1;
    }
    h2 = -1;
    EXPECT_EQ(bf.hsphericalcap(1, 1, 3, &h2), 0.0);
    EXPECT_EQ(bf.hsphericalcap(3, 1, 1, &h2), 0.0); // one inside the other
    EXPECT_EQ(h2, -1);
}

TEST(BasicFuncGeometry, SphereCutByTwoPlanes)
{
    BasicFunc bf;
    struct {
        double a[3], b1, c[3], b2;
    } cases[] = {
        {{1, 1, 0}, 1, {1, -1, 0.5}, 0.2},
        {{0, 1, 0.2}, 0.5, {0.3, 0.5, 1}, 0.4}, // a[0] = 0: exchange x with y
        {{0, 0, 1}, 0.3, {1, 0.005, 0}, 0.2},  // exchange x with z
        {{2, 1, 1}, 0.5, {4, 2, 3}, 0.8},      // elimination coefficient of y is 0
    };
    for (auto& c : cases) {
        double out[6];
        ASSERT_EQ(bf.solveequation(2.0, c.a, c.b1, c.c, c.b2, out), 2);
        for (int r = 0; r < 2; r++) {
            double* x = out + 3 * r;
            EXPECT_NEAR(x[0] * x[0] + x[1] * x[1] + x[2] * x[2], 2.0, 1e-9);
            EXPECT_NEAR(bf.dot(c.a, x), c.b1, 1e-9);
            EXPECT_NEAR(bf.dot(c.c, x), c.b2, 1e-9);
        }
    }
    // Planes that miss the sphere: NaN coordinates.
    double a[3] = {1, 0, 0}, c2[3] = {1, 1, 0}, out[6];
    EXPECT_EQ(bf.solveequation(1.0, a, 5, c2, 5, out), 2);
    EXPECT_TRUE(std::isnan(out[1]) || std::isnan(out[2]));
}

TEST(BasicFuncGeometry, SegmentCrossings)
{
    BasicFunc bf;
    point3d p1, p2;
    double dist;
    auto v = [&](double x, double y, double z) { return bf.setv(x, y, z); };

    // Crossing at both midpoints.
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(2, 2, 0), v(0, 2, 0), v(2, 0, 0), &p1, &p2, &dist), 14);
    EXPECT_EQ(dist, 0.0);
    EXPECT_NEAR(p1.x, 1, 1e-12);
    EXPECT_NEAR(p1.y, 1, 1e-12);

    // Coplanar lines crossing past b (s > 1) and before c (u < 0).
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(1, 0, 0), v(2, 1, 0), v(2, 3, 0), &p1, &p2, &dist),
              14 + 3 * 1 + 2);
    EXPECT_NEAR(p1.x, 2, 1e-12);
    EXPECT_NEAR(p1.y, 0, 1e-12);

    // Skew: a-b along x at z = 0, c-d along y at z = 3, crossing above (1, 0).
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(2, 0, 0), v(1, -1, 3), v(1, 1, 3), &p1, &p2, &dist), 0);
    EXPECT_NEAR(dist, 3, 1e-12);
    EXPECT_NEAR(p1.x, 1, 1e-12);
    EXPECT_NEAR(p1.z, 0, 1e-12);
    EXPECT_NEAR(p2.x, 1, 1e-12);
    EXPECT_NEAR(p2.z, 3, 1e-12);
    // Skew, the nearest point of c-d beyond d (u > 1) and within a-b.
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(2, 0, 0), v(1, -3, 3), v(1, -1, 3), &p1, &p2, &dist), 6);

    // Parallel and overlapping: c's foot lies within a-b.
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(4, 0, 0), v(1, 2, 0), v(6, 2, 0), &p1, &p2, &dist), 9);
    EXPECT_NEAR(dist, 2, 1e-12);
    EXPECT_EQ(p1.x, 1);
    EXPECT_NEAR(p2.x, 1, 1e-12);
    // Parallel without overlap: the closest end points b and c.
    EXPECT_EQ(bf.linecross(v(0, 0, 0), v(1, 0, 0), v(3, 1, 0), v(5, 1, 0), &p1, &p2, &dist), 12);
    EXPECT_NEAR(dist, std::sqrt(5.0), 1e-12);
}
