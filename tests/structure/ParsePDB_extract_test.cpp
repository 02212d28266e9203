// Residue extraction and main-chain angles, cross-checked against Bio.PDB on
// real entries (expected values made by tests/data/make_structure_expected.sh),
// and the edge cases of the residue rules on small fixtures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/CommonPara.h"
#include "structtesthelp.h"
#include "structure/ParsePDB.h"

using namespace structtest;

namespace {

// One line of biopdb_backbone.py output.
struct peerres {
    int index, resno;
    char icode, letter;
    double v[9];  // phi psi omega l0 l1 l2 a0 a1 a2, or tor leng angl (--ca)
};

std::vector<peerres> parsepeer(const std::string& text, int nvalues)
{
    std::vector<peerres> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream ls(line);
        peerres r{};
        std::string ic, letter;
        ls >> r.index >> r.resno >> ic >> letter;
        r.icode = ic == "_" ? ' ' : ic[0];
        r.letter = letter[0];
        for (int k = 0; k < nvalues; ++k) ls >> r.v[k];
        out.push_back(r);
    }
    return out;
}

// Difference of two angles in degrees, on the circle.
double angdiff(double a, double b)
{
    double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

void expectangle(double ours, double peer, const char* what, int i)
{
    if (peer == -360.0) {
        EXPECT_EQ(ours, -360.0) << what << " of residue " << i;
    } else {
        EXPECT_LT(angdiff(ours, peer), 0.01) << what << " of residue " << i << ": " << ours
                                             << " vs " << peer;
    }
}

void expectlength(double ours, double peer, const char* what, int i)
{
    if (peer == -1.0) EXPECT_EQ(ours, -1.0) << what << " of residue " << i;
    else EXPECT_NEAR(ours, peer, 1e-3) << what << " of residue " << i;
}

void comparebackbone(const ParsePDB& p, const std::vector<peerres>& peer)
{
    ASSERT_EQ(p.numbb, static_cast<int>(peer.size()));
    for (int i = 0; i < p.numbb; ++i) {
        const boneinfo& b = p.bb[i];
        const dihinfo& d = p.dih[i];
        const peerres& e = peer[static_cast<size_t>(i)];
        EXPECT_EQ(b.resno, e.resno) << "residue " << i;
        EXPECT_EQ(p.atoms[b.start].icode, e.icode) << "residue " << i;
        EXPECT_EQ(b.aaa, e.letter) << "residue " << i;
        expectangle(d.phi, e.v[0], "phi", i);
        expectangle(d.psi, e.v[1], "psi", i);
        expectangle(d.omega, e.v[2], "omega", i);
        for (int k = 0; k < 3; ++k) {
            expectlength(d.leng[k], e.v[3 + k], "leng", i);
            expectangle(d.angl[k], e.v[6 + k], "angl", i);
        }
    }
}

void comparecatrace(const ParsePDB& p, const std::vector<peerres>& peer)
{
    ASSERT_EQ(p.numbb, static_cast<int>(peer.size()));
    for (int i = 0; i < p.numbb; ++i) {
        const peerres& e = peer[static_cast<size_t>(i)];
        EXPECT_EQ(p.bb[i].resno, e.resno);
        EXPECT_EQ(p.bb[i].aaa, e.letter);
        expectangle(p.dih[i].phi, e.v[0], "CA torsion", i);
        expectlength(p.dih[i].leng[0], e.v[1], "CA distance", i);
        expectangle(p.dih[i].angl[0], e.v[2], "CA angle", i);
    }
}

struct crosscase {
    const char* file;
    int segment;
    const char* expected;
};

const crosscase backbonecases[] = {
    {"1ard.pdb", 0, "1ard.bb.expected"},                 // zinc finger, 29 residues
    {"2sdf_3models.pdb", 0, "2sdf_3models.bb.expected"}, // NMR ensemble, model 1
    {"1s40_model1.pdb", 0, "1s40_model1.bb.expected"},   // protein chain before the DNA
    {"1s40_model1.pdb", 1, "1s40_model1.seg1.bb.expected"},  // the DNA: P as CA, '0'
    {"3p7m_D.pdb", 0, "3p7m_D.bb.expected"},             // MSE HETATM, residues -1 and 0
    {"1nn6_A.pdb", 0, "1nn6_A.bb.expected"},             // alternate locations
    {"1taw_A.pdb", 0, "1taw_A.bb.expected"},             // insertion codes
};

}  // namespace

TEST(ParsePDBExtract, BackboneMatchesBioPdbOnRealEntries)
{
    for (const crosscase& c : backbonecases) {
        SCOPED_TRACE(c.file + std::string(" segment ") + std::to_string(c.segment));
        ParsePDB p;
        ASSERT_EQ(p.loadpdb(datafile(c.file).c_str()), 1);
        p.extractbb(0, c.segment, 3);
        p.calcdihedral(3);
        comparebackbone(p, parsepeer(readfile(datafile(c.expected)), 9));
    }
}

TEST(ParsePDBExtract, BackboneMatchesBioPdbRunNow)
{
    if (!havebiopython()) GTEST_SKIP() << "no /usr/bin/python3 with Bio.PDB";
    scratchdir d;
    for (const crosscase& c : backbonecases) {
        SCOPED_TRACE(c.file);
        std::string out = d.file("peer.txt");
        ASSERT_EQ(runprogram({"/usr/bin/python3", datafile("biopdb_backbone.py"),
                              datafile(c.file), std::to_string(c.segment)},
                             out),
                  0);
        ParsePDB p;
        ASSERT_EQ(p.loadpdb(datafile(c.file).c_str()), 1);
        p.extractbb(0, c.segment, 3);
        p.calcdihedral(3);
        comparebackbone(p, parsepeer(readfile(out), 9));
    }
}

TEST(ParsePDBExtract, CaTraceMatchesBioPdb)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1ard_ca.pdb").c_str()), 1);
    p.extractbb(0, 0, 1);
    p.calcdihedral(1);
    comparecatrace(p, parsepeer(readfile(datafile("1ard_ca.ca.expected")), 3));
    if (havebiopython()) {
        scratchdir d;
        ASSERT_EQ(runprogram({"/usr/bin/python3", datafile("biopdb_backbone.py"), "--ca",
                              datafile("1ard_ca.pdb")},
                             d.file("peer.txt")),
                  0);
        comparecatrace(p, parsepeer(readfile(d.file("peer.txt")), 3));
    }
    // The CA trace has no N, C or O: type 3 keeps every residue without them.
    p.extractbb(0, 0, 3);
    EXPECT_EQ(p.numbb, 29);
    EXPECT_EQ(p.numfullbb, 0);
}

TEST(ParsePDBExtract, SlotsAndIndexOfRealEntries)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1taw_A.pdb").c_str()), 1);
    p.extractbb(0, 0, 36);
    ASSERT_GT(p.numbb, 0);
    for (int r = 0; r < p.numbb; ++r) {
        const boneinfo& b = p.bb[r];
        for (int id = 0; id < 36; ++id) {
            int k = b.indatom[id];
            if (k < 0) continue;
            // The atom filed under an id carries that name and lies in the residue.
            EXPECT_EQ(std::string(p.atoms[k].name, p.atoms[k].nlen), sTab4[id]);
            EXPECT_GE(k, b.start);
            EXPECT_LE(k, b.end);
        }
        for (int id = 36; id < 84; ++id) EXPECT_EQ(b.indatom[id], -1);
        EXPECT_EQ(b.indbb[0], b.indatom[17]);  // N
        EXPECT_EQ(b.indbb[1], b.indatom[1]);   // CA
        EXPECT_EQ(b.indbb[6], -1);
        EXPECT_FALSE(b.flag);
        // The residue-number index: the residue with that number (insertion
        // codes share a number, the later residue wins).
        int at = p.resnoind[b.resno + 1000];
        EXPECT_GE(at, r);
        EXPECT_EQ(p.bb[at].resno, b.resno);
    }
    EXPECT_GT(p.numfullbb, 200);

    // 184A then 184 in the file: two residues, the index points at the later.
    int i184 = p.resnoind[184 + 1000];
    EXPECT_EQ(p.atoms[p.bb[i184].start].icode, ' ');
    EXPECT_EQ(p.atoms[p.bb[i184 - 1].start].icode, 'A');
    EXPECT_EQ(p.bb[i184 - 1].resno, 184);

    // Negative residue numbers are indexed from -1000 on.
    ParsePDB m;
    ASSERT_EQ(m.loadpdb(datafile("3p7m_D.pdb").c_str()), 1);
    m.extractbb(0, 0, 3);
    EXPECT_EQ(m.resnoind[-1 + 1000], 0);
    EXPECT_EQ(m.resnoind[0 + 1000], 1);
    EXPECT_EQ(m.bb[2].aaa, 'X');  // MSE

    // A number below -1000 has no place in the index: a message, no write.
    for (int k = m.bb[0].start; k <= m.bb[0].end; ++k) m.atoms[k].resno = -2000;
    std::string out = capture([&] { m.extractbb(0, 0, 3); });
    EXPECT_EQ(out, "residue number -2000 out of range, not indexed\n");
    EXPECT_EQ(m.bb[0].resno, -2000);
    EXPECT_EQ(m.resnoind[0 + 1000], 1);
}

TEST(ParsePDBExtract, ResiduesWithoutCaAndNucleotidesByType)
{
    // Protein with single-stranded DNA, all segments of model 0.
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1s40_model1.pdb").c_str()), 1);
    p.extractbb(0, 1, 1);
    ASSERT_GT(p.numbb, 0);
    for (int r = 0; r < p.numbb; ++r) {
        EXPECT_EQ(p.bb[r].aaa, '0');
        EXPECT_EQ(p.atoms[p.bb[r].indbb[1]].atype, 6);  // the P atom
    }
    // Nucleotides count as the unknown residue in the by-name types: without a
    // CA they are dropped.
    p.extractbb(0, 1, 36);
    EXPECT_EQ(p.numbb, 0);
    p.extractbb(0, 1, 79);
    EXPECT_EQ(p.numbb, 0);

    // A lone water and a residue with side-chain atoms only.
    std::string text = atomline(1, " N  ", "ALA", 'A', 1, 0, 0, 0) +
                       atomline(2, " CA ", "ALA", 'A', 1, 1.46, 0, 0) +
                       atomline(3, " C  ", "ALA", 'A', 1, 2, 1.4, 0) +
                       atomline(4, " CB ", "LEU", 'A', 2, 5, 0, 0) +
                       atomline(5, " CG ", "LEU", 'A', 2, 6, 0, 0) +
                       atomline(6, " CD2", "LEU", 'A', 2, 7, 0, 0) +
                       atomline(7, " O  ", "HOH", 'A', 3, 9, 0, 0, true);
    scratchdir d;
    writefile(d.file("a.pdb"), text);
    ParsePDB q;
    ASSERT_EQ(q.loadpdb(d.file("a.pdb").c_str()), 1);
    struct bytype {
        int type, numbb;
    };
    const bytype cases[] = {{1, 1}, {3, 1}, {36, 2}, {79, 2}};
    for (const bytype& c : cases) {
        SCOPED_TRACE(c.type);
        q.extractbb(0, 0, c.type);
        EXPECT_EQ(q.numbb, c.numbb);
    }
    q.extractbb(0, 0, 36);
    EXPECT_EQ(q.bb[1].indbb[1], -1);
    EXPECT_EQ(q.bb[1].indbb[4], 3);
    EXPECT_EQ(q.bb[1].indbb[5], 5);  // the side-chain end of LEU is CD2
}

TEST(ParsePDBExtract, HeteroResiduesThatAreNoAminoAcidAreDropped)
{
    // 3P7M chain D: selenomethionines written as HETATM inside the chain, and
    // waters. An ion (atom CA, residue CA) and a ligand atom named CA follow.
    std::istringstream text(readfile(datafile("3p7m_D.pdb")));
    std::string kept, line;
    while (std::getline(text, line))
        if (line.compare(0, 3, "TER") != 0 && line.compare(0, 3, "END") != 0) kept += line + "\n";
    kept += atomline(90001, "CA  ", " CA", 'D', 901, 1, 2, 3, true) +
            atomline(90002, " CA ", "LIG", 'D', 902, 4, 5, 6, true) +
            atomline(90003, " N  ", "LIG", 'D', 902, 4, 5, 7, true) + "TER\n";
    scratchdir d;
    writefile(d.file("ion.pdb"), kept);
    ParsePDB plain, ion;
    ASSERT_EQ(plain.loadpdb(datafile("3p7m_D.pdb").c_str()), 1);
    ASSERT_EQ(ion.loadpdb(d.file("ion.pdb").c_str()), 1);
    for (int type : {1, 3}) {
        SCOPED_TRACE(type);
        plain.extractbb(0, 0, type);
        ion.extractbb(0, 0, type);
        ASSERT_EQ(ion.numbb, plain.numbb + 2);
        int mse = 0;
        for (int r = 0; r < plain.numbb; r++)
            if (plain.atoms[plain.bb[r].start].rectype == 2) mse++;
        EXPECT_GT(mse, 0);
        EXPECT_EQ(plain.dropheteros(), 0);  // MSE stays; waters have no CA
        EXPECT_EQ(ion.dropheteros(), 2);
        ASSERT_EQ(ion.numbb, plain.numbb);
        for (int r = 0; r < plain.numbb; r++) EXPECT_EQ(ion.bb[r].resno, plain.bb[r].resno);
        EXPECT_EQ(ion.numfullbb, plain.numfullbb);
        EXPECT_EQ(ion.maxresno, plain.maxresno);
        EXPECT_LT(ion.maxresno, 901);  // the index no longer reaches the ion
        int last = plain.bb[plain.numbb - 1].resno;
        EXPECT_EQ(ion.resnoind[last + 1000], plain.numbb - 1);
    }
}

TEST(ParsePDBExtract, SlotRulesForHydrogensAndAlternates)
{
    // Glycine with old-style names: HA slot takes "1HA"; with HA2/HA3 the later.
    std::string text = atomline(1, " N  ", "GLY", 'A', 1, 0, 0, 0) +
                       atomline(2, " CA ", "GLY", 'A', 1, 1.46, 0, 0) +
                       atomline(3, " C  ", "GLY", 'A', 1, 2, 1.4, 0) +
                       atomline(4, " O  ", "GLY", 'A', 1, 3, 1.4, 0) +
                       atomline(5, " H  ", "GLY", 'A', 1, -1, 0, 0) +
                       atomline(6, "1HA ", "GLY", 'A', 1, 1, 1, 0) +
                       atomline(7, "2HA ", "GLY", 'A', 1, 1, -1, 0) +
                       atomline(8, " N  ", "GLY", 'A', 2, 3, 2.5, 0) +
                       atomline(9, " CA ", "GLY", 'A', 2, 4, 3.5, 0) +
                       atomline(10, " HA2", "GLY", 'A', 2, 4, 4, 0) +
                       atomline(11, " HA3", "GLY", 'A', 2, 4, 3, 0) +
                       atomline(12, " OXT", "GLY", 'A', 2, 5, 3, 0) +
                       // Stored alternates: the later copy wins the slot.
                       atomline(13, " N  ", "SER", 'A', 3, 6, 3, 0, false, 'A') +
                       atomline(14, " CA ", "SER", 'A', 3, 7, 3, 0, false, 'A') +
                       atomline(15, " N  ", "SER", 'A', 3, 6, 3.1, 0, false, 'B') +
                       atomline(16, " CA ", "SER", 'A', 3, 7, 3.1, 0, false, 'B');
    scratchdir d;
    writefile(d.file("g.pdb"), text);
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(d.file("g.pdb").c_str()), 1);
    p.extractbb(0, 0, 3);
    ASSERT_EQ(p.numbb, 3);
    EXPECT_EQ(p.bb[0].indbb[6], 4);
    EXPECT_EQ(p.bb[0].indbb[7], 5);
    EXPECT_EQ(p.bb[1].indbb[7], 10);
    EXPECT_EQ(p.bb[2].indbb[0], 14);
    EXPECT_EQ(p.bb[2].indbb[1], 15);
    EXPECT_EQ(p.numfullbb, 1);
    p.extractbb(0, 0, 79);
    EXPECT_EQ(p.bb[0].indbb[7], -1);     // "1HA" has no id
    EXPECT_EQ(p.bb[0].indatom[36], 4);   // H
    EXPECT_EQ(p.bb[1].indbb[7], 10);
    EXPECT_EQ(p.bb[1].indatom[82], 11);  // OXT
    p.extractbb(0, 0, 36);
    EXPECT_EQ(p.bb[0].indbb[6], -1);
    EXPECT_EQ(p.bb[0].indatom[36], -1);
}

TEST(ParsePDBExtract, AnglesStayUnsetWhereBondsBreakOrResiduesEnd)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1ard.pdb").c_str()), 1);
    p.extractbb(0, 0, 3);
    p.calcdihedral(3);
    const int n = p.numbb;
    EXPECT_EQ(p.dih[0].phi, -360.0);
    EXPECT_EQ(p.dih[n - 1].psi, -360.0);
    EXPECT_EQ(p.dih[n - 1].omega, -360.0);
    EXPECT_NE(p.dih[1].phi, -360.0);

    // A chain break: move every atom of residue 11 on by 10 angstroms.
    for (int k = p.bb[10].start; k < p.numatom; ++k) p.atoms[k].xyz[0] += 10.0f;
    p.calcdihedral(3);
    EXPECT_EQ(p.dih[9].psi, -360.0);
    EXPECT_EQ(p.dih[9].omega, -360.0);
    EXPECT_EQ(p.dih[9].leng[0], -1.0);
    EXPECT_EQ(p.dih[10].phi, -360.0);
    EXPECT_NE(p.dih[10].psi, -360.0);

    // A single residue, and a CA trace of three: nothing set.
    std::string one = atomline(1, " N  ", "ALA", 'A', 1, 0, 0, 0) +
                      atomline(2, " CA ", "ALA", 'A', 1, 1.46, 0, 0) +
                      atomline(3, " C  ", "ALA", 'A', 1, 2, 1.4, 0);
    std::string three = atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) +
                        atomline(2, " CA ", "ALA", 'A', 2, 3.8, 0, 0) +
                        atomline(3, " CA ", "ALA", 'A', 3, 3.8, 3.8, 0);
    scratchdir d;
    writefile(d.file("one.pdb"), one);
    writefile(d.file("three.pdb"), three);
    ParsePDB s;
    ASSERT_EQ(s.loadpdb(d.file("one.pdb").c_str()), 1);
    s.extractbb(0, 0, 3);
    s.calcdihedral(3);
    ASSERT_EQ(s.numbb, 1);
    EXPECT_EQ(s.dih[0].phi, -360.0);
    EXPECT_EQ(s.dih[0].psi, -360.0);
    EXPECT_EQ(s.dih[0].leng[2], -1.0);
    ASSERT_EQ(s.loadpdb(d.file("three.pdb").c_str()), 1);
    s.extractbb(0, 0, 1);
    s.calcdihedral(1);
    ASSERT_EQ(s.numbb, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.dih[i].phi, -360.0);
}

TEST(ParsePDBExtract, BadArgumentsLeaveTheTablesAlone)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1s40_model1.pdb").c_str()), 1);
    p.extractbb(0, 0, 3);
    const int numbb = p.numbb;
    const boneinfo* bb = p.bb;
    struct badcall {
        int model, chain, type;
        const char* message;
    };
    const badcall cases[] = {
        {1, 0, 3, "no this model\n"},
        {-2, 0, 3, "no this model\n"},
        {0, 0, 2, "type should be 1 or 3 or 36 or 79\n"},
        {0, 2, 3, "no this chain\n"},
        {0, -2, 3, "no this chain\n"},
        {-1, -2, 3, "no this chain\n"},
    };
    for (const badcall& c : cases) {
        SCOPED_TRACE(c.message);
        std::string out = capture([&] { p.extractbb(c.model, c.chain, c.type); });
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(p.numbb, numbb);
        EXPECT_EQ(p.bb, bb);
    }
    // Every model and segment at once.
    p.extractbb(-1, 5, 1);
    EXPECT_GT(p.numbb, numbb);
    p.extractbb(0, -1, 1);
    const int all = p.numbb;
    p.extractbb(-1, -1, 1);
    EXPECT_EQ(p.numbb, all);

    // Unknown dihedral type: a reset table and a message.
    std::string out = capture([&] { p.calcdihedral(2); });
    EXPECT_EQ(out, "should be 1 or 3 other than 2\n");
    EXPECT_EQ(p.dih[0].phi, -360.0);

    // A model without atoms.
    scratchdir d;
    writefile(d.file("m.pdb"), "MODEL        1\n" + atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) +
                                   "ENDMDL\nMODEL        2\nENDMDL\n");
    ParsePDB e;
    ASSERT_EQ(e.loadpdb(d.file("m.pdb").c_str()), 1);
    e.extractbb(0, 0, 1);
    EXPECT_EQ(e.numbb, 1);
    out = capture([&] { e.extractbb(1, 0, 1); });
    EXPECT_EQ(out, "no atoms in the model\n");
    EXPECT_EQ(e.numbb, 0);
    EXPECT_EQ(e.resnoind, nullptr);
}
