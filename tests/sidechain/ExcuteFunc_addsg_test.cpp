// The side-chain addition run end to end: real chains stripped to N, CA, C
// and O get every heavy atom of their types in the writer's order, the main
// chain stays where it was, and the file reads back in our reader and in
// Bio.PDB. Edge cases of the run's inputs and outputs as tables.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "packtest.h"
#include "sidechain/ExcuteFunc.h"
#include "structure/ParsePDB.h"
#include "structure/structtesthelp.h"

namespace {

using structtest::capture;
using structtest::readfile;
using structtest::scratchdir;
using structtest::writefile;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l)) out.push_back(l);
    return out;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Library directory of the generated knowledge base, ending in "/".
std::string libdir() { return std::string(REFINE_KBDIR) + "/"; }

TEST(ExcuteFuncAddsg, LibraryFileFromLibpath)
{
    struct {
        const char* libpath;
        const char* file;
    } cases[] = {
        {"lib/x", "lib/rotamerliballf"},
        {"lib/", "lib/rotamerliballf"},
        {"lib", "rotamerliballf"},
        {"", "rotamerliballf"},
        {"a\\b\\c", "a\\b\\rotamerliballf"},
        {"a/b\\c/d", "a/b\\c/rotamerliballf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExcuteFunc::libraryfile(c.libpath), c.file) << c.libpath;
}

// Real chains stripped to N, CA, C, O: every residue gets exactly its heavy
// atoms in slot order, N, CA, C unchanged, O rebuilt near the input O.
TEST(ExcuteFuncAddsg, RealChainsGetEveryHeavyAtomInSlotOrder)
{
    PACKTEST_NEEDS_LIBRARY();
    scratchdir d;
    for (const char* name : {"eng_d1crj.pdb", "1taw_A.pdb"}) {
        std::vector<sctest::realresidue> c = sctest::loadchain(name);
        std::string in = d.file("bb.pdb"), out = d.file("full.pdb");
        writefile(in, packtest::backbonetext(c));
        ExcuteFunc ef;
        ASSERT_TRUE(ef.addsgsingle(libdir().c_str(), in.c_str(), "", out.c_str())) << name;

        // Line by line: serial, name, residue name and number in slot order.
        std::vector<std::string> got = lines(readfile(out));
        size_t k = 0;
        int serial = 0;
        for (size_t i = 0; i < c.size(); i++) {
            int aa = c[i].r.aaind;
            for (int j = 0; j < aminoheavy[aa][0]; j++, k++) {
                ASSERT_LT(k, got.size()) << name;
                char want[64];
                std::snprintf(want, sizeof want, "ATOM  %5d  %-3s %s  %4d", ++serial, sTab4[aminoheavy[aa][1 + j]],
                              aad3[aa], (int)i + 1);
                EXPECT_EQ(got[k].substr(0, 26), want) << name << " line " << k + 1;
                EXPECT_EQ(got[k].size(), 66u);
                EXPECT_EQ(got[k].substr(54), "  1.00  0.00");
            }
        }
        EXPECT_EQ(k, got.size()) << name;

        // Read back by our reader: the main chain where it was.
        ParsePDB pdb;
        ASSERT_TRUE(pdb.loadpdb(out.c_str()));
        pdb.extractbb(0, 0, 36);
        ASSERT_EQ(pdb.numbb, (int)c.size());
        BasicFunc bf;
        for (int i = 0; i < pdb.numbb; i++) {
            const boneinfo& b = pdb.bb[i];
            const residueatoms& r = c[i].r;
            EXPECT_EQ(bf.aminoid(b.aaa), r.aaind);
            for (int j = 0; j < 3; j++)
                EXPECT_LT(sctest::dist(pdb.atoms[b.indatom[aminoheavy[r.aaind][1 + j]]].xyz, r.pthv()[j]), 0.001);
            if (i + 1 < pdb.numbb) {
                EXPECT_LT(sctest::dist(pdb.atoms[b.indatom[aminoheavy[r.aaind][4]]].xyz, r.pthv()[3]), 0.25)
                    << name << " O of residue " << i + 1;
            }
            for (int j = 0; j < aminoheavy[r.aaind][0]; j++) EXPECT_GE(b.indatom[aminoheavy[r.aaind][1 + j]], 0);
        }

        // Read back by Bio.PDB: residues, names and atom counts.
        if (!structtest::havebiopython()) continue;
        std::string script = d.file("count.py");
        writefile(script,
                  "import sys, warnings\n"
                  "warnings.filterwarnings('ignore')\n"
                  "from Bio.PDB import PDBParser\n"
                  "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
                  "for r in s[0].get_residues():\n"
                  "    print(r.id[1], r.get_resname(), ' '.join(a.get_id() for a in r))\n");
        ASSERT_EQ(structtest::runprogram({"/usr/bin/python3", script, out}, d.file("bio.txt")), 0);
        std::vector<std::string> bio = lines(readfile(d.file("bio.txt")));
        ASSERT_EQ(bio.size(), c.size()) << name;
        for (size_t i = 0; i < c.size(); i++) {
            int aa = c[i].r.aaind;
            std::string want = std::to_string(i + 1) + " " + aad3[aa];
            for (int j = 0; j < aminoheavy[aa][0]; j++) want += std::string(" ") + sTab4[aminoheavy[aa][1 + j]];
            EXPECT_EQ(bio[i], want) << name;
        }
    }
}

// A small main chain: the first residues of a real chain, with the names
// given (so that a residue can be made MSE or an unknown type).
std::string smallchain(const std::vector<const char*>& names, bool hetmse = false)
{
    std::vector<sctest::realresidue> c = sctest::loadchain("eng_d1crj.pdb");
    std::string out;
    int serial = 0;
    const char* atoms[4] = {" N  ", " CA ", " C  ", " O  "};
    for (size_t i = 0; i < names.size(); i++) {
        bool het = hetmse && std::string(names[i]) == "MSE";
        for (int j = 0; j < 4; j++) {
            const float* x = c[i + 10].r.pthv()[j];
            out += structtest::atomline(++serial, atoms[j], names[i], 'A', (int)i + 5, x[0], x[1], x[2], het);
        }
    }
    return out;
}

// The text without its line k (0-based).
std::string withoutline(const std::string& text, size_t k)
{
    std::vector<std::string> l = lines(text);
    std::string out;
    for (size_t i = 0; i < l.size(); i++)
        if (i != k) out += l[i] + "\n";
    return out;
}

TEST(ExcuteFuncAddsg, EdgeCases)
{
    PACKTEST_NEEDS_LIBRARY();
    scratchdir d;
    struct {
        const char* what;
        std::string model;
        std::string seq;       // sequence file text, "" for none
        bool libok;
        bool written;
        std::vector<std::string> residues;   // written residue names in order
        int nlines;
        const char* message;   // part of the output, "" for none
    } cases[] = {
        {"two residues ALA GLY", smallchain({"ALA", "GLY"}), "", true, true, {"ALA", "GLY"}, 9, ""},
        {"missing library", smallchain({"ALA", "GLY"}), "", false, false, {}, 0, "no rotamer library"},
        {"MSE and an unknown name as GLY", smallchain({"LEU", "MSE", "UNK", "SER"}, true), "", true, true,
         {"LEU", "GLY", "GLY", "SER"}, 8 + 4 + 4 + 6, ""},
        {"sequence of the model's length", smallchain({"ALA", "GLY", "SER"}), ">s\nWCK\n", true, true,
         {"TRP", "CYS", "LYS"}, 14 + 6 + 9, ""},
        {"sequence of another length", smallchain({"ALA", "GLY", "SER"}), ">s\nWCKL\n", true, true,
         {"ALA", "GLY", "SER"}, 5 + 4 + 6, ""},
        {"sequence with X", smallchain({"ALA", "GLY"}), "FX\n", true, true, {"PHE", "GLY"}, 11 + 4, ""},
        {"residue without N", withoutline(smallchain({"ALA", "GLY"}), 4), "", true, false, {}, 0,
         "quit because of no full n ca c"},
        {"no residue", "REMARK nothing here\n", "", true, false, {}, 0, ""},
        {"missing model", "", "", true, false, {}, 0, ""},
    };
    for (const auto& c : cases) {
        std::string in = d.file("in.pdb"), out = d.file("out.pdb"), seq = c.seq.empty() ? "" : d.file("seq.fa");
        std::remove(in.c_str());
        std::remove(out.c_str());
        if (!c.model.empty()) writefile(in, c.model);
        if (!seq.empty()) writefile(seq, c.seq);
        std::string lib = c.libok ? libdir() : d.file("nolib/");
        ExcuteFunc ef;
        bool ok = false;
        std::string msg = capture([&] { ok = ef.addsgsingle(lib.c_str(), in.c_str(), seq.c_str(), out.c_str()); });
        EXPECT_EQ(ok, c.written) << c.what << "\n" << msg;
        EXPECT_EQ(exists(out), c.written) << c.what;
        if (c.message[0]) {
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << "\n" << msg;
        }
        if (!c.written) continue;
        std::vector<std::string> got = lines(readfile(out));
        EXPECT_EQ((int)got.size(), c.nlines) << c.what;
        std::vector<std::string> names;
        for (const std::string& l : got)
            if (names.empty() || std::stoi(l.substr(22, 4)) != (int)names.size())
                names.push_back(l.substr(17, 3));
        EXPECT_EQ(names, c.residues) << c.what;
    }
}

// ALA-GLY exactly: serials 1..9, residues 1 and 2, N CA C O CB then N CA C O.
TEST(ExcuteFuncAddsg, AlaGlyLines)
{
    PACKTEST_NEEDS_LIBRARY();
    scratchdir d;
    std::string in = d.file("in.pdb"), out = d.file("out.pdb");
    writefile(in, smallchain({"ALA", "GLY"}));
    ExcuteFunc ef;
    ASSERT_TRUE(ef.addsgsingle(libdir().c_str(), in.c_str(), "", out.c_str()));
    std::vector<std::string> got = lines(readfile(out));
    ASSERT_EQ(got.size(), 9u);
    const char* want[9] = {"ATOM      1  N   ALA     1", "ATOM      2  CA  ALA     1", "ATOM      3  C   ALA     1",
                           "ATOM      4  O   ALA     1", "ATOM      5  CB  ALA     1", "ATOM      6  N   GLY     2",
                           "ATOM      7  CA  GLY     2", "ATOM      8  C   GLY     2", "ATOM      9  O   GLY     2"};
    for (int k = 0; k < 9; k++) EXPECT_EQ(got[k].substr(0, 26), want[k]);
}

// The output never replaces an input, and an output that cannot be written
// is reported before anything else is done.
TEST(ExcuteFuncAddsg, OutputsThatCannotBeWritten)
{
    scratchdir d;
    std::string in = d.file("in.pdb");
    std::string model = smallchain({"ALA", "GLY"});
    writefile(in, model);
    struct {
        const char* what;
        std::string out;
        const char* message;
    } cases[] = {
        {"the input itself", in, "would replace the input"},
        {"the input by another name", d.path + "/./in.pdb", "would replace the input"},
        {"a missing directory", d.file("none/out.pdb"), "cannot write file"},
        {"a directory", d.path, "cannot write file"},
    };
    for (const auto& c : cases) {
        ExcuteFunc ef;
        bool ok = true;
        std::string msg = capture([&] { ok = ef.addsgsingle(libdir().c_str(), in.c_str(), "", c.out.c_str()); });
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << "\n" << msg;
        EXPECT_EQ(readfile(in), model) << c.what;
    }
}

// The chain ends and unmeasured angles: phi of the first residue 240, psi of
// the last from its O (180 without O); a negative phi in the middle takes the
// type's fill value as it stands.
TEST(ExcuteFuncAddsg, ChainEndAndFillAngles)
{
    scratchdir d;
    std::string in = d.file("in.pdb");
    std::string one = smallchain({"LEU"});
    writefile(in, one);
    ExcuteFunc ef;
    std::vector<residueatoms> m;
    ASSERT_TRUE(ef.readmodel(in.c_str(), "", &m));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FLOAT_EQ(m[0].dih[0], 240.0f);
    const residueatoms& r = m[0];
    double t = fatest::dihedral(r.pthv()[0], r.pthv()[1], r.pthv()[2], r.pthv()[3]) + 180.0;
    if (t >= 360.0) t -= 360.0;
    EXPECT_NEAR(m[0].dih[1], t, 1e-4);
    EXPECT_EQ(m[0].oflag, 1);

    // Without O: psi 180.
    std::string noo;
    for (const std::string& l : lines(one))
        if (l.substr(12, 4) != " O  ") noo += l + "\n";
    writefile(in, noo);
    ASSERT_TRUE(ef.readmodel(in.c_str(), "", &m));
    EXPECT_FLOAT_EQ(m[0].dih[1], 180.0f);
    EXPECT_EQ(m[0].oflag, -1);

    // Middle residue 2 of three moved 8 A away: its phi and psi are not
    // measured and take the fill values of ILE (54, 36).
    std::vector<std::string> l3 = lines(smallchain({"ALA", "ILE", "SER"}));
    std::string moved;
    for (size_t k = 0; k < l3.size(); k++) {
        std::string l = l3[k];
        if (k >= 4 && k < 8) {
            double x = std::stod(l.substr(30, 8)) + 8.0;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%8.3f", x);
            l.replace(30, 8, buf);
        }
        moved += l + "\n";
    }
    writefile(in, moved);
    ASSERT_TRUE(ef.readmodel(in.c_str(), "", &m));
    ASSERT_EQ(m.size(), 3u);
    EXPECT_FLOAT_EQ(m[1].dih[0], 54.0f);
    EXPECT_FLOAT_EQ(m[1].dih[1], 36.0f);
}

}  // namespace
