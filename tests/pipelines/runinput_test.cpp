// What both runs take of their model and reference files: fields that hold
// no number, repeated residue identifiers, pairing of the reference by
// residue number and insertion code, and what goes to standard output when a
// file fails. vostrim runs in process with a few cycles, quendral as the
// program.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pipelinetools.h"

namespace {

const std::string kQuendral = std::string(REFINE_BINDIR) + "/quendral";

int resno(const std::string& line) { return std::atoi(line.substr(22, 4).c_str()); }

// A PDB text with fn applied to every ATOM line; a line for which fn returns
// false is left out.
std::string editatoms(const std::string& text, const std::function<bool(std::string&)>& fn)
{
    std::string out;
    for (std::string line : splitlines(text)) {
        if (line.compare(0, 4, "ATOM") == 0 && !fn(line)) continue;
        out += line + "\n";
    }
    return out;
}

// Residues numbered from..to written as number `as` with insertion codes
// A, B, ... in order.
std::string withinsertioncodes(const std::string& text, int from, int to, int as)
{
    return editatoms(text, [&](std::string& l) {
        const int r = resno(l);
        if (r < from || r > to) return true;
        char f[16];
        std::snprintf(f, sizeof f, "%4d%c", as, 'A' + (r - from));
        l.replace(22, 5, f);
        return true;
    });
}

// The lines of a model file with the residue-number and insertion-code
// columns of its atom lines blanked.
std::string withoutnumbers(const std::string& text)
{
    return editatoms(text, [](std::string& l) {
        l.replace(22, 5, "     ");
        return true;
    });
}

// One of the two runs on a run directory: status, standard output and error.
struct runner {
    const char* name;
    std::function<runresult(const std::string& dir, const std::string& ini, const std::string& ref)> run;
};

class RunInput : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
        if (!fileexists(kQuendral)) GTEST_SKIP() << kQuendral << " not built";
        scratch = maketempdir();
        ASSERT_FALSE(scratch.empty());
        native = readfile(pipelinedata("2drp1_native.pdb"));
        runners = {
            {"vostrim",
             [](const std::string& d, const std::string& ini, const std::string& ref) {
                 return runrefine(d, kbdir(), ini, ref, 7, 50);
             }},
            {"quendral",
             [this](const std::string& d, const std::string& ini, const std::string& ref) {
                 return runprogram({kQuendral, d, kbdir(), ini, ref, "50", "5"}, scratch);
             }},
        };
    }
    void TearDown() override
    {
        for (const std::string& d : rundirs) cleardir(d);
        cleardir(scratch);
    }
    // A run directory holding start.pdb and native.pdb.
    std::string rundir(const std::string& start, const std::string& ref)
    {
        std::string d = maketempdir();
        rundirs.push_back(d);
        writefile(d + "/start.pdb", start);
        writefile(d + "/native.pdb", ref);
        return d;
    }
    // Runs each program on the edited text as the starting model (the
    // reference unedited) and as the reference (the model unedited).
    void eachprogramandrole(const std::string& edited,
                            const std::function<void(const runresult&, const char* role,
                                                     const std::string& dir)>& check)
    {
        for (const runner& p : runners)
            for (const bool asmodel : {true, false}) {
                SCOPED_TRACE(std::string(p.name) + (asmodel ? ", starting model" : ", reference"));
                const std::string d = asmodel ? rundir(edited, native) : rundir(native, edited);
                const std::vector<std::string> before = listdir(d);
                runresult r = p.run(d, "start.pdb", "native.pdb");
                check(r, asmodel ? "starting model" : "reference model", d);
                if (r.status == 2) {
                    EXPECT_EQ(listdir(d), before);
                }
            }
    }
    // One line on standard error holding each of texts, nothing on standard
    // output, status 2.
    static void stopped(const runresult& r, const std::vector<std::string>& texts)
    {
        EXPECT_EQ(r.status, 2);
        const std::vector<std::string> err = splitlines(r.err);
        ASSERT_EQ(err.size(), 1u) << r.err;
        for (const std::string& t : texts) EXPECT_NE(err[0].find(t), std::string::npos) << err[0];
        EXPECT_EQ(r.out, "");
    }
    std::string scratch, native;
    std::vector<std::string> rundirs;
    std::vector<runner> runners;
};

TEST_F(RunInput, FieldsThatHoldNoNumberStopEitherRunNamingLineAtomAndField)
{
    struct {
        const char* what;
        const char* atom;  // atom name (columns 13-16); null: every atom of the residue
        int res;
        int col1, col2;    // the field, 1-based columns
        const char* text;
        const char* says;  // the end of the line
    } cases[] = {
        {"CA x of x.xxx", " CA ", 110, 31, 38, "   x.xxx",
         "the x coordinate (columns 31-38) holds no number: \"x.xxx\""},
        {"CB z of 1.0abc", " CB ", 112, 47, 54, "  1.0abc",
         "the z coordinate (columns 47-54) holds no number: \"1.0abc\""},
        {"N y of -1.2.3", " N  ", 120, 39, 46, "  -1.2.3",
         "the y coordinate (columns 39-46) holds no number: \"-1.2.3\""},
        {"blank x of a C", " C  ", 125, 31, 38, "        ", "the x coordinate (columns 31-38) is blank"},
        {"residue number x5", nullptr, 105, 23, 26, "  x5",
         "the residue number (columns 23-26) holds no number: \"x5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int lineno = 0, first = 0;
        std::string where;
        std::string edited;
        for (std::string line : splitlines(native)) {
            lineno++;
            if (line.compare(0, 4, "ATOM") == 0 && resno(line) == c.res &&
                (!c.atom || line.substr(12, 4) == c.atom)) {
                if (first == 0) {
                    first = lineno;
                    std::string name = line.substr(12, 4);
                    name.erase(0, name.find_first_not_of(' '));
                    name.erase(name.find_last_not_of(' ') + 1);
                    where = "line " + std::to_string(lineno) + ", atom " + name + " of " +
                            line.substr(17, 3) + (c.col1 == 23 ? "" : " " + std::to_string(c.res)) +
                            ": " + c.says;
                }
                line.replace(static_cast<size_t>(c.col1 - 1), static_cast<size_t>(c.col2 - c.col1 + 1),
                             c.text);
            }
            edited += line + "\n";
        }
        ASSERT_GT(first, 0);
        eachprogramandrole(edited, [&](const runresult& r, const char* role, const std::string& d) {
            const std::string file = std::string(role) + " " + d + (std::string(role) == "starting model"
                                                                        ? "/start.pdb "
                                                                        : "/native.pdb ");
            stopped(r, {file + where});
        });
    }

    // A field of a record the run leaves out (a water after the chain) is
    // not judged.
    const std::string water =
        native + "HETATM  999  O   HOH J 201       x.xxx   1.000        1.00  0.00           O\n";
    eachprogramandrole(water, [](const runresult& r, const char*, const std::string&) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "");
    });
}

TEST_F(RunInput, ResidueIdentifierThatOccursTwiceStopsEitherRun)
{
    auto renumber = [this](const std::vector<int>& from, const char* to) {
        return editatoms(native, [&](std::string& l) {
            for (int f : from)
                if (resno(l) == f) l.replace(22, 5, to);
            return true;
        });
    };
    struct {
        const char* what;
        std::string text;
        std::vector<std::string> err;  // texts of the one line; none: the run completes
    } cases[] = {
        {"residue 112 renumbered 105, away from its twin", renumber({112}, " 105 "),
         {"residue 105 occurs twice in the chain (its residues 3 and 10)"}},
        {"residue 104 renumbered 103, next to its twin", renumber({104}, " 103 "),
         {"residue 103 holds the atom", "twice"}},
        {"residues 110 and 114 both numbered 109A", renumber({110, 114}, " 109A"),
         {"residue 109A occurs twice"}},
        {"residue 110 numbered 109A, beside 109", renumber({110}, " 109A"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eachprogramandrole(c.text, [&](const runresult& r, const char* role, const std::string&) {
            if (c.err.empty()) {
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_EQ(r.err, "");
                return;
            }
            std::vector<std::string> texts = c.err;
            texts.push_back(role);
            stopped(r, texts);
        });
    }
}

// Residues 184 and 184A are two residues: each pairs with its own twin in the
// reference, so renaming residues with insertion codes changes nothing of a
// run but the numbers it writes.
TEST_F(RunInput, InsertionCodesPairTheReferenceResidueForResidue)
{
    const std::string renamed = withinsertioncodes(native, 110, 115, 109);
    ASSERT_NE(renamed.find(" 109F"), std::string::npos);

    // quendral: a model scored against itself prints one energy line, with
    // its residues renamed or not.
    auto score = [this](const std::string& model, const std::string& ref) {
        const std::string d = rundir(model, ref);
        runresult r = runprogram({kQuendral, d, kbdir(), "start.pdb", "native.pdb", "50", "5"}, scratch);
        EXPECT_EQ(r.status, 1) << r.err;
        return lastline(r.out);
    };
    const std::string plain = score(native, native);
    ASSERT_EQ(energyfields(plain).size(), 21u) << plain;
    EXPECT_EQ(score(renamed, renamed), plain);

    // A real chain numbered with insertion codes (184A before 184, 188A, 221A):
    // scored against itself, the restraint is about 0.
    const std::string taw = readfile(std::string(REFINE_TESTDATA) + "/1taw_A.pdb");
    std::vector<double> e = energyfields(score(taw, taw));
    ASSERT_EQ(e.size(), 21u);
    EXPECT_LT(e[1], 0.05);

    // vostrim, from a perturbed model: the same descent, move for move; the
    // refined model differs only in its residue numbers.
    const std::string start = readfile(pipelinedata("2drp1_start.pdb"));
    auto refine = [this](const std::string& model, const std::string& ref) {
        const std::string d = rundir(model, ref);
        runresult r = runrefine(d, kbdir(), "start.pdb", "native.pdb", 7, 3000);
        EXPECT_EQ(r.status, 1) << r.err;
        return std::make_pair(r.out, readfile(d + "/mcstart.pdb"));
    };
    const auto a = refine(start, native);
    const auto b = refine(withinsertioncodes(start, 110, 115, 109), renamed);
    EXPECT_NE(a.first.find("doing cycle"), std::string::npos) << a.first;
    EXPECT_EQ(b.first, a.first);
    EXPECT_NE(b.second.find(" 109F"), std::string::npos);
    EXPECT_EQ(withoutnumbers(b.second), withoutnumbers(a.second));
}

TEST_F(RunInput, ReferenceThatRestrainsNothingStopsTheRun)
{
    const std::string shifted = editatoms(native, [](std::string& l) {
        char f[16];
        std::snprintf(f, sizeof f, "%4d", resno(l) + 1000);
        l.replace(22, 4, f);
        return true;
    });
    auto only = [this](int from, int to) {
        return editatoms(native, [&](std::string& l) { return resno(l) >= from && resno(l) <= to; });
    };
    const std::string pairing = "(residues pair by residue number and insertion code)";
    struct {
        const char* what;
        std::string ref;
        std::vector<std::string> err;
    } cases[] = {
        {"reference numbered +1000", shifted,
         {"no residue of the reference model", "native.pdb pairs with one of the starting model", pairing}},
        {"reference of one residue", only(110, 110),
         {"only 1 residue of the reference model", "pairs with the starting model", pairing}},
        {"reference of two neighbours", only(110, 111), {"only 2 residues of the reference model", pairing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const runner& p : runners) {
            SCOPED_TRACE(p.name);
            const std::string d = rundir(native, c.ref);
            const std::vector<std::string> before = listdir(d);
            stopped(p.run(d, "start.pdb", "native.pdb"), c.err);
            EXPECT_EQ(listdir(d), before);
        }
    }
    // quendral with no restraint asked for (str_val 0): scored, first term 0.
    const std::string d = rundir(native, shifted);
    runresult r = runprogram({kQuendral, d, kbdir(), "start.pdb", "native.pdb", "0", "5"}, scratch);
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<double> e = energyfields(lastline(r.out));
    ASSERT_EQ(e.size(), 21u) << r.out;
    EXPECT_EQ(e[1], 0.0);
}

// Failure lines go to standard error only, once; standard output carries
// progress. Both programs run as programs on a five-residue chain.
TEST_F(RunInput, FailuresReachStandardErrorOnlyAndStandardOutputKeepsProgress)
{
    const std::string start = readfile(pipelinedata("short_start.pdb"));
    const std::string ref = readfile(pipelinedata("short_native.pdb"));
    struct {
        const char* what;
        const char *ini, *ref;
        std::string bin;   // empty: the generated knowledge base
        int status;
        const char* err;   // a text of the one line on standard error
        const char* out;   // the first line of standard output, null: nothing printed
    } cases[] = {
        {"missing model", "missing.pdb", "native.pdb", "", 2, "PDB file can not be opened", nullptr},
        {"empty model", "empty.pdb", "native.pdb", "", 2, "no atoms in PDB file", nullptr},
        {"missing reference", "start.pdb", "natvie.pdb", "", 1,
         "natvie.pdb cannot be read; restraining to the starting model", "loading library files"},
        {"missing knowledge base", "start.pdb", "native.pdb", "nokb", 2, "nokb/", "loading library files"},
    };
    const std::vector<std::vector<std::string>> programs = {
        {std::string(REFINE_BINDIR) + "/vostrim", "5"}, {kQuendral, "50", "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::vector<std::string>& prog : programs) {
            SCOPED_TRACE(prog[0]);
            const std::string d = rundir(start, ref);
            writefile(d + "/empty.pdb", "");
            const std::string bin = c.bin.empty() ? kbdir() : d + "/" + c.bin;
            std::vector<std::string> argv{prog[0], d, bin, c.ini, c.ref};
            argv.insert(argv.end(), prog.begin() + 1, prog.end());
            runresult r = runprogram(argv, scratch);
            EXPECT_EQ(r.status, c.status) << r.err;
            const std::vector<std::string> err = splitlines(r.err);
            ASSERT_EQ(err.size(), 1u) << r.err;
            EXPECT_NE(err[0].find(c.err), std::string::npos) << err[0];
            // No line of standard output names a file of the run.
            EXPECT_EQ(r.out.find(d), std::string::npos) << r.out;
            if (!c.out) {
                EXPECT_EQ(r.out, "");
            } else {
                EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.out);
            }
        }
    }
}

}  // namespace
