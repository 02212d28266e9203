// Reading PDB files: models, chain segments, atom fields, duplicate lines,
// alternate locations and bad input.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/failnote.h"
#include "structtesthelp.h"
#include "structure/ParsePDB.h"

using namespace structtest;

namespace {

std::string segchains(const ParsePDB& p, int model)
{
    std::string s;
    for (int k = 0; k <= p.models[model].lastseg; ++k) s += p.models[model].seg[k].chid;
    return s;
}

// Loads text written to a scratch file.
struct loaded {
    scratchdir dir;
    ParsePDB pdb;
    int result = -1;
    std::string out;
    explicit loaded(const std::string& text)
    {
        std::string path = dir.file("in.pdb");
        writefile(path, text);
        out = capture([&] { result = pdb.loadpdb(path.c_str()); });
    }
};

}  // namespace

TEST(ParsePDBLoad, RealEntriesGiveTheirModelsSegmentsAndAtoms)
{
    struct entry {
        const char* file;
        int numatom;   // ATOM/HETATM lines less skipped alternates and repeats
        int nmodels;
        const char* chains;  // chain identifiers of the segments of model 0
    };
    const entry cases[] = {
        {"1ard.pdb", 251, 1, "D"},
        {"1ard_ca.pdb", 29, 1, "D"},
        {"2sdf_3models.pdb", 3372, 3, "A"},
        {"1s40_model1.pdb", 3457, 1, "AB"},
        {"3p7m_D.pdb", 2454, 1, "D"},
        {"1nn6_A.pdb", 1691, 1, "A"},
        {"1taw_A.pdb", 1628, 1, "A"},
    };
    for (const entry& c : cases) {
        SCOPED_TRACE(c.file);
        ParsePDB p;
        ASSERT_EQ(p.loadpdb(datafile(c.file).c_str()), 1);
        EXPECT_EQ(p.numatom, c.numatom);
        EXPECT_EQ(p.curmodel + 1, c.nmodels);
        EXPECT_EQ(segchains(p, 0), c.chains);
        // Segments tile each model: the first starts at the model's first atom,
        // each next one right after the previous.
        int next = p.models[0].seg[0].start;
        for (int m = 0; m <= p.curmodel; ++m)
            for (int k = 0; k <= p.models[m].lastseg; ++k) {
                EXPECT_EQ(p.models[m].seg[k].start, next);
                EXPECT_GE(p.models[m].seg[k].end, p.models[m].seg[k].start);
                next = p.models[m].seg[k].end + 1;
            }
        EXPECT_EQ(next, p.numatom);
    }
}

TEST(ParsePDBLoad, AtomFieldsComeFromTheirColumns)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("3p7m_D.pdb").c_str()), 1);
    // HETATM 7112 SE   MSE D   1      -3.032  14.982  13.647
    const atom* se = nullptr;
    for (int i = 0; i < p.numatom; ++i)
        if (p.atoms[i].serial == 7112) se = &p.atoms[i];
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(se->rectype, 2);
    EXPECT_EQ(std::string(se->name, 4), "SE  ");
    EXPECT_EQ(se->nlead, 0);
    EXPECT_EQ(se->nlen, 2);
    EXPECT_EQ(se->atype, 4);
    EXPECT_EQ(std::string(se->resname, 3), "MSE");
    EXPECT_EQ(se->aaind, 23);
    EXPECT_EQ(se->chid, 'D');
    EXPECT_EQ(se->resno, 1);
    EXPECT_FLOAT_EQ(se->xyz[0], -3.032f);
    EXPECT_FLOAT_EQ(se->xyz[1], 14.982f);
    EXPECT_FLOAT_EQ(se->xyz[2], 13.647f);
    // The first atom: ATOM 7096 N ASN D -1.
    EXPECT_EQ(p.atoms[0].rectype, 1);
    EXPECT_EQ(p.atoms[0].resno, -1);
    EXPECT_EQ(p.atoms[0].aaind, 11);
    EXPECT_EQ(p.atoms[0].nlead, 1);
    EXPECT_EQ(std::memcmp(p.pdbid, datafile("").c_str(), 5), 0);
}

TEST(ParsePDBLoad, AtomClassesFollowTheName)
{
    struct cls {
        const char* name4;
        int atype;
    };
    const cls cases[] = {
        {" CA ", 0}, {"CA  ", 0},  // a calcium ion in columns 13-14 is class 0 too
        {" C  ", 1}, {" CB ", 7}, {" O  ", 3}, {" OG1", 11}, {" N  ", 2}, {" NZ ", 8},
        {" SG ", 4}, {" P  ", 6}, {" H  ", 5}, {" HA ", 12}, {"1HA ", 12}, {" FE ", 9}, {"FE  ", 10},
        {"ZN  ", 10}, {" C 1", 7},
    };
    for (const cls& c : cases) {
        SCOPED_TRACE(c.name4);
        ParsePDB p;
        EXPECT_EQ(p.dealline(atomline(1, c.name4, "ALA", 'A', 1, 0, 0, 0).c_str()), 17);
        EXPECT_EQ(p.atoms[0].atype, c.atype);
    }
    // A blank inside the name is dropped; leading blanks are counted.
    ParsePDB p;
    p.dealline(atomline(1, " C 1", "ALA", 'A', 1, 0, 0, 0).c_str());
    EXPECT_EQ(std::string(p.atoms[0].name, 4), "C1  ");
    EXPECT_EQ(p.atoms[0].nlead, 1);
    EXPECT_EQ(p.atoms[0].nlen, 2);
}

TEST(ParsePDBLoad, RecordKindsReturnTheirCodes)
{
    struct kind {
        const char* line;
        int code;
    };
    const kind cases[] = {
        {"HEADER    X", 0},
        {"SEQRES   1 A    2  ALA GLY", 1},
        {"ORIGX1      1.000000  0.000000  0.000000        0.00000", 2},
        {"SCALE2      0.000000  1.000000  0.000000        0.00000", 3},
        {"MTRIX3      0.000000  0.000000  1.000000        0.00000", 4},
        {"HELIX    1   1 ILE A   58  ALA A   65  1", 5},
        {"SHEET    1   A 3 ARG A  47  CYS A  50  0", 6},
        {"TURN     1 T1 GLY A  10  ASP A  13", 7},
        {"LINK         O   GLY A  10                 CA    CA A 101", 8},
        {"SSBOND   1 CYS A    9    CYS A   34", 9},
        {"HYDBND", 10},
        {"SLTBRG", 11},
        {"CISPEP   1 SER A   58    PRO A   59          0", 12},
        {"SITE     1 AC1  3 HIS A  94  HIS A  96  HIS A 119", 13},
        {"MODEL        1", 42},
        {"MODEL        2", 14},
        {"ENDMDL", 15},
        {"TER", 16},
        {"REMARK 999 nothing", 0},
        {"CRYST1", 0},
        {"", 0},
    };
    ParsePDB p;
    for (const kind& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(p.dealline(c.line), c.code);
    }
}

TEST(ParsePDBLoad, ModelRecordsSplitTheFile)
{
    // Without MODEL records: one model.
    loaded plain(atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) +
                 atomline(2, " CA ", "GLY", 'A', 2, 3.8, 0, 0));
    EXPECT_EQ(plain.pdb.curmodel, 0);
    EXPECT_EQ(plain.pdb.models[0].seg[0].start, 0);
    EXPECT_EQ(plain.pdb.models[0].seg[0].end, 1);

    // The first MODEL record opens nothing: the atoms up to the second one are model 0.
    loaded three("MODEL        1\n" + atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) +
                 "ENDMDL\nMODEL        2\n" + atomline(1, " CA ", "ALA", 'A', 1, 1, 0, 0) +
                 atomline(2, " CA ", "GLY", 'A', 2, 1, 0, 0) + "ENDMDL\nMODEL        3\n" +
                 atomline(1, " CA ", "ALA", 'A', 1, 2, 0, 0) + "ENDMDL\n");
    ASSERT_EQ(three.result, 1);
    EXPECT_EQ(three.pdb.curmodel, 2);
    EXPECT_EQ(three.pdb.models[0].seg[0].start, 0);
    EXPECT_EQ(three.pdb.models[0].seg[0].end, 0);
    EXPECT_EQ(three.pdb.models[1].seg[0].start, 1);
    EXPECT_EQ(three.pdb.models[1].seg[0].end, 2);
    EXPECT_EQ(three.pdb.models[2].seg[0].start, 3);
    EXPECT_EQ(three.pdb.models[2].seg[0].end, 3);

    // Atoms after ENDMDL without a new MODEL join no segment.
    loaded after(atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) + "ENDMDL\n" +
                 atomline(2, " CA ", "GLY", 'A', 2, 3.8, 0, 0));
    EXPECT_EQ(after.pdb.numatom, 2);
    EXPECT_EQ(after.pdb.models[0].lastseg, 0);
    EXPECT_EQ(after.pdb.models[0].seg[0].end, 0);
}

TEST(ParsePDBLoad, TerAndChainChangesOpenSegmentsRepeatedLinesCountOnce)
{
    const std::string a1 = atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0);
    const std::string a2 = atomline(2, " CA ", "GLY", 'A', 2, 3.8, 0, 0);
    const std::string a3 = atomline(3, " CA ", "GLY", 'A', 3, 7.6, 0, 0);
    // TER followed by atoms of the same chain opens a new segment; the second
    // of two identical TER lines and of two identical atom lines is not read.
    loaded t(a1 + a2 + "TER\nTER\n" + a3 + a3);
    EXPECT_EQ(t.pdb.numatom, 3);
    EXPECT_EQ(segchains(t.pdb, 0), "AA");
    EXPECT_EQ(t.pdb.models[0].seg[1].start, 2);

    // Two TER lines separated by another line both count: still one new segment.
    loaded two(a1 + "TER\n" + a2 + "TER\n" + a3);
    EXPECT_EQ(segchains(two.pdb, 0), "AAA");

    // The real 1ard ends with two identical TER lines.
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1ard.pdb").c_str()), 1);
    EXPECT_EQ(p.models[0].lastseg, 0);
}

TEST(ParsePDBLoad, HetatmRunsStayInTheirSegmentUntilAnAtomOfAnotherChain)
{
    std::string base = atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0) +
                       atomline(2, " CA ", "GLY", 'A', 2, 3.8, 0, 0);
    // A, then HETATM B, then HETATM D: two segments (A, B).
    std::string mixed = base + atomline(3, "ZN  ", "ZN", 'B', 101, 0, 5, 0, true) +
                        atomline(4, "ZN  ", "ZN", 'D', 102, 0, 6, 0, true);
    loaded m(mixed);
    EXPECT_EQ(segchains(m.pdb, 0), "AB");
    // An ATOM line of chain D after them opens a third.
    loaded m2(mixed + atomline(5, " CA ", "ALA", 'D', 1, 0, 9, 0));
    EXPECT_EQ(segchains(m2.pdb, 0), "ABD");
    // Had the HETATM lines all been of chain B, an ATOM line of B stays.
    loaded b(base + atomline(3, "ZN  ", "ZN", 'B', 101, 0, 5, 0, true) +
             atomline(4, "ZN  ", "ZN", 'B', 102, 0, 6, 0, true) +
             atomline(5, " CA ", "ALA", 'B', 1, 0, 9, 0));
    EXPECT_EQ(segchains(b.pdb, 0), "AB");
    EXPECT_EQ(b.pdb.models[0].seg[1].end, 4);
}

TEST(ParsePDBLoad, AlternateLocationAfterTheSameAtomIsSkipped)
{
    ParsePDB p;
    EXPECT_EQ(p.dealline(atomline(1, " OG ", "SER", 'A', 1, 1, 0, 0, false, 'A').c_str()), 17);
    EXPECT_EQ(p.dealline(atomline(2, " OG ", "SER", 'A', 1, 2, 0, 0, false, 'B').c_str()), 41);
    EXPECT_EQ(p.numatom, 1);
    EXPECT_FLOAT_EQ(p.atoms[0].xyz[0], 1.0f);
    // A 'B' line after a different atom name is stored.
    EXPECT_EQ(p.dealline(atomline(3, " CB ", "SER", 'A', 1, 3, 0, 0, false, 'B').c_str()), 17);
    EXPECT_EQ(p.numatom, 2);
    EXPECT_EQ(p.atoms[1].altloc, 'B');

    // 1nn6 chain A: the nine B copies follow their A atom and are all skipped.
    ParsePDB real;
    ASSERT_EQ(real.loadpdb(datafile("1nn6_A.pdb").c_str()), 1);
    for (int i = 0; i < real.numatom; ++i) EXPECT_NE(real.atoms[i].altloc, 'B');
}

TEST(ParsePDBLoad, AChainSegmentBeyond128JoinsTheLastOne)
{
    std::string text;
    for (int i = 0; i < 140; ++i)
        text += atomline(i + 1, " CA ", "ALA", 'A', i + 1, 3.8 * i, 0, 0) + "TER\n";
    loaded l(text);
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.pdb.numatom, 140);
    EXPECT_EQ(l.pdb.models[0].lastseg, maxchainseg - 1);
    EXPECT_EQ(l.pdb.models[0].seg[127].start, 127);
    EXPECT_EQ(l.pdb.models[0].seg[127].end, 139);
    // One line, printed once.
    EXPECT_NE(l.out.find("more than 128 chain segments"), std::string::npos);
    EXPECT_EQ(l.out.find("more than 128 chain segments"), l.out.rfind("more than 128 chain segments"));
    // The residue walk of the last segment reaches every remaining atom.
    l.pdb.extractbb(0, 127, 1);
    EXPECT_EQ(l.pdb.numbb, 13);
}

TEST(ParsePDBLoad, OverlongLineIsCutNotReadAsPieces)
{
    // 700 characters: a valid atom line padded with blanks, and at column 600
    // something that looks like another atom line.
    std::string first = atomline(1, " CA ", "ALA", 'A', 1, 1, 2, 3);
    first.pop_back();
    first.resize(ParsePDB::maxline, ' ');
    std::string second = atomline(2, " CA ", "GLY", 'A', 2, 4, 5, 6);
    loaded l(first + second + atomline(3, " CA ", "SER", 'A', 3, 7, 8, 9));
    EXPECT_EQ(l.result, 1);
    ASSERT_EQ(l.pdb.numatom, 2);
    EXPECT_EQ(l.pdb.atoms[1].serial, 3);
}

TEST(ParsePDBLoad, ReloadStartsCleanAndAFailedOpenChangesNothing)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("1taw_A.pdb").c_str()), 1);
    p.extractbb(0, 0, 3);
    p.calcdihedral(3);
    ASSERT_GT(p.numbb, 100);

    // A missing file: message naming it, 0, nothing changed.
    const int before = p.numatom;
    int r = -1;
    std::string out = capture([&] { r = p.loadpdb("/nonexistent/dir/none.pdb"); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out, "PDB file can not be opened /nonexistent/dir/none.pdb\n");
    EXPECT_EQ(p.numatom, before);
    EXPECT_GT(p.numbb, 100);

    // A smaller file: no residue table keeps indices into the old atoms, and
    // the header facts of the first load are gone.
    ParsePDB h;
    ASSERT_EQ(h.loadpdb(datafile("2sdf_3models.pdb").c_str()), 1);
    EXPECT_EQ(std::string(h.idcode), "2SDF");
    ASSERT_EQ(h.loadpdb(datafile("1ard_ca.pdb").c_str()), 1);
    EXPECT_EQ(std::string(h.idcode), "XXXX");
    EXPECT_EQ(h.depdate[2], -1);
    EXPECT_EQ(h.curchain, -1);
    EXPECT_EQ(h.numhelix, 0);
    ASSERT_EQ(p.loadpdb(datafile("1ard_ca.pdb").c_str()), 1);
    EXPECT_EQ(p.numatom, 29);
    EXPECT_EQ(p.numbb, 0);
    EXPECT_EQ(p.bb, nullptr);
    EXPECT_EQ(p.dih, nullptr);
    EXPECT_EQ(p.resnoind, nullptr);
}

TEST(ParsePDBLoad, BadInputIsReportedWithTheFileName)
{
    struct bad {
        const char* what;
        std::string text;
        const char* message;
    };
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    const bad cases[] = {
        {"empty file", "", "no atoms in PDB file"},
        {"binary garbage", garbage, "no atoms in PDB file"},
        {"header only", "HEADER    X\nREMARK   2\nEND\n", "no atoms in PDB file"},
        {"truncated atom lines",
         "ATOM      1  N   ALA A   1      11.104  13.207\nATOM      2  CA  ALA A   1  \n",
         "atom lines that end before their coordinates"},
        {"NaN coordinate",
         "ATOM      1  N   ALA A   1      11.104  13.207   1.000\n"
         "ATOM      2  CA  ALA A   1         nan  13.207   1.000\n",
         "line 2: coordinates are not finite"},
        {"infinite and overflowing coordinates after a repeated line",
         "ATOM      1  N   ALA A   1      11.104  13.207   1.000\n"
         "ATOM      1  N   ALA A   1      11.104  13.207   1.000\n"
         "ATOM      2  CA  ALA A   1       1.000   1.000    -inf\n"
         "ATOM      3  C   ALA A   1       1.000   1e+39   1.000\n",
         "line 3: coordinates are not finite"},
        {"coordinate no PDB field holds",
         "ATOM      1  N   ALA A   1      11.104  13.207   1.000\n"
         "ATOM      2  CA  ALA A   1      1.0e30  13.207   1.000\n",
         "line 2: coordinate 1e+30 lies outside -999.999 .. 9999.999"},
        {"coordinate just below the field's range",
         "ATOM      1  N   ALA A   1    -1000.00  13.207   1.000\n",
         "line 1: coordinate -1000 lies outside -999.999 .. 9999.999"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.what);
        clearfailnote();
        loaded l(c.text);
        EXPECT_EQ(l.result, 0);
        EXPECT_NE(l.out.find(c.message), std::string::npos) << l.out;
        // The reason is kept for the caller, as printed.
        EXPECT_NE(l.out.find(lastfailnote()), std::string::npos) << lastfailnote();
        EXPECT_NE(lastfailnote().find(c.message), std::string::npos) << lastfailnote();
        EXPECT_NE(l.out.find(l.dir.file("in.pdb")), std::string::npos) << l.out;
        // Whatever was read can be walked without harm.
        l.pdb.extractbb(0, 0, 3);
        l.pdb.calcdihedral(3);
        l.pdb.extractbb(-1, -1, 79);
    }
    // The ends of the coordinate field's range are coordinates like any other.
    loaded edge("ATOM      1  N   ALA A   1    -999.999 9999.999   0.000\n");
    EXPECT_EQ(edge.result, 1) << edge.out;

    // Truncated lines give blank fields, never bytes past the line end.
    loaded t("ATOM      1  N   ALA A   1      11.104  13.207\nATOM      2  C");
    ASSERT_EQ(t.pdb.numatom, 2);
    EXPECT_FLOAT_EQ(t.pdb.atoms[0].xyz[1], 13.207f);
    EXPECT_FLOAT_EQ(t.pdb.atoms[0].xyz[2], 0.0f);
    EXPECT_EQ(t.pdb.atoms[1].nlen, 1);
    EXPECT_EQ(std::string(t.pdb.atoms[1].resname, 3), "   ");
    EXPECT_EQ(t.pdb.atoms[1].chid, ' ');
    EXPECT_EQ(t.pdb.atoms[1].resno, 0);

    // An over-long path is refused with a message.
    std::string longpath(ParsePDB::maxpath + 10, 'x');
    ParsePDB p;
    int r = -1;
    std::string out = capture([&] { r = p.loadpdb(longpath.c_str()); });
    EXPECT_EQ(r, 0);
    EXPECT_NE(out.find("PDB file can not be opened"), std::string::npos);
}

// A residue number or coordinate field that holds no number is read as far as
// it goes, as before, and noted with its atom, line and field for the runs to
// refuse; a field holding one number, blanks around it, is not noted.
TEST(ParsePDBLoad, FieldsThatHoldNoNumberAreNotedWithTheirLine)
{
    // Line 2 of each file: CA of ALA 2 with one field (1-based columns) replaced.
    struct fieldcase {
        const char* text;
        int col1, col2;
        int noted;    // field noted (0 residue number, 1-3 x, y, z), -1 none
        float value;  // what the reader stored for it
    } cases[] = {
        {"   x.xxx", 31, 38, 1, 0.0f},
        {"  1.0abc", 47, 54, 3, 1.0f},
        {"  -1.2.3", 39, 46, 2, -1.2f},
        {"        ", 31, 38, 1, 0.0f},
        {"  1. 5  ", 39, 46, 2, 1.0f},
        {"  x5", 23, 26, 0, 0.0f},
        {"    ", 23, 26, 0, 0.0f},
        {"2 3 ", 23, 26, 0, 2.0f},
        {"  -7.250", 31, 38, -1, -7.25f},
        {"-7.25   ", 31, 38, -1, -7.25f},
        {"  1.5e2 ", 47, 54, -1, 150.0f},
        {"  +5", 23, 26, -1, 5.0f},
    };
    for (const fieldcase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string second = "ATOM      2  CA  ALA A   2       1.500   2.500   3.500  1.00  0.00";
        second.replace(static_cast<size_t>(c.col1 - 1), static_cast<size_t>(c.col2 - c.col1 + 1), c.text);
        loaded l("ATOM      1  N   ALA A   2       0.000   1.000   2.000  1.00  0.00\n" + second +
                 "\nATOM      3  C   ALA A   2       2.000   2.000   2.000  1.00  0.00\n");
        ASSERT_EQ(l.result, 1) << l.out;
        ASSERT_EQ(l.pdb.numatom, 3);
        const atom& a = l.pdb.atoms[1];
        const float stored = c.col1 == 23 ? static_cast<float>(a.resno) : a.xyz[(c.col1 - 31) / 8];
        EXPECT_FLOAT_EQ(stored, c.value);
        if (c.noted < 0) {
            EXPECT_TRUE(l.pdb.badfields.empty());
            continue;
        }
        ASSERT_EQ(l.pdb.badfields.size(), 1u);
        const badfield& b = l.pdb.badfields[0];
        EXPECT_EQ(b.atom, 1);
        EXPECT_EQ(b.line, 2);
        EXPECT_EQ(b.field, c.noted);
        EXPECT_STREQ(b.text, c.text);
    }
    // A later load of the same reader starts with no notes.
    loaded l("ATOM      1  CA  ALA A   1       x.xxx   1.000   1.000\n");
    ASSERT_EQ(l.pdb.badfields.size(), 1u);
    const std::string clean = l.dir.file("clean.pdb");
    writefile(clean, "ATOM      1  CA  ALA A   1       1.000   1.000   1.000\n");
    capture([&] { ASSERT_EQ(l.pdb.loadpdb(clean.c_str()), 1); });
    EXPECT_TRUE(l.pdb.badfields.empty());
}
