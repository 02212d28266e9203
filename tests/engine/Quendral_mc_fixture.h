#pragma once
// Test fixture of the main-chain Monte Carlo tests: chains built from internal
// coordinates, an engine restrained to a reference chain, flat sampling
// tables for the torsion moves, and byte-level snapshots of the model and the
// engine's term slots.

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "chain/ParseSeq.h"
#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "core/Random.h"
#include "engine/Quendral.h"
#include "structure/structrecords.h"

namespace mctest {

// Residue index as the records store it: anything above 19 becomes 5.
inline int aaindex(char c) {
    BasicFunc bf;
    int id = bf.aminoid(c);
    return id > 19 ? 5 : id;
}

// A chain of n residues built from internal coordinates: ideal bond geometry,
// a helical stretch in the middle third and extended coil elsewhere. With
// noise > 0 every torsion and bond angle is shifted by a uniform amount in
// +-noise degrees (a generator of its own, so the shared stream is untouched).
// The records are filled the way the main-chain pipeline fills them, then
// measured (str2tor mode 3) so leng/angl/tor match the coordinates.
inline std::vector<point3f> makechain(int n, double noise = 0.0, unsigned seed = 7,
                                      const char* seq = "MKVLAEGSTRPDNQFWYHIC") {
    std::vector<point3f> m(static_cast<size_t>(n));
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> shift(-noise, noise);
    size_t seqlen = std::strlen(seq);
    for (int i = 0; i < n; i++) {
        point3f& r = m[static_cast<size_t>(i)];
        std::memset(&r, 0, sizeof(r));
        r.resind = i + 1;
        std::strcpy(r.name, "abcde");
        r.aaa = r.aasrc = seq[static_cast<size_t>(i) % seqlen];
        r.aaind = static_cast<int8_t>(aaindex(r.aaa));
        r.stype = r.sspred = r.sshb = 'C';
        bool helix = i >= n / 3 && i < 2 * n / 3;
        double phi = helix ? 303.0 : 240.0;
        double psi = helix ? 313.0 : 135.0;
        r.leng[0] = 1.336f;
        r.leng[1] = 1.459f;
        r.leng[2] = 1.525f;
        r.angl[0] = static_cast<float>(117.2 + (noise > 0 ? shift(gen) * 0.3 : 0));
        r.angl[1] = static_cast<float>(121.7 + (noise > 0 ? shift(gen) * 0.3 : 0));
        r.angl[2] = static_cast<float>(111.0 + (noise > 0 ? shift(gen) * 0.3 : 0));
        r.tor[1] = 180.0f;
        r.tor[2] = static_cast<float>(std::fmod(phi + (noise > 0 ? shift(gen) : 0) + 360.0, 360.0));
        // tor[0] of residue i is psi of residue i-1; set it on i+1 below.
        if (i + 1 < n) {
            point3f& nx = m[static_cast<size_t>(i + 1)];
            nx.tor[0] =
                static_cast<float>(std::fmod(psi + (noise > 0 ? shift(gen) : 0) + 360.0, 360.0));
        }
    }
    if (n > 0) {
        m[0].tor[0] = -360.0f;
        m[0].leng[0] = -1.0f;
    }
    ParseSeq ps;
    ps.tor2str(m.data(), n, 3);
    ps.str2tor(m.data(), n, 3);
    return m;
}

// Flat sampling tables for the phi, psi and joint torsion moves: inclusive
// running sums of equal cells; the last joint entry is 1.01.
struct flattables {
    std::vector<double> phipsi;
    std::vector<double> joint;
    flattables() : phipsi(360), joint(360 * 360) {
        for (int k = 0; k < 360; k++) phipsi[static_cast<size_t>(k)] = (k + 1) / 360.0;
        for (int k = 0; k < 360 * 360; k++) joint[static_cast<size_t>(k)] = (k + 1) / 129600.0;
        joint.back() = 1.01;
    }
};

// Engine sized for n residues, restrained to the CA trace of ref (residues
// matched one to one), with the flat sampling tables lent to it. No
// Ramachandran or centroid table is loaded (those terms then contribute 0 or
// use fixed averages).
inline void setupengine(Quendral& q, const std::vector<point3f>& ref, const flattables& t,
                        double weight = 100.0) {
    int n = static_cast<int>(ref.size());
    q.setinitialarray(n);
    std::vector<atom> atoms(static_cast<size_t>(n));
    std::vector<boneinfo> bones(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        atom& a = atoms[static_cast<size_t>(i)];
        std::memset(&a, 0, sizeof(a));
        for (int k = 0; k < 3; k++) a.xyz[k] = ref[static_cast<size_t>(i)].ptca[k];
        a.resno = i + 1;
        boneinfo& b = bones[static_cast<size_t>(i)];
        std::memset(&b, 0, sizeof(b));
        for (int k = 0; k < 8; k++) b.indbb[k] = -1;
        for (int k = 0; k < 84; k++) b.indatom[k] = -1;
        b.indbb[1] = i;
        b.resno = i + 1;
        b.aaa = ref[static_cast<size_t>(i)].aaa;
        b.start = b.end = i;
    }
    q.getinitcontact(atoms.data(), bones.data(), n, bones.data(), n, n);
    q.wt = weight;
    q.tordis = const_cast<double*>(t.joint.data());
    for (int g = 0; g < 8; g++)
        for (int a = 0; a < 20; a++) q.phipsiprob[g][a] = const_cast<double*>(t.phipsi.data());
}

// Everything a rejected move must leave as it was: the model's bytes and the
// term slots (counts, totals, per-residue arrays).
struct snapshot {
    std::vector<point3f> model;
    std::vector<int> termnum;
    std::vector<double> termene;
    std::vector<std::vector<int>> termres;
    std::vector<std::vector<double>> termval;

    snapshot(const Quendral& q, const point3f* m, int n)
        : model(m, m + n),
          termnum(q.termnum, q.termnum + NUMSLOT),
          termene(q.termene, q.termene + NUMSLOT),
          termres(q.termres, q.termres + NUMSLOT),
          termval(q.termval, q.termval + NUMSLOT) {}

    bool samemodel(const point3f* m) const {
        return std::memcmp(model.data(), m, model.size() * sizeof(point3f)) == 0;
    }
    bool sameslots(const Quendral& q) const {
        if (std::memcmp(termnum.data(), q.termnum, sizeof(q.termnum)) != 0) return false;
        if (std::memcmp(termene.data(), q.termene, sizeof(q.termene)) != 0) return false;
        for (int k = 0; k < NUMSLOT; k++) {
            if (termres[static_cast<size_t>(k)] != q.termres[k]) return false;
            const std::vector<double>& a = termval[static_cast<size_t>(k)];
            if (a.size() != q.termval[k].size() ||
                (!a.empty() && std::memcmp(a.data(), q.termval[k].data(), a.size() * 8) != 0))
                return false;
        }
        return true;
    }
};

// The thirteen main-chain moves, by name, for tables of cases.
using movefn = int (Quendral::*)(point3f*, int, double, double*);
struct namedmove {
    const char* name;
    movefn fn;
};
inline const std::vector<namedmove>& allmoves() {
    static const std::vector<namedmove> moves = {
        {"ang", &Quendral::movementang}, {"len", &Quendral::movementlen},
        {"ome", &Quendral::movementome}, {"tor", &Quendral::movementtor},
        {"phi", &Quendral::movementphi}, {"psi", &Quendral::movementpsi},
        {"rot", &Quendral::movementrot}, {"lmp", &Quendral::movementlmp},
        {"sft", &Quendral::movementsft}, {"pos", &Quendral::movementpos},
        {"hel", &Quendral::movementhel}, {"tra", &Quendral::movementtra},
        {"rub", &Quendral::movementrub},
    };
    return moves;
}

inline void seedstream(int32_t seed) {
    SelectStream(0);
    PutSeed(seed);
}

}  // namespace mctest
