// Homology filters through outside programs: stub programs that log their
// argument vectors, the real TMscore and TMalign on real PDB chains.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "proftest.h"
#include "seqdata/spawnprogram.h"

using namespace proftest;

namespace {

// Writes an executable shell script `name` into dir that first appends its
// argument vector to dir/log as "ARGV [arg0] [arg1] ...".
std::string stub(const tempdir& d, const std::string& name, const std::string& body)
{
    std::string path = d.file(name);
    // The logging block comes before the body, so each call is recorded even when the body exits
    // with failure.
    writefile(path, "#!/bin/sh\n{ printf 'ARGV'; for a in \"$0\" \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n'; } >> " +
                        d.file("log") + "\n" + body);
    // The script must be executable, because spawnprogram runs it directly.
    chmod(path.c_str(), 0755);
    return path;
}

// Scores by template file: t1 0.5, t2 0.3 (equal to the threshold used),
// anything else prints nothing and fails.
const char* alignbody =
    "case \"$1\" in\n"
    "  *t1.fasta) s=0.500;;\n"
    "  *t2.fasta) s=0.300;;\n"
    "  *) exit 2;;\n"
    "esac\n"
    "printf 'l1\\nl2\\nl3\\nl4\\nl5\\n%-20s%s\\n' score $s\n";

// Replaces pdblist with the given names. The array is value-initialised with one spare entry, and
// strncpy copies at most one less than the field size, so every name ends in a zero byte.
void setlist(ParseSeq& ps, const std::vector<std::string>& names)
{
    delete[] ps.pdblist;
    ps.pdblist = new pdbentry[names.size() + 1]();
    ps.numlist = (int)names.size();
    for (size_t i = 0; i < names.size(); i++)
        std::strncpy(ps.pdblist[i].name, names[i].c_str(), sizeof ps.pdblist[i].name - 1);
}

// Copies a file from the test-data directory into the temporary directory under a new name, since
// the filters look for their inputs there.
std::string copydata(const tempdir& d, const std::string& src, const std::string& name)
{
    std::string path = d.file(name);
    writefile(path, readfile(std::string(REFINE_TESTDATA) + "/" + src));
    return path;
}

}  // namespace

TEST(ParseSeqHomology, SpawnprogramPassesArgumentsAsTheyAre)
{
    tempdir d;
    std::string prog = stub(d, "echoer", "echo out; exit 3\n");
    std::string out = d.file("o.txt");
    testing::internal::CaptureStdout();
    // The arguments go to the program as they are, with no shell between; the files b and x
    // checked below would exist only if a shell had run them.
    int st = spawnprogram({prog, "a;id>b", "two words", "$(touch x)"}, out);
    std::string msg = testing::internal::GetCapturedStdout();
    // The child's exit status is returned and also reported on stdout.
    EXPECT_EQ(st, 3);
    EXPECT_EQ(msg, prog + " exited with status 3\n");
    EXPECT_EQ(readfile(d.file("log")), "ARGV [" + prog + "] [a;id>b] [two words] [$(touch x)]\n");
    // The child's stdout goes to the file named as spawnprogram's second argument.
    EXPECT_EQ(readfile(out), "out\n");
    EXPECT_FALSE(exists(d.file("b")));
    EXPECT_FALSE(exists(d.file("x")));

    testing::internal::CaptureStdout();
    // A program that cannot be started gives -1 and a "cannot run" message.
    EXPECT_EQ(spawnprogram({d.file("missing")}, out), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot run"), std::string::npos);

    struct {
        const char* s;
        // In these cases, safename rejects ';', '>', spaces and a leading '-', and accepts '/',
        // '.', '_', '+' and '-' elsewhere. "../t" fails only when nodotdot is set, and an empty
        // name passes only when allowempty is set.
        bool allowempty, nodotdot, ok;
    } names[] = {{"dir/q_1.fa", false, false, true}, {"a;id>b", false, false, false}, {"-x", false, false, false},
                 {"../t", false, true, false},       {"../t", false, false, true},    {"", true, false, true},
                 {"", false, false, false},          {"a b", false, false, false},    {"x+y-1.pdb", false, true, true}};
    testing::internal::CaptureStdout();
    for (auto& c : names) EXPECT_EQ(safename(c.s, "name", c.allowempty, c.nodotdot), c.ok) << c.s;
    testing::internal::GetCapturedStdout();
}

TEST(ParseSeqHomology, SequenceFilterKeepsScoresAboveTheThreshold)
{
    tempdir d;
    stub(d, "align", alignbody);
    ParseSeq ps;
    // Refused names run nothing, and each entry is scored on its own, so the repeated t1 is kept
    // both at index 0 and at index 5.
    setlist(ps, {"t1", "t2", "a;id>b", "t3", "../t1", "t1"});
    cwdguard cwd(d.path);
    // t3 makes the stub fail. The test then expects "no score" rather than 9.9, so the stale file
    // must have been replaced by the failing run's empty output.
    writefile("q1.alig", "stale\n\n\n\n\nscore               9.9\n");  // an earlier run's output
    testing::internal::CaptureStdout();
    // The argument form runs dir + "align" with dir + name + ".fasta", the query and "0" for each
    // template, and keeps scores above the threshold.
    ps.calchomo("q1", (d.path + "/").c_str(), 0.3, "kept.txt");
    std::string msg = testing::internal::GetCapturedStdout();

    const std::string dir = d.path + "/";
    std::string expectlog;
    for (const char* t : {"t1", "t2", "t3", "t1"})
        expectlog += "ARGV [" + dir + "align] [" + dir + t + ".fasta] [q1] [0]\n";
    EXPECT_EQ(readfile("log"), expectlog);  // nothing ran for the refused names
    EXPECT_NE(msg.find("refused name template a;id>b\n"), std::string::npos);
    EXPECT_NE(msg.find("refused name template ../t1\n"), std::string::npos);
    EXPECT_NE(msg.find("exited with status 2\n"), std::string::npos);
    EXPECT_NE(msg.find("no score for t3: output ends before line 6 of q1.alig\n"), std::string::npos);
    // Each kept line holds the list index in four columns, then the score with three decimals,
    // then the name. t2 scores exactly 0.300, so it is not kept.
    EXPECT_EQ(readfile("kept.txt"), "   0    0.500 t1\n   5    0.500 t1\n");
    ASSERT_EQ(ps.numhomo, 2);
    EXPECT_EQ(ps.homolist[0], 0);
    EXPECT_EQ(ps.homolist[1], 5);
    // The filter deletes its .alig output after each template is read.
    EXPECT_FALSE(exists("q1.alig"));
    EXPECT_FALSE(exists("b"));

    // A refused query or directory runs nothing.
    testing::internal::CaptureStdout();
    ps.calchomo("q;touch x", (d.path + "/").c_str(), 0.3, "kept2.txt");
    // A directory starting with '-' is refused just like a bad query name, and neither run adds to
    // the log.
    ps.calchomo("q1", "-rf/", 0.3, "kept2.txt");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused name query q;touch x"), std::string::npos);
    EXPECT_EQ(readfile("log"), expectlog);
    EXPECT_FALSE(exists("x"));
}

// The score is the number that starts at its column, read as a scanf
// conversion reads it: what follows the number does not matter.
TEST(ParseSeqHomology, ScoreIsTheLeadingNumberAtItsColumn)
{
    struct tcase {
        const char* name;
        const char* text;  // from column 20 of line 6
        const char* kept;  // kept-chain line, "" when not kept
    } cases[] = {
        {"t1", "0.610,", "   0    0.610 t1\n"},
        {"t2", "0.500(TM-score)", "   1    0.500 t2\n"},
        {"t3", "  0.450 x", "   2    0.450 t3\n"},
        {"t4", "0.300,", ""},   // equal to the threshold: not kept
        {"t5", "0.2", ""},
        {"t6", ",0.900", ""},   // no number starts there
    };
    tempdir d;
    std::string body = "case \"$1\" in\n";
    std::vector<std::string> names;
    std::string kept;
    for (const tcase& c : cases) {
        body += std::string("  *") + c.name + ".fasta) s='" + c.text + "';;\n";
        names.push_back(c.name);
        kept += c.kept;
    }
    body += "esac\nprintf 'l1\\nl2\\nl3\\nl4\\nl5\\n%-20s%s\\n' score \"$s\"\n";
    stub(d, "align", body);
    ParseSeq ps;
    setlist(ps, names);
    cwdguard cwd(d.path);
    testing::internal::CaptureStdout();
    ps.calchomo("q", (d.path + "/").c_str(), 0.3, "kept.txt");
    // Only t6 is reported. For t4 and t5 a number is read, but it does not exceed 0.3.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no score for t6: line 6 holds no number at column 20 of q.alig\n");
    EXPECT_EQ(readfile("kept.txt"), kept);
    ASSERT_EQ(ps.numhomo, 3);
    // The three templates that are kept are t1, t2 and t3, at indices 0 to 2 in list order.
    for (int k = 0; k < 3; k++) EXPECT_EQ(ps.homolist[k], k);
}

TEST(ParseSeqHomology, ProgressLinesEveryTwoHundredTemplates)
{
    // Names that are refused run nothing, so 450 templates cost no process.
    tempdir d;
    stub(d, "align", alignbody);
    // Every name except the one at index 300 is refused, so only one template actually runs.
    std::vector<std::string> names(450, "x;y");
    names[300] = "t1";
    ParseSeq ps;
    setlist(ps, names);
    cwdguard cwd(d.path);
    testing::internal::CaptureStdout();
    ps.calchomo("q", (d.path + "/").c_str(), 0.3, "kept.txt");
    std::string msg = testing::internal::GetCapturedStdout();
    std::string progress;
    for (size_t p = msg.find("align "); p != std::string::npos; p = msg.find("align ", p + 1))
        progress += msg.substr(p, msg.find('\n', p) - p + 1);
    // The progress count starts from zero and is printed after each 200th template, so 450
    // templates give lines at 199 and 399.
    EXPECT_EQ(progress, "align  199/ 450\nalign  399/ 450\n");
    ASSERT_EQ(ps.numhomo, 1);
    EXPECT_EQ(ps.homolist[0], 300);
    EXPECT_EQ(readfile("kept.txt"), " 300    0.500 t1\n");
}

TEST(ParseSeqHomology, StructureFilterWithTheRealTmalignKeepsNothing)
{
    if (access("/usr/bin/TMalign", X_OK) != 0) GTEST_SKIP() << "TMalign not installed";
    tempdir d;
    // The argument form runs the program named TMalign in the given directory, so a link to the
    // installed one is placed there.
    symlink("/usr/bin/TMalign", d.file("TMalign").c_str());
    copydata(d, "tm_5znf.pdb", "5znf.pdb");
    copydata(d, "tm_3znf.pdb", "q3znf.pdb");
    ParseSeq ps;
    setlist(ps, {"5znf"});
    cwdguard cwd(d.path);
    testing::internal::CaptureStdout();
    ps.calchomostru("q3znf.pdb", (d.path + "/").c_str(), 0.0, "kept.txt");
    std::string msg = testing::internal::GetCapturedStdout();
    // The installed program prints its score elsewhere than line 12.
    EXPECT_EQ(msg, "no score for 5znf: line 12 holds no number at column 43 of q3znf.pdb.alig\n");
    EXPECT_EQ(readfile("kept.txt"), "");
    EXPECT_EQ(ps.numhomo, 0);
    EXPECT_FALSE(exists("q3znf.pdb.alig"));

    // A program that does print a score there is read.
    stub(d, "TMalign2", "i=1; while [ $i -lt 12 ]; do echo x; i=$((i+1)); done; printf '%-43s%s\\n' TM 0.61\n");
    // The control file lists, one per line: the query, the template list, the program, the
    // directory, the threshold and the kept-chain file.
    writefile("init3.para", "q3znf.pdb\nlist.txt\n" + d.file("TMalign2") + "\n" + d.path + "/\n0.5\nkept3.txt\n");
    // The first line of the list file is skipped; each later line gives a chain name as its first
    // word.
    writefile("list.txt", "header\n5znf     30  XRAY  1.8  0.19  0.23\n");
    ps.calchomostru();
    EXPECT_EQ(readfile("kept3.txt"), "   0    0.610 5znf\n");
    // The program receives dir + name + ".pdb" and the query, in that order.
    EXPECT_EQ(readfile("log"), "ARGV [" + d.file("TMalign2") + "] [" + d.path + "/5znf.pdb] [q3znf.pdb]\n");
    EXPECT_FALSE(exists("q3znf.pdb.talig"));
}

// The result-list filter with the real TMscore: the scores are those the
// program prints itself (tests/data/tm_expected.txt), equal to the
// threshold is kept.
TEST(ParseSeqHomology, ResultListFilterWithTheRealTmscore)
{
    if (access("/usr/bin/TMscore", X_OK) != 0) GTEST_SKIP() << "TMscore not installed";
    tempdir d;
    symlink("/usr/bin/TMscore", d.file("TMscore").c_str());
    copydata(d, "tm_3znf.pdb", "q3.pdb");
    // Builds one result-list entry: a header line with the line count of the PDB text minus one,
    // then 0.5, 0 and the name, followed by the PDB text itself.
    auto entry = [](const std::string& name, const std::string& file) {
        std::string text = readfile(std::string(REFINE_TESTDATA) + "/" + file);
        int lines = 0;
        for (char c : text) lines += c == '\n';
        return std::to_string(lines - 1) + " 0.5 0 " + name + "\n" + text;
    };
    cwdguard cwd(d.path);
    // The result list starts with its number of entries, here 3.
    writefile("result.txt", "3\n" + entry("5znf", "tm_5znf.pdb") + entry("1sp2", "tm_1sp2.pdb") +
                                entry("other", "tm_5znf.pdb"));
    ParseSeq ps;
    setlist(ps, {"1sp2", "5znf"});
    testing::internal::CaptureStdout();
    // Each entry's model is written out and scored against the query; the name is then looked up
    // in pdblist to get the index that is written to the kept-chain file.
    ps.calchomomusstru("q3.pdb", "result.txt", (d.path + "/").c_str(), 0.5040, "kept.txt");
    std::string msg = testing::internal::GetCapturedStdout();
    EXPECT_EQ(msg, "");
    // 3znf against 5znf: 0.5040 (kept at the threshold, index 1); against
    // 1sp2 less; "other" is not in the list (index numlist).
    EXPECT_EQ(readfile("kept.txt"), "   1    0.504 5znf\n   2    0.504 other\n");
    EXPECT_FALSE(exists("q3.pdb-temp"));
    EXPECT_TRUE(exists("q3.pdbcccc.tms"));  // kept by the argument form

    testing::internal::CaptureStdout();
    ps.calchomomusstru("q3.pdb", "missing.txt", (d.path + "/").c_str(), 0.5, "kept2.txt");
    // A missing result list is reported, and the kept-chain file is still created, empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no init.qqq file missing.txt\n");
    EXPECT_EQ(readfile("kept2.txt"), "");
}

TEST(ParseSeqHomology, ResultListCaLinesLoseColumnSixFromTheHundredthEntry)
{
    tempdir d;
    // Shell built-ins only: one process per entry.
    std::string prog = stub(d, "tms", "while IFS= read -r l; do printf '%s\\n' \"$l\"; done < \"$2\" >> " +
                                          d.file("models") +
                                          "\nprintf 'x\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\nx\\n'"
                                          "\nprintf '%-14s%s\\n' TM-score 0.7\n");
    cwdguard cwd(d.path);
    std::string list = "101\n";
    // Each entry has one CA line and TER, and its header gives a line count of 1.
    for (int e = 0; e < 101; e++) list += "1 0.0 0 m" + std::to_string(e) + "\nATOMxx      7 CA  ALA\nTER\n";
    writefile("res.txt", list);
    // The control file lists: the query, the result list, the template list, the program, an
    // unused line, the threshold and the kept-chain file.
    writefile("init4.para", "q\nres.txt\ntl.txt\n" + prog + "\nunused\n0.7\nkept.txt\n");
    // Only m5 is in the template list, so m5 gets index 0 and every other entry gets numlist,
    // which is 1.
    writefile("tl.txt", "header\nm5      10\n");
    ParseSeq ps;
    ps.calchomomusstru();
    std::string models = readfile(d.file("models"));
    std::string plain = "ATOMxx      7 CA  ALA\nTER\n", cut = "ATOMxx     7 CA  ALA\nTER\n";
    std::string expect;
    // Entries from index 99 onward lose one blank before the residue number, which shortens the
    // line by one column.
    for (int e = 0; e < 101; e++) expect += e >= 99 ? cut : plain;
    EXPECT_EQ(models, expect);
    std::string kept = readfile("kept.txt");
    EXPECT_EQ(kept.substr(0, 34), "   1    0.700 m0\n   1    0.700 m1\n");
    EXPECT_NE(kept.find("   0    0.700 m5\n"), std::string::npos);
    EXPECT_FALSE(exists("q-temp"));
    EXPECT_FALSE(exists("qcccc.tms"));  // removed by the control-file form
    // Each entry runs the program with the query and the query name plus "-temp", which holds that
    // entry's model.
    std::string argv1 = "ARGV [" + prog + "] [q] [q-temp]\n", expectlog;
    for (int e = 0; e < 101; e++) expectlog += argv1;
    EXPECT_EQ(readfile(d.file("log")), expectlog);
}

TEST(ParseSeqHomology, SearchFilterKeepsEachNamedChainOnce)
{
    tempdir d;
    // Writes a search output into the file after -o.
    std::string body =
        "while [ $# -gt 0 ]; do if [ \"$1\" = -o ]; then out=$2; fi; shift; done\n"
        "cat " + d.file("canned") + " > \"$out\"\n";
    stub(d, "blastpgp", body);
    std::string head = "Sequences producing significant alignments:                      (bits) Value";
    // The summary table after the "Sequences producing" header gives one name per line. t2 appears
    // twice and zz9 is not in the list, and the table ends at the blank line before the first ">"
    // block.
    std::string hits = "Results from round 1\n\n" + std::string(67, ' ') + "Score    E\n" + head + "\n\n" +
                       "t2      something                                           45  1e-05\n"
                       "t1      something                                           40  1e-04\n"
                       "t2      again                                               30  1e-03\n"
                       "zz9     not in the list                                     30  1e-03\n"
                       "\n>t2 something\n";
    writefile(d.file("canned"), hits);
    ParseSeq ps;
    setlist(ps, {"t1", "t2", "t3"});
    cwdguard cwd(d.path);
    ps.calchomoseq("q.fa", "q.chk", (d.path + "/").c_str(), "kept.txt");
    const std::string dir = d.path + "/";
    // The argument form always searches dir + "myvall.blast", with one round and an E-value cut of
    // 0.05.
    EXPECT_EQ(readfile("log"), "ARGV [" + dir + "blastpgp] [-t] [T] [-i] [q.fa] [-j] [1] [-R] [q.chk] [-o] [q.fa.outn] "
                               "[-e] [0.05] [-d] [" + dir + "myvall.blast]\n");
    ASSERT_EQ(ps.numhomo, 2);
    // Chains are kept in the order they first appear in the table, each once: t2 (index 1), then
    // t1 (index 0). t3 never appears, so it is not kept.
    EXPECT_EQ(ps.homolist[0], 1);
    EXPECT_EQ(ps.homolist[1], 0);
    // The search filter writes a fixed 0.500 as the score of every kept chain.
    EXPECT_EQ(readfile("kept.txt"), "   1    0.500 t2\n   0    0.500 t1\n");
    EXPECT_TRUE(exists("q.fa.outn"));

    // Once the output reports no hits, the table that follows it is not read, so t1 is not kept
    // even though it is listed.
    writefile(d.file("canned"), "Results from round 1\n\n ***** No hits found ******\n\n" + head + "\n\nt1  x  1 1\n");
    // The control file lists: the query, the checkpoint, the template list, an unused line, the
    // program, the database and the kept-chain file.
    writefile("init1.para", "q.fa\nq.chk\nlist.txt\nunused\n" + d.file("blastpgp") + "\ndb/all\nkept1.txt\n");
    writefile("list.txt", "header\nt1     30  XRAY\nt2     40  XRAY\n");
    ps.calchomoseq();
    EXPECT_EQ(ps.numhomo, 0);
    EXPECT_EQ(readfile("kept1.txt"), "");
    EXPECT_FALSE(exists("q.fa.outn"));  // removed by the control-file form
    std::string log = readfile("log");
    // In the control-file form, the database path is passed as written, without the directory
    // prefix.
    EXPECT_EQ(log.substr(log.find('\n') + 1), "ARGV [" + dir + "blastpgp] [-t] [T] [-i] [q.fa] [-j] [1] [-R] [q.chk] "
                                              "[-o] [q.fa.outn] [-e] [0.05] [-d] [db/all]\n");
}

TEST(ParseSeqHomology, ControlFilesAreRequired)
{
    tempdir d;
    cwdguard cwd(d.path);
    ParseSeq ps;
    testing::internal::CaptureStdout();
    ps.calchomoseq();
    ps.calchomo();
    ps.calchomostru();
    ps.calchomomusstru();
    // Each filter called without arguments needs its own control file, initN.para, and only
    // reports when it is missing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no init1.para\nno init2.para\nno init3.para\nno init4.para\n");

    stub(d, "align", alignbody);
    // The control file lists: the query, the template list, the program, the directory, a blank
    // threshold line and the kept-chain file.
    writefile("init2.para", "q2\nlist.txt\n" + d.file("align") + "\n" + d.path + "/\n\nkept.txt\n");  // no threshold: 0.3
    writefile("list.txt", "header\nt2     30  XRAY\nt1     30  XRAY\n");
    testing::internal::CaptureStdout();
    ps.calchomo();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ps.numlist, 2);
    ASSERT_EQ(ps.numhomo, 1);
    // t2 scores exactly the default 0.3 and is dropped; t1 at list index 1 is kept.
    EXPECT_EQ(ps.homolist[0], 1);
    EXPECT_EQ(readfile("kept.txt"), "   1    0.500 t1\n");
    const std::string dir = d.path + "/";
    EXPECT_EQ(readfile("log"), "ARGV [" + dir + "align] [" + dir + "t2.fasta] [q2] [0]\nARGV [" + dir + "align] [" +
                                   dir + "t1.fasta] [q2] [0]\n");
    // The .alig output is deleted here as well, in the control-file form.
    EXPECT_FALSE(exists("q2.alig"));
}
