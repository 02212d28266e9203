#pragma once
// Shared helpers of the engine tests: real chains read from tests/data into
// main-chain models the way the main-chain pipeline fills them, an ideal
// alpha helix built from internal coordinates, rigid motions, and an engine
// wired to the generated knowledge base.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "engine/Quendral.h"
#include "structure/MCSimulation.h"
#include "structure/ParsePDB.h"

namespace enginetest {

inline std::string testdata(const std::string& name) { return std::string(REFINE_TESTDATA) + "/" + name; }
inline std::string kbfile(const std::string& name) { return std::string(REFINE_KBDIR) + "/" + name; }

// A record with every field set, as the pipeline leaves it before measuring.
inline point3f blankresidue(int index, char aa)
{
    point3f r;
    std::memset(&r, 0, sizeof(r));
    r.resind = index + 1;
    std::strcpy(r.name, "abcde");
    r.stype = r.sspred = r.sshb = 'C';
    r.aaa = r.aasrc = aa;
    BasicFunc bf;
    int id = bf.aminoid(aa);
    r.aaind = static_cast<int8_t>(id > 19 ? 5 : id);
    r.hbpart[0] = r.hbpart[1] = r.hbpartx[0] = r.hbpartx[1] = -1;
    return r;
}

// Reads the first chain of a PDB file into a main-chain model with measured
// internal coordinates (N, CA, C from the file; the rest is completed by the
// energy). Residues without N, CA or C are left out. Also fills `pdb`.
inline std::vector<point3f> loadchain(const std::string& path, ParsePDB& pdb)
{
    std::vector<point3f> m;
    if (!pdb.loadpdb(path.c_str())) return m;
    pdb.extractbb(0, 0, 3);
    for (int i = 0; i < pdb.numbb; i++) {
        const boneinfo& b = pdb.bb[i];
        if (b.indbb[0] < 0 || b.indbb[1] < 0 || b.indbb[2] < 0) continue;
        point3f r = blankresidue(static_cast<int>(m.size()), b.aaa);
        for (int k = 0; k < 3; k++) {
            r.ptn[k] = pdb.atoms[b.indbb[0]].xyz[k];
            r.ptca[k] = pdb.atoms[b.indbb[1]].xyz[k];
            r.ptc[k] = pdb.atoms[b.indbb[2]].xyz[k];
        }
        m.push_back(r);
    }
    if (m.empty()) return m;
    m[0].tor[0] = -360;
    m[0].leng[0] = -1;
    ParseSeq ps;
    ps.str2tor(m.data(), static_cast<int>(m.size()), 3);
    return m;
}

inline std::vector<point3f> loadchain(const std::string& path)
{
    ParsePDB pdb;
    return loadchain(path, pdb);
}

// An ideal alpha helix of n residues of type aa built from internal
// coordinates: phi -57, psi -47, omega 180, ideal lengths and angles.
inline std::vector<point3f> idealhelix(int n, char aa = 'A')
{
    std::vector<point3f> m;
    for (int i = 0; i < n; i++) {
        point3f r = blankresidue(i, aa);
        r.stype = 'H';
        r.leng[0] = 1.336f;
        r.leng[1] = 1.459f;
        r.leng[2] = 1.525f;
        r.angl[0] = 117.2f;
        r.angl[1] = 121.7f;
        r.angl[2] = 111.0f;
        r.tor[0] = 313.0f;  // psi of the previous residue, -47
        r.tor[1] = 180.0f;
        r.tor[2] = 303.0f;  // phi, -57
        m.push_back(r);
    }
    ParseSeq ps;
    ps.tor2str(m.data(), n, 3);
    ps.str2tor(m.data(), n, 3);
    return m;
}

// Rounds N, CA and C to multiples of 2^-10 angstrom and re-measures the
// internal coordinates, so that the rigid motion below is exact in float.
inline void quantize(std::vector<point3f>& m)
{
    auto q = [](float* p) {
        for (int k = 0; k < 3; k++) p[k] = static_cast<float>(std::round(p[k] * 1024.0) / 1024.0);
    };
    for (point3f& r : m) {
        q(r.ptn);
        q(r.ptca);
        q(r.ptc);
    }
    m[0].tor[0] = -360;
    m[0].leng[0] = -1;
    ParseSeq ps;
    ps.str2tor(m.data(), static_cast<int>(m.size()), 3);
}

// Rounds every atom position to multiples of 2^-10 angstrom (internal
// coordinates are left as they are).
inline void quantizeatoms(std::vector<point3f>& m)
{
    auto q = [](float* p) {
        for (int k = 0; k < 3; k++) p[k] = static_cast<float>(std::round(p[k] * 1024.0) / 1024.0);
    };
    for (point3f& r : m) {
        q(r.ptca);
        q(r.ptn);
        q(r.ptc);
        q(r.pto);
        q(r.ptcb);
        q(r.pth);
        q(r.ptha);
        q(r.ptsg);
        q(r.ptcen);
    }
}

// A proper rotation by 120 degrees about the (-1, 1, 1) axis, (x, y, z) ->
// (-z, -x, y), then a translation by multiples of 2^-10: exact in float for
// quantized coordinates, so every energy term must come out the same.
inline void rigidmotion(std::vector<point3f>& m, const float t[3])
{
    auto move = [&](float* p) {
        float x = p[0], y = p[1], z = p[2];
        p[0] = -z + t[0];
        p[1] = -x + t[1];
        p[2] = y + t[2];
    };
    for (point3f& r : m) {
        move(r.ptca);
        move(r.ptn);
        move(r.ptc);
        move(r.pto);
        move(r.ptcb);
        move(r.pth);
        move(r.ptha);
        move(r.ptsg);
        move(r.ptcen);
    }
}

// An engine sized for n residues, with the Ramachandran tables and the
// centroid tables of the generated knowledge base (when it has been built).
// Loads the tables a main-chain Monte Carlo step reads (side-chain positions,
// Ramachandran, phi/psi distribution, per-residue phi and psi) from the
// generated knowledge base and lends them to the engine as the main-chain run
// does, with the run's starting restraint weight. False when one is missing.
inline bool lendmctables(ParseSeq& ps, MCSimulation& mc, Quendral& q)
{
    if (!ps.loadsgpos2(kbfile("newsgdistriaanew72.txt").c_str(), 72) ||
        !q.loadramadukebn(kbfile("bnramaprob").c_str()) ||
        mc.loadtordis(kbfile("prob-phipsi-360.txt").c_str()) != 1 ||
        !ps.loadphipsiprob(kbfile("phipsiaass.txt").c_str()))
        return false;
    mc.lineartordis();
    q.sgpos = ps.sgpos2;
    q.tordis = mc.tordislin;
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) q.phipsiprob[g][a] = ps.phipsiprob[g][a];
    q.wt = 5000;
    return true;
}

struct wiredengine {
    ParseSeq tables;
    std::unique_ptr<Quendral> q;
    bool haskb = false;

    explicit wiredengine(int n)
    {
        q = std::make_unique<Quendral>();
        q->setinitialarray(n);
        haskb = q->loadramadukebn(kbfile("bnramaprob").c_str());
        if (tables.loadsgpos2(kbfile("newsgdistriaanew72.txt").c_str(), 72)) q->sgpos = tables.sgpos2;
    }
};

}  // namespace enginetest
