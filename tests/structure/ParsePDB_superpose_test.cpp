// Least-squares superposition: Bio.PDB's SVD superimposer and TMscore on two
// models of a real NMR ensemble, proper rotations on planar and three-point
// sets, inputs left unchanged, and the degenerate sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "structtesthelp.h"
#include "structure/ParsePDB.h"

using namespace structtest;

namespace {

// Determinant of a row-major 3x3 matrix, by cofactor expansion along the first row; R[i*3+j] is
// row i, column j.
double det3(const double* R)
{
    return R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
           R[2] * (R[3] * R[7] - R[4] * R[6]);
}

// Passes only for a proper rotation: determinant +1, so no reflection, and orthonormal rows, each
// to within 1e-9.
void expectrotation(const double* R)
{
    EXPECT_NEAR(det3(R), 1.0, 1e-9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            // s is the dot product of rows i and j, so the double loop checks that R times its
            // transpose is the identity.
            for (int k = 0; k < 3; ++k) s += R[i * 3 + k] * R[j * 3 + k];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
        }
}

// Blocks of x, y, z from a list of points.
std::vector<double> blocks(const std::vector<std::vector<double>>& pts)
{
    // Builds the layout lsfrmsd and transpara take: all n x values, then all y, then all z, so
    // coordinate i of point k sits at v[i*n+k]. For example, points (1,2,3) and (4,5,6) give
    // {1,4,2,5,3,6}.
    const size_t n = pts.size();
    std::vector<double> v(3 * n);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < 3; ++i) v[i * n + k] = pts[k][i];
    return v;
}

// CA coordinates of model m of a file, in blocks.
std::vector<double> cablocks(ParsePDB& p, int m)
{
    // Only segment 0 of model m is walked. This call also sets p.numbb, which callers then use as
    // the point count n.
    p.extractbb(m, 0, 1);
    std::vector<std::vector<double>> pts;
    for (int r = 0; r < p.numbb; ++r) {
        const float* x = p.atoms[p.bb[r].indbb[1]].xyz;
        pts.push_back({x[0], x[1], x[2]});
    }
    return blocks(pts);
}

// Reference values from an expected file: point count, RMSD, row-major rotation R, shift t and
// TMscore's RMSD. tmrms stays -1 when the file has no tmscore_rmsd key.
struct peersup {
    int n = 0;
    double rms = 0, tmrms = -1;
    double R[9] = {}, t[3] = {};
};

peersup readpeer(const std::string& text)
{
    peersup s;
    std::istringstream in(text);
    std::string key;
    // Reads whitespace-separated keys, each followed by its values; a token that matches no key is
    // skipped.
    while (in >> key) {
        if (key == "n") in >> s.n;
        else if (key == "rms") in >> s.rms;
        else if (key == "R") for (double& v : s.R) in >> v;
        else if (key == "t") for (double& v : s.t) in >> v;
        else if (key == "tmscore_rmsd") in >> s.tmrms;
    }
    return s;
}

// The RMSD that TMscore prints for the common residues of two files.
double tmscorermsd(const std::string& program, const std::string& model,
                   const std::string& native, const scratchdir& d)
{
    std::string out = d.file("tmscore.txt");
    // Returns -1 when the program exits nonzero or prints no RMSD line, which makes the caller's
    // EXPECT_NEAR fail rather than pass silently.
    if (runprogram({program, model, native}, out) != 0) return -1.0;
    std::istringstream in(readfile(out));
    std::string line;
    const std::string key = "RMSD of  the common residues=";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size());
    return -1.0;
}

// Writes the CA of each current bb entry as a single chain A file, ending in TER and END, with
// residue names and numbers kept, for TMscore to read.
void writeca(const ParsePDB& p, const std::string& path)
{
    std::string text;
    for (int r = 0; r < p.numbb; ++r) {
        const atom& a = p.atoms[p.bb[r].indbb[1]];
        text += atomline(r + 1, " CA ", std::string(a.resname, 3).c_str(), 'A', a.resno, a.xyz[0],
                         a.xyz[1], a.xyz[2]);
    }
    writefile(path, text + "TER\nEND\n");
}

}  // namespace

TEST(ParsePDBSuperpose, MatchesBioPdbAndTmscoreOnNmrModels)
{
    struct pair {
        int fixed, moving;
        const char* expected;
    };
    const pair cases[] = {{1, 2, "2sdf_3models.sup12.expected"},
                          {1, 3, "2sdf_3models.sup13.expected"}};
    const std::string tmscore = findprogram("TMscore");
    for (const pair& c : cases) {
        SCOPED_TRACE(c.expected);
        ParsePDB p;
        ASSERT_EQ(p.loadpdb(datafile("2sdf_3models.pdb").c_str()), 1);
        std::vector<double> a = cablocks(p, c.fixed - 1);
        std::vector<double> b = cablocks(p, c.moving - 1);
        // n comes from the moving model's extraction; the ASSERT against the expected file's count
        // catches a length mismatch between the models.
        const int n = p.numbb;
        peersup e = readpeer(readfile(datafile(c.expected)));
        ASSERT_EQ(n, e.n);

        // These copies are kept to show that lsfrmsd leaves its inputs unchanged down to the last
        // bit.
        const std::vector<double> a0 = a, b0 = b;
        double R[9], t[3];
        ParsePDB sup;
        double rms = sup.lsfrmsd(a.data(), b.data(), n, R, t);
        EXPECT_NEAR(rms, e.rms, 1e-5);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(R[i], e.R[i], 1e-6);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], e.t[i], 1e-5);
        // The TMscore value is compared with a looser tolerance than the Bio.PDB RMSD.
        EXPECT_NEAR(rms, e.tmrms, 0.0006);
        expectrotation(R);
        // The inputs are not changed, not even in the last bit.
        EXPECT_EQ(a, a0);
        EXPECT_EQ(b, b0);

        // transpara gives the same motion.
        double R2[9], t2[3];
        EXPECT_EQ(sup.transpara(a.data(), b.data(), n, R2, t2), 1);
        // EXPECT_EQ rather than NEAR: transpara must give exactly the same doubles as lsfrmsd.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(R2[i], R[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t2[i], t[i]);

        // An empty path from findprogram skips the live TMscore run.
        if (!tmscore.empty()) {
            scratchdir d;
            ParsePDB m;
            ASSERT_EQ(m.loadpdb(datafile("2sdf_3models.pdb").c_str()), 1);
            // Each model is written right after its own extraction, since the next extractbb call
            // replaces bb.
            m.extractbb(c.fixed - 1, 0, 1);
            writeca(m, d.file("fixed.pdb"));
            m.extractbb(c.moving - 1, 0, 1);
            writeca(m, d.file("moving.pdb"));
            // The moving file goes first and the fixed file second, as model and native.
            double live = tmscorermsd(tmscore, d.file("moving.pdb"), d.file("fixed.pdb"), d);
            EXPECT_NEAR(rms, live, 0.0006);
        }
    }
}

TEST(ParsePDBSuperpose, KnownMotionIsRecovered)
{
    // b is a rotated by 90 degrees about z and shifted by (1, 2, 3); the fit
    // maps b back onto a. Also the identical set.
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1ard_ca.pdb").c_str()), 1);
    std::vector<double> a = cablocks(p, 0);
    const int n = p.numbb;
    std::vector<double> b(a.size());
    // Each point (x,y,z) becomes (-y+1, x+2, z+3): a rotation of +90 degrees about z, then the
    // shift. For example, (1,0,0) maps to (1,3,3).
    for (int k = 0; k < n; ++k) {
        b[k] = -a[n + k] + 1.0;
        b[n + k] = a[k] + 2.0;
        b[2 * n + k] = a[2 * n + k] + 3.0;
    }
    double R[9], t[3];
    // The fit returns R and t with R b + t close to a, the same relation the RMSD recomputation in
    // AlwaysAProperRotation uses.
    EXPECT_NEAR(p.lsfrmsd(a.data(), b.data(), n, R, t), 0.0, 1e-9);
    // R undoes the rotation: R = Rz(-90).
    const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(R[i], want[i], 1e-9);
    // t = -R (1, 2, 3).
    EXPECT_NEAR(t[0], -2.0, 1e-9);
    EXPECT_NEAR(t[1], 1.0, 1e-9);
    EXPECT_NEAR(t[2], -3.0, 1e-9);

    EXPECT_NEAR(p.lsfrmsd(a.data(), a.data(), n, R, t), 0.0, 1e-9);
    // i%4==0 picks indices 0, 4 and 8, the diagonal of a row-major 3x3.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(R[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-9);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], 0.0, 1e-9);
}

TEST(ParsePDBSuperpose, AlwaysAProperRotation)
{
    struct setcase {
        const char* what;
        std::vector<std::vector<double>> a, b;
    };
    const std::vector<std::vector<double>> planar = {
        {0, 0, 0}, {3.8, 0, 0}, {5, 3.5, 0}, {1, 4, 0}, {-2, 2, 0}};
    const std::vector<std::vector<double>> planarmoved = {
        {1, 1, 1}, {1, 1, 4.8}, {1, 4.5, 6}, {1, 5, 2}, {1, 3, -1}};
    // Mirror image through the xy plane of a chiral set.
    const std::vector<std::vector<double>> chiral = {
        {0, 0, 0}, {1.5, 0, 0}, {2, 1.4, 0}, {3.4, 1.5, 0.9}, {3.9, 2.9, 1.1}, {5, 3, 2.5}};
    std::vector<std::vector<double>> mirror = chiral;
    for (auto& v : mirror) v[2] = -v[2];
    // Mirrored, planar, collinear and too-small sets are cases where an unconstrained fit could
    // give determinant -1 or a singular matrix. Every case must still return a proper rotation.
    const setcase cases[] = {
        {"planar sets", planar, planarmoved},
        {"planar set and its mirror", planar, {{0, 0, 0}, {-3.8, 0, 0}, {-5, 3.5, 0}, {-1, 4, 0}, {2, 2, 0}}},
        {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{5, 5, 5}, {5, 6, 5}, {3, 5, 5}}},
        {"three points, one mirrored", {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 0, 0}, {-1, 0, 0}, {0, 2, 0}}},
        {"two points", {{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {2, 0, 2}}},
        {"chiral set and its mirror", chiral, mirror},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
    };
    ParsePDB p;
    for (const setcase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> a = blocks(c.a), b = blocks(c.b);
        const std::vector<double> a0 = a, b0 = b;
        const int n = static_cast<int>(c.a.size());
        double R[9], t[3];
        double rms = p.lsfrmsd(a.data(), b.data(), n, R, t);
        expectrotation(R);
        EXPECT_EQ(a, a0);
        EXPECT_EQ(b, b0);
        // The reported RMSD is that of the returned motion.
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < 3; ++i) {
                double c1 = t[i];
                for (int j = 0; j < 3; ++j) c1 += R[i * 3 + j] * b[j * n + k];
                sum += (c1 - a[i * n + k]) * (c1 - a[i * n + k]);
            }
        EXPECT_NEAR(rms, std::sqrt(sum / n), 1e-9);
    }
    // Planar sets related by a rotation fit exactly; the chiral mirror does not.
    std::vector<double> a = blocks(planar), b = blocks(planarmoved);
    double R[9], t[3];
    EXPECT_NEAR(p.lsfrmsd(a.data(), b.data(), 5, R, t), 0.0, 1e-9);
    a = blocks(chiral);
    b = blocks(mirror);
    // A proper rotation cannot map a chiral set onto its mirror image, so the best fit leaves a
    // residual above 0.1.
    EXPECT_GT(p.lsfrmsd(a.data(), b.data(), 6, R, t), 0.1);
}

TEST(ParsePDBSuperpose, DegenerateSizes)
{
    ParsePDB p;
    double R[9], t[3];
    // No points: failure, identity and no shift.
    for (double& v : R) v = 7.0;
    for (double& v : t) v = 7.0;
    double none[3] = {0, 0, 0};
    // A count of zero or less returns -1; lsfrmsd reports an RMSD of 0 in that case.
    EXPECT_EQ(p.transpara(none, none, 0, R, t), -1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(R[i], (i % 4 == 0) ? 1.0 : 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], 0.0);
    EXPECT_EQ(p.lsfrmsd(none, none, 0, R, t), 0.0);
    EXPECT_EQ(p.transpara(none, none, -3, R, t), -1);

    // One point: identity and the shift between the points.
    double a[3] = {1, 2, 3}, b[3] = {4, 6, 8};
    // With one point, t = a - b = (1-4, 2-6, 3-8) = (-3,-4,-5).
    EXPECT_EQ(p.transpara(a, b, 1, R, t), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(R[i], (i % 4 == 0) ? 1.0 : 0.0);
    EXPECT_EQ(t[0], -3.0);
    EXPECT_EQ(t[1], -4.0);
    EXPECT_EQ(t[2], -5.0);
    EXPECT_EQ(p.lsfrmsd(a, b, 1, R, t), 0.0);
}

TEST(ParsePDBSuperpose, ThresholdAndPeriodicVariants)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("2sdf_3models.pdb").c_str()), 1);
    std::vector<double> a = cablocks(p, 0), b = cablocks(p, 1);
    const int n = p.numbb;
    double R[9], t[3];
    const double rms = p.lsfrmsd(a.data(), b.data(), n, R, t);
    // d0 = 0 is the plain RMSD; d0 beyond every pair distance gives 0.
    EXPECT_NEAR(p.lsfrmsd(a.data(), b.data(), n, 0.0, R, t), rms, 1e-12);
    EXPECT_EQ(p.lsfrmsd(a.data(), b.data(), n, 1000.0, R, t), 0.0);
    const double part = p.lsfrmsd(a.data(), b.data(), n, 2.0, R, t);
    EXPECT_GT(part, 0.0);
    EXPECT_LT(part, rms);

    // Period 360: 350 and 10 are 20 apart.
    double x[2] = {350, 10}, y[2] = {10, 350};
    // Worked example: both entries differ by 20 across the wrap (350 to 10, and 10 to 350). The
    // squares are 400 + 400 = 800, sqrt(800) is about 28.28, and dividing by 180 gives about
    // 0.157.
    EXPECT_NEAR(p.lsfrmsdp(x, y, 1, 360.0), std::sqrt(800.0) / 180.0, 1e-12);
    double u[4] = {0, 90, 180, 270}, v[4] = {0, 90, 180, 270};
    // With n 2, all four entries are compared, and identical angles give 0.
    EXPECT_NEAR(p.lsfrmsdp(u, v, 2, 360.0), 0.0, 1e-6);
}
