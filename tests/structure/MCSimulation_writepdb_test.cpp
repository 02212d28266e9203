// Main-chain model writer: exact columns, atom lists per option, read back
// by our reader and by Bio.PDB, and refusal of values that do not fit.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace {

// Output files go to the build directory with a writepdb_ prefix; each test removes its own.
std::string tmppath(const std::string& name) { return std::string(REFINE_BINDIR) + "/writepdb_" + name; }

// A missing file reads as no lines, which the refusal test relies on when comparing contents.
std::vector<std::string> filelines(const std::string& path)
{
    std::vector<std::string> v;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) v.push_back(line);
    return v;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// One residue with distinct, recognisable coordinates per atom role.
point3f residue(char aa, int k)
{
    point3f p;
    std::memset(&p, 0, sizeof p);
    float base = 10.0f * k;
    float* roles[8] = {p.ptn, p.ptca, p.ptc, p.pto, p.ptcb, p.ptsg, p.pth, p.ptha};
    // Role r of residue k sits at (10k + r + 0.125, -10k - r - 0.5, r), so CA of residue 0 is
    // (1.125, -1.500, 1.000), the columns checked in the column test.
    for (int r = 0; r < 8; r++) {
        roles[r][0] = base + r + 0.125f;
        roles[r][1] = -base - r - 0.5f;
        roles[r][2] = 1.0f * r;
    }
    // resind, aasrc, name and the three letters each land in their own column of the written line:
    // 100, TRP, abcde and HEC for residue 0.
    p.resind = 100 + k;
    p.aaa = aa;
    p.aasrc = 'W';
    BasicFunc bf;
    int ind = bf.aminoid(aa);
    // Letters whose index is above 19 get index 5; the unknown-letter test expects such a residue
    // written as GLY.
    p.aaind = (int8_t)(ind > 19 ? 5 : ind);
    std::strcpy(p.name, "abcde");
    p.sspred = 'H';
    p.stype = 'E';
    p.sshb = 'C';
    return p;
}

// Chain of real backbone atoms (first segment of the first model).
std::vector<point3f> realchain(const char* file, std::vector<int>& resnum)
{
    ParsePDB pdb;
    std::vector<point3f> v;
    if (!pdb.loadpdb((std::string(REFINE_TESTDATA) + "/" + file).c_str())) return v;
    pdb.extractbb(0, 0, 3);
    for (int i = 0; i < pdb.numbb; i++) {
        const boneinfo& b = pdb.bb[i];
        // Residues missing any of N, CA, C or O are skipped, so v and resnum stay in step with
        // each other but not with pdb.bb.
        if (b.indbb[0] < 0 || b.indbb[1] < 0 || b.indbb[2] < 0 || b.indbb[3] < 0) continue;
        // Taking i modulo 50 keeps the filler coordinates of CB, SG, H and HA below 500 in
        // magnitude, inside the range the writer accepts.
        point3f p = residue(b.aaa, i % 50);
        // Each copy moves three floats, 12 bytes.
        std::memcpy(p.ptn, pdb.atoms[b.indbb[0]].xyz, 12);
        std::memcpy(p.ptca, pdb.atoms[b.indbb[1]].xyz, 12);
        std::memcpy(p.ptc, pdb.atoms[b.indbb[2]].xyz, 12);
        std::memcpy(p.pto, pdb.atoms[b.indbb[3]].xyz, 12);
        p.resind = b.resno;
        v.push_back(p);
        resnum.push_back(b.resno);
    }
    return v;
}

// Runs argv with stdout into `out`; true on exit status 0.
bool runcapture(const std::vector<std::string>& args, std::string& out)
{
    int fd[2];
    if (pipe(fd) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child writes its stdout into the pipe; stderr is left as it was.
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a full path; if it fails the child exits
        // with status 127 and the call returns false.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Closing the parent's write end lets read see end of file once the child exits; reading to
    // the end before waitpid keeps a child that fills the pipe from blocking.
    close(fd[1]);
    char buf[4096];
    ssize_t k;
    out.clear();
    while ((k = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)k);
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Prints one line per atom of the first model: residue number, atom name and coordinates to three
// decimals, in the order Bio.PDB yields them.
const char* biopdbscript = R"(
import sys, warnings
warnings.simplefilter("ignore")
from Bio.PDB import PDBParser
s = PDBParser(QUIET=True).get_structure("m", sys.argv[1])
for a in next(iter(s)).get_atoms():
    r = a.get_parent()
    x, y, z = a.coord
    print("%d %s %.3f %.3f %.3f" % (r.id[1], a.get_name(), x, y, z))
)";

}  // namespace

TEST(MCSimulationWritepdb, ColumnsAreExact)
{
    std::vector<point3f> c = {residue('L', 0), residue('G', 1)};
    double terms[2] = {1.5, -2.25};
    MCSimulation mc;
    std::string path = tmppath("columns.pdb");
    // Arguments after the path are the model number, energy, the energy terms and their count, the
    // layout option and the write mode; the header shows model 1, 2 residues, the energy at %10.3f
    // and each term at %11.4f.
    ASSERT_EQ(mc.writepdb(c.data(), 2, path.c_str(), 1, -123.456, terms, 2, 41, 0), 1);
    std::vector<std::string> l = filelines(path);
    // Option 41 writes N, CA, C and O of both residues, so the file holds the MODEL line, eight
    // ATOM lines, TER and ENDMDL.
    ASSERT_EQ(l.size(), 1u + 8 + 2);
    EXPECT_EQ(l[0], "MODEL        1    2   -123.456     1.5000    -2.2500");
    EXPECT_EQ(l[0].substr(0, 5), "MODEL");
    EXPECT_EQ(l[0].substr(10, 4), "   1");
    EXPECT_EQ(l[0].substr(20, 10), "  -123.456");
    const std::string& a = l[2];  // CA of residue 1
    EXPECT_EQ(a.substr(0, 6), "ATOM  ");
    EXPECT_EQ(a.substr(6, 5), "    2");
    EXPECT_EQ(a.substr(12, 4), " CA ");
    EXPECT_EQ(a.substr(17, 3), "LEU");
    EXPECT_EQ(a[21], ' ');
    // The residue column holds the position in the chain counted from 1; resind goes to column 55
    // instead.
    EXPECT_EQ(a.substr(22, 4), "   1");
    EXPECT_EQ(a.substr(30, 8), "   1.125");
    EXPECT_EQ(a.substr(38, 8), "  -1.500");
    EXPECT_EQ(a.substr(46, 8), "   1.000");
    EXPECT_EQ(a.substr(55, 4), " 100");
    EXPECT_EQ(a.substr(60, 3), "TRP");
    EXPECT_EQ(a.substr(64, 5), "abcde");
    EXPECT_EQ(a.substr(70, 3), "HEC");
    EXPECT_EQ(a.size(), 73u);
    EXPECT_EQ(l[9], "TER");
    EXPECT_EQ(l[10], "ENDMDL");

    // Option 71: no header, fixed occupancy and B columns, index at the end.
    ASSERT_EQ(mc.writepdb(c.data(), 2, path.c_str(), 1, 0, nullptr, 0, 71, 0), 1);
    l = filelines(path);
    EXPECT_EQ(l[0].substr(12, 4), " N  ");
    EXPECT_EQ(l[0].substr(54, 6), "  1.00");
    EXPECT_EQ(l[0].substr(60, 6), "  0.00");
    EXPECT_EQ(l[0].substr(72, 4), "S_00");
    EXPECT_EQ(l[0].substr(77, 3), "  1");
    EXPECT_EQ(l.back(), "TER");

    // Option 0: plain layout, name from the residue index, not the letter.
    c[0].aaind = 2;
    ASSERT_EQ(mc.writepdb(c.data(), 2, path.c_str(), 1, 0, nullptr, 0, 0, 0), 1);
    l = filelines(path);
    // Option 0 writes CA only and ends the line after the z column.
    EXPECT_EQ(l[1], "ATOM      1  CA  ASP     1       1.125  -1.500   1.000");
    std::remove(path.c_str());
}

TEST(MCSimulationWritepdb, AtomsPerOption)
{
    struct tcase {
        int option;
        const char* gly;
        const char* pro;
        const char* ala;
        const char* leu;
    } cases[] = {
        {71, "N|H|CA|HA|C|O", "N|CA|HA|CB|C|O", "N|H|CA|HA|CB|C|O", "N|H|CA|HA|CB|C|O"},
        {8, "N|CA|C|O|H|1HA", "N|CA|C|O|CB|SG|HA", "N|CA|C|O|CB|H|HA", "N|CA|C|O|CB|SG|H|HA"},
        {7, "N|CA|C|O|H", "N|CA|C|O|CB|SG", "N|CA|C|O|CB|SG|H", "N|CA|C|O|CB|SG|H"},
        {61, "N|CA|C|O", "N|CA|C|O|CB|H", "N|CA|C|O|CB|H", "N|CA|C|O|CB|H"},
        {6, "N|CA|C|O", "N|CA|C|O|CB|SG", "N|CA|C|O|CB|SG", "N|CA|C|O|CB|SG"},
        {5, "N|CA|C|O", "N|CA|C|O|CB", "N|CA|C|O|CB", "N|CA|C|O|CB"},
        {51, "N|CA|C|O", "N|CA|C|O|H", "N|CA|C|O|H", "N|CA|C|O|H"},
        {4, "N|CA|C|O", "N|CA|C|O|SG", "N|CA|C|O|SG", "N|CA|C|O|SG"},
        {41, "N|CA|C|O", "N|CA|C|O", "N|CA|C|O", "N|CA|C|O"},
        {3, "N|CA|C", "N|CA|C", "N|CA|C", "N|CA|C"},
        {1, "CA", "CA", "CA", "CA"},
        {0, "CA", "CA", "CA", "CA"},
    };
    std::vector<point3f> c = {residue('G', 0), residue('P', 1), residue('A', 2), residue('L', 3)};
    MCSimulation mc;
    std::string path = tmppath("options.pdb");
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.option);
        // Mode 0 rewrites the file on each pass.
        ASSERT_EQ(mc.writepdb(c.data(), 4, path.c_str(), 0, 0, nullptr, 0, t.option, 0), 1);
        std::string got[4];
        int serial = 0;
        for (const std::string& line : filelines(path)) {
            if (line.compare(0, 4, "ATOM") != 0) continue;
            // Serial numbers must run 1, 2, 3 and on over all residues with no gap.
            EXPECT_EQ(std::stoi(line.substr(6, 5)), ++serial);
            // The residue column counts from 1, so it indexes got after subtracting 1.
            int k = std::stoi(line.substr(22, 4)) - 1;
            std::string name = line.substr(12, 4);
            name.erase(name.find_last_not_of(' ') + 1);
            name.erase(0, name.find_first_not_of(' '));
            got[k] += (got[k].empty() ? "" : "|") + name;
        }
        // Across the options, glycine never gets CB or SG and proline never gets H; option 8 names
        // glycine's HA "1HA".
        EXPECT_EQ(got[0], t.gly);
        EXPECT_EQ(got[1], t.pro);
        EXPECT_EQ(got[2], t.ala);
        EXPECT_EQ(got[3], t.leu);
    }
    std::remove(path.c_str());
}

TEST(MCSimulationWritepdb, EmptyChainsAndUnknownLetters)
{
    MCSimulation mc;
    std::string path = tmppath("empty.pdb");
    ASSERT_EQ(mc.writepdb(nullptr, 0, path.c_str(), 0, 0, nullptr, 0, 41, 0), 1);
    std::vector<std::string> l = filelines(path);
    ASSERT_EQ(l.size(), 3u);
    // With no residues option 41 still writes the header, with model 0 and count 0, then TER and
    // ENDMDL; option 71 writes TER alone.
    EXPECT_EQ(l[0], "MODEL        0    0      0.000");
    EXPECT_EQ(l[1], "TER");
    EXPECT_EQ(l[2], "ENDMDL");
    ASSERT_EQ(mc.writepdb(nullptr, 0, path.c_str(), 0, 0, nullptr, 0, 71, 0), 1);
    l = filelines(path);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], "TER");

    point3f x = residue('X', 0);
    x.name[2] = '\0';  // a short label is padded with blanks
    ASSERT_EQ(mc.writepdb(&x, 1, path.c_str(), 0, 0, nullptr, 0, 41, 0), 1);
    l = filelines(path);
    EXPECT_EQ(l[1].substr(17, 3), "GLY");
    // The label column stays five wide.
    EXPECT_EQ(l[1].substr(64, 5), "ab   ");
    std::remove(path.c_str());
}

TEST(MCSimulationWritepdb, ReadBackByOurReaderWithResidueNumbers)
{
    std::vector<int> resnum;
    std::vector<point3f> c = realchain("1nn6_A.pdb", resnum);
    ASSERT_GT(c.size(), 50u);
    int n = (int)c.size();
    MCSimulation mc;
    std::string path = tmppath("real.pdb");
    double terms[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // This overload takes the residue numbers after the count and writes them in place of chain
    // positions.
    ASSERT_EQ(mc.writepdb(c.data(), n, resnum.data(), path.c_str(), 0, 12.5, terms, 10, 41, 0), 1);

    ParsePDB pdb;
    ASSERT_TRUE(pdb.loadpdb(path.c_str()));
    pdb.extractbb(0, 0, 3);
    ASSERT_EQ(pdb.numbb, n);
    EXPECT_EQ(pdb.numfullbb, n);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(pdb.bb[i].resno, resnum[i]);
        EXPECT_EQ(pdb.bb[i].aaa, c[i].aaa);
        const float* want[4] = {c[i].ptn, c[i].ptca, c[i].ptc, c[i].pto};
        // Tolerance 0.0005 is half the last printed decimal of %8.3f.
        for (int r = 0; r < 4; r++)
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(pdb.atoms[pdb.bb[i].indbb[r]].xyz[k], want[r][k], 0.0005);
    }

    // Mode 1 appends a second model; serials restart at 1.
    ASSERT_EQ(mc.writepdb(c.data(), n, path.c_str(), 1, 0, nullptr, 0, 41, 1), 1);
    ASSERT_TRUE(pdb.loadpdb(path.c_str()));
    EXPECT_EQ(pdb.curmodel, 1);
    // Each model holds 4n atoms under option 41, so atom 4n is the first of the second model, and
    // its serial restarting at 1 shows the numbering is per model.
    EXPECT_EQ(pdb.atoms[4 * n].serial, 1);
    std::remove(path.c_str());
}

TEST(MCSimulationWritepdb, ReadBackByBioPdb)
{
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 not installed";
    std::string probe;
    if (!runcapture({"/usr/bin/python3", "-c", "import Bio.PDB"}, probe)) GTEST_SKIP() << "Bio.PDB not installed";
    std::vector<int> resnum;
    std::vector<point3f> c = realchain("3p7m_D.pdb", resnum);
    ASSERT_GT(c.size(), 50u);
    int n = (int)c.size();
    MCSimulation mc;
    for (int option : {41, 71, 8}) {
        SCOPED_TRACE(option);
        std::string path = tmppath("biopdb.pdb");
        ASSERT_EQ(mc.writepdb(c.data(), n, resnum.data(), path.c_str(), 0, -5.0, nullptr, 0, option, 0), 1);
        std::string out;
        // The script takes the file name as its argv[1].
        ASSERT_TRUE(runcapture({"/usr/bin/python3", "-c", biopdbscript, path}, out));
        std::istringstream in(out);
        int k = 0, res;
        std::string name;
        double x, y, z;
        int lines = 0;
        std::vector<std::string> ours = filelines(path);
        // Bio.PDB's atoms are paired with our ATOM lines in file order, skipping MODEL and TER
        // lines, so order as well as values must agree.
        while (in >> res >> name >> x >> y >> z) {
            while (k < (int)ours.size() && ours[k].compare(0, 4, "ATOM") != 0) k++;
            ASSERT_LT(k, (int)ours.size());
            const std::string& l = ours[k++];
            EXPECT_EQ(res, std::stoi(l.substr(22, 4)));
            // Both sides parse the same three-decimal text, so 1e-6 only absorbs the float
            // conversion.
            EXPECT_NEAR(x, std::stod(l.substr(30, 8)), 1e-6);
            EXPECT_NEAR(y, std::stod(l.substr(38, 8)), 1e-6);
            EXPECT_NEAR(z, std::stod(l.substr(46, 8)), 1e-6);
            lines++;
        }
        int atoms = 0;
        for (const std::string& l : ours) atoms += l.compare(0, 4, "ATOM") == 0;
        EXPECT_EQ(lines, atoms);
        EXPECT_GT(lines, 4 * 50);
        std::remove(path.c_str());
    }
}

TEST(MCSimulationWritepdb, RefusesWhatDoesNotFitAndReportsErrors)
{
    MCSimulation mc;
    std::string path = tmppath("refused.pdb");
    std::remove(path.c_str());
    struct tcase {
        int role;    // 0 N, 1 CA, 3 O
        float value;
        int option;
        bool ok;
    } cases[] = {
        {1, 10000.0f, 41, false}, {1, -1000.0f, 41, false}, {0, NAN, 41, false},
        {3, INFINITY, 41, false}, {3, 1e6f, 3, true},  // O is not written by option 3
        {1, 9999.999f, 41, true}, {1, -999.999f, 41, true}, {1, -999.9996f, 41, false},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.value);
        std::vector<point3f> c = {residue('A', 0), residue('L', 1)};
        float* roles[4] = {c[1].ptn, c[1].ptca, c[1].ptc, c[1].pto};
        // The value goes into y, printed as %8.3f: 10000.000 and -1000.000 need nine characters
        // and are refused, 9999.999 and -999.999 fit, and -999.9996 rounds to -1000.000 and is
        // refused; NaN and infinity are refused too.
        roles[t.role][1] = t.value;
        testing::internal::CaptureStdout();
        int r = mc.writepdb(c.data(), 2, path.c_str(), 0, 0, nullptr, 0, t.option, 0);
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, t.ok ? 1 : 0);
        // No file existed before the call, so a refusal must create none.
        EXPECT_EQ(exists(path), t.ok);  // a refused model leaves no file
        if (!t.ok) {
            EXPECT_NE(msg.find("do not fit"), std::string::npos);
        }
        std::remove(path.c_str());
    }

    // A refusal in mode 0 leaves an existing file as it was.
    std::vector<point3f> good = {residue('A', 0)};
    ASSERT_EQ(mc.writepdb(good.data(), 1, path.c_str(), 0, 0, nullptr, 0, 41, 0), 1);
    std::vector<std::string> before = filelines(path);
    good[0].ptc[0] = 123456.0f;
    // One capture covers the next five calls so their messages are checked together after the
    // last.
    testing::internal::CaptureStdout();
    EXPECT_EQ(mc.writepdb(good.data(), 1, path.c_str(), 0, 0, nullptr, 0, 41, 0), 0);
    // Residue numbers that do not fit four columns.
    good[0].ptc[0] = 1.0f;
    int big = 10000;
    // 10000 needs five digits but the residue column holds four.
    EXPECT_EQ(mc.writepdb(good.data(), 1, &big, path.c_str(), 0, 0, nullptr, 0, 41, 0), 0);
    // Unknown option and mode are errors; nothing is written.
    EXPECT_EQ(mc.writepdb(good.data(), 1, path.c_str(), 0, 0, nullptr, 0, 42, 0), 0);
    // Mode 2 is refused like option 42.
    EXPECT_EQ(mc.writepdb(good.data(), 1, path.c_str(), 0, 0, nullptr, 0, 41, 2), 0);
    EXPECT_EQ(mc.writepdb(good.data(), 1, "/nonexistent/dir/x.pdb", 0, 0, nullptr, 0, 41, 0), 0);
    std::string msg = testing::internal::GetCapturedStdout();
    EXPECT_NE(msg.find("no option 42\n"), std::string::npos);
    EXPECT_NE(msg.find("cannot write file /nonexistent/dir/x.pdb\n"), std::string::npos);
    // None of the refused calls touched the file written before them.
    EXPECT_EQ(filelines(path), before);
    std::remove(path.c_str());

    // A write error (full device) is reported.
    if (access("/dev/full", W_OK) == 0) {
        testing::internal::CaptureStdout();
        // /dev/full accepts the open but fails the write, so the error is reported only once data
        // is written out.
        EXPECT_EQ(mc.writepdb(good.data(), 1, "/dev/full", 0, 0, nullptr, 0, 41, 0), 0);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("write error /dev/full"), std::string::npos);
    }
}
