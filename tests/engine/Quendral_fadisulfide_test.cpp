// Disulfide energy: the ideal bridge, one standard deviation, the cut-off,
// symmetry in the two residues, and real structures whose disulfides are
// known: exactly those cysteine pairs score below 0.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/CommonPara.h"
#include "engine/faenergyfixture.h"

namespace {

constexpr double pi = 3.141592653589793;

// Two cysteines: SG1 at the origin, SG2 at distance d on x, each CB at
// angle `ang` (degrees) from the S-S bond, the CB-SG-SG-CB torsion 90.
std::pair<residueatoms, residueatoms> bridge(double d, double ang1, double ang2)
{
    residueatoms a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    a.aaind = b.aaind = 1;
    auto set = [](float* p, double x, double y, double z) {
        p[0] = static_cast<float>(x);
        p[1] = static_cast<float>(y);
        p[2] = static_cast<float>(z);
    };
    double t1 = ang1 * pi / 180.0, t2 = ang2 * pi / 180.0;
    set(a.pthv()[5], 0, 0, 0);
    set(b.pthv()[5], d, 0, 0);
    set(a.pthv()[4], 1.81 * std::cos(t1), 1.81 * std::sin(t1), 0);
    set(b.pthv()[4], d - 1.81 * std::cos(t2), 0, 1.81 * std::sin(t2));
    return {a, b};
}

}  // namespace

TEST(QuendralFullAtomDisulfide, ValuesAtKnownGeometries)
{
    Quendral q;
    const double floor = std::log(1e-4);  // -9.210340371976182
    struct {
        double d, a1, a2, want, tol;
    } cases[] = {
        {2.046, 104.412, 104.412, floor, 1e-6},
        {2.086, 104.412, 104.412, floor + 0.5, 1e-4},      // one sd in distance
        {2.046, 107.417, 104.412, floor + 0.5, 1e-4},      // one sd in one angle
        {3.5, 104.412, 104.412, 0.0, 0.0},                 // in reach, below the floor
        {3.6, 104.412, 104.412, 0.0, 0.0},                 // out of reach
        {2.046, 60.0, 150.0, 0.0, 0.0},                    // far from ideal angles
    };
    for (const auto& c : cases) {
        auto [a, b] = bridge(c.d, c.a1, c.a2);
        double e = q.energydisulfide(a, b);
        EXPECT_NEAR(e, c.want, c.tol) << c.d << " " << c.a1 << " " << c.a2;
        EXPECT_GE(e, floor - 1e-12);
        EXPECT_LE(e, 0.0);
        EXPECT_EQ(e, q.energydisulfide(b, a));  // symmetric bit for bit
    }
}

// Known bridges: trypsin 1TAW chain A (six, chymotrypsin numbering) and the
// two SSBOND records of 2SDF. Atoms as in the files.
TEST(QuendralFullAtomDisulfide, RealStructuresFindExactlyTheirBridges)
{
    struct entry {
        const char* file;
        std::set<std::pair<int, int>> bonds;
    } entries[] = {
        {"1taw_A.pdb", {{22, 157}, {42, 58}, {128, 232}, {136, 201}, {168, 182}, {191, 220}}},
        {"2sdf_3models.pdb", {{9, 34}, {11, 50}}},
    };
    Quendral q;
    for (const entry& e : entries) {
        SCOPED_TRACE(e.file);
        std::vector<fatest::realresidue> res = fatest::loadfullatom(fatest::testdata(e.file));
        std::vector<residueatoms> m;
        std::vector<int> resno;
        for (const auto& r : res) {
            m.push_back(r.r);
            resno.push_back(r.resno);
        }
        std::set<std::pair<int, int>> found;
        double sum = 0.0;
        int cys = 0;
        for (size_t i = 0; i < m.size(); i++) {
            if (m[i].aaind != 1) continue;
            cys++;
            for (size_t j = i + 1; j < m.size(); j++) {
                if (m[j].aaind != 1) continue;
                double v = q.energydisulfide(m[i], m[j]);
                sum += v;
                if (v < 0.0) found.insert({resno[i], resno[j]});
            }
        }
        EXPECT_EQ(found, e.bonds);
        EXPECT_GE(cys, 2 * static_cast<int>(e.bonds.size()));
        EXPECT_DOUBLE_EQ(q.fenergydisulfide(m.data(), static_cast<int>(m.size())), sum);
    }
}
