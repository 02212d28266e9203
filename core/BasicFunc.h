#pragma once
// Numerics and geometry routines shared by every class of the system.
// BasicFunc has no data members; each class makes one on the stack.

#include <cstdint>

#include "core/corerecords.h"

class BasicFunc {
public:
    BasicFunc() = default;
    virtual ~BasicFunc() = default;

    // ---- residue and atom lookups ----
    // Residue-type index of a one-letter code: position in aad1 (0..25),
    // 23 (X) for a blank or any character not in the table (case-sensitive).
    int aminoid(char c);
    // Residue-type index of the three-letter name in the first three
    // characters of name: index in aad3 (XAA gives 23); nucleotide names
    // " DA" " DG" " DC" " DT" "  A" "  G" "  C" "  U" give -1..-8; else 23.
    int aminoid(const char* name);
    // Atom id of an exact, NUL-terminated atom name (no trimming); 83 if none.
    int atomid(const char* name);
    // Residue type that owns aatype t (1..158); prints "wrong index %d" and
    // returns 0 outside that range.
    int findaatype(int t);
    // 0-based rotamer number of aa from its 1-based chi bins b1..b4.
    int getrotindex(int aa, int b1, int b2, int b3, int b4);
    // The same from four bytes b[0..3] holding b1..b4.
    int aaaa2ind(const unsigned char* b, int aa);
    // Inverse of aaaa2ind: writes the bins of rotamer number r into b[0..3]
    // (nothing for a type without chi torsions).
    void ind2aaaa(unsigned char* b, int aa, int r);
    // ---- end residue and atom lookups ----

    // ---- vectors, matrices, statistics, TM-score, utilities ----

    // Vector arithmetic on point3d (lengths in angstroms, angles in radians).
    point3d setv(double x, double y, double z);
    point3d copv(point3d a);
    point3d equa(point3d a);
    point3d addv(point3d a, point3d b);
    point3d minu(point3d a, point3d b);
    point3d scal(point3d a, double s);
    point3d tran(point3d a, double s);
    double dotv(point3d a, point3d b);
    point3d prod(point3d a, point3d b);
    double squa(point3d a);
    double norm(point3d a);
    double disv(point3d a, point3d b);
    point3d unit(point3d a);
    double angv(point3d a, point3d b);
    bool equa(point3d a, point3d b);
    int maxnormal(point3d a);
    int minnormal(point3d a);
    point3d mmat(const double r[3][3], point3d a);
    point3d mmat(const double* r, point3d a);
    point3d rotv(point3d a, const double* r);

    // The same on bare double[3] arrays.
    double dot(const double* a, const double* b);
    void cross(double* c, const double* a, const double* b);
    void normalize(double* v);

    // Dihedral A-B-C-D in degrees, [0, 360); 180 when A-B-C or B-C-D is collinear.
    double phi(float xa, float ya, float za, float xb, float yb, float zb,
               float xc, float yc, float zc, float xd, float yd, float zd);
    double phi(double xa, double ya, double za, double xb, double yb, double zb,
               double xc, double yc, double zc, double xd, double yd, double zd);

    // Places D bonded to C: torsion A-B-C-D = tor, |C-D| = len, angle B-C-D = ang
    // (radians). Writes D = C and returns false when the frame is degenerate.
    bool tor2pos22(float xa, float ya, float za, float xb, float yb, float zb,
                   float xc, float yc, float zc, float tor, float len, float ang,
                   float* xd, float* yd, float* zd);
    // Messages tor2pos22 has printed in this thread so far (a caller that
    // reuses placements checks that none was printed for them).
    static uint64_t tor2pos22notes();
    // Whether tor2pos22 looks up and keeps its earlier placements in this
    // thread (on by default); returns the previous setting. A caller whose
    // inputs are almost never repeated (a chain rebuilt after a move) turns
    // it off for its loop: the results are the same either way.
    static bool rememberplacements(bool on);
    bool tor2pos2(float xa, float ya, float za, float xb, float yb, float zb,
                  float xc, float yc, float zc, float tor, float len, float ang,
                  float* xd, float* yd, float* zd);

    // Random directions (draw from Random()).
    point3d ranv(double r);
    point3d rana(double t);
    point3d vran();

    // Rotation-matrix builders: nine doubles, row-major.
    void q2rot(const double* q, double* r);
    void rotx(int axis, double t, double* r);
    void a2rot(double t, double* r);
    void v2rot(point3d v, double* r);
    void iv2rot(point3d v, double* r);
    void v2vrot(point3d a, point3d b, double* r);
    void v22rot(point3d a, point3d b, double* r);

    // Dense matrices: flat row-major arrays unless given as row pointers.
    void trmul(const double* a, const double* b, int m, int n, int k, double* c);
    void trmul(double** a, double** b, int m, int n, int k, double** c);
    void trmul(double** a, double* b, int m, int n, double* c);
    void tranmat(const double* a, int m, int n, double* b);
    void copymat(const double* a, int m, int n, double* b);
    void unitmat(double* a, int m, int n);
    void zeromat(double* a, int m, int n);
    void addmat(const double* a, const double* b, int m, int n, double* c);
    void submat(const double* a, const double* b, int m, int n, double* c);
    void minmat(const double* a, int m, int n, double* b);
    void smat(double s, double* a, int m, int n);
    void q2mat(const double* q, double* r);
    void v2mat(const double* v, double* m);
    void v2mat2(const double* v, double* m);
    double sdet(double* a, int n);
    double sdet2(const double* a, int n);
    bool rinv(double* a, int n);
    bool rinv(double** a, int n);
    // Singular-value decomposition a = U S V^T of an m x n matrix. On return a
    // holds S (descending, non-negative diagonal, zeros elsewhere), u holds U
    // (m x m) and v holds V^T (n x n). eps: relative tolerance of the QR
    // sweeps; ka >= max(m, n) + 1. Returns 1, or -1 without convergence.
    int muav(double* a, int m, int n, double* u, double* v, double eps, int ka);
    void sss(double* fg, double* cs);
    void ppp(double* a, double* e, double* s, double* v, int m, int n);
    int jcbi(double* a, int n, double* v, double eps, int jt);
    bool jacobi(int n, double* a, double* d, double* v);
    // Symmetric 3 x 3: eigenvalues descending in val, row k of vec the unit
    // eigenvector of val[k].
    bool diagonalize_symmetric(const double* m, double* vec, double* val);

    // Superposition from the eigenvectors of corr^T corr. Point sets are x, y, z
    // blocks of n values each; corr[i][j] = sum of centred mov_i * ref_j. The
    // rotation (always det +1) moves a point x of the moving set to
    // rot (x - movcom) + movcom + movtoref; residual = E0 - trace(rot corr),
    // half the least sum of squared deviations.
    void setup_rotation(const double* ref, const double* mov, int n, double* movcom,
                        double* movtoref, double* corr, double* e0);
    bool calculate_rotation_matrix(const double* corr, double* rot, double e0, double* residual);
    double calculate_rotation_rmsd(const double* ref, const double* mov, int n, double* movcom,
                                   double* movtoref, double* rot);
    double fast_rmsd(const double* ref, const double* mov, int n);

    // Lookup in cumulative or sorted tables.
    int getmovetype(const double* cum, int n, double x);
    int findpos2(const double* a, int lo, int hi, double x);
    int findpos2(const float* a, int lo, int hi, float x);
    int posinarray(const double* a, int n, double x);
    int findpos(const double* a, int lo, int hi, double x);

    // Sorting with a parallel index array.
    void rbub(double* a, int n, int* idx);
    void rsplit(double* a, int n, int* m, int* idx);
    void rqck(double* a, int n, int* idx);
    void rbub(char** a, int n, int* idx);
    void rsplit(char** a, int n, int* m, int* idx);
    void rqck(char** a, int n, int* idx);
    void arrinv(double* a, int n, int* idx);
    void partbub2(double* a, int n, int* idx, int k);
    void partbub3(double* a, int n, int* idx, int k);

    // Contact energy between force-field classes t1, t2 at distance d (angstroms).
    double enelj(int t1, int t2, double d);
    double enelj(int t1, int t2, double d, double d0);

    // Gaussian-shaped functions: value x, width s, centre mu.
    double squgaussian(double x, double s, double mu);
    double expgaussian(double x, double s, double mu);
    double expgaussian2(double x, double s, double mu);
    double expgaussianq(double x, double s);
    double expfabs(double x, double s, double mu);
    double fungaussian(double x, double h, double s, double mu);
    double pdfgaussian(double x, double s, double mu);
    void probnorm(double* p, int n, double mu, double s);

    // Small selections.
    int maxintwo(double a, double b, double* m);
    int maxinthree(double a, double b, double c, double* m);
    int maxinfive(double a, double b, double c, double d, double e, double* m);
    float maxinthree(float a, float b, float c);
    double mini1d(float a, float b, float c, float d);
    int mstrcmp(const char* a, const char* b, int n);
    bool solve21(const double* e1, const double* e2, double* xy);

    // Statistics.
    double Pearsoncorcoef(const double* x, const double* y, int n);
    double Spearmancoef(const double* x, const double* y, int n);
    double Kendalltaucoef(const double* x, const double* y, int n);
    double studentttest(const double* a, const double* b, int n);
    void linearregression(const double* x, const double* y, int n, double* a, double* b, double* sd);
    void calcfpfn(const double* p, const double* t, double pcut, double tcut, int n, double* fpr, double* fnr);
    double calcmcc(int tp, int tn, int fp, int fn);
    double findmccbest(const double* score, const double* label, double cut, int n, double* best);

    // Scores of two superposed point sets, and constructions on points,
    // lines, circles and spheres.
    void tmscore(const point3s* a, const point3s* b, int n, int len, double dcut, double d0,
                 int* cnt05, int* cnt1, int* cnt2, int* cnt4, int* cnt8,
                 double* maxsub, double* tm, double* tm10, int* nsel, bool* sel);
    double footpoint(point3d a, point3d b, point3d p, point3d* f, double* t);
    void calccircle(point3d c, point3d axis, point3d v, int n, double r, point3d* out);
    double hsphericalcap(double r1, double r2, double d, double* h2);
    int solveequation(double s, const double* a, double b1, const double* c, double b2, double* out);
    int linecross(point3d a, point3d b, point3d c, point3d d, point3d* p1, point3d* p2,
                  double* dist);

    // Further numeric and text utilities.
    double calcsmooth(double** g, int i, int j, int n);
    double bsl3(int n, double x);
    void lutcolormap(float v, float* r, float* g, float* b);
    void lutcolormap2(float v, float* r, float* g, float* b);
    void lutcolormap3(float v, float* r, float* g, float* b);
    int angle2bin(double a);
    void randseq(int* p, int n);
    void low2high(char* s, int from, int to);
    void high2low(char* s, int from, int to);
    void modpath(char* path);
    double stdseg(const char* file, int from, int to);

    // ---- end vectors, matrices, statistics, TM-score, utilities ----
};
