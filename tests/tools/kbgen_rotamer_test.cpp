// The generated side-chain library files read by their record layout: the
// rotamer cells are proper distributions, the per-degree chi tables are finite
// with cumulative runs ending at 1, the energy block of rotamerliballf is the
// one of bnprobdof, the pair potential is data.dat's under its loader, and the
// library predicts native chi1 on chains the statistics never saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/fileio.h"
#include "sidechain/sidechainrecords.h"
#include "structure/ParsePDB.h"
#include "tools/kbmodel.h"

namespace {

std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }

// Byte offsets of the blocks of rotamerliballf (N = 72).
constexpr size_t kpairpot = 0;
constexpr size_t ksgic = kpairpot + 158 * 158 * 30 * sizeof(double);
constexpr size_t kpairdist = ksgic + 6 * 20 * 72 * 72 * sizeof(double);
constexpr size_t kdofpair = kpairdist + 160 * 160 * sizeof(float);
constexpr size_t kenedof = kdofpair + 21 * 36 * 36 * sizeof(float);
constexpr size_t krotlib = kenedof + 160 * 400 * sizeof(float);
constexpr size_t kliballf = krotlib + 347 * 72 * 72 * sizeof(ttdoflist);
static_assert(kliballf == 205710848, "rotamerliballf at N = 72");

std::vector<char> readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<char> b(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    return b;
}

// The whole library file, read once for every test of this file.
const std::vector<char>& liballf()
{
    static const std::vector<char> bytes = readall(kbfile("rotamerliballf"));
    return bytes;
}

// Records of cell (p, q) of type aa inside block 6.
const ttdoflist* cell(const std::vector<char>& lib, int aa, int p, int q)
{
    size_t off = krotlib;
    for (int t = 1; t < aa; t++)
        if (t != 5) off += static_cast<size_t>(numaa[t]) * 72 * 72 * sizeof(ttdoflist);
    off += (static_cast<size_t>(p) * 72 + q) * numaa[aa] * sizeof(ttdoflist);
    return reinterpret_cast<const ttdoflist*>(lib.data() + off);
}

// Side chains whose chi1 atoms all have one position and a B-factor of at
// most 40, by residue number and insertion code: the well-ordered ones.
std::set<std::pair<int, char>> wellordered(const std::string& path)
{
    std::map<std::pair<int, char>, bool> ok;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "ATOM") != 0) continue;
        std::pair<int, char> key(colint(line, 23, 26), field(line, 26, 1)[0]);
        std::string name = fieldtrim(line, 12, 4);
        if (name == "N" || name == "CA" || name == "C" || name == "O") continue;
        bool good = field(line, 16, 1)[0] == ' ' && colreal(line, 61, 66) <= 40.0;
        auto it = ok.find(key);
        ok[key] = (it == ok.end() || it->second) && good;
    }
    std::set<std::pair<int, char>> out;
    for (const auto& e : ok)
        if (e.second) out.insert(e.first);
    return out;
}

double circdiff(double a, double b)
{
    double d = std::fabs(a - b);
    d = std::fmod(d, 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

TEST(SidechainLibrary, FilesHaveTheirExactSizes)
{
    EXPECT_EQ(liballf().size(), kliballf);
    EXPECT_EQ(readall(kbfile("bnprobdof")).size(), 768000u);
}

TEST(SidechainLibrary, EveryCellIsADistribution)
{
    const std::vector<char>& lib = liballf();
    ASSERT_EQ(lib.size(), kliballf);
    for (int aa = 1; aa < 20; aa++) {
        if (aa == 5) continue;
        SCOPED_TRACE(aa);
        for (int p = 0; p < 72; p++)
            for (int q = 0; q < 72; q++) {
                const ttdoflist* r = cell(lib, aa, p, q);
                double sum = 0, prev = 0;
                for (int k = 0; k < numaa[aa]; k++) {
                    ASSERT_GT(r[k].probsc, 0.0f);
                    ASSERT_TRUE(std::isfinite(r[k].enesc));
                    ASSERT_NEAR(r[k].enesc, -std::log(r[k].probsc / kbgen::kprobscscale), 1e-4);
                    ASSERT_GE(r[k].cumprob, prev);
                    prev = r[k].cumprob;
                    sum += r[k].probsc / kbgen::kprobscscale;
                    for (int c = 0; c < numdof[aa][0]; c++) {
                        ASSERT_GE(r[k].dof[c], 0.0f);
                        ASSERT_LT(r[k].dof[c], 360.0f);
                    }
                    ASSERT_NEAR(r[k].ssprob[0] + r[k].ssprob[1] + r[k].ssprob[2], 1.0, 5e-4);
                    ASSERT_GE(r[k].solve, 0.0f);
                    ASSERT_LE(r[k].solve, 1.0f);
                }
                ASSERT_NEAR(sum, 1.0, 1e-5) << p << " " << q;
                ASSERT_NEAR(r[numaa[aa] - 1].cumprob, 1.0, 1e-6) << p << " " << q;
            }
    }
}

TEST(SidechainLibrary, ChiTablesAreFiniteAndSharedByBothFiles)
{
    const std::vector<char>& lib = liballf();
    std::vector<char> dof = readall(kbfile("bnprobdof"));
    ASSERT_EQ(lib.size(), kliballf);
    ASSERT_EQ(dof.size(), 768000u);
    const float* prob = reinterpret_cast<const float*>(dof.data());
    const float* ene = prob + 160 * 400;
    const float* cum = ene + 160 * 400;
    // The engine ends with block 5 of rotamerliballf whichever loader runs
    // last: it is the energy block of bnprobdof, byte for byte.
    EXPECT_EQ(std::memcmp(lib.data() + kenedof, ene, 160 * 400 * sizeof(float)), 0);
    for (int row = 0; row < 160; row++) {
        SCOPED_TRACE(row);
        double sum = 0, prev = 0;
        for (int d = 0; d < 400; d++) {
            ASSERT_TRUE(std::isfinite(ene[row * 400 + d]));
            ASSERT_GT(prob[row * 400 + d], 0.0f);
        }
        for (int d = 0; d < 360; d++) {
            sum += prob[row * 400 + d];
            ASSERT_NEAR(ene[row * 400 + d], -std::log(prob[row * 400 + d]), 1e-4);
            ASSERT_GE(cum[row * 400 + d], prev);
            prev = cum[row * 400 + d];
        }
        EXPECT_NEAR(sum, 1.0, 1e-4);
        EXPECT_NEAR(cum[row * 400 + 359], 1.0, 1e-6);
    }
    // Joint tables: finite conditional energies.
    const float* joint = reinterpret_cast<const float*>(lib.data() + kdofpair);
    for (int k = 0; k < 21 * 36 * 36; k++) ASSERT_TRUE(std::isfinite(joint[k]) && joint[k] > 0.0f) << k;
}

// Every chi of every type comes from the statistics: its per-degree
// distribution has peaks (the broadest, carboxylate and amide ends, still
// rise to twice the flat value). A type measured without chi would leave a
// flat row (1/360 everywhere), and the rotamer term would then never tell its
// native side chains from any other.
TEST(SidechainLibrary, EveryChiHasStatistics)
{
    std::vector<char> dof = readall(kbfile("bnprobdof"));
    ASSERT_EQ(dof.size(), 768000u);
    const float* prob = reinterpret_cast<const float*>(dof.data());
    for (int aa = 0; aa < 20; aa++)
        for (int k = 0; k < numdof[aa][0]; k++) {
            const float* row = prob + (aa * 8 + k) * 400;
            const float peak = *std::max_element(row, row + 360);
            EXPECT_GT(peak, 1.5f / 360.0f) << "type " << aa << " chi " << k + 1;
        }
}

TEST(SidechainLibrary, PairTablesMatchDataDatAndContactDistances)
{
    const std::vector<char>& lib = liballf();
    ASSERT_EQ(lib.size(), kliballf);
    ParseSeq ps;
    ASSERT_TRUE(ps.loaddfire(kbfile("data.dat").c_str()));
    const double* pot = reinterpret_cast<const double*>(lib.data() + kpairpot);
    for (int a = 1; a <= 158; a++)
        for (int b = 1; b <= 158; b++)
            for (int k = 0; k < 30; k++)
                ASSERT_NEAR(pot[((a - 1) * 158 + (b - 1)) * 30 + k], ps.dfireene[a][b][k], 1e-12) << a << " " << b << " " << k;

    // Squared contact distances: the peptide bond C(i)-N(i+1) is no clash,
    // while two side-chain carbons of different residues clash well before
    // their usual contact distance of about 3.7 A.
    const float* dist = reinterpret_cast<const float*>(lib.data() + kpairdist);
    auto d = [dist](int a, int b) { return std::sqrt(dist[a * 160 + b]); };
    EXPECT_LT(d(3, 1), 1.45);              // ALA C, then ALA N
    EXPECT_GT(d(1, 3), 2.4);               // ALA N, then ALA C: never bonded
    EXPECT_GT(d(73, 73), 3.0);             // LEU CD1/CD2 pairs
    EXPECT_LT(d(73, 73), 3.7);
    EXPECT_LT(d(11, 11), 2.2);             // CYS SG-SG: disulfides
    for (int a = 1; a <= 158; a++)
        for (int b = 1; b <= 158; b++) {
            ASSERT_GT(dist[a * 160 + b], 1.0f) << a << " " << b;
            ASSERT_LT(dist[a * 160 + b], 25.0f) << a << " " << b;
        }
}

// Every type with rotamers is learned from data: in the helix cell (phi -65,
// psi -40), where every type is common, its records are far from equal: the
// most probable rotamer is at least 1.25 times as probable as the least (a
// type whose chi the statistics lack holds only records of equal probability;
// proline's two puckers are the closest pair, about 1.4).
TEST(SidechainLibrary, EveryTypeIsLearnedFromData)
{
    const std::vector<char>& lib = liballf();
    ASSERT_EQ(lib.size(), kliballf);
    for (int aa = 1; aa < 20; aa++) {
        if (aa == 5) continue;
        const ttdoflist* r = cell(lib, aa, 59, 64);
        float best = r[0].probsc, least = r[0].probsc;
        for (int k = 1; k < numaa[aa]; k++) {
            best = std::max(best, r[k].probsc);
            least = std::min(least, r[k].probsc);
        }
        EXPECT_GT(best, 1.25f * least) << "type " << aa;
    }
}

// Chains kept out of the statistics, on which the library is measured.
const char* const unseenchains[] = {"eng_1gv0_A.pdb", "eng_d1crj.pdb", "pipelines/1a5z_native.pdb", "1nn6_A.pdb"};

// For every residue of a test chain with library records and a measurable
// chi1: visit(aa, CA atom, whether the most probable rotamer of its native
// (phi, psi) cell lies within 40 degrees of its native chi1).
template <class Visit>
void nativechi1(const std::vector<char>& lib, const std::string& path, Visit visit)
{
    BasicFunc bf;
    ParsePDB pdb;
    ASSERT_TRUE(pdb.loadpdb(path.c_str()));
    pdb.extractbb(0, 0, 36);
    pdb.calcdihedral(3);
    for (int i = 0; i < pdb.numbb; i++) {
        const boneinfo& r = pdb.bb[i];
        int aa = bf.aminoid(r.aaa);
        if (aa > 19 || numaa[aa] == 0) continue;
        double phi = pdb.dih[i].phi, psi = pdb.dih[i].psi;
        if (phi < 0 || psi < 0) continue;
        // chi1 = N-CA-CB-X, X the first atom beyond CB (CG2 for THR).
        int xid = aa == 16 ? bf.atomid("CG2") : aminoheavy[aa][6];
        int ids[4] = {bf.atomid("N"), bf.atomid("CA"), bf.atomid("CB"), xid};
        float x[12];
        bool have = true;
        for (int k = 0; k < 4 && have; k++) {
            int at = r.indatom[ids[k]];
            if (at < 0) have = false;
            else std::memcpy(&x[3 * k], pdb.atoms[at].xyz, 3 * sizeof(float));
        }
        if (!have) continue;
        double chi1 = bf.phi(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9], x[10], x[11]);
        int p = std::min(static_cast<int>(phi / 5), 71), q = std::min(static_cast<int>(psi / 5), 71);
        const ttdoflist* rec = cell(lib, aa, p, q);
        int best = 0;
        for (int k = 1; k < numaa[aa]; k++)
            if (rec[k].probsc > rec[best].probsc) best = k;
        visit(aa, pdb.atoms[r.indbb[1]], circdiff(rec[best].dof[0], chi1) <= 40.0);
    }
}

// Chains kept out of the statistics (every chain under tests/data is, with
// its near twins). Measured with these statistics, all residues and
// well-ordered side chains: 69.1 / 74.9 % (1gv0 A), 58.6 / 58.2 % (d1crj),
// 65.8 / 76.7 % (1a5z), 73.5 / 79.4 % (1nn6 A); 67.8 % of all 768 residues.
// The floors sit a few points below: a chain alone has few residues per type.
TEST(SidechainLibrary, MostProbableRotamerReproducesNativeChi1OnUnseenChains)
{
    const std::vector<char>& lib = liballf();
    ASSERT_EQ(lib.size(), kliballf);
    int pooledtotal = 0, pooledhit = 0;
    for (const char* name : unseenchains) {
        SCOPED_TRACE(name);
        const std::string path = std::string(REFINE_TESTDATA) + "/" + name;
        std::set<std::pair<int, char>> ordered = wellordered(path);
        int total = 0, hit = 0, totalwo = 0, hitwo = 0;
        nativechi1(lib, path, [&](int, const atom& ca, bool good) {
            total++;
            hit += good;
            if (ordered.count({ca.resno, ca.icode})) {
                totalwo++;
                hitwo += good;
            }
        });
        ASSERT_GT(total, 50);
        double frac = static_cast<double>(hit) / total;
        std::printf("chi1 within 40 degrees by the most probable rotamer: %s %d of %d (%.1f %%), "
                    "well-ordered side chains %d of %d (%.1f %%)\n",
                    name, hit, total, 100.0 * frac, hitwo, totalwo, 100.0 * hitwo / std::max(totalwo, 1));
        EXPECT_GE(frac, 0.55);
        pooledtotal += total;
        pooledhit += hit;
    }
    std::printf("chi1 within 40 degrees by the most probable rotamer, all chains: %d of %d (%.1f %%)\n", pooledhit,
                pooledtotal, 100.0 * pooledhit / std::max(pooledtotal, 1));
    EXPECT_GE(pooledhit, 0.65 * pooledtotal);
}

// Every residue type with rotamers carries its own chi statistics: pooled
// over the unseen chains, the most probable rotamer of each type with at
// least 15 residues there reproduces native chi1 for at least 35 % of them
// (a type whose statistics are missing falls back to uniform probabilities
// and canonical chi and lands near 10 %; the weakest types, GLU and GLN, are
// near 45 %).
TEST(SidechainLibrary, EveryTypeHasItsOwnChiStatistics)
{
    const std::vector<char>& lib = liballf();
    ASSERT_EQ(lib.size(), kliballf);
    int total[20] = {0}, hit[20] = {0};
    for (const char* name : unseenchains)
        nativechi1(lib, std::string(REFINE_TESTDATA) + "/" + name, [&](int aa, const atom&, bool good) {
            total[aa]++;
            hit[aa] += good;
        });
    for (int aa = 0; aa < 20; aa++) {
        if (total[aa] < 15) continue;
        double frac = static_cast<double>(hit[aa]) / total[aa];
        std::printf("%s: most probable rotamer within 40 degrees of chi1 for %d of %d\n", aad3[aa], hit[aa], total[aa]);
        EXPECT_GE(frac, 0.35) << aad3[aa];
    }
}
