// Side-chain library files: rotamerliballf (atom-pair potential and contact
// distances, centroid geometry, joint chi tables, per-degree chi energies and
// the backbone-dependent rotamer library) and bnprobdof (per-degree chi
// probability, energy and cumulative distribution).
//
// Chi k of a type is the torsion of its atom chain N, CA, CB, ... (THR chi1 by
// CG2, VAL and ILE by CG1, ASN chi2 by ND2, GLN chi3 by NE2, ARG chi5 by NH1).
// Rotamers number the bins of chi 1..4 as a mixed-radix number whose last digit
// has place value 1 (the numbering of the residue tables): three bins of 120
// degrees for an sp3 torsion, two for PRO chi1 and one for PRO chi2, six of 60
// for ASN chi2, four of 90 for GLN chi3, three of 60 over a half turn for the
// two-fold symmetric chi (ASP chi2, GLU chi3, PHE and TYR chi2). ARG chi5 is
// not binned and is stored as 180.
//
// Library cells are kernel estimates: every residue of the statistics adds to
// the 5-degree (phi, psi) cells around its own through a periodic Gaussian,
// so that sparse cells borrow from their neighbours. A rotamer's probability
// is p(chi1 bin) p(other bins | chi1 bin): the chi1 bin, which depends most on
// the backbone and has the most data, under a kernel of 10 degrees, the rest
// under one of 20 degrees. Sparse cells borrow in two steps: the chi1 bin
// frequencies of the wide kernel (which hold the backbone-independent
// frequencies of the type as a prior of a quarter residue) act as a prior of
// a tenth of a residue on the narrow estimate; the bins given chi1 hold the
// backbone-independent frequencies as a prior of half a residue. The kernel
// widths and prior weights are those of the best held-out likelihood of the
// chi1 bin on the statistics themselves, each protein family held out in
// turn. Mean chi, secondary-structure weights and
// burial are kernel means pulled toward the rotamer's overall means. A
// rotamer with no weight nearby keeps a floor probability, and one never seen
// at all the canonical chi values of its bins. probsc is the probability
// times kprobscscale and enesc = -ln of the probability.
//
// Residues of the side-chain statistics (st.scextra) count here beside those
// of the main statistics.

#include "tools/kbmodel.h"

#include "core/CommonPara.h"
#include "sidechain/sidechainrecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbgen {

namespace {

constexpr int kcells = 72;             // 5-degree phi and psi bins
constexpr double ksigmachi1 = 2.0;     // kernel of the chi1 bin, in 5-degree bins
constexpr double ksigmacell = 4.0;     // wide kernel: other chi given chi1, chi1 prior; 5-degree bins
constexpr double kprior1 = 0.1;        // weight of the wide kernel's chi1 frequencies on the narrow one
constexpr double kpriorwide = 0.25;    // weight of the backbone-independent chi1 frequencies, wide kernel
constexpr double kprior = 0.5;         // weight of the backbone-independent prior of the bins given chi1
constexpr double kchiprior = 1.0;      // weight of a rotamer's overall mean chi
constexpr double kfloor = 1e-4;        // least probability of a rotamer in a cell
constexpr int kdofrows = 160;          // rows aa x 8 + k
constexpr int kdofcols = 400;          // whole degrees 0..359, then carried entries

// How one chi of a type is binned into rotamers.
struct chibins {
    int nbins;      // 1..6
    double period;  // 360, or 180 for a two-fold symmetric torsion
    double width;   // bin width in degrees
    double offset;  // bin = floor(((chi + offset) mod period) / width)
};

bool symmetric(int aa, int k)
{
    return (aa == 2 && k == 1) || (aa == 3 && k == 2) || (aa == 4 && k == 1) || (aa == 19 && k == 1) ||
           (aa == 14 && k == 4);
}

chibins binsof(int aa, int k)
{
    if (aa == 12) return k == 0 ? chibins{2, 360, 180, 0} : chibins{1, 360, 360, 0};
    if (aa == 11 && k == 1) return {6, 360, 60, 30};
    if (aa == 13 && k == 2) return {4, 360, 90, 45};
    if (aa == 18 && k == 1) return {3, 360, 120, 60};
    if ((aa == 2 && k == 1) || (aa == 3 && k == 2)) return {3, 180, 60, 30};
    if ((aa == 4 || aa == 19) && k == 1) return {3, 180, 60, 0};
    return {3, 360, 120, 0};
}

double wrap(double x, double period)
{
    double r = std::fmod(x, period);
    return r < 0 ? r + period : r;
}

int binof(int aa, int k, double chi)
{
    chibins b = binsof(aa, k);
    int i = static_cast<int>(wrap(chi + b.offset, b.period) / b.width);
    return std::min(std::max(i, 0), b.nbins - 1);
}

// Canonical value of bin i of chi k (PRO chi2 follows the pucker of chi1).
double canonical(int aa, int k, int i, int bin1)
{
    if (aa == 12) return k == 0 ? (i == 0 ? 30.0 : 330.0) : (bin1 == 0 ? 325.0 : 35.0);
    chibins b = binsof(aa, k);
    return wrap((i + 0.5) * b.width - b.offset, b.period);
}

// Number of chi that number the rotamers (ARG's fifth is left out).
int binnedchi(int aa) { return std::min(numdof[aa][0], 4); }

// Rotamer number of the residue's chi, -1 when a chi is missing.
int rotamerof(const kbresidue& r)
{
    int m = binnedchi(r.aa), idx = 0;
    for (int k = 0; k < m; k++) {
        if (r.chi[k] > 360) return -1;
        idx = idx * binsof(r.aa, k).nbins + binof(r.aa, k, r.chi[k]);
    }
    return idx;
}

// Bin of chi k of rotamer number r.
int rotamerbin(int aa, int r, int k)
{
    int m = binnedchi(aa);
    for (int j = m - 1; j > k; j--) r /= binsof(aa, j).nbins;
    return r % binsof(aa, k).nbins;
}

// Angle on the unit circle: a two-fold symmetric chi is doubled first.
double toangle(int aa, int k, double chi) { return (symmetric(aa, k) ? 2.0 : 1.0) * chi * kpi / 180.0; }
double fromangle(int aa, int k, double c, double s)
{
    double a = std::atan2(s, c) * 180.0 / kpi;
    if (symmetric(aa, k)) return wrap(a / 2.0, 180.0);
    return wrap(a, 360.0);
}

int cellof(double angle) { return std::min(static_cast<int>(angle) / 5, kcells - 1); }

// Per-rotamer sums on the cell grid, smoothed: weight, cos and sin of each
// binned chi, the three secondary-structure weights and the burial.
constexpr int ksums = 1 + 2 * 4 + 3 + 1;

struct rotamerstats {
    std::vector<std::vector<double>> grid;  // [ksums][72 * 72], empty when never seen
    std::vector<double> narrow;             // weight under the narrow chi1 kernel
    double total[ksums] = {};                // backbone-independent sums
};

void addsums(double* s, int aa, const kbresidue& r)
{
    s[0] += 1.0;
    for (int k = 0; k < binnedchi(aa); k++) {
        double a = toangle(aa, k, r.chi[k]);
        s[1 + 2 * k] += std::cos(a);
        s[2 + 2 * k] += std::sin(a);
    }
    for (int j = 0; j < 3; j++) s[9 + j] += r.ssw[j];
    s[12] += r.solve;
}

// The library records of one type: [72][72][numaa].
std::vector<ttdoflist> librarytype(const std::vector<kbresidue>& res, int aa)
{
    const int nrot = numaa[aa], m = binnedchi(aa), nc = kcells * kcells;
    std::vector<rotamerstats> rs(static_cast<size_t>(nrot));
    double typetotal[ksums] = {};
    for (const kbresidue& r : res) {
        if (r.aa != aa || r.phi > 360 || r.psi > 360) continue;
        int rot = rotamerof(r);
        if (rot < 0) continue;
        rotamerstats& s = rs[static_cast<size_t>(rot)];
        if (s.grid.empty()) s.grid.assign(ksums, std::vector<double>(nc, 0.0));
        double x[ksums] = {};
        addsums(x, aa, r);
        int cell = cellof(r.phi) * kcells + cellof(r.psi);
        for (int j = 0; j < ksums; j++) {
            s.grid[j][cell] += x[j];
            s.total[j] += x[j];
            typetotal[j] += x[j];
        }
    }
    for (rotamerstats& s : rs) {
        if (s.grid.empty()) continue;
        s.narrow = s.grid[0];
        smooth2(s.narrow, kcells, ksigmachi1);
        for (std::vector<double>& g : s.grid) smooth2(g, kcells, ksigmacell);
    }
    // Rotamers sharing a chi1 bin are consecutive, this many at a time.
    const int per1 = nrot / binsof(aa, 0).nbins, nb1 = binsof(aa, 0).nbins;

    // Backbone-independent frequencies (half a count for every rotamer).
    std::vector<double> freq(static_cast<size_t>(nrot));
    for (int r = 0; r < nrot; r++) freq[r] = (rs[r].total[0] + 0.5) / (typetotal[0] + 0.5 * nrot);
    double typess[3], typesolve;
    for (int j = 0; j < 3; j++) typess[j] = typetotal[0] > 0 ? typetotal[9 + j] / typetotal[0] : 1.0 / 3;
    typesolve = typetotal[0] > 0 ? typetotal[12] / typetotal[0] : 0.5;

    std::vector<ttdoflist> out(static_cast<size_t>(nc) * nrot);
    std::vector<double> p(static_cast<size_t>(nrot));
    for (int c = 0; c < nc; c++) {
        // p(rotamer) = p(chi1 bin) p(rest | chi1 bin): the chi1 bin under the
        // narrow kernel with the wide kernel's chi1 frequencies as prior, the
        // rest under the wide one.
        double w1 = 0, wall = 0;
        for (int r = 0; r < nrot; r++) {
            w1 += rs[r].narrow.empty() ? 0.0 : rs[r].narrow[c];
            wall += rs[r].grid.empty() ? 0.0 : rs[r].grid[0][c];
        }
        double sum = 0;
        for (int b = 0; b < nb1; b++) {
            double n1 = 0, wide = 0, f1 = 0;
            for (int r = b * per1; r < (b + 1) * per1; r++) {
                n1 += rs[r].narrow.empty() ? 0.0 : rs[r].narrow[c];
                wide += rs[r].grid.empty() ? 0.0 : rs[r].grid[0][c];
                f1 += freq[r];
            }
            double pwide = (wide + kpriorwide * f1) / (wall + kpriorwide);
            double p1 = (n1 + kprior1 * pwide) / (w1 + kprior1);
            for (int r = b * per1; r < (b + 1) * per1; r++) {
                double wr = rs[r].grid.empty() ? 0.0 : rs[r].grid[0][c];
                double p2 = (wr + kprior * freq[r] / f1) / (wide + kprior);
                p[r] = std::max(p1 * p2, kfloor);
                sum += p[r];
            }
        }
        double cum = 0;
        for (int r = 0; r < nrot; r++) {
            ttdoflist& t = out[static_cast<size_t>(c) * nrot + r];
            const rotamerstats& s = rs[r];
            double n0 = s.total[0];
            double wr = s.grid.empty() ? 0.0 : s.grid[0][c];
            for (int k = 0; k < m; k++) {
                if (n0 <= 0) {
                    t.dof[k] = static_cast<float>(canonical(aa, k, rotamerbin(aa, r, k), rotamerbin(aa, r, 0)));
                    continue;
                }
                // The cell's weighted mean, pulled toward the rotamer's overall mean.
                double cs = s.grid[1 + 2 * k][c] + kchiprior * s.total[1 + 2 * k] / n0;
                double sn = s.grid[2 + 2 * k][c] + kchiprior * s.total[2 + 2 * k] / n0;
                t.dof[k] = static_cast<float>(fromangle(aa, k, cs, sn));
            }
            if (aa == 14) t.dof[4] = 180.0f;
            for (int j = 0; j < 3; j++)
                t.ssprob[j] = static_cast<float>(
                    n0 > 0 ? (s.grid[9 + j][c] + kchiprior * s.total[9 + j] / n0) / (wr + kchiprior) : typess[j]);
            t.solve = static_cast<float>(n0 > 0 ? (s.grid[12][c] + kchiprior * s.total[12] / n0) / (wr + kchiprior)
                                                : typesolve);
            double pr = p[r] / sum;
            cum += pr;
            t.probsc = static_cast<float>(kprobscscale * pr);
            t.cumprob = static_cast<float>(r == nrot - 1 ? 1.0 : cum);
            t.enesc = static_cast<float>(-std::log(pr));
        }
    }
    return out;
}

// Per-degree chi distribution of one type and chi: smoothed histogram of the
// whole degrees, mirrored for a two-fold symmetric chi, with a floor so that
// every degree keeps a finite energy; sums to 1 over 0..359.
std::vector<double> chidistribution(const std::vector<kbresidue>& res, int aa, int k)
{
    std::vector<double> h(360, 0.0);
    double n = 0;
    for (const kbresidue& r : res) {
        if (r.aa != aa || r.chi[k] > 360) continue;
        int d = static_cast<int>(r.chi[k]) % 360;
        if (symmetric(aa, k)) {
            h[d] += 0.5;
            h[(d + 180) % 360] += 0.5;
        } else {
            h[d] += 1.0;
        }
        n += 1;
    }
    if (n > 0) smooth1(h, n > 500 ? 4.0 : 7.0);
    double s = 0;
    for (double v : h) s += v;
    for (double& v : h) v = s > 0 ? 0.999 * v / s + 0.001 / 360.0 : 1.0 / 360.0;
    return h;
}

// One row of the chi tables: probability, energy -ln p and cumulative
// distribution per whole degree; entries 360..399 continue the circle
// (the cumulative one stays at 1).
void dofrows(const std::vector<double>& p, float* prob, float* ene, float* cum)
{
    double c = 0;
    for (int d = 0; d < kdofcols; d++) {
        double v = p[d % 360];
        prob[d] = static_cast<float>(v);
        ene[d] = static_cast<float>(-std::log(v));
        if (d < 360) c += v;
        cum[d] = static_cast<float>(d >= 359 ? 1.0 : c);
    }
}

// Joint table of chi k-1 (row) and chi k (column) in 10-degree bins, as the
// energy -ln p(chi k | chi k-1), smoothed over one bin.
std::vector<float> jointtable(const std::vector<kbresidue>& res, int aa, int k)
{
    const int n = 36;
    std::vector<double> h(n * n, 0.0);
    for (const kbresidue& r : res) {
        if (r.aa != aa || r.chi[k - 1] > 360 || r.chi[k] > 360) continue;
        int x = static_cast<int>(r.chi[k - 1]) / 10 % n, y = static_cast<int>(r.chi[k]) / 10 % n;
        double w = (symmetric(aa, k - 1) ? 0.5 : 1.0) * (symmetric(aa, k) ? 0.5 : 1.0);
        for (int a = 0; a < (symmetric(aa, k - 1) ? 2 : 1); a++)
            for (int b = 0; b < (symmetric(aa, k) ? 2 : 1); b++) h[((x + 18 * a) % n) * n + (y + 18 * b) % n] += w;
    }
    smooth2(h, n, 1.0);
    std::vector<float> out(n * n);
    for (int x = 0; x < n; x++) {
        double row = 0;
        for (int y = 0; y < n; y++) row += h[x * n + y];
        for (int y = 0; y < n; y++) out[x * n + y] = static_cast<float>(-std::log((h[x * n + y] + 0.02) / (row + 0.02 * n)));
    }
    return out;
}

// Squared contact distance of every ordered atom-type pair: the 1st
// percentile of the observed distances below 5 A, the pair's own counts
// joined by 20 pseudo-observations shaped like its chemical classes.
std::vector<float> contactdistances(const kbstats& st)
{
    std::vector<double> cls(10 * 10 * knclose, 0.0);
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++)
            for (int b = 0; b < knclose; b++)
                cls[(atomclass(i) * 10 + atomclass(j)) * knclose + b] += static_cast<double>(st.closecount(i, j, b));
    std::vector<float> out(kntypes * kntypes, 0.0f);
    std::vector<double> h(knclose);
    for (int i = 1; i <= 158; i++)
        for (int j = 1; j <= 158; j++) {
            const double* c = &cls[(atomclass(i) * 10 + atomclass(j)) * knclose];
            double cn = 0;
            for (int b = 0; b < knclose; b++) cn += c[b];
            double n = 0;
            for (int b = 0; b < knclose; b++) {
                h[b] = static_cast<double>(st.closecount(i, j, b)) + (cn > 0 ? 20.0 * c[b] / cn : 0.0);
                n += h[b];
            }
            double d = 3.0;
            if (n > 0) {
                double want = 0.01 * n, acc = 0;
                for (int b = 0; b < knclose; b++) {
                    if (acc + h[b] >= want && h[b] > 0) {
                        d = 0.1 * (b + (want - acc) / h[b]);
                        break;
                    }
                    acc += h[b];
                }
            }
            out[i * kntypes + j] = static_cast<float>(d * d);
        }
    return out;
}

}  // namespace

bool writerotamers(const kbstats& st, const std::string& dir)
{
    // Residues of the chi statistics: the main statistics, then the
    // side-chain-only ones.
    std::vector<kbresidue> scres(st.res);
    scres.insert(scres.end(), st.scextra.begin(), st.scextra.end());

    // Per-degree chi tables, shared by both files (block 5 of rotamerliballf
    // is the energy block of bnprobdof).
    const size_t rowlen = kdofcols;
    std::vector<float> prob(kdofrows * rowlen), ene(kdofrows * rowlen), cum(kdofrows * rowlen);
    std::vector<double> uniform(360, 1.0 / 360.0);
    for (int aa = 0; aa < 20; aa++)
        for (int k = 0; k < 8; k++) {
            size_t row = static_cast<size_t>(aa * 8 + k) * rowlen;
            std::vector<double> p = k < numdof[aa][0] ? chidistribution(scres, aa, k) : uniform;
            dofrows(p, &prob[row], &ene[row], &cum[row]);
        }
    {
        kbwriter w(dir + "/bnprobdof");
        if (!w.ok()) return false;
        w.write(prob.data(), prob.size() * sizeof(float));
        w.write(ene.data(), ene.size() * sizeof(float));
        w.write(cum.data(), cum.size() * sizeof(float));
        if (!w.close()) return false;
    }

    kbwriter w(dir + "/rotamerliballf");
    if (!w.ok()) return false;
    // Block 1: atom-pair potential of types 1..158, 30 bins of 0.5 A.
    std::vector<int64_t> n = paircounts(st);
    std::vector<double> pot(knbins);
    for (int a = 1; a <= 158; a++)
        for (int b = 1; b <= 158; b++) {
            const int64_t* c = &n[(static_cast<size_t>(a) * kntypes + b) * knbins];
            for (int k = 0; k < knbins; k++) pot[k] = pairenergy(static_cast<double>(c[k]), static_cast<double>(c[knbins - 1]), k);
            w.write(pot.data(), pot.size() * sizeof(double));
        }
    // Block 2: centroid geometry [6][20][72][72].
    std::vector<double> sgic = centroidtables(st);
    w.write(sgic.data(), sgic.size() * sizeof(double));
    // Block 3: squared contact distances [160][160].
    std::vector<float> dist = contactdistances(st);
    w.write(dist.data(), dist.size() * sizeof(float));
    // Block 4: joint chi tables of consecutive chi (ARG's chi 4/5 left out).
    for (int aa = 0; aa < 20; aa++)
        for (int k = 1; k < sgline[aa][0]; k++) {
            if (k == 4) continue;
            std::vector<float> t = jointtable(scres, aa, k);
            w.write(t.data(), t.size() * sizeof(float));
        }
    // Block 5: per-degree chi energies.
    w.write(ene.data(), ene.size() * sizeof(float));
    // Block 6: the rotamer library, phi bin outer, psi bin inner.
    for (int aa = 1; aa < 20; aa++) {
        if (aa == 5) continue;
        int count = 1;
        for (int k = 0; k < binnedchi(aa); k++) count *= binsof(aa, k).nbins;
        if (count != numaa[aa]) {
            std::printf("rotamer bins of type %d give %d rotamers, not %d\n", aa, count, numaa[aa]);
            return false;
        }
        std::vector<ttdoflist> lib = librarytype(scres, aa);
        w.write(lib.data(), lib.size() * sizeof(ttdoflist));
    }
    return w.close();
}

}  // namespace kbgen
