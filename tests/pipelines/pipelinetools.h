#pragma once
// Helpers of the pipeline tests: scratch run directories, running a program
// with an argument vector (fork/exec, no shell), and CA traces of PDB files.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct runresult {
    int status = -1;     // exit status, -1 when the program did not exit normally
    int signal = 0;      // the signal that ended the program, 0 when it exited
    bool timedout = false;  // killed after the time given to endprogram
    std::string out;     // standard output (when captured)
    std::string err;     // standard error
};

// Where a program's standard output goes.
enum class stdoutto {
    capture,  // a file of scratchdir, read into runresult::out
    full,     // /dev/full: every write fails for lack of space
    closed,   // descriptor 1 closed
};

// A program started with argv[0] and the arguments argv[1..], standard input
// from /dev/null, standard error (and standard output when captured) in files
// of scratchdir.
struct startedprogram {
    pid_t pid = -1;
    std::string outpath, errpath;
};
startedprogram startprogram(const std::vector<std::string>& argv, const std::string& scratchdir,
                            stdoutto out = stdoutto::capture);

// Waits for a started program and collects its result. With timeout > 0 a
// program still running after that many seconds is killed (a guard against
// a hang, never a measure of speed) and its result marked timedout.
runresult endprogram(const startedprogram& p, int timeout = 0);

// The ways standard output can be lost, each with the line a program then
// ends its standard error with.
struct lostoutput {
    stdoutto out;
    std::string errline;
};
const std::vector<lostoutput>& lostoutputs();

// startprogram and endprogram in one.
runresult runprogram(const std::vector<std::string>& argv, const std::string& scratchdir,
                     stdoutto out = stdoutto::capture, int timeout = 0);

// The programs of argvs started together, each as runprogram runs one; the
// results once all have ended.
std::vector<runresult> runprograms(const std::vector<std::vector<std::string>>& argvs,
                                   const std::string& scratchdir);

// SubFunction::refinemainchain called in process with the 24-hour default
// and at most maxcycles cycles (-1: the run's own count); status is the exit
// status the program would give (1 completed, 2 failed), out and err what the
// run printed.
runresult runrefine(const std::string& dir, const std::string& bin, const std::string& ini,
                    const std::string& ref, int seed, int maxcycles);

// A fresh directory under the system's temporary directory; removed by cleardir.
std::string maketempdir();
void cleardir(const std::string& dir);

// Sorted names of the entries of dir ("." and ".." left out).
std::vector<std::string> listdir(const std::string& dir);

std::string readfile(const std::string& path);
void copyfile(const std::string& src, const std::string& dst);
// Writes text to path, replacing the file (a failed open fails the test).
void writefile(const std::string& path, const std::string& text);
bool fileexists(const std::string& path);

// Lines of text split at '\n' (no empty last entry).
std::vector<std::string> splitlines(const std::string& text);

// The last line of text (empty when there is none): a completed quendral run
// ends its standard output with its energy line.
std::string lastline(const std::string& text);

// The numbers of an energy line; empty when a field is not a finite number.
std::vector<double> energyfields(const std::string& line);

// CA coordinates of the first chain of the first model (x, y, z per residue),
// through the system's own reader. Empty when the file cannot be read.
std::vector<double> readcatrace(const std::string& path);

// CA RMSD of two traces of equal length after optimal superposition.
double carmsd(const std::vector<double>& a, const std::vector<double>& b);

// Rotation R (row-major) and translation t of the optimal superposition of b onto a.
void cafit(const std::vector<double>& a, const std::vector<double>& b, double R[9], double t[3]);

// True when the test data and the generated knowledge base are present.
bool haveknowledgebase();

// Paths of the test inputs and of the knowledge base.
std::string pipelinedata(const std::string& name);
std::string kbdir();

// N, CA, C positions by residue number, through our reader.
struct backbone {
    bool ok = false;
    std::map<int, std::vector<double>> n, ca, c;  // residue number -> x, y, z
    std::map<int, char> aa;
};
backbone readbackbone(const std::string& path);

double dist(const std::vector<double>& a, const std::vector<double>& b);

// Dihedral a-b-c-d in degrees, (-180, 180].
double dihedral(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                const std::vector<double>& d);

// Omega of the peptide bond before residue r, and phi of residue r.
double omega(const backbone& b, int r);
double phiof(const backbone& b, int r);

// Residue number and atom names of each residue, one line per residue,
// through the system's reader: N, CA, C, O as present when mainchain, else
// every atom in file order.
std::string residuelisting(const std::string& path, bool mainchain);

// The same listing through Bio.PDB; empty when Biopython is not installed.
std::string biopythonlisting(const std::string& path, const std::string& scratch, bool mainchain);

// Re-prints a snapshot line ("doing cycle ...") from its numbers with the
// line's own format; "unparsable" when it does not read as one.
std::string reformatsnapshot(const std::string& line);
