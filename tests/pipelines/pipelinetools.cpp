/*
 * Support code for the pipeline tests, which run programs out of process, run the refinement in
 * process, manage scratch files and read PDB geometry through ParsePDB. startprogram forks and
 * execs a program with its standard error, and its standard output when captured, sent to files
 * named per run in scratchdir. endprogram reaps that child, reads both files into a runresult and
 * deletes them, so every startprogram needs exactly one endprogram. runprograms starts every
 * program before waiting on any, so they run at the same time. The PDB helpers reorder coordinates
 * into the block layout the superposition routines take.
 */
#include "pipelinetools.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/BasicFunc.h"
#include "pipelines/SubFunction.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

startedprogram startprogram(const std::vector<std::string>& argv, const std::string& scratchdir,
                            stdoutto out)
{
    // The pid plus this per-process counter keeps each call's file names distinct: pid 4242 on its
    // third call gives ".stdout4242.2" and ".stderr4242.2".
    static int serial = 0;
    startedprogram p;
    const std::string tag = std::to_string(getpid()) + "." + std::to_string(serial++);
    p.outpath = scratchdir + "/.stdout" + tag;
    p.errpath = scratchdir + "/.stderr" + tag;
    std::vector<char*> args;
    // execv takes non-const char pointers; these point into argv's strings, which stay alive until
    // exec, and the null entry ends the list as execv requires.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Buffered test output is flushed first so the child's copy of the stdio buffer holds nothing.
    std::fflush(stdout);
    p.pid = fork();
    if (p.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int e = open(p.errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // -2 stands for the closed case, where no descriptor is opened; it differs from open's -1
        // so the check below fails only on a real open failure.
        int o = out == stdoutto::capture ? open(p.outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
              : out == stdoutto::full    ? open("/dev/full", O_WRONLY)
                                         : -2;
        // Exit status 127 reports a failed redirection or a failed exec, and endprogram returns it
        // as status 127.
        if (in < 0 || e < 0 || o == -1) _exit(127);
        dup2(in, 0);
        dup2(e, 2);
        // When closed, descriptor 1 stays unused, so the program's writes to standard output fail
        // with a bad descriptor.
        if (o >= 0)
            dup2(o, 1);
        else
            close(1);
        execv(args[0], args.data());
        _exit(127);
    }
    // In the parent pid is the child, or -1 when fork failed, which makes endprogram skip waiting.
    return p;
}

runresult endprogram(const startedprogram& p, int timeout)
{
    runresult res;
    int wstatus = 0;
    pid_t got = -1;
    if (p.pid > 0) {
        if (timeout > 0) {
            // Polled every 10 ms until the program ends or its time is up.
            for (int tick = 0; tick < timeout * 100; tick++) {
                got = waitpid(p.pid, &wstatus, WNOHANG);
                if (got != 0) break;
                usleep(10000);
            }
            // Still running at the deadline: SIGKILL and a blocking wait reap the child, so signal
            // becomes SIGKILL and status stays -1.
            if (got == 0) {
                kill(p.pid, SIGKILL);
                res.timedout = true;
                got = waitpid(p.pid, &wstatus, 0);
            }
        } else {
            got = waitpid(p.pid, &wstatus, 0);
        }
    }
    // status stays -1 and signal 0 when the wait failed or never ran.
    if (got == p.pid && WIFEXITED(wstatus)) res.status = WEXITSTATUS(wstatus);
    if (got == p.pid && WIFSIGNALED(wstatus)) res.signal = WTERMSIG(wstatus);
    // A file never created (standard output full or closed) reads as an empty string.
    res.out = readfile(p.outpath);
    res.err = readfile(p.errpath);
    unlink(p.outpath.c_str());
    unlink(p.errpath.c_str());
    return res;
}

const std::vector<lostoutput>& lostoutputs()
{
    static const std::vector<lostoutput> ways = {
        {stdoutto::full, "cannot write standard output (No space left on device); the run's output is lost"},
        {stdoutto::closed, "cannot write standard output (Bad file descriptor); the run's output is lost"},
    };
    return ways;
}

std::vector<runresult> runprograms(const std::vector<std::vector<std::string>>& argvs,
                                   const std::string& scratchdir)
{
    std::vector<startedprogram> started;
    // Every program is launched before any wait, so they overlap; results follow the order of
    // argvs.
    for (const std::vector<std::string>& argv : argvs) started.push_back(startprogram(argv, scratchdir));
    std::vector<runresult> res;
    for (const startedprogram& p : started) res.push_back(endprogram(p));
    return res;
}

runresult runprogram(const std::vector<std::string>& argv, const std::string& scratchdir,
                     stdoutto out, int timeout)
{
    return endprogram(startprogram(argv, scratchdir, out), timeout);
}

runresult runrefine(const std::string& dir, const std::string& bin, const std::string& ini,
                    const std::string& ref, int seed, int maxcycles)
{
    runresult r;
    SubFunction sf;
    // The refinement runs in this process, so its output is taken through gtest's capture, not
    // through files.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool done = sf.refinemainchain(dir.c_str(), bin.c_str(), ini.c_str(), ref.c_str(), seed, -1.0,
                                   maxcycles);
    // stdout is flushed so text still in the stdio buffer reaches the capture before it is
    // collected.
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    // Maps the boolean to the program's exit convention: 1 completed, 2 failed.
    r.status = done ? 1 : 2;
    return r;
}

std::string maketempdir()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used unless unset or empty, else /tmp.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/pipelinetest.XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // An empty result marks failure; cleardir ignores it.
    if (!mkdtemp(buf.data())) return std::string();
    return std::string(buf.data());
}

void cleardir(const std::string& dir)
{
    if (dir.empty()) return;
    struct stat st;
    for (const std::string& name : listdir(dir)) {
        std::string path = dir + "/" + name;
        // lstat does not follow links, so a link to a directory is unlinked as a link and its
        // target is never emptied.
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            cleardir(path);
        else
            unlink(path.c_str());
    }
    rmdir(dir.c_str());
}

std::vector<std::string> listdir(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    // Sorted so listings compare equal whatever order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readfile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writefile(const std::string& path, const std::string& text)
{
    std::FILE* fp = std::fopen(path.c_str(), "w");
    // On failure ASSERT_NE fails the test and returns from writefile before any write.
    ASSERT_NE(fp, nullptr) << path;
    // fputs stops at the first NUL byte of text.
    std::fputs(text.c_str(), fp);
    std::fclose(fp);
}

bool fileexists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void copyfile(const std::string& src, const std::string& dst)
{
    std::ofstream out(dst, std::ios::binary);
    out << readfile(src);
}

std::vector<std::string> splitlines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<double> readcatrace(const std::string& path)
{
    std::vector<double> ca;
    ParsePDB pdb;
    std::string p = path;
    if (!pdb.loadpdb(p.c_str())) return ca;
    pdb.extractbb(0, 0, 1);
    for (int i = 0; i < pdb.numbb; i++) {
        // indbb[1] is taken as the CA index, the same slot residuelisting names "CA".
        const float* xyz = pdb.atoms[pdb.bb[i].indbb[1]].xyz;
        ca.insert(ca.end(), {xyz[0], xyz[1], xyz[2]});
    }
    return ca;
}

namespace {
// x block, y block, z block layout of the superposition routines.
std::vector<double> blocks(const std::vector<double>& xyz)
{
    // Two points x1 y1 z1 x2 y2 z2 become x1 x2 y1 y2 z1 z2.
    int n = static_cast<int>(xyz.size() / 3);
    std::vector<double> b(3 * n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) b[k * n + i] = xyz[3 * i + k];
    return b;
}
}  // namespace

double carmsd(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ab = blocks(a), bb = blocks(b);
    double R[9], t[3];
    ParsePDB pdb;
    // The point count comes from a alone, so b must hold as many points; R and t are filled and
    // then discarded.
    return pdb.lsfrmsd(ab.data(), bb.data(), static_cast<int>(a.size() / 3), R, t);
}

void cafit(const std::vector<double>& a, const std::vector<double>& b, double R[9], double t[3])
{
    std::vector<double> ab = blocks(a), bb = blocks(b);
    ParsePDB pdb;
    pdb.transpara(ab.data(), bb.data(), static_cast<int>(a.size() / 3), R, t);
}

std::string pipelinedata(const std::string& name)
{
    return std::string(REFINE_TESTDATA) + "/pipelines/" + name;
}

std::string kbdir() { return REFINE_KBDIR; }

bool haveknowledgebase()
{
    struct stat st;
    // Both the knowledge-base file and the start model must exist.
    return stat((kbdir() + "/bnnewallbinsra").c_str(), &st) == 0 &&
           stat(pipelinedata("2drp1_start.pdb").c_str(), &st) == 0;
}

backbone readbackbone(const std::string& path)
{
    backbone b;
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return b;
    pdb.extractbb(0, 0, 3);
    auto xyz = [&](int idx) {
        const float* p = pdb.atoms[idx].xyz;
        return std::vector<double>{p[0], p[1], p[2]};
    };
    for (int i = 0; i < pdb.numbb; i++) {
        const boneinfo& r = pdb.bb[i];
        // A negative index marks an absent atom, leaving that residue out of the map; omega and
        // phiof then throw out_of_range through at().
        if (r.indbb[0] >= 0) b.n[r.resno] = xyz(r.indbb[0]);
        if (r.indbb[1] >= 0) b.ca[r.resno] = xyz(r.indbb[1]);
        if (r.indbb[2] >= 0) b.c[r.resno] = xyz(r.indbb[2]);
        b.aa[r.resno] = r.aaa;
    }
    // ok is true when at least one residue was read.
    b.ok = pdb.numbb > 0;
    return b;
}

double dist(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Dihedral a-b-c-d in degrees, (-180, 180].
double dihedral(const std::vector<double>& a, const std::vector<double>& b,
                const std::vector<double>& c, const std::vector<double>& d)
{
    BasicFunc bf;
    double t = bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
    // Folds results above 180 down; 270 becomes -90.
    return t > 180 ? t - 360 : t;
}

double omega(const backbone& b, int r)
{
    // Needs residue r-1 in the ca and c maps; a chain's first residue throws.
    return dihedral(b.ca.at(r - 1), b.c.at(r - 1), b.n.at(r), b.ca.at(r));
}

double phiof(const backbone& b, int r)
{
    return dihedral(b.c.at(r - 1), b.n.at(r), b.ca.at(r), b.c.at(r));
}

std::string residuelisting(const std::string& path, bool mainchain)
{
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return "unreadable";
    // 3 gives the main-chain atoms only and 36 lists every atom of each residue from start to end.
    pdb.extractbb(0, 0, mainchain ? 3 : 36);
    const char* names[4] = {"N", "CA", "C", "O"};
    std::string s;
    for (int i = 0; i < pdb.numbb; i++) {
        s += std::to_string(pdb.bb[i].resno);
        if (mainchain) {
            for (int k = 0; k < 4; k++)
                if (pdb.bb[i].indbb[k] != -1) s += std::string(" ") + names[k];
        } else {
            for (int a = pdb.bb[i].start; a <= pdb.bb[i].end; a++) {
                // Names are blank-padded, not NUL-terminated.
                std::string name(pdb.atoms[a].name, sizeof pdb.atoms[a].name);
                // An all-blank name yields npos + 1 = 0, erasing it to an empty string.
                name.erase(name.find_last_not_of(' ') + 1);
                s += " " + name;
            }
        }
        s += "\n";
    }
    return s;
}

std::string biopythonlisting(const std::string& path, const std::string& scratch, bool mainchain)
{
    const char* script =
        "import sys\n"
        "from Bio.PDB import PDBParser\n"
        "s = PDBParser(QUIET=True).get_structure('m', sys.argv[1])\n"
        "chain = next(s[0].get_chains())\n"
        "for r in chain:\n"
        "    if sys.argv[2] == 'mainchain':\n"
        "        names = [a for a in ('N', 'CA', 'C', 'O') if a in r]\n"
        "    else:\n"
        "        names = [a.get_name() for a in r]\n"
        "    print(' '.join([str(r.id[1])] + names))\n";
    runresult r =
        runprogram({"/usr/bin/python3", "-c", script, path, mainchain ? "mainchain" : "all"}, scratch);
    // A missing interpreter or Biopython gives a nonzero status and so an empty listing.
    return r.status == 0 ? r.out : std::string();
}

std::string reformatsnapshot(const std::string& line)
{
    int cycle, eff, fail, secs, mov;
    double ene;
    // All six fields must convert; a partial match counts as unparsable.
    if (std::sscanf(line.c_str(), "doing cycle %d eff %d fail %d time %d ene %lf mov %d", &cycle,
                    &eff, &fail, &secs, &ene, &mov) != 6)
        return "unparsable";
    char buf[200];
    std::snprintf(buf, sizeof buf, "doing cycle %10d eff %6d fail %3d time %4d ene %10.3f mov %2d",
                  cycle, eff, fail, secs, ene, mov);
    return buf;
}

std::string lastline(const std::string& text)
{
    std::vector<std::string> lines = splitlines(text);
    return lines.empty() ? std::string() : lines.back();
}

std::vector<double> energyfields(const std::string& line)
{
    std::vector<double> v;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        char* end = nullptr;
        double x = std::strtod(field.c_str(), &end);
        // One field like "12abc", "inf" or "nan" empties the whole result; a blank line also gives
        // an empty vector.
        if (*end != '\0' || !std::isfinite(x)) return {};
        v.push_back(x);
    }
    return v;
}
