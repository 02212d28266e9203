// Rotamer and side-chain statistics terms of the full-atom model.
//
// fenergyrotout scores every residue but ALA and GLY by its chi angles: a chi
// whose per-degree probability (probdof) is below 0.0006 counts as a
// low-probability chi (slots 8-11 for chi 1-4: termnum count, termres 0/1),
// the per-degree chi energies (enedof) are summed (termval, termene of the
// same slots), and the residue takes minus the score of the library rotamer
// of its (phi, psi) cell nearest to its chi angles (slot 12 termval and
// termene). Tables are rows aa * 8 + chi of whole degrees 0..359; a table
// that was not lent contributes 0. ARG's fifth chi takes no part.

#include <cmath>
#include <cstdio>

#include "core/CommonPara.h"
#include "engine/Quendral.h"

namespace {

constexpr double lowprob = 0.0006;

inline bool hasrotamers(int aa) { return aa >= 0 && aa <= 19 && aa != 0 && aa != 5; }

// 5-degree library bin of an angle, before clamping (NaN gives -1, huge
// values are held at 1e6 so the conversion stays defined).
inline int libbin(float angle)
{
    double v = static_cast<double>(angle) / 5.0;
    if (!(v > -1e6)) return -1;
    if (v > 1e6) return 1000000;
    return static_cast<int>(v);
}

inline int clampbin(int b) { return b < 0 ? 0 : (b > 71 ? 71 : b); }

// Chi k of residue type aa is two-fold symmetric (carboxylate and ring
// flips): ASP chi 2, GLU chi 3, PHE chi 2, TYR chi 2.
inline bool symmetricchi(int aa, int k)
{
    return (aa == 2 && k == 1) || (aa == 3 && k == 2) || (aa == 4 && k == 1) ||
           (aa == 19 && k == 1);
}

}  // namespace

int Quendral::calcindrot(int phibin, int psibin, const residueatoms& res)
{
    int aa = res.aaind;
    if (!hasrotamers(aa)) return -1;
    const ttdoflist* cell = rotlib[aa][clampbin(phibin)][clampbin(psibin)];
    if (!cell) return -1;
    int m = numdof[aa][0];
    if (m > 4) m = 4;  // ARG's fifth chi is not compared
    int best = -1;
    double bestd = 1e6;
    for (int r = 0; r < numaa[aa]; r++) {
        double sum = 0.0;
        for (int k = 0; k < m; k++) {
            double d = std::fabs(static_cast<double>(res.dof[k]) - static_cast<double>(cell[r].dof[k]));
            if (d >= 360.0) d -= 360.0;
            if (d >= 180.0) d = 360.0 - d;
            if (symmetricchi(aa, k) && d >= 90.0) d = 180.0 - d;
            sum += d;
        }
        if (sum < bestd) {
            bestd = sum;
            best = r;
        }
    }
    return best;
}

int Quendral::fenergyrotout(residueatoms* model, int n, double* out, bool incremental)
{
    // Nearest-rotamer energy of residue i; `tag` starts the line that
    // reports a cell outside the library grid.
    auto rotene = [&](int i, const char* tag) {
        const residueatoms& r = model[i];
        int p = libbin(r.dih[0]), q = libbin(r.dih[1]);
        if (p < 0 || p > 71 || q < 0 || q > 71) {
            std::fprintf(stderr, "%s %d %d %d %.5f %.5f\n", tag, i, p, q, r.dih[0], r.dih[1]);
            p = clampbin(p);
            q = clampbin(q);
        }
        int best = calcindrot(p, q, r);
        return best < 0 ? 0.0 : -static_cast<double>(rotlib[r.aaind][p][q][best].probsc);
    };
    // Low-probability flag and energy of chi k of residue i.
    auto chiene = [&](int i, int k, int* flag, double* e) {
        int aa = model[i].aaind;
        int deg = ramaindex(model[i].dof[k]);
        int row = aa * 8 + k;
        *flag = (probdof && probdof[row][deg] < lowprob) ? 1 : 0;
        *e = enedof ? static_cast<double>(enedof[row][deg]) : 0.0;
    };
    auto chis = [&](int aa) { return numdof[aa][0] < 4 ? numdof[aa][0] : 4; };

    if (!incremental) {
        for (int k = 8; k <= 11; k++) {
            termnum[k] = 0;
            termene[k] = 0.0;
            for (int i = 0; i < n; i++) {
                termres[k][static_cast<size_t>(i)] = 0;
                termval[k][static_cast<size_t>(i)] = 0.0;
                termchg[k][static_cast<size_t>(i)] = 0;
            }
        }
        termene[12] = 0.0;
        for (int i = 0; i < n; i++) termval[12][static_cast<size_t>(i)] = 0.0;
        for (int i = 0; i < n; i++) {
            int aa = model[i].aaind;
            if (!hasrotamers(aa)) continue;
            for (int k = 0; k < chis(aa); k++) {
                int flag;
                double e;
                chiene(i, k, &flag, &e);
                if (flag) {
                    termnum[8 + k]++;
                    termres[8 + k][static_cast<size_t>(i)] = 1;
                }
                termval[8 + k][static_cast<size_t>(i)] = e;
                termene[8 + k] += e;
            }
            double e = rotene(i, "f");
            termval[12][static_cast<size_t>(i)] = e;
            termene[12] += e;
        }
    } else {
        for (int i = 0; i < n; i++) {
            int aa = model[i].aaind;
            if (!hasrotamers(aa)) continue;
            bool changed = false;
            for (int k = 7; k <= 11; k++) changed = changed || termchg[k][static_cast<size_t>(i)];
            if (!changed) continue;
            double e = rotene(i, "p");
            termene[12] += e - termval[12][static_cast<size_t>(i)];
            termval[12][static_cast<size_t>(i)] = e;
            for (int k = 0; k < chis(aa); k++) {
                if (!termchg[8 + k][static_cast<size_t>(i)]) continue;
                int flag;
                double ce;
                chiene(i, k, &flag, &ce);
                int& f = termres[8 + k][static_cast<size_t>(i)];
                double& v = termval[8 + k][static_cast<size_t>(i)];
                termnum[8 + k] += flag - f;
                termene[8 + k] += ce - v;
                f = flag;
                v = ce;
                termchg[8 + k][static_cast<size_t>(i)] = 0;
            }
        }
    }
    out[0] = termene[8] + termene[9] + termene[10] + termene[11];
    out[1] = termene[12];
    return termnum[8] + termnum[9] + termnum[10] + termnum[11];
}

double Quendral::fenergyrothyd(residueatoms* model, int n, bool incremental)
{
    // Offset of a rotor from its staggered positions (300 and every 60
    // degrees from there), whole degrees.
    auto offset = [](float dof) {
        double x = std::fabs(static_cast<double>(dof) - 300.0);
        return (x < 1e6) ? static_cast<int>(x) % 60 : 0;
    };
    auto rotors = [&](int i) {
        const residueatoms& r = model[i];
        int aa = r.aaind;
        if (aa < 0 || aa > 19) return 0.0;
        int e = 0;
        for (int k = 1; k <= indhddof[aa][0]; k++) e += offset(r.dof[indhddof[aa][k]]);
        if (i == 0 && aa != 12) e += offset(r.dof[9]);
        return static_cast<double>(e);
    };
    if (!incremental) {
        termene[13] = 0.0;
        for (int i = 0; i < n; i++) {
            double e = rotors(i);
            termval[13][static_cast<size_t>(i)] = e;
            termene[13] += e;
            termchg[13][static_cast<size_t>(i)] = 0;
        }
    } else {
        for (int i = 0; i < n; i++) {
            if (!termchg[13][static_cast<size_t>(i)]) continue;
            double e = rotors(i);
            termene[13] += e - termval[13][static_cast<size_t>(i)];
            termval[13][static_cast<size_t>(i)] = e;
            termchg[13][static_cast<size_t>(i)] = 0;
        }
    }
    return 0.01 * termene[13];
}

double Quendral::fenergysolve(residueatoms* model, int n)
{
    for (int i = 0; i < n; i++) {
        residueatoms& r = model[i];
        int aa = (r.aaind >= 0 && r.aaind <= 19) ? r.aaind : 5;
        int na = aminoheavy[aa][0];
        double c[3] = {0.0, 0.0, 0.0};
        for (int j = 0; j < na; j++)
            for (int x = 0; x < 3; x++) c[x] += r.pthv()[j][x];
        for (int x = 0; x < 3; x++) r.ptcen[x] = static_cast<float>(c[x] / na);
        r.solve = 0.0f;
    }
    auto aaof = [&](int i) { return (model[i].aaind >= 0 && model[i].aaind <= 19) ? model[i].aaind : 5; };
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            double dx = static_cast<double>(model[i].ptcen[0]) - model[j].ptcen[0];
            double dy = static_cast<double>(model[i].ptcen[1]) - model[j].ptcen[1];
            double dz = static_cast<double>(model[i].ptcen[2]) - model[j].ptcen[2];
            if (std::fabs(dx) > 9.2 || std::fabs(dy) > 9.2 || std::fabs(dz) > 9.2) continue;
            double d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 <= 84.64)) continue;
            double w = d2 < 1.0 ? 0.00707 : 0.00707 / d2;
            model[i].solve += static_cast<float>(asarea2[aaof(j)] * w);
            model[j].solve += static_cast<float>(asarea2[aaof(i)] * w);
        }
    double e = 0.0;
    for (int i = 0; i < n; i++) {
        int aa = aaof(i);
        model[i].solve += static_cast<float>(asarea2[aa] * 0.00707 * 0.0625);
        model[i].solve *= static_cast<float>(scalaa[aa]);
        double v = static_cast<double>(model[i].solve) * 100.0;
        int idx = (v >= 3.0) ? (v < 100.0 ? static_cast<int>(v) : 100) : 3;
        if (sgsolve[aa]) e += sgsolve[aa][idx];
    }
    return e;
}
