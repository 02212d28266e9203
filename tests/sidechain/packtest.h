#pragma once
// Helpers of the packing and side-chain addition tests: one rotamer library
// loaded once per test program, real chains stripped to their main chain,
// side-chain torsions measured from atom names, and clash counts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CommonPara.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"
#include "structure/structtesthelp.h"
#include "sidechaintest.h"

namespace packtest {

inline std::string libraryfile() { return std::string(REFINE_KBDIR) + "/rotamerliballf"; }
inline bool havelibrary() { return access(libraryfile().c_str(), R_OK) == 0; }

// The generated library, loaded on first use and kept for the whole test
// program (it is about 200 MB); null when it is not there.
inline Vostrim* library()
{
    static std::unique_ptr<Vostrim> v;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (havelibrary()) {
            v.reset(new Vostrim());
            if (!v->loadalldata(libraryfile().c_str(), 72)) v.reset();
        }
    }
    return v.get();
}

#define PACKTEST_NEEDS_LIBRARY()                                                             \
    do {                                                                                     \
        if (!packtest::library()) GTEST_SKIP() << "knowledge base not generated in " << REFINE_KBDIR; \
    } while (0)

// N, CA, C and O of every residue of a chain as ATOM lines, numbered from 1.
inline std::string backbonetext(const std::vector<sctest::realresidue>& c)
{
    std::string out;
    int serial = 0;
    const char* names[4] = {" N  ", " CA ", " C  ", " O  "};
    char buf[128];
    for (size_t i = 0; i < c.size(); i++) {
        const residueatoms& r = c[i].r;
        for (int j = 0; j < 4; j++) {
            const float* x = r.pthv()[j];
            std::snprintf(buf, sizeof buf, "ATOM  %5d %s %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", ++serial,
                          names[j], aad3[r.aaind], (int)i + 1, x[0], x[1], x[2]);
            out += buf;
        }
    }
    return out;
}

// A real chain stripped to its main chain and read by the run's reader,
// with every descriptor the packing needs (bins, H, O, centroids, burial,
// secondary structure, contact pairs of v): the state before the first
// placement. Also returns the native chain.
inline std::vector<residueatoms> preparemodel(Vostrim* v, const std::string& name,
                                              std::vector<sctest::realresidue>* native = nullptr)
{
    std::vector<sctest::realresidue> c = sctest::loadchain(name);
    structtest::scratchdir d;
    std::string bb = d.file("bb.pdb");
    structtest::writefile(bb, backbonetext(c));
    std::vector<residueatoms> m;
    ExcuteFunc ef;
    if (!ef.readmodel(bb.c_str(), "", &m)) return m;
    int n = (int)m.size();
    for (int i = 0; i < n; i++) v->calctorbin(&m[i], 72);
    for (int i = 0; i < n; i++) {
        v->addho(m.data(), n, i, false);
        v->calccenter(&m[i]);
    }
    v->estimatesolve(m.data(), n);
    v->estimatesse2(m.data(), n);
    v->calccontactpair(m.data(), n, 120.0);
    if (native) *native = c;
    return m;
}

// The refresh of centroids, centres and burial between the run's stages.
inline void refresh(Vostrim* v, std::vector<residueatoms>& m)
{
    for (residueatoms& r : m) {
        v->calcsg(&r);
        v->calccenter(&r);
    }
    v->estimatesolve(m.data(), (int)m.size());
}

// Every field of two records bitwise equal (trailing padding left out).
inline bool samebytes(const residueatoms& a, const residueatoms& b)
{
    return std::memcmp(&a, &b, offsetof(residueatoms, sshb) + 1) == 0;
}

// Atoms of chi k (0-based) of a residue type by name, the usual
// definitions; empty names past the type's chi.
struct chiatoms {
    const char* a[4];
};
inline bool chidef(int aa, int k, chiatoms* d)
{
    static const char* const g1[20] = {"", "SG", "CG", "CG", "CG", "", "CG", "CG1", "CG", "CG",
                                       "CG", "CG", "CG", "CG", "CG", "OG", "OG1", "CG1", "CG", "CG"};
    if (k == 0) {
        if (!g1[aa][0]) return false;
        *d = {{"N", "CA", "CB", g1[aa]}};
        return true;
    }
    if (k == 1) {
        const char* x = nullptr;
        const char* g = "CG";
        switch (aa) {
        case 14: case 13: case 3: case 8: case 12: x = "CD"; break;
        case 11: case 2: x = "OD1"; break;
        case 6: x = "ND1"; break;
        case 7: g = "CG1"; x = "CD1"; break;
        case 9: case 4: case 18: case 19: x = "CD1"; break;
        case 10: x = "SD"; break;
        default: return false;
        }
        *d = {{"CA", "CB", g, x}};
        return true;
    }
    if (k == 2) {
        switch (aa) {
        case 14: *d = {{"CB", "CG", "CD", "NE"}}; return true;
        case 13: case 3: *d = {{"CB", "CG", "CD", "OE1"}}; return true;
        case 8: *d = {{"CB", "CG", "CD", "CE"}}; return true;
        case 10: *d = {{"CB", "CG", "SD", "CE"}}; return true;
        default: return false;
        }
    }
    if (k == 3) {
        if (aa == 14) *d = {{"CG", "CD", "NE", "CZ"}};
        else if (aa == 8) *d = {{"CG", "CD", "CE", "NZ"}};
        else return false;
        return true;
    }
    return false;
}

// Chi k of a residue in degrees, NaN when undefined.
inline double chiof(const residueatoms& r, int k)
{
    int aa = r.aaind;
    chiatoms d;
    if (aa < 0 || aa > 19 || !chidef(aa, k, &d)) return NAN;
    const float* p[4];
    for (int m = 0; m < 4; m++) {
        int s = fatest::atomat(aa, d.a[m]);
        if (s < 0) return NAN;
        p[m] = r.atompos[s];
    }
    return fatest::dihedral(p[0], p[1], p[2], p[3]);
}

// Two-fold symmetric torsions, compared modulo 180.
inline bool symmetricchi(int aa, int k)
{
    return (aa == 2 && k == 1) || (aa == 3 && k == 2) || (aa == 4 && k == 1) || (aa == 19 && k == 1);
}

inline bool chimatch(const residueatoms& model, const residueatoms& native, int k, double tol = 40.0)
{
    double a = chiof(model, k), b = chiof(native, k);
    double d = fatest::angdiff(a, b);
    if (symmetricchi(native.aaind, k)) d = std::min(d, fatest::angdiff(a + 180.0, b));
    return d <= tol;
}

struct quality {
    int n1 = 0, ok1 = 0;    // residues with a chi1; chi1 within 40 degrees
    int n12 = 0, ok12 = 0;  // residues with a chi2; chi1 and chi2 within 40 degrees
    double chi1() const { return n1 ? (double)ok1 / n1 : 0.0; }
    double chi12() const { return n12 ? (double)ok12 / n12 : 0.0; }
};

// Chi agreement with the native side chains of the residues whose native
// side chain is complete and has no alternate location.
inline quality comparechi(const std::vector<residueatoms>& model, const std::vector<sctest::realresidue>& native)
{
    quality q;
    for (size_t i = 0; i < native.size() && i < model.size(); i++) {
        const sctest::realresidue& x = native[i];
        if (!x.complete || x.altloc || std::isnan(chiof(x.r, 0))) continue;
        bool c1 = chimatch(model[i], x.r, 0);
        q.n1++;
        q.ok1 += c1;
        if (std::isnan(chiof(x.r, 1))) continue;
        q.n12++;
        q.ok12 += c1 && chimatch(model[i], x.r, 1);
    }
    return q;
}

// Heavy-atom pairs of different residues closer than 2.5 A with at least one
// atom beyond CB (the atoms the packing places); disulfide SG-SG pairs and a
// proline's CD against the preceding C are bonded or held there by geometry
// and are left out.
inline int clashes(const std::vector<residueatoms>& m, double cut = 2.5)
{
    int count = 0;
    int n = (int)m.size();
    for (int i = 0; i < n; i++) {
        int ai = m[i].aaind;
        for (int j = i + 1; j < n; j++) {
            int aj = m[j].aaind;
            for (int s = 0; s < aminoheavy[ai][0]; s++)
                for (int t = 0; t < aminoheavy[aj][0]; t++) {
                    if (s < 5 && t < 5) continue;
                    if (ai == 1 && aj == 1 && s == 5 && t == 5) continue;
                    if (j == i + 1 && aj == 12 && t == 6 && s == 2) continue;
                    if (sctest::dist(m[i].pthv()[s], m[j].pthv()[t]) < cut) count++;
                }
        }
    }
    return count;
}

}  // namespace packtest
