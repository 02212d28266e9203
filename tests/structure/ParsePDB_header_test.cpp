// Header facts, SEQRES chains, ORIGX/SCALE/MTRIX matrices and annotation
// records: real entries, then the rules one line at a time.

#include <gtest/gtest.h>

#include <string>

#include "core/CommonPara.h"
#include "structtesthelp.h"
#include "structure/ParsePDB.h"

using namespace structtest;

namespace {

// Turns the first n stored residue codes of a SEQRES chain back into one-letter codes through
// aad1, so a whole chain can be checked against a single string; n is meant to be the chain's
// stored count.
std::string seqletters(const ParsePDB& p, int chain, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += aad1[p.seqres[chain][i]];
    return s;
}

// A line with text placed at 1-based columns.
std::string cols(std::initializer_list<std::pair<int, const char*>> parts)
{
    // Builds a fixed-column record line, which is easier to get right than counting spaces in a
    // literal.
    std::string line;
    for (const auto& p : parts) {
        // Converts the 1-based column to a 0-based offset; for example, column 12 becomes index
        // 11.
        size_t at = static_cast<size_t>(p.first - 1);
        std::string s = p.second;
        // Pads with blanks only when the line is too short, so parts may come in any order, and a
        // later part overwrites an earlier one where they overlap.
        if (line.size() < at + s.size()) line.resize(at + s.size(), ' ');
        line.replace(at, s.size(), s);
    }
    return line;
}

}  // namespace

// Two real entries: an NMR ensemble checks every family of header field, and a protein–DNA complex
// checks the date choice and the SEQRES codes stored for nucleotides.
TEST(ParsePDBHeader, RealEntriesGiveTheirHeaderFacts)
{
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(datafile("2sdf_3models.pdb").c_str()), 1);
    EXPECT_EQ(std::string(p.idcode), "2SDF");
    EXPECT_EQ(p.depdate[0], 7);   // 07-MAR-98
    EXPECT_EQ(p.depdate[1], 2);
    EXPECT_EQ(p.depdate[2], 1998);
    EXPECT_EQ(p.revdate[0], 24);  // the first REVDAT line: 24-FEB-09
    EXPECT_EQ(p.revdate[1], 1);
    EXPECT_EQ(p.revdate[2], 2009);
    EXPECT_EQ(p.date[2], 2009);
    EXPECT_EQ(p.date[1], 1);
    EXPECT_EQ(p.date[0], 24);
    EXPECT_EQ(p.expmethod, 1);    // SOLUTION NMR
    EXPECT_EQ(p.human, 1);        // HOMO SAPIENS, then HUMAN (which no longer counts)
    EXPECT_FALSE(p.obsolete);
    EXPECT_EQ(p.resolution, -1.0f);  // RESOLUTION. NOT APPLICABLE.
    // curchain is the index of the last SEQRES chain read, so 0 means exactly one chain.
    ASSERT_EQ(p.curchain, 0);
    EXPECT_EQ(p.seqchid[0], 'A');
    EXPECT_EQ(p.seqlen[0], 67);
    // numfilled counts the codes stored for the chain being read, here the whole 67.
    EXPECT_EQ(p.numfilled, 67);
    EXPECT_EQ(seqletters(p, 0, 67),
              "KPVSLSYRCPCRFFESHVARANVKHLKILNTPNCALQIVARLKNNNRQVCIDPKLKWIQEYLEKALN");
    ASSERT_EQ(p.numhelix, 1);
    EXPECT_EQ(p.helix[0].aa1, 7);  // ILE
    EXPECT_EQ(p.helix[0].aa2, 0);  // ALA
    EXPECT_EQ(p.helix[0].ch1, 'A');
    EXPECT_EQ(p.helix[0].no1, 58);
    EXPECT_EQ(p.helix[0].no2, 65);
    EXPECT_EQ(p.helix[0].hclass, 1);
    EXPECT_EQ(p.helix[0].length, 8);
    ASSERT_EQ(p.numsheet, 3);
    EXPECT_EQ(p.sheet[1].no[0], 37);
    EXPECT_EQ(p.sheet[1].no[1], 42);
    EXPECT_EQ(p.sheet[1].sense, -1);
    // The registration atom names are kept as the raw four-column fields, leading and trailing
    // blanks included.
    EXPECT_EQ(std::string(p.sheet[1].curatom, 4), " N  ");
    EXPECT_EQ(p.sheet[1].aa[2], 9);  // LEU
    EXPECT_EQ(p.sheet[1].no[2], 42);
    EXPECT_EQ(std::string(p.sheet[1].prevatom, 4), " O  ");
    EXPECT_EQ(p.sheet[1].aa[3], 14);  // ARG
    EXPECT_EQ(p.sheet[1].no[3], 47);
    ASSERT_EQ(p.numssbond, 2);
    EXPECT_EQ(p.ssbond[1].no1, 11);
    EXPECT_EQ(p.ssbond[1].no2, 50);
    EXPECT_EQ(p.ssbond[1].ch2, 'A');
    EXPECT_TRUE(p.hasorigx);
    EXPECT_TRUE(p.hasscale);
    EXPECT_FALSE(p.hasmtrix);
    EXPECT_EQ(p.scale[1][1], 1.0);
    EXPECT_EQ(p.scale[1][0], 0.0);
    EXPECT_EQ(p.numturn + p.numlink + p.numsltbrg + p.numcispep + p.numhydbnd + p.numsite, 0);

    // Protein with DNA: the nucleotide SEQRES fields store nothing.
    ParsePDB d;
    // Capturing the output shows that the nucleotide SEQRES fields are skipped without printing a
    // message.
    std::string out = capture([&] { d.loadpdb(datafile("1s40_model1.pdb").c_str()); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::string(d.idcode), "1S40");
    EXPECT_EQ(d.date[0], 4);  // revision 04-MAY-04 is later than 14-JAN-04
    EXPECT_EQ(d.date[1], 4);
    EXPECT_EQ(d.date[2], 2004);
    EXPECT_EQ(d.human, -1);
    ASSERT_EQ(d.curchain, 1);
    EXPECT_EQ(d.seqlen[0], 199);
    EXPECT_EQ(d.seqchid[1], 'B');
    EXPECT_EQ(d.seqlen[1], 11);
    // "  G" is a nucleotide and stores nothing; "  T" is not in the nucleotide
    // table and stores 23, and so do the two blank fields within the count.
    EXPECT_EQ(d.numfilled, 6);
    EXPECT_EQ(d.numhelix, 7);
}

TEST(ParsePDBHeader, HeaderLinesByRule)
{
    const std::string header =
        "HEADER    CYTOKINE                                07-MAR-98   2SDF              ";
    struct hcase {
        const char* what;
        std::vector<std::string> lines;
        const char* idcode;
        int depyear, expmethod, human;
    };
    const hcase cases[] = {
        {"full header", {header}, "2SDF", 1998, -1, -1},
        {"short header", {header.substr(0, 59)}, "XXXX", -1, -1, -1},
        {"header of a model builder",
         {"HEADER    PULCHRA                                 07-MAR-98   2SDF"}, "XXXX", -1, -1, -1},
        {"year 49 is in the 2000s",
         {"HEADER    X                                       01-JAN-49   1ABC"}, "1ABC", 2049, -1, -1},
        {"year 50 is in the 1900s",
         {"HEADER    X                                       01-JAN-50   1ABC"}, "1ABC", 1950, -1, -1},
        {"diffraction after other words", {"EXPDTA    SINGLE CRYSTAL X-RAY DIFFRACTION"}, "XXXX", -1, 0, -1},
        {"NMR and THEORETICAL", {"EXPDTA    NMR; THEORETICAL MODEL"}, "XXXX", -1, 3, -1},
        {"electron crystallography", {"EXPDTA    ELECTRON CRYSTALLOGRAPHY"}, "XXXX", -1, 4, -1},
        {"human first", {"SOURCE   2 ORGANISM_COMMON: HUMAN", "SOURCE   3 HOMO SAPIENS"}, "XXXX", -1, -1, 1},
        {"human only", {"SOURCE   2 ORGANISM_COMMON: HUMAN"}, "XXXX", -1, -1, 0},
        {"human in the record name", {"SOURCEHUMAN"}, "XXXX", -1, -1, -1},
    };
    // Each case gets a fresh parser, so these checks also show the defaults: idcode "XXXX" and -1
    // for the year, the method and the human flag. Every one of these header records makes
    // dealline return 0.
    for (const hcase& c : cases) {
        SCOPED_TRACE(c.what);
        ParsePDB p;
        for (const std::string& l : c.lines) EXPECT_EQ(p.dealline(l.c_str()), 0);
        EXPECT_EQ(std::string(p.idcode), c.idcode);
        EXPECT_EQ(p.depdate[2], c.depyear);
        EXPECT_EQ(p.expmethod, c.expmethod);
        EXPECT_EQ(p.human, c.human);
    }

    // Lines handed over one at a time build on each other.
    ParsePDB lines;
    // dealline keeps its state across calls, so the ATOM line that follows still sees the header's
    // idcode. The atom count grows to 1, and the test expects the return code 17 for an ATOM line.
    lines.dealline(header.c_str());
    EXPECT_EQ(lines.dealline(atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0).c_str()), 17);
    EXPECT_EQ(std::string(lines.idcode), "2SDF");
    EXPECT_EQ(lines.numatom, 1);

    // Two REVDAT lines: only the first counts; the date is the later one.
    scratchdir d;
    // OBSLTE sets the obsolete flag. The first REVDAT line (24-FEB-09) is taken and the second
    // (17-JUN-11) is ignored. The resolution remark is read as a float.
    writefile(d.file("r.pdb"), header + "\nOBSLTE\nREVDAT   2   24-FEB-09 2SDF    1\n"
                                        "REVDAT   1   17-JUN-11 2SDF    0\n"
                                        "REMARK   2 RESOLUTION. 2.10 ANGSTROMS.\n" +
                                   atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0));
    ParsePDB p;
    ASSERT_EQ(p.loadpdb(d.file("r.pdb").c_str()), 1);
    EXPECT_TRUE(p.obsolete);
    EXPECT_TRUE(p.hasrevdat);
    EXPECT_EQ(p.revdate[2], 2009);
    EXPECT_EQ(p.date[2], 2009);
    EXPECT_FLOAT_EQ(p.resolution, 2.10f);
}

// Each case gives a deposition date and a revision date as {day, 0-based month, year}, together
// with the date expected in p.date. The comparison falls through year, then month, then day, so
// {7,2,2009} beats {24,1,2009}. A file with no HEADER leaves the deposition date at -1, and the
// revision date wins.
TEST(ParsePDBHeader, DateIsTheLaterOfDepositionAndRevision)
{
    struct dcase {
        int dep[3], rev[3], want[3];
    };
    const dcase cases[] = {
        {{7, 2, 1998}, {24, 1, 2009}, {24, 1, 2009}},
        {{7, 2, 2009}, {24, 1, 2009}, {7, 2, 2009}},
        {{7, 2, 2009}, {24, 5, 2009}, {24, 5, 2009}},
        {{7, 2, 2009}, {9, 2, 2009}, {9, 2, 2009}},
        {{9, 2, 2009}, {7, 2, 2009}, {9, 2, 2009}},
        {{-1, -1, -1}, {3, 4, 2001}, {3, 4, 2001}},
    };
    static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (const dcase& c : cases) {
        std::string text;
        char buf[128];
        if (c.dep[2] != -1) {
            // "%39s" with an empty string writes 39 blanks, which puts the date at column 51. The
            // year is written with two digits, so the parser's two-digit rule must map it back to
            // the full year given in the case.
            std::snprintf(buf, sizeof(buf), "HEADER    X%39s%02d-%s-%02d   1ABC\n", "", c.dep[0],
                          months[c.dep[1]], c.dep[2] % 100);
            text += buf;
        }
        std::snprintf(buf, sizeof(buf), "REVDAT   1   %02d-%s-%02d 1ABC    0\n", c.rev[0],
                      months[c.rev[1]], c.rev[2] % 100);
        text += buf;
        text += atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0);
        scratchdir d;
        writefile(d.file("h.pdb"), text);
        ParsePDB p;
        ASSERT_EQ(p.loadpdb(d.file("h.pdb").c_str()), 1);
        // The trace is set after the load, so a failing date check prints the file text that
        // produced it.
        SCOPED_TRACE(text);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p.date[i], c.want[i]);
    }
}

// A SEQRES line holds 13 residue fields. The first line fills all 13, and the second has 7 codes
// and 6 blank fields that print nothing because the count of 20 is already reached.
TEST(ParsePDBHeader, SeqresChainsAndTheirMessages)
{
    // 20 residues on two lines: 13 and 7 codes, the blank fields silent.
    ParsePDB p;
    std::string out = capture([&] {
        EXPECT_EQ(p.dealline("SEQRES   1 A   20  ALA CYS ASP GLU PHE GLY HIS ILE LYS LEU MET ASN PRO"), 1);
        EXPECT_EQ(p.dealline("SEQRES   2 A   20  GLN ARG SER THR VAL TRP TYR"), 1);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.numfilled, 20);
    EXPECT_EQ(seqletters(p, 0, 20), "ACDEFGHIKLMNPQRSTVWY");

    // SEC stores nothing: the following residues move up one place.
    ParsePDB s;
    // SEC is read but not stored, so GLY takes place 1 and UNK takes place 2. Four fields are
    // read, but numfilled stops at the count of 3.
    s.dealline("SEQRES   1 B    3  ALA SEC GLY UNK");
    EXPECT_EQ(s.numfilled, 3);
    EXPECT_EQ(s.seqres[0][0], 0);
    EXPECT_EQ(s.seqres[0][1], 5);
    EXPECT_EQ(s.seqres[0][2], 23);

    // Messages: too many residues on a first and a continuation line, a blank
    // field before the count is reached on a continuation line.
    ParsePDB m;
    // Three codes against a count of 2 give the first-line message, and one more code on a
    // continuation line gives the second.
    out = capture([&] { m.dealline("SEQRES   1 C    2  ALA GLY SER"); });
    EXPECT_EQ(out, "Too many amino1\n");
    out = capture([&] { m.dealline("SEQRES   2 C    2  TRP"); });
    EXPECT_EQ(out, "Too many amino2\n");
    ParsePDB e;
    e.dealline("SEQRES   1 D   20  ALA CYS ASP GLU PHE GLY HIS ILE LYS LEU MET ASN PRO");
    // The continuation line claims 25. After its 7 codes, each of the 6 remaining blank fields
    // prints a message because 25 is not yet reached. Those fields store nothing, so numfilled
    // stays 20.
    out = capture([&] { e.dealline("SEQRES   2 D   25  GLN ARG SER THR VAL TRP TYR"); });
    std::string six;
    for (int i = 0; i < 6; ++i) six += "Empty but not end2\n";
    EXPECT_EQ(out, six);
    EXPECT_EQ(e.numfilled, 20);
    // Blank fields within the count of a first line store the unknown residue.
    ParsePDB b;
    // With a count of 3 and one code, the two blank fields inside the count each store 23.
    b.dealline("SEQRES   1 F    3  ALA");
    EXPECT_EQ(b.numfilled, 3);
    EXPECT_EQ(b.seqres[0][2], 23);

    // A negative count is refused with a message.
    ParsePDB n;
    // code starts at 9 so that the check proves dealline really returned 0.
    int code = 9;
    out = capture([&] { code = n.dealline("SEQRES   1 E   -4  ALA GLY"); });
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("negative SEQRES residue count -4"), std::string::npos);
    EXPECT_EQ(n.curchain, -1);

    // The 128th chain keeps its continuation lines; a 129th is refused.
    ParsePDB c;
    // The characters 33+i give 128 distinct chain ids, one for each new chain, which fill indices
    // 0 to 127.
    for (int i = 0; i < 128; ++i) {
        std::string line = cols({{1, "SEQRES"}, {12, std::string(1, static_cast<char>(33 + i)).c_str()},
                                 {15, "  1"}, {20, "ALA"}});
        c.dealline(line.c_str());
    }
    EXPECT_EQ(c.curchain, 127);
    // An id that none of the 128 chains uses asks for a 129th chain. It is refused with return
    // code 0, and curchain does not move.
    out = capture([&] {
        EXPECT_EQ(c.dealline(cols({{1, "SEQRES"}, {12, "\xa1"}, {15, "  1"}, {20, "GLY"}}).c_str()), 0);
    });
    EXPECT_EQ(out, "Too many chains\n");
    EXPECT_EQ(c.curchain, 127);
    // Chain 127 still holds its ALA (code 0), so the refused GLY was not written over it.
    EXPECT_EQ(c.seqres[127][0], 0);
}

TEST(ParsePDBHeader, MatrixRowsAndAnnotationArrays)
{
    ParsePDB p;
    // Row digit 2 fills mtrix[1]: the three rotation values go to columns 0–2 and the translation
    // to column 3. The test expects 4 as the return code for a matrix row.
    EXPECT_EQ(p.dealline("MTRIX2      0.500000  0.250000 -0.125000       12.50000    1"), 4);
    EXPECT_TRUE(p.hasmtrix);
    EXPECT_EQ(p.mtrix[1][0], 0.5);
    EXPECT_EQ(p.mtrix[1][1], 0.25);
    EXPECT_EQ(p.mtrix[1][2], -0.125);
    EXPECT_EQ(p.mtrix[1][3], 12.5);
    // A row digit outside 1-3 is refused with a message.
    for (const char* line : {"ORIGX4      1.0  0.0  0.0  0.0", "SCALE0      1.0", "MTRIX       1.0"}) {
        SCOPED_TRACE(line);
        ParsePDB q;
        int code = -1;
        std::string out = capture([&] { code = q.dealline(line); });
        EXPECT_EQ(code, 0);
        EXPECT_NE(out.find("wrong row digit"), std::string::npos);
        EXPECT_FALSE(q.hasorigx || q.hasscale || q.hasmtrix);
    }

    // The arrays grow past their first capacity of 30 and are trimmed by a load.
    std::string text;
    char buf[128];
    // 70 helices go past the first capacity of 30. Helix i runs from residue i to i+5, and "%32d"
    // puts its length, 6, in the length field.
    for (int i = 0; i < 70; ++i) {
        std::snprintf(buf, sizeof(buf), "HELIX  %3d %3d ALA A %4d  GLY A %4d  1%32d\n", i + 1,
                      i + 1, i, i + 5, 6);
        text += buf;
    }
    text += "SITE     1 AC1  3 HIS A  94  HIS A  96  HIS B 119\n";
    text += "CISPEP   1 SER A   58    PRO A   59          0\n";
    text += cols({{1, "LINK"}, {13, " O  "}, {18, "GLY"}, {22, "A"}, {23, "  10"},
                  {43, "CA  "}, {48, " CA"}, {52, "A"}, {53, " 101"}}) + "\n";
    text += cols({{1, "TURN"}, {10, "1"}, {12, "T1"}, {16, "GLY"}, {20, "A"}, {21, "  10"},
                  {27, "ASP"}, {31, "A"}, {32, "  13"}}) + "\n";
    // An atom line is added so that the file loads as a structure and loadpdb can return 1.
    text += atomline(1, " CA ", "ALA", 'A', 1, 0, 0, 0);
    scratchdir d;
    writefile(d.file("a.pdb"), text);
    // p took an MTRIX row earlier, so reading hasmtrix as false after this load shows that loading
    // resets the parser's state first.
    ASSERT_EQ(p.loadpdb(d.file("a.pdb").c_str()), 1);
    ASSERT_EQ(p.numhelix, 70);
    // After the load, capacity equals the count, which shows the array was trimmed to its content.
    EXPECT_EQ(p.caphelix, 70);
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(p.helix[i].no1, i);
        EXPECT_EQ(p.helix[i].no2, i + 5);
        EXPECT_EQ(p.helix[i].aa2, 5);
        EXPECT_EQ(p.helix[i].length, 6);
    }
    EXPECT_FALSE(p.hasmtrix);  // the load started clean
    ASSERT_EQ(p.numsite, 1);
    EXPECT_EQ(std::string(p.site[0].name, 3), "AC1");
    EXPECT_EQ(p.site[0].numres, 3);
    EXPECT_EQ(p.site[0].aa[2], 6);
    EXPECT_EQ(p.site[0].ch[2], 'B');
    EXPECT_EQ(p.site[0].no[2], 119);
    EXPECT_EQ(p.site[0].aa[3], 23);  // a blank field
    ASSERT_EQ(p.numcispep, 1);
    EXPECT_EQ(p.cispep[0].aa1, 15);
    EXPECT_EQ(p.cispep[0].aa2, 12);
    EXPECT_EQ(p.cispep[0].no2, 59);
    ASSERT_EQ(p.numlink, 1);
    EXPECT_EQ(std::string(p.link[0].atom1, 4), " O  ");
    // The residue names in a LINK record are kept as the raw three columns, leading blank
    // included.
    EXPECT_EQ(std::string(p.link[0].res2, 3), " CA");
    EXPECT_EQ(p.link[0].no2, 101);
    ASSERT_EQ(p.numturn, 1);
    EXPECT_EQ(p.turn[0].aa2, 2);
    EXPECT_EQ(p.turn[0].no2, 13);
}
