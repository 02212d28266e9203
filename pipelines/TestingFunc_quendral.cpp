// The full-atom run of quendral: read, complete, load, rebuild, score.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "core/fileio.h"
#include "core/outfiles.h"
#include "core/stdstreams.h"
#include "core/warnlimit.h"
#include "engine/Quendral.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/runinput.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

constexpr int kCycleBudget = 30000000;  // cycles of a refinement = budget / length
constexpr int kAtomsNCaCO = 41;         // main-chain writer option: N, CA, C, O
constexpr int kTermsPrinted = 20;       // energy components on the energy line and in headers
constexpr int kSnapshotEvery = 200;     // accepted moves between snapshots
constexpr double kWeightRaise = 1.05;   // restraint weight factor per snapshot
constexpr int kStyleHeavyAmideH = 100;  // full-atom writer style: heavy atoms and amide H

const char kRebuiltName[] = "ncaco.pdb";
const char kCompletedName[] = "fulinit.pdb";

// Reads a model file the run itself wrote and extracts its chain with every
// heavy atom; the residues with a CA go to *residues. False with one line
// when the file does not read back as a chain of L residues.
bool readback(ParsePDB& pdb, const std::string& path, const char* role, int L,
              std::vector<boneinfo>* residues)
{
    modelread got = readrunmodel(pdb, path, role);
    if (got == modelread::unreadable)
        std::fprintf(stderr, "cannot read back the %s: %s\n", role, readfailure(path).c_str());
    if (got != modelread::ok) return false;
    extractrunchain(pdb, 36);
    *residues = TestingFunc::residueswithca(pdb);
    if (static_cast<int>(residues->size()) != L) {
        std::fprintf(stderr, "the %s %s reads back with %d residues, not %d\n", role, path.c_str(),
                     static_cast<int>(residues->size()), L);
        return false;
    }
    return true;
}

// CA trace of the extracted residues as main-chain records, for the rebuild
// of N, C and O.
void fillcatrace(const ParsePDB& pdb, const std::vector<boneinfo>& residues, const ParseSeq& ps,
                 point3f* pts)
{
    BasicFunc bf;
    for (size_t i = 0; i < residues.size(); i++) {
        const boneinfo& res = residues[i];
        point3f& p = pts[i];
        p.resind = static_cast<int>(i) + 1;
        std::memcpy(p.ptca, pdb.atoms[res.indbb[1]].xyz, sizeof(float) * 3);
        std::snprintf(p.name, sizeof p.name, "abcde");
        p.stype = 'C';
        p.sspred = 'C';
        p.sshb = 'C';
        p.aaa = res.aaa;
        p.aasrc = res.aaa;
        int aa = bf.aminoid(ps.seqdata[i]);
        p.aaind = static_cast<int8_t>(aa > 19 ? 5 : aa);
        p.icode = pdb.atoms[res.start].icode;
    }
}

// Writes a full-atom snapshot (new file); false with one line when it fails.
bool writesnapshot(Quendral& qd, residueatoms* mp, int L, int* resnum, const std::string& path,
                   int modelno, double energy)
{
    clearfailnote();
    if (qd.writepdb(mp, L, resnum, path.c_str(), modelno, energy, qd.eneacc, kTermsPrinted,
                    kStyleHeavyAmideH, 0))
        return true;
    std::fprintf(stderr, "cannot write the model %s%s\n", path.c_str(), failreason().c_str());
    return false;
}

// Moves the first records of the model onto the CA trace of the starting
// model as read again from inipath: heavy atoms and the first hydrogen slot
// (amide H, HA for PRO), the atoms the output style writes. False when the
// superposition fails; the model is then left as it was.
bool superposeonto(ParsePDB& start, residueatoms* model, int L)
{
    extractrunchain(start, 1);
    const int n = std::min(start.numbb, L);
    if (n < 1) return false;
    // Point sets as all x, then all y, then all z: a the starting CAs, b the model's.
    std::vector<double> a(3 * n), b(3 * n);
    for (int i = 0; i < n; i++) {
        const float* ca = start.atoms[start.bb[i].indbb[1]].xyz;
        for (int k = 0; k < 3; k++) {
            a[k * n + i] = ca[k];
            b[k * n + i] = model[i].pthv()[1][k];
        }
    }
    double R[9], t[3];
    if (start.transpara(a.data(), b.data(), n, R, t) < 0) return false;
    auto move = [&R, &t](float* p) {
        const double x = p[0], y = p[1], z = p[2];
        for (int k = 0; k < 3; k++)
            p[k] = static_cast<float>(R[3 * k] * x + R[3 * k + 1] * y + R[3 * k + 2] * z + t[k]);
    };
    for (int i = 0; i < n; i++) {
        const int heavy = aminoheavy[model[i].aaind][0];
        for (int j = 0; j < heavy; j++) move(model[i].pthv()[j]);
        move(model[i].pthd()[0]);
    }
    return true;
}

// Monte Carlo descent of the scored model: sweeps until cutnum consecutive
// rejections, the processor-time limit (seconds, tested at the end of every
// cycle) or the cycle count. Every kSnapshotEvery accepted moves the model is
// written to outpath and the restraint weight raised by 5% up to wtmax; at
// the end the model is superposed onto the starting CA trace and written
// there once more.
bool refine(Quendral& qd, ParsePDB& pdb, residueatoms* mp, int L, int* resnum,
            const std::string& inipath, const std::string& outpath, double E, double wtmax,
            int cycles, double timelimit, int cutnum)
{
    if (!writesnapshot(qd, mp, L, resnum, outpath, -1, E)) return false;
    const std::clock_t start = std::clock();
    std::clock_t last = start;
    int eff = 0, fail = 0;
    for (int i = 0; i < cycles; i++) {
        qd.cycle = i;
        double Enew = E;
        int movetype = 0;
        if (qd.fmcfragsweepcom(mp, L, E, &Enew, &movetype)) {
            eff++;
            fail = 0;
            E = Enew;
            if (cutnum <= 0) break;
        } else {
            fail++;
            if (fail >= cutnum) break;
        }
        if (eff % kSnapshotEvery == 0 && fail == 0) {
            // clock() counts CLOCKS_PER_SEC (1,000,000 on POSIX) ticks per second.
            std::printf("doing cycle %10d eff %6d fail %3d time %4d ene %10.3f mov %2d\n", i, eff,
                        fail, static_cast<int>((last - start) / CLOCKS_PER_SEC), E, movetype);
            flushprogress();
            if (!writesnapshot(qd, mp, L, resnum, outpath, eff, E)) return false;
            qd.wt = std::min(qd.wt * kWeightRaise, wtmax);
            E = qd.fcalcrmsdenergy(mp, L, false);
        }
        last = std::clock();
        if (static_cast<double>(last - start) / CLOCKS_PER_SEC > timelimit) break;
    }

    std::printf("last accepted    %.3f", E);
    for (int k = 0; k < kTermsPrinted; k++) std::printf(" %.3f", qd.eneacc[k]);
    std::printf(" %4d\n", qd.termnum[7]);
    flushprogress();
    const double efinal = qd.fcalcrmsdenergy(mp, L, false);

    clearfailnote();
    if (!pdb.loadpdb(inipath.c_str())) {
        std::fprintf(stderr, "cannot re-read the starting model %s; final model not written%s\n",
                     inipath.c_str(), failreason().c_str());
        return false;
    }
    if (!superposeonto(pdb, mp, L))
        std::fprintf(stderr, "superposition onto %s failed; final model written unsuperposed\n",
                     inipath.c_str());
    return writesnapshot(qd, mp, L, resnum, outpath, eff, efinal);
}

}  // namespace

bool TestingFunc::quendral(const char* data_dir, const char* bin_dir, const char* ini_name,
                           const char* ref_name, double str_val, int ran_num, double hours,
                           int maxcycles)
{
    seedrun(ran_num, seeds);

    const std::string inipath = joinpath(data_dir, ini_name);
    const std::string refpath = joinpath(data_dir, ref_name);
    const std::string rebuiltpath = joinpath(data_dir, kRebuiltName);
    const std::string completedpath = joinpath(data_dir, kCompletedName);
    const std::string refinedpath = joinpath(data_dir, std::string("em") + ini_name);

    warningrun warnings;
    // Readers' and writers' failure lines are kept, not printed: the run
    // repeats a failure on its one line on standard error.
    quietfailnotes quiet;

    // Worker objects. The engine is declared last so that it is destroyed
    // first: it borrows tables of the chain object, the writer and the
    // side-chain object.
    auto pdb = std::make_unique<ParsePDB>();
    auto ref = std::make_unique<ParsePDB>();
    auto ps = std::make_unique<ParseSeq>();
    auto mc = std::make_unique<MCSimulation>();
    auto vs = std::make_unique<Vostrim>();
    ExcuteFunc ef;
    auto qd = std::make_unique<Quendral>();

    if (!readstart(*pdb, inipath)) return false;
    extractrunchain(*pdb, 36);
    // Residues without a CA cannot be placed or scored; they are left out.
    std::vector<boneinfo> residues = residueswithca(*pdb);
    const int L = static_cast<int>(residues.size());
    if (L < 1) {
        std::fprintf(stderr, "no residue with a CA atom in the starting model %s\n", inipath.c_str());
        return false;
    }
    ps->pdb2seq(residues.data(), L);
    if (ps->seqnum != L) {
        std::fprintf(stderr, "starting model %s has %d residues, more than a run can take\n",
                     inipath.c_str(), L);
        return false;
    }
    std::vector<int> resnum(L);
    for (int i = 0; i < L; i++) resnum[i] = residues[i].resno;

    // What the run writes follows from the model: the main chain is rebuilt
    // into ncaco.pdb when a residue lacks its N or C; side chains are added
    // into fulinit.pdb when a residue lacks a heavy atom, a rebuilt main
    // chain (N, CA, C and O) when a residue is no glycine.
    bool needmainchain = false, incomplete = false, sidechains = false;
    for (const boneinfo& res : residues) {
        if (res.indbb[0] < 0 || res.indbb[2] < 0) needmainchain = true;
        if (!hasallheavy(res)) incomplete = true;
        if (hassidechain(res)) sidechains = true;
    }
    const bool needsidechains = needmainchain ? sidechains : incomplete;
    if (needmainchain && L < 3) {
        std::fprintf(stderr, "cannot rebuild the main chain of %s from %d CA atoms (3 needed)\n",
                     inipath.c_str(), L);
        return false;
    }
    // Only the files the run will write: none of them may be an input (under
    // any spelling), and each must be writable before anything runs. A model
    // or reference named as an output the run will not write is only read.
    std::vector<std::string> outputs;
    if (hours != 0) outputs.push_back(refinedpath);
    if (needmainchain) outputs.push_back(rebuiltpath);
    if (needsidechains) outputs.push_back(completedpath);
    if (!checkoutputs(outputs, {inipath, refpath})) return false;

    if (!readreference(*ref, refpath, inipath)) return false;

    qd->fsetinitialarray(L);
    qd->getinitcontact(ref->atoms, ref->bb, ref->numbb, residues.data(), L, L);
    // str_val 0 or below asks for no restraint: the reference may pair with nothing.
    if (str_val > 0 && !checkpairing(qd->numcont, qd->numref, L, refpath, inipath)) return false;
    std::fill(std::begin(qd->eneacc), std::end(qd->eneacc), 0.0);

    if (!loadtables(bin_dir, needmainchain, *ps, *mc, *vs, *qd)) return false;
    flushprogress();

    // Files the run writes and reads back are written under names private to
    // the run and take their fixed names once read back, so that two runs in
    // one directory never read each other's files.
    privatename rebuilt, completed;
    std::string modelpath = inipath;  // the file the run's model comes from
    std::string modelname = inipath;  // its name in messages
    if (needmainchain) {
        reportrebuild(residues.data(), L, inipath);
        std::printf("only ca backbone, add main chain first\n");
        flushprogress();
        std::vector<point3f> trace(L);
        fillcatrace(*pdb, residues, *ps, trace.data());
        if (!ps->ca2nc(trace.data(), L)) {
            std::fprintf(stderr, "cannot rebuild the main chain of %s from its CA trace\n",
                         inipath.c_str());
            return false;
        }
        clearfailnote();
        if (!rebuilt.claim(rebuiltpath) ||
            !mc->writepdb(trace.data(), L, rebuilt.path().c_str(), 0, 0.0, nullptr, 0, kAtomsNCaCO, 0)) {
            std::fprintf(stderr, "cannot write the rebuilt main chain %s%s\n", rebuiltpath.c_str(),
                         failreason().c_str());
            return false;
        }
        if (!readback(*pdb, rebuilt.path(), "rebuilt main chain", L, &residues)) return false;
        modelpath = rebuilt.path();
        modelname = rebuiltpath;
    }
    if (needsidechains) {
        std::printf("only main-chain, add initial side-chain first\n");
        flushprogress();
        // The side-chain addition packs with the library loaded above.
        std::vector<residueatoms> packed;
        clearfailnote();
        if (!ef.readmodel(modelpath.c_str(), "", &packed) || static_cast<int>(packed.size()) != L) {
            std::fprintf(stderr, "cannot add side chains to %s%s\n", modelname.c_str(),
                         failreason().c_str());
            return false;
        }
        ef.packmodel(vs.get(), packed.data(), L);
        clearfailnote();
        if (!completed.claim(completedpath) ||
            !ef.writemodel(packed.data(), L, completed.path().c_str())) {
            std::fprintf(stderr, "cannot write the completed model %s%s\n", completedpath.c_str(),
                         failreason().c_str());
            return false;
        }
        if (!readback(*pdb, completed.path(), "completed model", L, &residues)) return false;
        modelname = completedpath;
    }
    if (needmainchain && !rebuilt.publish()) {
        std::fprintf(stderr, "cannot write the rebuilt main chain %s\n", rebuiltpath.c_str());
        return false;
    }
    if (needsidechains && !completed.publish()) {
        std::fprintf(stderr, "cannot write the completed model %s\n", completedpath.c_str());
        return false;
    }

    std::vector<residueatoms> model(L);
    residueatoms* mp = model.data();
    if (!fillmodel(*pdb, residues, mp, modelname)) return false;

    int cycles = kCycleBudget / L;
    if (maxcycles >= 0 && maxcycles < cycles) cycles = maxcycles;
    const double timelimit = (hours > 0 && hours < 24) ? hours * 3600 : 86400;
    const int cutnum = L * 1000;

    // Internal coordinates from the model, then the model rebuilt from them.
    qd->calcdof(mp, L);
    ps->str2tor(mp, L);
    // Chain breaks, cis peptides and the prolines' phi of the input stay as
    // they are, in the energy's bond terms and under every move.
    qd->marklinks(mp, L, resnum.data());
    ps->tor2strp2(mp, L, 0);
    qd->tor2strsgful(mp, L, 0, L - 1);

    const weightplan w = calcweights(str_val);
    qd->wt = w.start;
    std::printf("setting seq %4d cycle %10d cutnum %8d time %8.3f wt [%.3f,%.3f]\n", L, cycles,
                cutnum, timelimit / 3600, w.start, w.cap);
    flushprogress();

    double E = qd->fcalcrmsdenergy(mp, L, false);
    for (int k = 0; k < kTermsPrinted; k++) qd->eneacc[k] = qd->ene[k];
    bool finite = std::isfinite(E);
    for (int k = 0; k < kTermsPrinted; k++) finite = finite && std::isfinite(qd->ene[k]);
    if (!finite) {
        std::fprintf(stderr, "the energy of %s is not finite; nothing printed\n", modelname.c_str());
        return false;
    }
    if (hours == 0) {
        // The energy line is the last line of a completed run: the counts
        // of repeated warnings go out before it.
        reportwarnings();
        std::printf("%.3f", E);
        for (int k = 0; k < kTermsPrinted; k++) std::printf(" %.3f", qd->ene[k]);
        std::printf("\n");
        return true;
    }
    return refine(*qd, *pdb, mp, L, resnum.data(), inipath, refinedpath, E, w.cap, cycles,
                  timelimit, cutnum);
}
