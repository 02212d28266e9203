#include "pipelines/SubFunction.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "core/stdstreams.h"
#include "core/warnlimit.h"
#include "engine/Quendral.h"
#include "pipelines/kbcheck.h"
#include "pipelines/runinput.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

constexpr double kMaxWeight = 20000.0;    // cap of the restraint weight
constexpr double kStartWeight = 5000.0;   // restraint weight at the start
constexpr int kSnapshotEvery = 200;       // accepted moves between snapshots
constexpr int kCycleBudget = 30000000;    // cycles of a run = budget / length
constexpr int kTermsWritten = 10;         // energy components in a model header
constexpr int kAtomsNCaCO = 41;           // writer option: N, CA, C, O

const char kRebuiltName[] = "ncaco.pdb";

void copyxyz(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// Fills record i of the working model from extracted residue i; N and C are
// copied only when withnc is set (a CA trace gets them from the rebuild).
void fillrecord(point3f& rec, int i, const ParsePDB& pdb, const ParseSeq& ps, BasicFunc& bf,
                bool withnc)
{
    const boneinfo& res = pdb.bb[i];
    rec.resind = i + 1;
    copyxyz(rec.ptca, pdb.atoms[res.indbb[1]].xyz);
    if (withnc) {
        copyxyz(rec.ptn, pdb.atoms[res.indbb[0]].xyz);
        copyxyz(rec.ptc, pdb.atoms[res.indbb[2]].xyz);
    }
    std::snprintf(rec.name, sizeof rec.name, "abcde");
    rec.stype = 'C';
    rec.sspred = 'C';
    rec.sshb = 'C';
    rec.aaa = res.aaa;
    rec.aasrc = res.aaa;
    int aa = bf.aminoid(ps.seqdata[i]);
    rec.aaind = static_cast<int8_t>(aa > 19 ? 5 : aa);
    rec.icode = pdb.atoms[res.start].icode;
}

// Lends the loaded tables to the engine (pointer copies; the owners free them).
void lendtables(Quendral& qd, ParseSeq& ps, MCSimulation& mc)
{
    qd.sgpos = ps.sgpos2;
    for (int k = 0; k < 60; k++) qd.phipsidis[k] = ps.phipsiss[k];
    qd.pairpot = ps.dfireene;
    for (int a = 0; a < 20; a++)
        for (int k = 0; k < 100; k++) qd.pola[a][k] = ps.polatab[a][k];
    qd.tordis = mc.tordislin;
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) qd.phipsiprob[g][a] = ps.phipsiprob[g][a];
}

}  // namespace

bool SubFunction::loadtables(const char* bin_dir, bool needca2nc, ParseSeq& ps, Quendral& qd,
                             MCSimulation& mc)
{
    std::printf("loading library files\n");
    clearfailnote();
    const std::string ca2nc = joinpath(bin_dir, "bnnewallbinsra");
    const std::string sgpos = joinpath(bin_dir, "newsgdistriaanew72.txt");
    const std::string rama = joinpath(bin_dir, "bnramaprob");
    const std::string phipsiss = joinpath(bin_dir, "phipsilogss.txt");
    const std::string pairs = joinpath(bin_dir, "data.dat");
    const std::string pola = joinpath(bin_dir, "sgpolarity5.txt");
    const std::string tordis = joinpath(bin_dir, "prob-phipsi-360.txt");
    const std::string phipsiprob = joinpath(bin_dir, "phipsiaass.txt");
    if (!tablesregular({ca2nc, sgpos, rama, phipsiss, pairs, pola, tordis, phipsiprob}, "nothing run"))
        return false;
    // The first table that is missing or unsound stops the loading.
    auto table = [](const std::string& path, bool loaded, const std::function<bool()>& sound) {
        return tableverdict(path, loaded, sound, "nothing run");
    };
    // The CA-trace tables serve only the rebuild of a CA trace; every other
    // table is read by the energy or the moves, so a run never goes on
    // without one of them. Without a CA trace to rebuild the file may be
    // absent; a file that is there is read, so it must be sound.
    const bool ca2ncloaded = ps.loadca2ncbins2(ca2nc.c_str());
    struct stat st;
    if (needca2nc || stat(ca2nc.c_str(), &st) == 0) {
        if (!table(ca2nc, ca2ncloaded, [&] { return checkca2nctables(ps); })) return false;
    } else {
        clearfailnote();
    }
    if (!table(sgpos, ps.loadsgpos2(sgpos.c_str(), 72), [&] { return checksgposfile(sgpos); }) ||
        !table(rama, qd.loadramadukebn(rama.c_str()), [&] { return checkramatables(qd, rama); }) ||
        !table(phipsiss, ps.loadphipsidisss(phipsiss.c_str()), [&] { return checkphipsiss(ps); }) ||
        !table(pairs, ps.loaddfire(pairs.c_str()), [&] { return checkpairtables(ps); }) ||
        !table(pola, ps.loadpola2(pola.c_str()), [&] { return checkpolarity(ps); }))
        return false;
    const bool tordisloaded = mc.loadtordis(tordis.c_str()) != 0;
    if (tordisloaded) mc.lineartordis();
    if (!table(tordis, tordisloaded, [&] { return checktordis(mc); }) ||
        !table(phipsiprob, ps.loadphipsiprob(phipsiprob.c_str()),
               [&] { return checkphipsiprob(ps); }))
        return false;
    lendtables(qd, ps, mc);
    return true;
}

void SubFunction::fillmodel(const ParsePDB& pdb, const ParseSeq& ps, point3f* model, bool withnc)
{
    BasicFunc bf;
    for (int i = 0; i < pdb.numbb; i++) fillrecord(model[i], i, pdb, ps, bf, withnc);
}


runlimits SubFunction::calcrunlimits(int L, double hours)
{
    runlimits lim;
    lim.cycles = L < 1 ? kCycleBudget : kCycleBudget / L;
    lim.cutnum = L * 1000;
    if (hours > 0 && hours < 24) {
        lim.timelimit = hours * 3600;
        lim.timeshown = hours;
    } else {
        lim.timelimit = 86400;
        lim.timeshown = 24;
    }
    return lim;
}

double SubFunction::raiseweight(double wt)
{
    wt *= 1.08;
    return wt > kMaxWeight ? kMaxWeight : wt;
}

bool SubFunction::superposeonto(ParsePDB& start, point3f* model, int L)
{
    extractrunchain(start, 1);
    int n = std::min(start.numbb, L);
    if (n < 1) return false;
    // Point sets as all x, then all y, then all z: a the starting CAs, b the model's.
    std::vector<double> a(3 * n), b(3 * n);
    for (int i = 0; i < n; i++) {
        const float* ca = start.atoms[start.bb[i].indbb[1]].xyz;
        for (int k = 0; k < 3; k++) {
            a[k * n + i] = ca[k];
            b[k * n + i] = model[i].ptca[k];
        }
    }
    double R[9], t[3];
    if (start.transpara(a.data(), b.data(), n, R, t) < 0) return false;
    for (int i = 0; i < n; i++) {
        float* atoms[4] = {model[i].ptca, model[i].ptn, model[i].ptc, model[i].pto};
        for (float* p : atoms) {
            double x = p[0], y = p[1], z = p[2];
            for (int k = 0; k < 3; k++)
                p[k] = static_cast<float>(R[3 * k] * x + R[3 * k + 1] * y + R[3 * k + 2] * z + t[k]);
        }
    }
    return true;
}

bool SubFunction::refinemainchain(const char* data_dir, const char* bin_dir, const char* ini_name,
                                  const char* ref_name, int ran_num, double hours, int maxcycles)
{
    const std::string inipath = joinpath(data_dir, ini_name);
    const std::string refpath = joinpath(data_dir, ref_name);
    const std::string outpath = joinpath(data_dir, std::string("mc") + ini_name);
    const std::string rebuiltpath = joinpath(data_dir, kRebuiltName);

    // Repeated placement warnings are counted from here and summed up when
    // the run returns, whichever way it ends.
    warningrun warnings;
    // Readers' and writers' failure lines are kept, not printed: the run
    // repeats a failure on its one line on standard error.
    quietfailnotes quiet;

    // Worker objects, destroyed in reverse order: engine, writer, chain object,
    // reference structure, model structure.
    auto pdb = std::make_unique<ParsePDB>();
    auto ref = std::make_unique<ParsePDB>();
    auto ps = std::make_unique<ParseSeq>();
    auto mc = std::make_unique<MCSimulation>();
    auto qd = std::make_unique<Quendral>();
    // Components of the last accepted model: zero until a move is accepted.
    std::fill(std::begin(qd->eneacc), std::end(qd->eneacc), 0.0);

    if (!readstart(*pdb, inipath)) return false;
    // Every per-residue array of the run is sized from the residues extracted.
    const int L = pdb->numbb;
    ps->pdb2seq(pdb->bb, L);
    if (ps->seqnum != L) {
        std::fprintf(stderr, "starting model %s has %d residues, more than a run can take\n",
                     inipath.c_str(), L);
        return false;
    }

    bool fullbackbone = true;
    for (int i = 0; i < L; i++)
        if (pdb->bb[i].indbb[0] == -1 || pdb->bb[i].indbb[2] == -1) fullbackbone = false;
    if (!fullbackbone && L < 3) {
        std::fprintf(stderr, "cannot rebuild the main chain of %s from %d CA atoms (3 needed)\n",
                     inipath.c_str(), L);
        return false;
    }

    // Outputs never replace an input and must be writable before anything runs.
    std::vector<std::string> outputs{outpath};
    if (!fullbackbone) outputs.push_back(rebuiltpath);
    if (!checkoutputs(outputs, {inipath, refpath})) return false;

    if (!readreference(*ref, refpath, inipath)) return false;

    qd->setinitialarray(L);
    qd->getinitcontact(ref->atoms, ref->bb, ref->numbb, pdb->bb, L, L);
    if (!checkpairing(qd->numcont, qd->numref, L, refpath, inipath)) return false;

    seedrun(ran_num, seeds);

    if (!loadtables(bin_dir, !fullbackbone, *ps, *qd, *mc)) return false;
    flushprogress();

    std::vector<int> resnum(L);
    for (int i = 0; i < L; i++) resnum[i] = pdb->bb[i].resno;
    std::vector<point3f> model(L);
    point3f* mp = model.data();
    // Unset marks: residue 0 gets its default geometry from the measuring pass.
    mp[0].tor[0] = -360;
    mp[0].leng[0] = -1;

    if (fullbackbone) {
        fillmodel(*pdb, *ps, mp, true);
    } else {
        reportrebuild(pdb->bb, L, inipath);
        std::printf("only backbone, add main chain now\n");
        flushprogress();
        fillmodel(*pdb, *ps, mp, false);
        if (!ps->ca2nc(mp, L)) {
            std::fprintf(stderr, "cannot rebuild the main chain of %s from its CA trace\n",
                         inipath.c_str());
            return false;
        }
        clearfailnote();
        if (!mc->writepdb(mp, L, rebuiltpath.c_str(), 0, 0.0, nullptr, 0, kAtomsNCaCO, 0)) {
            std::fprintf(stderr, "cannot write the rebuilt main chain %s%s\n", rebuiltpath.c_str(),
                         failreason().c_str());
            return false;
        }
    }

    runlimits lim = calcrunlimits(L, hours);
    if (maxcycles >= 0 && maxcycles < lim.cycles) lim.cycles = maxcycles;
    qd->wt = kStartWeight;
    std::printf("setting seq %4d cycle %10d cutnum %8d time %8.3f\n", L, lim.cycles, lim.cutnum,
                lim.timeshown);
    flushprogress();

    ps->str2tor(mp, L, 3);
    // Chain breaks and cis peptides of the input stay as they are.
    qd->marklinks(mp, L, resnum.data(), !fullbackbone);
    ps->tor2strsg(mp, L, ps->sgpos2);
    double E = qd->calcrmsdenergy(mp, L);
    ps->calcstype(mp, L);

    // The loop ends at the first of: cutnum consecutive rejections, the time
    // limit (processor time, tested after every cycle), the cycle count.
    const std::clock_t start = std::clock();
    int eff = 0, fail = 0;
    for (int i = 0; i < lim.cycles; i++) {
        double Enew = E;
        int movetype = 0;
        if (qd->mcfragsweepcom(mp, L, E, &Enew, &movetype)) {
            eff++;
            fail = 0;
            E = Enew;
            if (lim.cutnum <= 0) break;
        } else {
            fail++;
            if (fail >= lim.cutnum) break;
        }
        // clock() counts CLOCKS_PER_SEC (1,000,000 on POSIX) ticks per second.
        const double elapsed = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        if (elapsed > lim.timelimit) break;
        if (eff % kSnapshotEvery == 0 && fail == 0) {
            std::printf("doing cycle %10d eff %6d fail %3d time %4d ene %10.3f mov %2d\n", i, eff,
                        fail, static_cast<int>(elapsed), E, movetype);
            flushprogress();
            clearfailnote();
            if (!mc->writepdb(mp, L, resnum.data(), outpath.c_str(), eff, E, qd->eneacc,
                              kTermsWritten, kAtomsNCaCO, 0)) {
                std::fprintf(stderr, "cannot write the snapshot %s%s\n", outpath.c_str(),
                             failreason().c_str());
                return false;
            }
            qd->wt = raiseweight(qd->wt);
            E = qd->calcrmsdenergy(mp, L);
        }
    }

    // Superpose onto the starting CA trace and write the final model.
    clearfailnote();
    if (!pdb->loadpdb(inipath.c_str())) {
        std::fprintf(stderr, "cannot re-read the starting model %s; final model not written%s\n",
                     inipath.c_str(), failreason().c_str());
        return false;
    }
    if (!superposeonto(*pdb, mp, L))
        std::fprintf(stderr, "superposition onto %s failed; final model written unsuperposed\n",
                     inipath.c_str());
    clearfailnote();
    if (!mc->writepdb(mp, L, resnum.data(), outpath.c_str(), eff, E, qd->eneacc, kTermsWritten,
                      kAtomsNCaCO, 0)) {
        std::fprintf(stderr, "cannot write the final model %s%s\n", outpath.c_str(),
                     failreason().c_str());
        return false;
    }
    return true;
}
