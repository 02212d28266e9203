#pragma once
// Helpers of the side-chain tests: real chains as full-atom records, the
// stored mkdssp references, and tables lent to a Vostrim object by tests.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fullatomfixture.h"
#include "sidechain/Vostrim.h"

namespace sctest {

using fatest::realresidue;

// Real chain with phi and psi of every residue (degrees [0, 360), 240 and
// 180 at the chain ends), as the side-chain addition run fills them.
inline std::vector<realresidue> loadchain(const std::string& name)
{
    std::vector<realresidue> c = fatest::loadfullatom(fatest::testdata(name));
    for (size_t i = 0; i < c.size(); i++) {
        residueatoms& r = c[i].r;
        r.oflag = 1;
        r.dih[0] = i > 0 ? (float)fatest::dihedral(c[i - 1].r.pthv()[2], r.pthv()[0], r.pthv()[1], r.pthv()[2])
                         : 240.0f;
        r.dih[1] = i + 1 < c.size()
                       ? (float)fatest::dihedral(r.pthv()[0], r.pthv()[1], r.pthv()[2], c[i + 1].r.pthv()[0])
                       : 180.0f;
    }
    return c;
}

inline std::vector<residueatoms> records(const std::vector<realresidue>& c)
{
    std::vector<residueatoms> r;
    for (const realresidue& x : c) r.push_back(x.r);
    return r;
}

// One residue of a stored mkdssp output (tests/data/sidechain_dssp).
struct dsspres {
    int resno;
    char icode;   // ' ' for none
    char ss;      // '-' for blank
    int acc;
    int bridges;  // bridge partners (0..2)
};

inline std::vector<dsspres> loaddssp(const std::string& path)
{
    std::vector<dsspres> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        dsspres d;
        std::string ic, aa, s;
        ss >> d.resno >> ic >> aa >> s >> d.acc >> d.bridges;
        d.icode = ic == "-" ? ' ' : ic[0];
        d.ss = s[0];
        out.push_back(d);
    }
    return out;
}

// Index in c of every dssp residue (by number and insertion code), -1 none.
inline std::vector<int> matchdssp(const std::vector<realresidue>& c, const std::vector<dsspres>& d)
{
    std::vector<int> idx;
    for (const dsspres& x : d) {
        int k = -1;
        for (size_t i = 0; i < c.size(); i++) {
            char ic = c[i].icode == '\0' ? ' ' : c[i].icode;
            if (c[i].resno == x.resno && ic == x.icode) k = (int)i;
        }
        idx.push_back(k);
    }
    return idx;
}

inline double dist(const float* a, const float* b) { return fatest::dist(a, b); }

// Angle a-b-c in degrees, double precision.
inline double angle(const float* a, const float* b, const float* c)
{
    double u[3], v[3], uu = 0, vv = 0, uv = 0;
    for (int k = 0; k < 3; k++) {
        u[k] = (double)a[k] - b[k];
        v[k] = (double)c[k] - b[k];
        uu += u[k] * u[k];
        vv += v[k] * v[k];
        uv += u[k] * v[k];
    }
    double x = uv / std::sqrt(uu * vv);
    x = x > 1 ? 1 : x < -1 ? -1 : x;
    return std::acos(x) * 180.0 / 3.141592653589793;
}

}  // namespace sctest
