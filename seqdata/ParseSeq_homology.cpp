// Homology filters: the query is compared with every chain of the template
// list (pdblist) by an outside program, one score is read from the
// program's output, and the chains that score above a threshold are kept in
// homolist and in a text file, one line per chain: index, score, name.
//
// Programs run without a shell (spawnprogram), every name that goes into a
// command line is checked first, each program's output file is removed
// before it runs (an earlier run's output is never read as this one's) and
// removed again afterwards.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/fileio.h"
#include "seqdata/spawnprogram.h"
#include "seqdata/seqhelpers.h"

namespace {

std::string entryname(const pdbentry& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

// Score from a program's output: the number that starts at 0-based column
// `col` of line `lineno` (1-based, lines cut to `room` - 1 characters), read
// as a scanf conversion reads it: leading blanks skipped, then the longest
// number there, whatever follows it ("0.610," gives 0.610). When no number
// starts there, `why` says so.
bool readscore(FILE* fp, int lineno, int col, int room, double& score, std::string& why)
{
    std::vector<char> buf((size_t)room);
    for (int k = 1; k <= lineno; k++) {
        if (!readline(fp, buf.data(), room)) {
            why = "output ends before line " + std::to_string(lineno);
            return false;
        }
    }
    std::string line(buf.data());
    double v = 0;
    if ((size_t)col >= line.size() || std::sscanf(line.c_str() + col, "%lf", &v) != 1) {
        why = "line " + std::to_string(lineno) + " holds no number at column " + std::to_string(col);
        return false;
    }
    score = v;
    return true;
}

// Runs argv with its output in result (removed first) and reads the score
// at line lineno, column col of it. Returns -1 when the output cannot be
// opened, 0 when it holds no score (one line naming the template), 1 with
// the score set.
int programscore(const std::vector<std::string>& argv, const std::string& result, const char* name,
                 int lineno, int col, double& score)
{
    unlink(result.c_str());
    spawnprogram(argv, result);
    fileptr fp = openfile(result, "rt");
    if (!fp) {
        std::printf("cannot open program output %s\n", result.c_str());
        return -1;
    }
    std::string why;
    if (!readscore(fp.get(), lineno, col, 200, score, why)) {
        std::printf("no score for %s: %s of %s\n", name, why.c_str(), result.c_str());
        return 0;
    }
    return 1;
}

void resethomolist(ParseSeq& ps)
{
    delete[] ps.homolist;
    ps.homolist = new int[(size_t)(ps.numlist > 0 ? ps.numlist : 1)]();
    ps.numhomo = 0;
}

// Empties homolist and opens the kept-chain file out for writing; an empty
// handle, with one line, when it cannot be written.
fileptr startkept(ParseSeq& ps, const char* out)
{
    resethomolist(ps);
    fileptr fo = openfile(out ? out : "", "wt");
    if (!fo) std::printf("cannot write kept-chain file %s\n", out ? out : "");
    return fo;
}

// Appends template i to homolist unless it is there already.
void keep(ParseSeq& ps, int i)
{
    for (int k = 0; k < ps.numhomo; k++)
        if (ps.homolist[k] == i) return;
    if (ps.numhomo < ps.numlist) ps.homolist[ps.numhomo++] = i;
}

// One per-template filter: for every template, program dir+name+ext query
// [extra] > query+suffix, score from line `lineno`, column `col`; kept when
// the score is strictly above thr.
void pertemplate(ParseSeq& ps, const std::string& program, const std::string& dir, const char* ext,
                 const std::string& query, const char* extra, double thr, const char* out,
                 const char* suffix, int lineno, int col)
{
    if (!safename(program, "program", false, false) || !safename(dir, "directory", true, false) ||
        !safename(query, "query", false, false))
        return;
    fileptr fo = startkept(ps, out);
    if (!fo) return;
    const std::string result = query + suffix;
    for (int i = 0; i < ps.numlist; i++) {
        if (i % 200 == 199) std::printf("align %4d/%4d\n", i, ps.numlist);
        std::string name = entryname(ps.pdblist[i]);
        if (!safename(name, "template", false, true)) continue;
        std::vector<std::string> argv = {program, dir + name + ext, query};
        if (extra) argv.push_back(extra);
        double score = 0;
        int got = programscore(argv, result, name.c_str(), lineno, col, score);
        if (got < 0) break;
        if (got == 0) continue;
        if (score > thr) {
            keep(ps, i);
            std::fprintf(fo.get(), "%4d %8.3f %s\n", i, score, name.c_str());
        }
    }
    fo.reset();
    unlink(result.c_str());
}

// The search filter: one search of the query, the chains named in its hit
// list are kept.
void searchfilter(ParseSeq& ps, const std::string& program, const std::string& query, const std::string& rfile,
                  const std::string& db, const char* out, bool removeoutput)
{
    if (!safename(program, "program", false, false) || !safename(query, "query", false, false) ||
        !safename(rfile, "restart file", false, false) || !safename(db, "database", false, false))
        return;
    fileptr fo = startkept(ps, out);
    if (!fo) return;
    const std::string result = query + ".outn";
    unlink(result.c_str());
    spawnprogram({program, "-t", "T", "-i", query, "-j", "1", "-R", rfile, "-o", result, "-e", "0.05", "-d", db},
               "");
    fileptr fp = openfile(result, "rt");
    if (!fp) {
        std::printf("cannot open program output %s\n", result.c_str());
        return;
    }
    static const char head[] = "Sequences producing significant alignments";
    char buf[300];
    bool inlist = false;
    while (!inlist && readline(fp.get(), buf, sizeof buf)) {
        std::string line(buf);
        if (line.size() + 1 < 28) continue;  // lengths count the newline
        if (line.compare(7, 13, "No hits found") == 0) break;
        if (line.size() + 1 < 77) continue;
        if (line.compare(0, 42, head) == 0) inlist = true;
    }
    if (inlist) {
        bool more = readline(fp.get(), buf, sizeof buf) && readline(fp.get(), buf, sizeof buf);
        while (more) {
            std::string line(buf);
            if (line.size() + 1 < 7 || colchar(line, 5) != ' ') break;
            std::vector<char> name(line.size() + 1);
            int len = 0;
            if (std::sscanf(line.c_str(), "%s %d", name.data(), &len) >= 1) {
                for (int i = 0; i < ps.numlist; i++)
                    if (entryname(ps.pdblist[i]) == name.data()) {
                        keep(ps, i);
                        break;
                    }
            }
            more = readline(fp.get(), buf, sizeof buf);
        }
    }
    fp.reset();
    for (int k = 0; k < ps.numhomo; k++) {
        int i = ps.homolist[k];
        std::fprintf(fo.get(), "%4d %8.3f %s\n", i, 0.5, entryname(ps.pdblist[i]).c_str());
    }
    if (removeoutput) unlink(result.c_str());
}

// The result-list filter: every model of the result list is compared with
// the query structure; those scoring at least thr are written (homolist is
// not changed).
void resultlistfilter(ParseSeq& ps, const std::string& program, const std::string& query, const std::string& list,
                      double thr, const char* out, const char* missingmsg, bool removeoutput)
{
    if (!safename(program, "program", false, false) || !safename(query, "query", false, false)) return;
    fileptr fo = openfile(out ? out : "", "wt");
    if (!fo) {
        std::printf("cannot write kept-chain file %s\n", out ? out : "");
        return;
    }
    fileptr fl = openfile(list, "rt");
    if (!fl) {
        std::printf(missingmsg, list.c_str());
        return;
    }
    std::string line;
    int count = 0;
    if (!readline(fl.get(), line) || std::sscanf(line.c_str(), "%d", &count) != 1 || count < 0) {
        std::printf("no entry count in result list %s\n", list.c_str());
        return;
    }
    const std::string temp = query + "-temp";
    const std::string result = query + "cccc.tms";
    for (int e = 0; e < count; e++) {
        if (!readline(fl.get(), line)) break;
        int L = 0, unused2 = 0;
        float unused1 = 0;
        std::vector<char> name(line.size() + 1);
        if (std::sscanf(line.c_str(), "%d %f %d %s", &L, &unused1, &unused2, name.data()) != 4 || L < 0) {
            std::printf("bad entry line %d in result list %s\n", e + 1, list.c_str());
            break;
        }
        fileptr ft = openfile(temp, "wt");
        if (!ft) {
            std::printf("cannot write %s\n", temp.c_str());
            break;
        }
        bool complete = true;
        for (int k = 0; k <= L; k++) {
            if (!readline(fl.get(), line)) {
                complete = false;
                break;
            }
            // From the 100th entry on, CA lines carry one extra character at column 6.
            if (e >= 99 && k < L && colchar(line, 14) == 'C' && colchar(line, 15) == 'A') line.erase(6, 1);
            std::fprintf(ft.get(), "%s\n", line.c_str());
        }
        ft.reset();
        if (!complete) {
            std::printf("short result list %s\n", list.c_str());
            break;
        }
        double score = 0;
        int got = programscore({program, query, temp}, result, name.data(), 17, 14, score);
        if (got < 0) break;
        if (got == 0) continue;
        if (score >= thr) {
            int index = ps.numlist;
            for (int i = 0; i < ps.numlist; i++)
                if (entryname(ps.pdblist[i]) == name.data()) {
                    index = i;
                    break;
                }
            std::fprintf(fo.get(), "%4d %8.3f %s\n", index, score, name.data());
        }
    }
    unlink(temp.c_str());
    if (removeoutput) unlink(result.c_str());
}

// Words of a control file, one per line (the first word of each line; ""
// for a missing or empty line). False with "no <name>" when it is missing.
bool readcontrol(const char* name, std::vector<std::string>& words, int count)
{
    fileptr fp = openfile(name, "rt");
    if (!fp) {
        std::printf("no %s\n", name);
        return false;
    }
    words.assign((size_t)count, std::string());
    char buf[600];
    for (int k = 0; k < count && readline(fp.get(), buf, sizeof buf); k++) {
        std::vector<char> w(sizeof buf);
        if (std::sscanf(buf, "%599s", w.data()) == 1) words[(size_t)k] = w.data();
    }
    return true;
}

bool readthreshold(const std::string& word, double& thr)
{
    return std::sscanf(word.c_str(), "%lf", &thr) == 1;
}

// readcontrol, then the threshold from word `at`; a missing threshold is
// reported with the file's name.
bool readcontrolthreshold(const char* name, std::vector<std::string>& words, int count, int at,
                          double& thr)
{
    if (!readcontrol(name, words, count)) return false;
    if (!readthreshold(words[(size_t)at], thr)) {
        std::printf("no threshold in %s\n", name);
        return false;
    }
    return true;
}

}  // namespace

void ParseSeq::calchomo(const char* query, const char* dir, double thr, const char* out)
{
    std::string d = dir ? dir : "";
    pertemplate(*this, d + "align", d, ".fasta", query ? query : "", "0", thr, out, ".alig", 6, 20);
}

void ParseSeq::calchomostru(const char* query, const char* dir, double thr, const char* out)
{
    std::string d = dir ? dir : "";
    pertemplate(*this, d + "TMalign", d, ".pdb", query ? query : "", nullptr, thr, out, ".alig", 12, 43);
}

void ParseSeq::calchomoseq(const char* query, const char* rfile, const char* dir, const char* out)
{
    std::string d = dir ? dir : "";
    if (!safename(d, "directory", true, false)) return;
    searchfilter(*this, d + "blastpgp", query ? query : "", rfile ? rfile : "", d + "myvall.blast", out, false);
}

void ParseSeq::calchomomusstru(const char* query, const char* list, const char* dir, double thr, const char* out)
{
    std::string d = dir ? dir : "";
    if (!safename(d, "directory", true, false)) return;
    resultlistfilter(*this, d + "TMscore", query ? query : "", list ? list : "", thr, out, "no init.qqq file %s\n",
                     false);
}

void ParseSeq::calchomoseq()
{
    std::vector<std::string> w;
    if (!readcontrol("init1.para", w, 7)) return;
    if (!loadPISCES(w[2].c_str())) return;
    searchfilter(*this, w[4], w[0], w[1], w[5], w[6].c_str(), true);
}

void ParseSeq::calchomo()
{
    std::vector<std::string> w;
    if (!readcontrol("init2.para", w, 6)) return;
    double thr = 0.3;
    if (!readthreshold(w[4], thr)) thr = 0.3;
    if (!loadPISCES(w[1].c_str())) return;
    if (!safename(w[3], "directory", true, false)) return;
    pertemplate(*this, w[2], w[3], ".fasta", w[0], "0", thr, w[5].c_str(), ".alig", 6, 20);
}

void ParseSeq::calchomostru()
{
    std::vector<std::string> w;
    double thr = 0;
    if (!readcontrolthreshold("init3.para", w, 6, 4, thr)) return;
    if (!loadPISCES(w[1].c_str())) return;
    pertemplate(*this, w[2], w[3], ".pdb", w[0], nullptr, thr, w[5].c_str(), ".talig", 12, 43);
}

void ParseSeq::calchomomusstru()
{
    std::vector<std::string> w;
    double thr = 0;
    if (!readcontrolthreshold("init4.para", w, 7, 5, thr)) return;
    if (!loadPISCES(w[2].c_str())) return;
    resultlistfilter(*this, w[3], w[0], w[1], thr, w[6].c_str(), "no muster file %s\n", true);
}
