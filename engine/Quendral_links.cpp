// Chain breaks and cis peptides of the input model. Missing residues leave a
// gap between two residues that are neighbours in the model's arrays; the
// refinement must not close it, so the internal coordinates that place the
// residue after the gap from the one before it are frozen. A cis peptide
// (omega near 0, mostly before a proline) is kept cis.

#include "engine/Quendral.h"

#include <cmath>

namespace {

constexpr double breakpeptide = 4.2;  // C(i-1)-N(i) beyond this: a break
constexpr double jumppeptide = 2.0;   // ... or beyond this where numbers jump
constexpr double breakcaca = 4.5;     // CA(i-1)-CA(i) of a CA trace
constexpr double cisomega = 30.0;     // omega within this of 0: cis

double distance(const float* a, const float* b)
{
    double dx = (double)a[0] - b[0], dy = (double)a[1] - b[1], dz = (double)a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Difference of two torsions in degrees, folded into [0, 180].
double torsiondiff(float a, float b)
{
    double d = std::fabs((double)a - b);
    d = std::fmod(d, 360.0);
    return d > 180 ? 360 - d : d;
}

// Backbone atoms of the two residue forms.
inline const float* atomn(const point3f& r) { return r.ptn; }
inline const float* atomca(const point3f& r) { return r.ptca; }
inline const float* atomc(const point3f& r) { return r.ptc; }
inline const float* atomn(const residueatoms& r) { return r.pthv()[0]; }
inline const float* atomca(const residueatoms& r) { return r.pthv()[1]; }
inline const float* atomc(const residueatoms& r) { return r.pthv()[2]; }

template <class Rec>
int marklinksof(Quendral& q, const Rec* model, int n, const int* resno, bool catrace)
{
    if (n > (int)q.linkkind.size()) n = (int)q.linkkind.size();
    q.breaklinks.clear();
    q.cislinks.clear();
    q.prolines.clear();
    for (size_t i = 0; i < q.linkkind.size(); i++) q.linkkind[i] = Quendral::linktrans;
    for (int i = 1; i < n; i++) {
        bool gap;
        if (catrace) {
            gap = distance(atomca(model[i - 1]), atomca(model[i])) > breakcaca;
        } else {
            double d = distance(atomc(model[i - 1]), atomn(model[i]));
            bool jump = resno != nullptr && resno[i] - resno[i - 1] > 1;
            gap = d > breakpeptide || (jump && d > jumppeptide);
        }
        if (gap) {
            q.linkkind[i] = Quendral::linkbreak;
            q.breaklinks.push_back(i);
        } else if (torsiondiff(model[i].tor[1], 0.0f) <= cisomega) {
            q.linkkind[i] = Quendral::linkcis;
            q.cislinks.push_back(i);
        }
        if (model[i].aaind == 12 && q.linkkind[i] != Quendral::linkbreak && model[i].tor[2] >= 180 &&
            model[i].tor[2] < 360)
            q.prolines.push_back(i);
    }
    return (int)q.breaklinks.size();
}

// trial: the trial model of the form (trialmc or trialfa).
template <class Rec>
bool keeplinksof(const Quendral& q, Rec* trial, const Rec* model, int n)
{
    // Rigidly moved atoms change the measured values by rounding only.
    constexpr double tol = 0.01;  // angstroms and degrees
    for (int i : q.breaklinks) {
        if (i >= n) break;
        Rec& t = trial[i];
        const Rec& m = model[i];
        if (!(torsiondiff(t.tor[0], m.tor[0]) <= tol) || !(torsiondiff(t.tor[1], m.tor[1]) <= tol) ||
            !(std::fabs(t.leng[0] - m.leng[0]) <= tol) || !(std::fabs(t.angl[0] - m.angl[0]) <= tol) ||
            !(std::fabs(t.angl[1] - m.angl[1]) <= tol))
            return false;
    }
    for (int i : q.cislinks) {
        if (i >= n) break;
        if (!(torsiondiff(trial[i].tor[1], 0.0f) <= cisomega)) return false;
    }
    for (int i : q.prolines) {
        if (i >= n) break;
        float phi = trial[i].tor[2];
        if (!(phi >= 180 && phi < 360)) return false;
    }
    for (int i : q.breaklinks) {
        if (i >= n) break;
        Rec& t = trial[i];
        const Rec& m = model[i];
        t.tor[0] = m.tor[0];
        t.tor[1] = m.tor[1];
        t.leng[0] = m.leng[0];
        t.angl[0] = m.angl[0];
        t.angl[1] = m.angl[1];
    }
    return true;
}

}  // namespace

int Quendral::marklinks(const point3f* model, int n, const int* resno, bool catrace)
{
    return marklinksof(*this, model, n, resno, catrace);
}

int Quendral::marklinks(const residueatoms* model, int n, const int* resno)
{
    return marklinksof(*this, model, n, resno, false);
}

bool Quendral::keeplinks(const point3f* model, int n)
{
    return keeplinksof(*this, trialmc.data(), model, n);
}

bool Quendral::keeplinks(const residueatoms* model, int n)
{
    return keeplinksof(*this, trialfa.data(), model, n);
}
