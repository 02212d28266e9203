// Full-atom model writer: exact columns of the header, a heavy-atom line and
// a four-letter hydrogen line; a whole real chain read back by our reader and
// by Bio.PDB with every atom; styles, modes and refused or failed writes.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/CommonPara.h"
#include "engine/Quendral.h"
#include "engine/fullatomfixture.h"
#include "structure/ParsePDB.h"
#include "structure/structtesthelp.h"

using namespace fatest;

namespace {

std::vector<std::string> lines(const std::string& path)
{
    std::vector<std::string> v;
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

// A real chain with every atom placed: heavy atoms from the file, hydrogens,
// OXT and the N-terminal hydrogens from the builders.
std::vector<residueatoms> fullchain(const char* file, std::vector<int>& resnum)
{
    Quendral q;
    ParseSeq ps;
    std::vector<residueatoms> c;
    for (realresidue& rr : loadfullatom(testdata(file))) {
        if (!rr.complete) continue;
        c.push_back(rr.r);
        resnum.push_back(rr.resno);
    }
    int n = (int)c.size();
    q.calcdof(c.data(), n);
    q.sethdinitdof(c.data(), n);
    q.tor2strp(c.data(), n, 0, n - 1);
    for (auto& r : c) {
        ps.tor2ha(&r);
        q.addhdinits(&r);
        q.addhdinitd(&r);
    }
    ps.tor2nterm(&c[0]);
    q.tor2cterm(c.data(), n);
    return c;
}

}  // namespace

// Header, one heavy line and one four-letter hydrogen line, column by column.
TEST(QuendralFullAtomWriter, FixedColumns)
{
    structtest::scratchdir d;
    std::vector<int> resnum;
    std::vector<residueatoms> c = fullchain("eng_d1crj.pdb", resnum);
    int leu = -1;
    for (size_t i = 1; i < c.size(); i++)
        if (c[i].aaind == 9) {
            leu = (int)i;
            break;
        }
    ASSERT_GE(leu, 0);
    residueatoms r = c[leu];
    r.pthv()[0][0] = -12.3456f;
    r.pthv()[0][1] = 7.0f;
    r.pthv()[0][2] = 123.4564f;
    int hd11 = atomat(9, "HD11") - residueatoms::ihydro;
    r.pthd()[hd11][0] = 1.5f;
    r.pthd()[hd11][1] = -0.25f;
    r.pthd()[hd11][2] = 9999.0f;
    int num = 42;
    double terms[2] = {1.5, -2.25};
    Quendral q;
    std::string path = d.file("one.pdb");
    ASSERT_EQ(q.writepdb(&r, 1, &num, path.c_str(), 3, -123.4567, terms, 2, 200, 0), 1);
    std::vector<std::string> l = lines(path);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "MODEL        3    1   -123.457     1.5000    -2.2500");
    EXPECT_EQ(l[1], "ATOM      1  N   LEU    42     -12.346   7.000 123.456  1.00  0.00");
    std::string want = "ATOM     " + std::to_string(10 + hd11 + 2) +
                       " HD11 LEU    42       1.500  -0.2509999.000  1.00  0.00";
    bool found = false;
    for (const std::string& s : l)
        if (s.size() >= 16 && s.compare(12, 4, "HD11") == 0) {
            EXPECT_EQ(s, want);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(l[l.size() - 2], "TER");
    EXPECT_EQ(l.back(), "ENDMDL");
    // Residue 0 of style 200 has OXT (last residue), H1-H3 and no amide H.
    int oxt = 0, nterm = 0, amide = 0;
    for (const std::string& s : l) {
        if (s.size() < 16) continue;
        if (s.compare(12, 4, " OXT") == 0) oxt++;
        if (s.compare(12, 4, " H1 ") == 0 || s.compare(12, 4, " H2 ") == 0 || s.compare(12, 4, " H3 ") == 0)
            nterm++;
        if (s.compare(12, 4, " H  ") == 0) amide++;
    }
    EXPECT_EQ(oxt, 1);
    EXPECT_EQ(nterm, 3);
    EXPECT_EQ(amide, 0);
}

// A whole real chain in style 200 reads back with every atom at its place,
// through our reader and through Bio.PDB.
TEST(QuendralFullAtomWriter, RealChainReadBackByOurReaderAndBioPdb)
{
    structtest::scratchdir d;
    std::vector<int> resnum;
    std::vector<residueatoms> c = fullchain("eng_d1crj.pdb", resnum);
    int n = (int)c.size();
    ASSERT_GT(n, 100);
    // Expected atoms: name -> position, per residue number.
    std::map<std::pair<int, std::string>, const float*> want;
    for (int i = 0; i < n; i++) {
        int aa = c[i].aaind;
        for (int j = 0; j < aminoheavy[aa][0]; j++) want[{resnum[i], sTab4[aminoheavy[aa][1 + j]]}] = c[i].pthv()[j];
        int from = (i == 0 && aa != 12) ? 1 : 0;
        for (int j = from; j < aminohydrogen[aa][0]; j++)
            want[{resnum[i], sTab4[aminohydrogen[aa][1 + j]]}] = c[i].pthd()[j];
    }
    want[{resnum[0], "H1"}] = c[0].ptnterm()[0];
    want[{resnum[0], "H2"}] = c[0].ptnterm()[1];
    if (c[0].aaind != 12) want[{resnum[0], "H3"}] = c[0].ptnterm()[2];
    want[{resnum[n - 1], "OXT"}] = c[n - 1].ptoxt();

    Quendral q;
    std::string path = d.file("chain.pdb");
    double terms[20] = {0};
    ASSERT_EQ(q.writepdb(c.data(), n, resnum.data(), path.c_str(), 1, -10.0, terms, 20, 200, 0), 1);

    ParsePDB pdb;
    ASSERT_TRUE(pdb.loadpdb(path.c_str()));
    ASSERT_EQ(pdb.numatom, (int)want.size());
    for (int a = 0; a < pdb.numatom; a++) {
        const atom& at = pdb.atoms[a];
        std::string name(at.name, at.nlen);
        auto it = want.find({at.resno, name});
        ASSERT_NE(it, want.end()) << at.resno << " " << name;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(at.xyz[k], it->second[k], 0.0005);
    }

    if (!structtest::havebiopython()) return;
    std::string script = d.file("read.py");
    structtest::writefile(script,
                          "import sys, warnings\nwarnings.simplefilter('ignore')\n"
                          "from Bio.PDB import PDBParser\n"
                          "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
                          "for a in s.get_atoms():\n"
                          "    x, y, z = a.coord\n"
                          "    print('%d %s %.3f %.3f %.3f' % (a.get_parent().id[1], a.get_id(), x, y, z))\n");
    std::string out = d.file("bio.txt");
    ASSERT_EQ(structtest::runprogram({"/usr/bin/python3", script, path}, out), 0);
    std::istringstream bio(structtest::readfile(out));
    int count = 0, res;
    std::string name;
    double x, y, z;
    while (bio >> res >> name >> x >> y >> z) {
        auto it = want.find({res, name});
        ASSERT_NE(it, want.end()) << res << " " << name;
        EXPECT_NEAR(x, it->second[0], 0.0005);
        EXPECT_NEAR(y, it->second[1], 0.0005);
        EXPECT_NEAR(z, it->second[2], 0.0005);
        count++;
    }
    EXPECT_EQ(count, (int)want.size());
}

// Style 100: amide H then heavy atoms; PRO has no H line; GLY four heavy
// atoms; n = 0 writes the header and TER/ENDMDL; mode 1 appends a model;
// the twin numbers residues from 1; style 7 numbers in blocks of seven.
TEST(QuendralFullAtomWriter, StylesAndModes)
{
    structtest::scratchdir d;
    std::vector<int> resnum;
    std::vector<residueatoms> c = fullchain("eng_1gv0_A.pdb", resnum);
    int pro = -1, gly = -1;
    for (int i = 1; i < (int)c.size(); i++) {
        if (c[i].aaind == 12 && pro < 0) pro = i;
        if (c[i].aaind == 5 && gly < 0) gly = i;
    }
    ASSERT_GT(pro, 0);
    ASSERT_GT(gly, 0);
    Quendral q;
    std::string path = d.file("s100.pdb");
    residueatoms two[2] = {c[gly], c[pro]};
    ASSERT_EQ(q.writepdb(two, 2, path.c_str(), 1, 0.0, nullptr, 0, 100, 0), 1);
    std::vector<std::string> l = lines(path);
    std::vector<std::string> names;
    for (const std::string& s : l)
        if (s.compare(0, 4, "ATOM") == 0) names.push_back(s.substr(12, 4) + s.substr(17, 3) + s.substr(22, 4));
    std::vector<std::string> want = {" H  GLY   1", " N  GLY   1", " CA GLY   1", " C  GLY   1",
                                     " O  GLY   1", " N  PRO   2", " CA PRO   2", " C  PRO   2",
                                     " O  PRO   2", " CB PRO   2", " CG PRO   2", " CD PRO   2"};
    EXPECT_EQ(names, want);

    std::string empty = d.file("empty.pdb");
    ASSERT_EQ(q.writepdb(c.data(), 0, empty.c_str(), 7, 1.0, nullptr, 0, 100, 0), 1);
    EXPECT_EQ(structtest::readfile(empty), "MODEL        7    0      1.000\nTER\nENDMDL\n");
    ASSERT_EQ(q.writepdb(c.data(), 0, empty.c_str(), 8, 2.0, nullptr, 0, 100, 1), 1);
    EXPECT_EQ(structtest::readfile(empty),
              "MODEL        7    0      1.000\nTER\nENDMDL\nMODEL        8    0      2.000\nTER\nENDMDL\n");

    std::string s7 = d.file("s7.pdb");
    ASSERT_EQ(q.writepdb(two, 2, s7.c_str(), 1, 0.0, nullptr, 0, 7, 0), 1);
    l = lines(s7);
    std::vector<std::string> serials;
    for (const std::string& s : l)
        if (s.compare(0, 4, "ATOM") == 0) serials.push_back(s.substr(6, 5) + s.substr(12, 4));
    std::vector<std::string> want7 = {"    1 N  ", "    2 CA ", "    3 C  ", "    4 O  ", "    7 H  ",
                                      "    8 N  ", "    9 CA ", "   10 C  ", "   11 O  ", "   12 CB ",
                                      "   13 SG "};
    EXPECT_EQ(serials, want7);

    // Any other style writes the header line only.
    std::string other = d.file("other.pdb");
    ASSERT_EQ(q.writepdb(two, 2, other.c_str(), 1, 0.0, nullptr, 0, 5, 0), 1);
    EXPECT_EQ(structtest::readfile(other), "MODEL        1    2      0.000\n");
}

// Failures: a write that fails (a file-size limit, and /dev/full where it is
// a device) returns 0 with its message; an unwritable path says "cannot write
// file"; values that do not fit are refused before the file is opened; an
// unknown mode is refused.
TEST(QuendralFullAtomWriter, FailuresReturnZeroWithOneLine)
{
    structtest::scratchdir d;
    std::vector<int> resnum;
    std::vector<residueatoms> c = fullchain("eng_d1crj.pdb", resnum);
    int n = (int)c.size();
    Quendral q;
    struct stat st;
    bool fulldevice = stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
    struct failcase {
        const char* what;
        std::string path;
        int mode;
        float x;        // written into the first N's x
        int num;        // first residue number
        std::string message;
        bool leavesfile;
        bool sizelimit; // write under a 4 kB file-size limit
    };
    std::string limited = d.file("limited.pdb");
    const failcase cases[] = {
        {"file-size limit", limited, 0, 1.0f, 1, "write error " + limited + "\n", true, true},
        {"full device", "/dev/full", 0, 1.0f, 1, "write error /dev/full\n", true, false},
        {"missing directory", d.file("no/such/dir.pdb"), 0, 1.0f, 1, "cannot write file", false, false},
        {"coordinate too wide", d.file("wide.pdb"), 0, 10000.0f, 1, "do not fit their columns", false, false},
        {"coordinate NaN", d.file("nan.pdb"), 0, std::nanf(""), 1, "do not fit their columns", false, false},
        {"residue number too wide", d.file("num.pdb"), 0, 1.0f, 10000, "does not fit its columns", false, false},
        {"unknown mode", d.file("mode.pdb"), 2, 1.0f, 1, "no write mode 2", false, false},
    };
    for (const failcase& f : cases) {
        if (f.path == "/dev/full" && !fulldevice) continue;
        std::vector<residueatoms> m = c;
        std::vector<int> nums = resnum;
        m[0].pthv()[0][0] = f.x;
        nums[0] = f.num;
        int result = -1;
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        void (*oldhandler)(int) = SIG_DFL;
        if (f.sizelimit) {
            // Past the limit write() fails with EFBIG instead of raising SIGXFSZ.
            oldhandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = old;
            small.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        std::string out = structtest::capture([&]() {
            result = q.writepdb(m.data(), n, nums.data(), f.path.c_str(), 1, 0.0, nullptr, 0, 200, f.mode);
        });
        if (f.sizelimit) {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldhandler);
        }
        EXPECT_EQ(result, 0) << f.what;
        EXPECT_NE(out.find(f.message), std::string::npos) << f.what << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << f.what << ": " << out;
        if (!f.leavesfile) {
            EXPECT_NE(access(f.path.c_str(), F_OK), 0) << f.what;
        }
    }
}
