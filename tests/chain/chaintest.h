#pragma once
// Test helpers of the chain tests: real chains read with ParsePDB into
// point3f and residueatoms records, the real positions of their atoms, and
// superposition RMSD.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chainrecords.h"
#include "core/BasicFunc.h"
#include "structure/ParsePDB.h"

namespace chaintest {

inline std::string datapath(const std::string& name) { return std::string(REFINE_TESTDATA) + "/" + name; }

// Real atoms of one residue, by role; `has` false where the file lacks it.
struct realres {
    float pos[8][3];   // N, CA, C, O, CB, side-chain end, H, HA (boneinfo::indbb order)
    bool has[8];
    int resno;
    char aaa;
    bool altloc;       // some atom of the residue has an alternate location
};

// First chain segment of the first model: residues with N, CA and C.
// Fills point3f records with positions, letters and unset internal
// coordinates (residue 0: tor[0] -360, leng[0] -1, the pipelines' filler).
inline bool loadchain(const std::string& path, std::vector<point3f>& pts, std::vector<realres>& real)
{
    ParsePDB pdb;
    if (!pdb.loadpdb(path.c_str())) return false;
    pdb.extractbb(0, 0, 3);
    BasicFunc bf;
    pts.clear();
    real.clear();
    for (int r = 0; r < pdb.numbb; r++) {
        const boneinfo& b = pdb.bb[r];
        if (b.indbb[0] < 0 || b.indbb[1] < 0 || b.indbb[2] < 0) continue;
        if (b.aaa == '0') continue;
        realres rr;
        std::memset(&rr, 0, sizeof rr);
        for (int k = 0; k < 8; k++) {
            rr.has[k] = b.indbb[k] >= 0;
            if (rr.has[k]) std::memcpy(rr.pos[k], pdb.atoms[b.indbb[k]].xyz, sizeof rr.pos[k]);
        }
        rr.resno = b.resno;
        for (int a = b.start; a <= b.end; a++)
            if (pdb.atoms[a].altloc != ' ' && pdb.atoms[a].altloc != '\0') rr.altloc = true;
        rr.aaa = b.aaa;
        point3f p;
        std::memset(&p, 0, sizeof p);
        p.resind = b.resno;
        std::memcpy(p.ptn, rr.pos[0], sizeof p.ptn);
        std::memcpy(p.ptca, rr.pos[1], sizeof p.ptca);
        std::memcpy(p.ptc, rr.pos[2], sizeof p.ptc);
        if (rr.has[3]) std::memcpy(p.pto, rr.pos[3], sizeof p.pto);
        for (int k = 0; k < 3; k++) {
            p.leng[k] = -1;
            p.angl[k] = -1;
            p.tor[k] = -360;
        }
        p.caleng = p.caangl = -1;
        p.cator = -360;
        std::strcpy(p.name, "abcde");
        p.aaa = p.aasrc = b.aaa;
        int aa = bf.aminoid(b.aaa);
        p.aaind = (int8_t)(aa > 19 ? 5 : aa);
        p.stype = p.sspred = p.sshb = 'C';
        p.hbpart[0] = p.hbpart[1] = -1;
        pts.push_back(p);
        real.push_back(rr);
    }
    return !pts.empty();
}

// Full-atom records of the same chain: N, CA, C, O, CB in their heavy slots,
// internal coordinates unset.
inline std::vector<residueatoms> tofullatom(const std::vector<point3f>& pts, const std::vector<realres>& real)
{
    std::vector<residueatoms> r(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
        residueatoms& a = r[i];
        std::memset(&a, 0, sizeof a);
        for (int k = 0; k < 5; k++)
            if (real[i].has[k]) std::memcpy(a.pthv()[k], real[i].pos[k], sizeof(float) * 3);
        for (int k = 0; k < 3; k++) {
            a.leng[k] = -1;
            a.angl[k] = -1;
            a.tor[k] = -360;
        }
        a.aaa = pts[i].aaa;
        a.aaind = pts[i].aaind;
        a.sshb = 'C';
    }
    return r;
}

// RMSD of two point lists (x, y, z per point) after least-squares superposition.
inline double superposedrmsd(const std::vector<float>& a, const std::vector<float>& b)
{
    int n = (int)a.size() / 3;
    std::vector<double> da(3 * n), db(3 * n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) {
            da[k * n + i] = a[3 * i + k];
            db[k * n + i] = b[3 * i + k];
        }
    ParsePDB pdb;
    double R[9], t[3];
    return pdb.lsfrmsd(da.data(), db.data(), n, R, t);
}

inline void addpoint(std::vector<float>& v, const float* p)
{
    v.push_back(p[0]);
    v.push_back(p[1]);
    v.push_back(p[2]);
}

inline double dist(const float* a, const float* b)
{
    double s = 0;
    for (int k = 0; k < 3; k++) s += ((double)a[k] - b[k]) * ((double)a[k] - b[k]);
    return std::sqrt(s);
}

// Smallest difference of two angles in degrees, modulo 360.
inline double angdiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

}  // namespace chaintest
