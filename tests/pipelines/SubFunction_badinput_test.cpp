// Bad input to the main-chain run: every case either stops before anything is
// run or written (status 2, one line on standard error naming the problem) or,
// where the run is kept, completes with one warning line (status 1). No input
// file is ever changed.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pipelinetools.h"

namespace {

// Every line of a PDB file with the coordinates of its atom lines passed
// through f (x, y, z in place).
std::string mapcoords(const std::string& text, const std::function<void(double*)>& f)
{
    // Atom lines shorter than 54 characters and all other lines are copied unchanged; every line
    // is written back with a newline.
    std::string out;
    for (const std::string& line : splitlines(text)) {
        if ((line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0) &&
            line.size() >= 54) {
            double x[3];
            // Columns 31-54 hold x, y and z as three 8-character fields at offsets 30, 38 and 46;
            // std::stod throws on a field that holds no number.
            for (int k = 0; k < 3; k++) x[k] = std::stod(line.substr(30 + 8 * k, 8));
            f(x);
            char buf[32];
            // %8.3f keeps each field at 8 characters for values from -999.999 to 9999.999, so the
            // text after column 54 stays in place.
            std::snprintf(buf, sizeof buf, "%8.3f%8.3f%8.3f", x[0], x[1], x[2]);
            out += line.substr(0, 30) + buf + line.substr(54) + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

// The atom line of `text` whose atom and residue number columns hold `key`
// (columns 13-26), with its x field replaced by `x`.
std::string setx(const std::string& text, const std::string& key, const std::string& x)
{
    std::string out;
    for (std::string line : splitlines(text)) {
        // Compares key's length of text from offset 12; the key " CA  THR J 104" is 14 characters,
        // atom name through residue number. Every matching line is changed, and each x given below
        // is exactly 8 characters.
        if (line.size() >= 54 && line.compare(12, key.size(), key) == 0)
            line = line.substr(0, 30) + x + line.substr(38);
        out += line + "\n";
    }
    return out;
}

// Regular files of dir and of its subdirectories, with their bytes.
void snapshot(const std::string& dir, const std::string& prefix,
              std::map<std::string, std::string>& files)
{
    for (const std::string& name : listdir(dir)) {
        std::string path = dir + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is neither entered nor read, which keeps
        // the /dev/zero link and the knowledge-base links out of the snapshot; an entry that
        // cannot be examined is skipped.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // prefix builds the relative key, for example sub/start.pdb, so files in
            // subdirectories compare by their path under dir.
            snapshot(path, prefix + name + "/", files);
        } else if (S_ISREG(st.st_mode)) {
            files[prefix + name] = readfile(path);
        }
    }
}

// A knowledge-base directory in d: the generated files, linked, but `name`
// written with `text`.
std::string kbwith(const std::string& d, const std::string& name, const std::string& text)
{
    const std::string bin = d + "/kb";
    // The kb directory lies inside the run directory, so the snapshot covers the rewritten file
    // but not the linked ones.
    mkdir(bin.c_str(), 0755);
    for (const std::string& f : listdir(kbdir())) {
        if (f == name) continue;
        // Every file except name is a symbolic link to the generated one, so only name differs
        // from the real knowledge base.
        EXPECT_EQ(symlink((kbdir() + "/" + f).c_str(), (bin + "/" + f).c_str()), 0);
    }
    writefile(bin + "/" + name, text);
    return bin;
}

// One case: what labels it in the trace, setup builds its inputs, and status and errtext give the
// expected outcome.
struct badinput {
    const char* what;
    // Prepares the run directory; sets ini, ref and (when not the real one) bin.
    std::function<void(const std::string& dir, std::string& ini, std::string& ref,
                       std::string& bin)>
        setup;
    int status;          // 2: stopped before the run; 1: run kept
    const char* errtext; // text the one line on standard error holds ("" none expected)
    bool floods = false; // the run repeats a placement warning past the limit
};

class BadInput : public testing::Test {
protected:
    void SetUp() override
    {
        // Every case needs the generated tables, so without them the whole test is skipped.
        if (!haveknowledgebase()) GTEST_SKIP() << "knowledge base not generated in " << kbdir();
    }
};

TEST_F(BadInput, EachCaseStopsWithOneLineOrWarnsAndNoInputChanges)
{
    // The three source models are read once and copied into each case's directory as needed.
    const std::string start = readfile(pipelinedata("2drp1_start.pdb"));
    const std::string native = readfile(pipelinedata("2drp1_native.pdb"));
    const std::string catrace = readfile(pipelinedata("2drp1_ca.pdb"));
    // Writes the unchanged starting model and reference, the base that most cases then alter.
    auto pair = [&](const std::string& d) {
        writefile(d + "/start.pdb", start);
        writefile(d + "/native.pdb", native);
    };

    const badinput cases[] = {
        {"65,525 CA lines (numbers 1-9999, then again with insertion codes A-F)",
         [](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             std::string text;
             char line[100];
             // The first 9999 lines take residues 1-9999 without an insertion code; each later
             // block of 9999 reuses 1-9999 with codes A, B and so on, so i = 65524 gives 65524 /
             // 9999 = 6 and code F.
             for (int i = 0; i < 65525; i++) {
                 const char icode = i < 9999 ? ' ' : static_cast<char>('A' + i / 9999 - 1);
                 std::snprintf(line, sizeof line,
                               "ATOM  %5d  CA  ALA A%4d%c   %8.3f%8.3f%8.3f  1.00  0.00\n",
                               i % 100000, 1 + i % 9999, icode, 3.8 * (i % 200), 0.1 * (i / 200), 0.0);
                 text += line;
             }
             writefile(d + "/long.pdb", text);
             ini = ref = "long.pdb";
         },
         2, "more than a run can take"},
        {"reference written as ./ names the output file",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             writefile(d + "/mcstart.pdb", native);
             ini = "start.pdb";
             // The output file's name written with ./ in front, so a comparison of the plain text
             // alone would not match it.
             ref = "./mcstart.pdb";
         },
         2, "would replace the input"},
        {"CA trace named ./ncaco.pdb would be replaced by its rebuilt chain",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             writefile(d + "/ncaco.pdb", catrace);
             // The CA trace is given under the name of the chain rebuilt from it.
             ini = "./ncaco.pdb";
             ref = "native.pdb";
         },
         2, "would replace the input"},
        {"output name is a directory",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             // A directory stands where the output file would be written.
             mkdir((d + "/mcstart.pdb").c_str(), 0755);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "is a directory"},
        {"starting model in a subdirectory: mc + name points into a missing folder",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             mkdir((d + "/sub").c_str(), 0755);
             writefile(d + "/sub/start.pdb", start);
             // mc put before sub/start.pdb gives mcsub/start.pdb, inside a folder that does not
             // exist.
             ini = "sub/start.pdb";
             ref = "native.pdb";
         },
         2, "no such directory"},
        {"NaN coordinate in the starting model",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             writefile(d + "/start.pdb", setx(start, " CA  THR J 104", "     nan"));
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "start.pdb line 13: coordinates are not finite"},
        {"infinite coordinate in the reference",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             writefile(d + "/native.pdb", setx(native, " CA  THR J 104", "    -inf"));
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "coordinates are not finite"},
        {"coordinate in the reference that no PDB field holds",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             // 1.0e30 is a finite number, but no 8-character %8.3f field can hold it.
             writefile(d + "/native.pdb", setx(native, " CA  THR J 104", "  1.0e30"));
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "coordinate 1e+30 lies outside -999.999 .. 9999.999"},
        {"every residue numbered 1",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             std::string text;
             for (std::string line : splitlines(start)) {
                 // Columns 23-26 hold the residue number; every ATOM line gets 1, so all atoms
                 // fall into one residue.
                 if (line.compare(0, 4, "ATOM") == 0) line.replace(22, 4, "   1");
                 text += line + "\n";
             }
             writefile(d + "/start.pdb", text);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "start.pdb: residue 1 holds the atom"},
        {"starting model is a link to /dev/zero",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             // /dev/zero never ends; the run is expected to refuse it as not a regular file.
             ASSERT_EQ(symlink("/dev/zero", (d + "/zero.pdb").c_str()), 0);
             ini = "zero.pdb";
             ref = "native.pdb";
         },
         2, "zero.pdb is not a regular file"},
        {"every atom at the origin",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             writefile(d + "/start.pdb",
                       mapcoords(start, [](double* x) { x[0] = x[1] = x[2] = 0.0; }));
             ini = "start.pdb";
             ref = "native.pdb";
         },
         2, "lie within 0.1 A of each other"},
        {"missing knowledge-base directory",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             pair(d);
             ini = "start.pdb";
             ref = "native.pdb";
             // bin names a directory that is never created.
             bin = d + "/nokb";
         },
         2, "knowledge-base file"},
        {"Ramachandran table full of garbage",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             pair(d);
             ini = "start.pdb";
             ref = "native.pdb";
             struct stat st;
             ASSERT_EQ(stat((kbdir() + "/bnramaprob").c_str(), &st), 0);
             // Same size as the real table, but every byte is 'x', so only the content is wrong,
             // not the length.
             bin = kbwith(d, "bnramaprob", std::string(static_cast<size_t>(st.st_size), 'x'));
         },
         2, "bnramaprob"},
        {"Ramachandran table cut short",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             pair(d);
             ini = "start.pdb";
             ref = "native.pdb";
             std::string bytes = readfile(kbdir() + "/bnramaprob");
             // Only the first 4096 bytes are kept, so the table is too short.
             bin = kbwith(d, "bnramaprob", bytes.substr(0, 4096));
         },
         2, "bnramaprob cannot be loaded (short file "},
        {"side-chain position table cut short",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             pair(d);
             ini = "start.pdb";
             ref = "native.pdb";
             std::string text = readfile(kbdir() + "/newsgdistriaanew72.txt");
             bin = kbwith(d, "newsgdistriaanew72.txt", text.substr(0, text.size() / 2));
         },
         2, "newsgdistriaanew72.txt"},
        {"phi/psi sampling table with a NaN",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             pair(d);
             ini = "start.pdb";
             ref = "native.pdb";
             std::string text = readfile(kbdir() + "/phipsiaass.txt");
             // Replaces the first whole line after the middle of the text with nan.
             size_t line = text.find('\n', text.size() / 2) + 1;
             text.replace(line, text.find('\n', line) - line, "nan");
             bin = kbwith(d, "phipsiaass.txt", text);
         },
         2, "phipsiaass.txt"},
        {"CA-trace tables full of garbage, CA-trace input",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string& bin) {
             // pair is not used here: the starting model is the CA trace, so the CA-trace tables
             // are read.
             writefile(d + "/ca.pdb", catrace);
             writefile(d + "/native.pdb", native);
             ini = "ca.pdb";
             ref = "native.pdb";
             struct stat st;
             ASSERT_EQ(stat((kbdir() + "/bnnewallbinsra").c_str(), &st), 0);
             bin = kbwith(d, "bnnewallbinsra", std::string(static_cast<size_t>(st.st_size), 'x'));
         },
         2, "bnnewallbinsra"},
        {"TER inside the chain",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             std::string text;
             for (const std::string& line : splitlines(start)) {
                 // A TER goes before the N atom of residue 120; the residues from there on, 17 by
                 // the expected warning, are left out.
                 if (line.compare(0, 4, "ATOM") == 0 && line.compare(22, 4, " 120") == 0 &&
                     line.compare(12, 4, " N  ") == 0)
                     text += "TER\n";
                 text += line + "\n";
             }
             writefile(d + "/start.pdb", text);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         1, "start.pdb: 17 residues left out (after a TER record inside the chain)"},
        {"a second chain",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             // The whole model again, as chain K after a TER; the 34 residues of that chain are
             // left out.
             std::string text = start + "TER\n";
             for (std::string line : splitlines(start)) {
                 if (line.compare(0, 4, "ATOM") == 0) line[21] = 'K';
                 text += line + "\n";
             }
             writefile(d + "/start.pdb", text);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         1, "start.pdb: 34 residues left out (of further chains)"},
        {"TER inside the chain of the reference, and a second model",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             std::string text = "MODEL        1\n";
             for (const std::string& line : splitlines(native)) {
                 if (line.compare(0, 4, "ATOM") == 0 && line.compare(22, 4, " 130") == 0 &&
                     line.compare(12, 4, " N  ") == 0)
                     text += "TER\n";
                 text += line + "\n";
             }
             // The reference becomes model 1 with a TER before residue 130, followed by a full
             // copy as model 2; the warning counts 7 after the TER plus 34 of model 2, 41 in all.
             text += "ENDMDL\nMODEL        2\n" + native + "ENDMDL\n";
             writefile(d + "/native.pdb", text);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         1, "native.pdb: 41 residues left out (7 after a TER record inside the chain, 34 of further models)"},
        {"misspelt reference",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             ini = "start.pdb";
             // The run goes on and restrains to the starting model instead of the unreadable
             // reference.
             ref = "natvie.pdb";
         },
         1, "natvie.pdb cannot be read; restraining to the starting model"},
        {"half of the model collapsed onto one point",
         [&](const std::string& d, std::string& ini, std::string& ref, std::string&) {
             pair(d);
             std::string text;
             for (const std::string& line : splitlines(start)) {
                 // Every atom of residue 120 onward moves to (5, 5, 5); the run goes on but
                 // repeats a placement warning, hence floods is set.
                 if (line.compare(0, 4, "ATOM") == 0 && std::stoi(line.substr(22, 4)) >= 120)
                     text += line.substr(0, 30) + "   5.000   5.000   5.000" + line.substr(54) + "\n";
                 else
                     text += line + "\n";
             }
             writefile(d + "/start.pdb", text);
             ini = "start.pdb";
             ref = "native.pdb";
         },
         1, "", true},
    };

    for (const badinput& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh directory, cleared at the end of its loop pass.
        std::string dir = maketempdir();
        ASSERT_FALSE(dir.empty());
        // bin is the real knowledge base unless setup replaces it, as the knowledge-base cases do.
        std::string ini, ref, bin = kbdir();
        c.setup(dir, ini, ref, bin);
        std::map<std::string, std::string> before;
        // Snapshot and listing are taken after setup, so they hold exactly the inputs the run must
        // leave as they are.
        snapshot(dir, "", before);
        const std::vector<std::string> listed = listdir(dir);

        runresult r = runrefine(dir, bin, ini, ref, 7, 50);
        EXPECT_EQ(r.status, c.status);
        std::vector<std::string> errlines = splitlines(r.err);
        // An empty errtext means standard error must stay empty; otherwise it must be exactly one
        // line containing errtext.
        if (*c.errtext) {
            ASSERT_EQ(errlines.size(), 1u) << r.err;
            EXPECT_NE(errlines[0].find(c.errtext), std::string::npos) << errlines[0];
        } else {
            EXPECT_TRUE(errlines.empty()) << r.err;
        }

        // No input changed; a stopped run wrote nothing at all.
        std::map<std::string, std::string> after;
        snapshot(dir, "", after);
        // Every file from before must be present with the same bytes; after[...] gives an empty
        // string for a missing file, which fails the check unless the file was empty.
        for (const auto& f : before) EXPECT_EQ(after[f.first], f.second) << f.first;
        if (c.status == 2) {
            // A stopped run must leave the top-level listing unchanged and print no setting seq
            // line.
            EXPECT_EQ(listdir(dir), listed);
            EXPECT_TRUE(r.out.find("setting seq") == std::string::npos);
        }
        // A repeated warning shows at most 10 times, then once as a count.
        std::map<std::string, int> seen;
        int summaries = 0;
        for (const std::string& line : splitlines(r.out)) {
            if (line.compare(0, 16, "warning repeated") == 0) summaries++;
            // Each line is keyed by its text up to the first digit, minus sign or bracket, so
            // repeats of one warning with different numbers count together.
            seen[line.substr(0, line.find_first_of("0123456789-["))]++;
        }
        for (const auto& kind : seen) {
            // Kinds starting with wrong or make may appear at most 10 times each.
            if (kind.first.compare(0, 5, "wrong") == 0 || kind.first.compare(0, 4, "make") == 0) {
                EXPECT_LE(kind.second, 10) << kind.first;
            }
        }
        if (c.floods) {
            // A flooding case must print at least one warning repeated summary line.
            EXPECT_GT(summaries, 0) << r.out.substr(0, 2000);
        }
        // Removes the case's directory and what the run wrote there before the next case.
        cleardir(dir);
    }
}

}  // namespace
