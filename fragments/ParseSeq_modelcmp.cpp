// Model comparison by the CA RMSD of common residues, a bounded ranked list
// of model snapshots, and the matrix of five kinds of residue-pair
// restraints.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "chain/ParseSeq.h"
#include "structure/ParsePDB.h"

namespace {

// CA positions and residue numbers of the first chain segment of the first
// model; false when the file cannot be read.
bool readcas(const char* path, std::vector<int>& resno, std::vector<double>& xyz)
{
    // The second fragment of the file name is never copied into this vector.
    std::unique_ptr<ParsePDB> pdb(new ParsePDB());
    if (!path || !pdb->loadpdb(path)) return false;
    pdb->extractbb(0, 0, 1);
    for (int r = 0; r < pdb->numbb; r++) {
        // A negative atom index means the residue has no CA. Skipping it keeps xyz at three values
        // per entry of resno.
        int a = pdb->bb[r].indbb[1];
        if (a < 0) continue;
        resno.push_back(pdb->bb[r].resno);
        for (int d = 0; d < 3; d++) xyz.push_back(pdb->atoms[a].xyz[d]);
    }
    return true;
}

}  // namespace

// Returns the result of lsfrmsd for the CAs whose residue numbers occur in both files, or -1 when
// a file cannot be read or no number is shared.
double ParseSeq::calcrmsdboth(const char* path1, const char* path2)
{
    std::vector<int> n1, n2;
    std::vector<double> x1, x2;
    if (!readcas(path1, n1, x1) || !readcas(path2, n2, x2)) {
        std::printf("calcrmsdboth: cannot read %s or %s\n", path1 ? path1 : "",
                    path2 ? path2 : "");
        return -1.0;
    }
    // Pair residues by number, walking both lists in order.
    std::vector<std::pair<size_t, size_t>> pairs;
    size_t i = 0, j = 0;
    // This merge walk pairs correctly only when both number lists ascend. For 1, 2, 4 and 2, 3, 4
    // it yields index pairs (1, 0) and (2, 2).
    while (i < n1.size() && j < n2.size()) {
        if (n1[i] < n2[j])
            i++;
        else if (n2[j] < n1[i])
            j++;
        else
            pairs.emplace_back(i++, j++);
    }
    int m = (int)pairs.size();
    if (m < 1) {
        std::printf("calcrmsdboth: %s and %s have no residue in common\n", path1, path2);
        return -1.0;
    }
    // Coordinates are laid out axis-major: all x values, then all y, then all z, at index d * m +
    // k.
    std::vector<double> a(3 * (size_t)m), b(3 * (size_t)m);
    for (int k = 0; k < m; k++)
        for (int d = 0; d < 3; d++) {
            a[(size_t)(d * m + k)] = x1[3 * pairs[(size_t)k].first + d];
            b[(size_t)(d * m + k)] = x2[3 * pairs[(size_t)k].second + d];
        }
    ParsePDB pdb;
    double R[9], t[3];
    return pdb.lsfrmsd(a.data(), b.data(), m, R, t);
}

// Keeps up to cap snapshots sorted by ascending score. Each snapshot copies nres residues and 20
// comparison values.
void ParseSeq::insertletraj(residueatoms** models, int* count, double** comps, double* scores,
                            int cap, int nres, const residueatoms* model, const double* comp,
                            double score)
{
    if (!models || !count || !comps || !scores || !model || !comp || cap < 1 || nres < 0 ||
        *count < 0 || *count > cap) {
        std::printf("insertletraj: no snapshot list\n");
        return;
    }
    int c = *count;
    // When the list is full, a score must be strictly below the worst one to enter; an equal score
    // is dropped.
    if (c == cap && !(score < scores[c - 1])) return;
    int p = c;
    while (p > 0 && scores[p - 1] > score) p--;
    int last = c == cap ? cap - 1 : c;   // slot that receives the shifted tail end
    for (int s = last; s > p; s--) {
        std::memcpy(models[s], models[s - 1], sizeof(residueatoms) * (size_t)nres);
        std::memcpy(comps[s], comps[s - 1], sizeof(double) * 20);
        scores[s] = scores[s - 1];
    }
    std::memcpy(models[p], model, sizeof(residueatoms) * (size_t)nres);
    std::memcpy(comps[p], comp, sizeof(double) * 20);
    scores[p] = score;
    if (c < cap) *count = c + 1;
}

// Fills an n × n matrix indexed resi * n + resj from up to five files, one per kind. A kind whose
// path is null or whose load fails is skipped.
void ParseSeq::loadcontall(int n, const char* const* paths)
{
    delete[] contall;
    contall = nullptr;
    numcontall = 0;
    if (n < 1 || !paths) {
        std::printf("loadcontall: no residues or no restraint files\n");
        return;
    }
    contall = new contrec[(size_t)n * n]();
    numcontall = n;
    for (int kind = 1; kind <= 5; kind++) {
        if (!paths[kind - 1] || !loaddistinfo(paths[kind - 1], kind)) continue;
        int outside = 0, over = 0;
        for (int k = 0; k < numdistinfo; k++) {
            distrec& r = distinfo[k];
            if (r.resi < 0 || r.resi >= n || r.resj < 0 || r.resj >= n) {
                outside++;
                continue;
            }
            contrec& c = contall[(size_t)r.resi * n + r.resj];
            c.flag[kind - 1] = 1;
            if (kind == 1) {
                c.dist1 = r.fval[1];
                double sd = r.fval[0];
                if (sd < 0.01) {
                    // the raised spread goes back into the restraint list too
                    sd = 0.01;
                    r.fval[0] = 0.01f;
                }
                c.sd1 = sd;
                // Kind 1 keeps one distance, its spread and an integer per pair; a later record
                // for the same pair overwrites them.
                c.int1 = r.ival;
            } else if (kind == 2) {
                // Kind 2 collects up to 20 values per pair in file order.
                if (c.num2 >= 20) {
                    over++;
                    continue;
                }
                c.val2[c.num2++] = r.fval[1];
            } else {
                // Kinds 3 to 5 store fval[2] at val35 indices 2 to 4.
                c.val35[kind - 1] = r.fval[2];
            }
        }
        if (outside > 0)
            std::printf("%d restraints of %s lie outside the %d residues; skipped\n", outside,
                        paths[kind - 1], n);
        if (over > 0)
            std::printf("%d kind-2 values of %s beyond 20 per pair; skipped\n", over,
                        paths[kind - 1]);
    }
}
