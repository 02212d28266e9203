#pragma once
// Helpers of the full-atom energy tests: a real chain made into a complete
// full-atom model (chi measured from the file, side chains and hydrogens
// rebuilt by the engine's builders, internal coordinates measured), and an
// engine wired to the generated knowledge base as the full-atom run wires it.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "engine/Quendral.h"
#include "engine/fullatomfixture.h"
#include "sidechain/Vostrim.h"
#include "structure/ParsePDB.h"

namespace faenergytest {

inline std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }

// Completes every derived atom of a model whose backbone N, CA, C and chi
// angles (dof) are set: side chains, O, H, HA, rotor hydrogens, the
// terminal atoms; then measures the internal coordinates.
inline void completemodel(Quendral& q, std::vector<residueatoms>& c)
{
    int n = static_cast<int>(c.size());
    ParseSeq ps;
    c[0].tor[0] = -360;
    c[0].leng[0] = -1;
    ps.str2tor(c.data(), n);
    q.sethdinitdof(c.data(), n);
    q.tor2strp(c.data(), n, 0, n - 1);
    for (residueatoms& r : c) {
        q.addhvinit(&r);
        ps.tor2ha(&r);
        q.addhdinits(&r);
        q.addhdinitd(&r);
    }
    ps.tor2nterm(&c[0]);
    q.tor2cterm(c.data(), n);
}

// The first chain of a test entry as a complete full-atom model: residues
// with N, CA and C, chi measured from the file's side chains.
inline std::vector<residueatoms> realmodel(const std::string& file)
{
    std::vector<residueatoms> c;
    Quendral q;
    for (fatest::realresidue& rr : fatest::loadfullatom(fatest::testdata(file))) {
        // A residue with missing side-chain atoms gets staggered chi values
        // rather than angles measured from absent atoms.
        if (rr.complete)
            q.calchvdof(&rr.r);
        else
            for (float& d : rr.r.dof) d = 180.0f;
        rr.r.hbpart[0] = rr.r.hbpart[1] = -1;
        rr.r.hbpartx[0] = rr.r.hbpartx[1] = -1;
        c.push_back(rr.r);
    }
    if (!c.empty()) completemodel(q, c);
    return c;
}

// Rounds every atom position to a multiple of 2^-10 angstrom, so that a
// translation by such multiples is exact in float.
inline void quantize(std::vector<residueatoms>& c)
{
    for (residueatoms& r : c)
        for (auto& p : r.atompos)
            for (float& x : p) x = static_cast<float>(std::round(x * 1024.0) / 1024.0);
}

// An engine sized for a model, with the restraints of its own CA trace and
// the tables of the generated knowledge base lent as the full-atom run does.
struct faengine {
    Vostrim v;
    ParseSeq tables;
    std::unique_ptr<Quendral> q = std::make_unique<Quendral>();
    bool haskb = false;

    faengine(const std::string& file, int n)
    {
        q->fsetinitialarray(n);
        ParsePDB pdb;
        if (pdb.loadpdb(fatest::testdata(file).c_str())) {
            pdb.extractbb(0, 0, 3);
            q->getinitcontact(pdb.atoms, pdb.bb, pdb.numbb, pdb.bb, pdb.numbb, n);
        }
        q->wt = 20.0;
        haskb = q->loadramadukebn(kbfile("bnramaprob").c_str()) &&
                v.loadprobdofbn(kbfile("bnprobdof").c_str()) &&
                v.loadalldata(kbfile("rotamerliballf").c_str(), 72) &&
                tables.loadsolve(kbfile("sgsolve.txt").c_str());
        if (!haskb) return;
        q->probdof = v.probdof;
        q->enedof = v.enedof;
        q->cumdof = v.cumdof;
        for (int t = 0; t < 160; t++) q->pairdist[t] = v.pairdist[t];
        q->pairpot = v.pairpot;
        for (int aa = 0; aa < 20; aa++)
            for (int p = 0; p < 72; p++)
                for (int s = 0; s < 72; s++) q->rotlib[aa][p][s] = v.rotlib[aa][p][s];
        for (int aa = 0; aa < 20; aa++) q->sgsolve[aa] = tables.solvetab[aa];
    }
};

}  // namespace faenergytest
