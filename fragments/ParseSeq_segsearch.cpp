// Template segment searches: every window of L query residues against every
// stretch of L residues of every template chain, scored from profiles,
// predicted secondary structure, solvent exposure and torsions (and, in
// one member, CA RMSD), keeping the K best segments per query window. The
// seven members share one search; they differ in where the features come
// from and in the terms and weights of the score.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/fileio.h"
#include "fragments/segtools.h"
#include "structure/ParsePDB.h"

namespace {

// Per-residue features of the query (n rows each) or of one template chain
// (len rows each). p1 is the main profile (checkpoint, matrix or database
// profile), pb the query's BLAST profile, pm its matrix profile; p2, p3, p8
// the further database profiles of the eight-array database.
struct features {
    std::vector<spdf> p1, pb, pm, p2, p3, p8, freq;
    std::vector<ssef> ss;
    std::vector<double> sol, phi, psi;
    std::vector<double> ca;   // x, y, z per residue (query model or CA database)
};

// Score weights of one member.
struct weights {
    enum profkind { p26, d20blast, mixed } prof;
    double ss, sol, phi, psi, freq, rmsd;
};

const weights w10{weights::p26, 0.5, 1.8, 0.0, 0.0, -4.0, 0.0};
const weights w11{weights::p26, 0.5, 1.8, 0.5, 0.07, -4.0, 0.0};
const weights w13{weights::d20blast, 0.5, 1.8, 0.5, 0.07, -4.0, 0.0};
const weights w15{weights::p26, 0.5, 1.8, 0.5, 0.07, -4.0, 1.6};
const weights w16{weights::mixed, 0.5, 2.0, 0.4, 0.0, 0.0, 0.0};

float absdiff(const spdf& a, const spdf& b, int m)
{
    float s = 0.0f;
    for (int c = 0; c < m; c++) s += std::fabs(a.val[c] - b.val[c]);
    return s;
}

float dot20(const spdf& a, const spdf& b)
{
    float s = 0.0f;
    for (int c = 0; c < 20; c++) s += a.val[c] * b.val[c];
    return -s;
}

// Torsion difference in turns, folded to at most half a turn.
double turndiff(double a, double b)
{
    double d = std::fabs(a - b);
    return d > 0.5 ? 1.0 - d : d;
}

// Residue terms of query residue i against template residue j, added to
// the running single-precision sum.
float residueterms(float sum, const weights& w, const features& q, int i, const features& t, int j,
                   int qletter)
{
    switch (w.prof) {
    case weights::p26:
        sum = (float)(sum + absdiff(q.p1[i], t.p1[j], 26));
        break;
    case weights::d20blast:
        sum = (float)(sum + 0.08 * dot20(q.pb[i], t.p1[j]));
        break;
    case weights::mixed:
        sum = (float)(sum + absdiff(q.p1[i], t.p1[j], 20));
        sum = (float)(sum + 0.5 * dot20(q.pb[i], t.p2[j]));
        sum = (float)(sum + 0.5 * dot20(q.pm[i], t.p8[j]));
        break;
    }
    const ssef& a = q.ss[i];
    const ssef& b = t.ss[j];
    float ssd = std::fabs(a.pc - b.pc) + std::fabs(a.ph - b.ph) + std::fabs(a.pe - b.pe);
    sum = (float)(sum + w.ss * ssd);
    sum = (float)(sum + w.sol * std::fabs(q.sol[i] - t.sol[j]));
    if (w.phi != 0.0) sum = (float)(sum + w.phi * turndiff(q.phi[i], t.phi[j]));
    if (w.psi != 0.0) sum = (float)(sum + w.psi * turndiff(q.psi[i], t.psi[j]));
    if (w.freq != 0.0) sum = (float)(sum + w.freq * t.freq[j].val[qletter]);
    return sum;
}

// Copies count rows into exactly n (zero-padded), printing the check line
// when count differs from n.
template <typename T>
std::vector<T> checked(const T* src, int count, int n, const char* what)
{
    if (count != n) std::printf("not equal %s %d %d\n", what, count, n);
    return segtools::fitrows(src, count, n);
}

// Query loaders; each copies the member its reader filled (zero-padded to
// n) whatever the count, as the search goes on with what it has. A file that
// cannot be read gives no rows: what the member held before is not used.
struct queryloader {
    ParseSeq& ps;
    int n;
    features& q;

    void chk(const char* path)
    {
        bool ok = path && ps.loadchk(path);
        q.p1 = checked(ok ? ps.prof : nullptr, ok ? ps.numchk : 0, n, "chk");
    }
    int seqcount = 0;   // residues of the query sequence read by seq()

    void seq(const char* path)
    {
        seqcount = path && ps.loadseq(path) ? ps.seqnum : 0;
        if (seqcount != n) std::printf("not equal seq %d %d\n", seqcount, n);
    }
    // The BLAST profile is built on the sequence seq() read; without one
    // it stays zero.
    void blast(const char* path)
    {
        int rows = 0;
        if (seqcount > 0 && path && ps.loadblast(path) && ps.blast2prf2("ttt.txt", 0.001) >= 0.0 &&
            ps.prof)
            rows = seqcount < ps.profnum ? seqcount : ps.profnum;
        if (seqcount != n) std::printf("not equal pro %d %d\n", seqcount, n);
        q.pb = segtools::fitrows(rows > 0 ? ps.prof : nullptr, rows, n);
    }
    void mtx(const char* path)
    {
        bool ok = path && ps.loadmtx3(path);
        q.pm = checked(ok ? ps.prof : nullptr, ok ? ps.nummtx : 0, n, "mtx");
    }
    void ss2(const char* path, bool normalise)
    {
        bool ok = path && ps.loadss22(path);
        q.ss = checked(ok ? ps.sspred : nullptr, ok ? ps.numsspred : 0, n, "ss2");
        if (!normalise) return;
        for (ssef& r : q.ss) {
            float s = r.pc + r.ph + r.pe;
            if (s < 1e-7f) continue;
            r.pc /= s;
            r.ph /= s;
            r.pe /= s;
        }
    }
    // Exposures scaled by the residue letters of the n SS rows.
    void sol(const char* path)
    {
        bool ok = path && ps.loadsolseq(path);
        if (ok) {
            std::string letters;
            for (const ssef& r : q.ss) letters += r.aa;
            ps.scalpredsolve(letters.c_str());
        }
        q.sol = checked(ok ? ps.solseq : nullptr, ok ? ps.numsolseq : 0, n, "sol");
    }
    void phi(const char* path)
    {
        bool ok = path && ps.loadphi(path);
        q.phi = checked(ok ? ps.predphi : nullptr, ok ? ps.numphi : 0, n, "phi");
    }
    void psi(const char* path)
    {
        bool ok = path && ps.loadpsi(path);
        q.psi = checked(ok ? ps.predpsi : nullptr, ok ? ps.numpsi : 0, n, "psi");
    }
    // Secondary structure, exposures and torsions, in the order every search reads them.
    void predictions(const char* ss2path, bool normalise, const char* solpath, const char* phipath,
                     const char* psipath)
    {
        ss2(ss2path, normalise);
        sol(solpath);
        phi(phipath);
        psi(psipath);
    }
};

// Where the template features come from.
struct source {
    // Directory members: printf-style patterns with a prefix and the chain name.
    bool directory = false;
    bool mtxprofile = false;   // the profile file is a matrix profile, not a checkpoint
    std::string pchk, pss2, psas, pphi, ppsi, pfreq;
    std::string dchk, dss2, dsas, dphi, dpsi, dfreq;
    // Database members.
    FILE* db = nullptr;
    const char* dbpath = "";
    bool eightarrays = false;
    FILE* cadb = nullptr;
    const char* cadbpath = "";
};

// Builds pattern paths: the first %s is the prefix, the second the name.
std::string filepath(const std::string& pattern, const std::string& prefix, const char* name)
{
    std::string s;
    int seen = 0;
    for (size_t k = 0; k < pattern.size(); k++) {
        if (pattern[k] == '%' && k + 1 < pattern.size() && pattern[k + 1] == 's') {
            s += seen++ == 0 ? prefix : std::string(name);
            k++;
        } else {
            s += pattern[k];
        }
    }
    return s;
}

template <typename T>
bool readrows(FILE* fp, std::vector<T>& v, int len, const char* path)
{
    v.assign((size_t)len, T());
    return len == 0 || readexact(fp, v.data(), sizeof(T) * (size_t)len, path);
}

// Reads the features of one template chain; false when the chain must be
// skipped (*stop set when the whole search must stop).
bool readchain(ParseSeq& ps, const source& src, const pdbentry& e, features& t, bool* stop)
{
    int len = e.length;
    if (len < 0) {
        std::printf("template %s has a negative length %d\n", e.name, len);
        *stop = true;
        return false;
    }
    if (src.directory) {
        t.p1.assign((size_t)len, spdf());
        t.freq.assign((size_t)len, spdf());
        std::string chk = filepath(src.pchk, src.dchk, e.name);
        bool ok = src.mtxprofile ? ps.loadmtx3(chk.c_str(), t.p1.data(), len)
                                 : ps.loadchk(chk.c_str(), t.p1.data(), len);
        t.ss.assign((size_t)len, ssef());
        t.sol.assign((size_t)len, 0.0);
        t.phi.assign((size_t)len, 0.0);
        t.psi.assign((size_t)len, 0.0);
        ok = ok && ps.loadss22(filepath(src.pss2, src.dss2, e.name).c_str(), t.ss.data(), len);
        ok = ok && ps.loadsas3(filepath(src.psas, src.dsas, e.name).c_str(), t.sol.data(), len);
        ok = ok && ps.loadphi(filepath(src.pphi, src.dphi, e.name).c_str(), t.phi.data(), len);
        ok = ok && ps.loadpsi(filepath(src.ppsi, src.dpsi, e.name).c_str(), t.psi.data(), len);
        ok = ok && ps.loadfreq(filepath(src.pfreq, src.dfreq, e.name).c_str(), t.freq.data(), len);
        if (!ok) {
            std::printf("template %s skipped: a feature file is missing or short\n", e.name);
            return false;
        }
        return true;
    }
    bool ok;
    if (src.eightarrays) {
        ok = readrows(src.db, t.p1, len, src.dbpath) && readrows(src.db, t.p2, len, src.dbpath) &&
             readrows(src.db, t.p3, len, src.dbpath) && readrows(src.db, t.ss, len, src.dbpath) &&
             readrows(src.db, t.sol, len, src.dbpath) && readrows(src.db, t.phi, len, src.dbpath) &&
             readrows(src.db, t.psi, len, src.dbpath) && readrows(src.db, t.p8, len, src.dbpath);
    } else {
        ok = readrows(src.db, t.p1, len, src.dbpath) && readrows(src.db, t.ss, len, src.dbpath) &&
             readrows(src.db, t.sol, len, src.dbpath) && readrows(src.db, t.phi, len, src.dbpath) &&
             readrows(src.db, t.psi, len, src.dbpath) && readrows(src.db, t.freq, len, src.dbpath);
    }
    if (ok && src.cadb) {
        // 156-byte records; the CA is the three floats at bytes 16-27.
        t.ca.assign(3 * (size_t)len, 0.0);
        unsigned char rec[156];
        for (int r = 0; r < len && ok; r++) {
            ok = readexact(src.cadb, rec, sizeof rec, src.cadbpath);
            float x[3];
            std::memcpy(x, rec + 16, sizeof x);
            for (int d = 0; d < 3; d++) t.ca[3 * (size_t)r + d] = x[d];
        }
    }
    if (!ok) {
        std::printf("segment database does not match the template list at %s\n", e.name);
        *stop = true;
    }
    return ok;
}

struct search {
    ParseSeq& ps;
    seginfo** lists;
    int n, L, K;
    const weights& w;
    const char* who;

    bool argsok() const
    {
        if (!lists || n < 1 || L < 1 || K < 1 || L > n) {
            std::printf("%s: no windows (n %d, L %d, K %d)\n", who, n, L, K);
            return false;
        }
        if (L > seginfomax) {
            std::printf("%s: segment length %d above %d\n", who, L, seginfomax);
            return false;
        }
        for (int q = 0; q + L <= n; q++)
            if (!lists[q]) {
                std::printf("%s: no list for window %d\n", who, q);
                return false;
            }
        if (ps.numlist > 0 && !ps.pdblist) {
            std::printf("%s: no template list\n", who);
            return false;
        }
        return true;
    }

    bool excluded(int i) const
    {
        for (int k = 0; k < ps.numhomo && ps.homolist; k++)
            if (ps.homolist[k] == i) return true;
        return false;
    }

    void run(const features& q, const source& src)
    {
        int W = n + 1 - L;
        std::vector<int> fill((size_t)W, 0);
        std::vector<int> letter((size_t)n, 23);
        BasicFunc bf;
        const std::vector<spdf>& lp = w.prof == weights::d20blast ? q.pb : q.p1;
        for (int i = 0; i < n; i++) letter[(size_t)i] = bf.aminoid(lp[(size_t)i].aa);
        int blocks = (ps.numlist + 2007) / 2008;
        features t;
        for (int b = 0; b < blocks; b++) {
            int first = b * 2008;
            int end = first + 2008 < ps.numlist ? first + 2008 : ps.numlist;
            std::printf("doing block %4d/%4d\n", end, ps.numlist);
            for (int i = first; i < end; i++) {
                const pdbentry& e = ps.pdblist[i];
                bool stop = false;
                if (!readchain(ps, src, e, t, &stop)) {
                    if (stop) return;
                    continue;
                }
                if (excluded(i)) continue;
                int len = e.length;
                int starts = len - L + 1;
                if (w.rmsd != 0.0 && starts > 5000) {
                    std::printf("template %s: starts beyond 5000 left out\n", e.name);
                    starts = 5000;
                }
                std::vector<double> qa(3 * (size_t)L), ta(3 * (size_t)L);
                for (int s = 0; s < starts; s++) {
                    for (int qw = 0; qw < W; qw++) {
                        float sum = 0.0f;
                        for (int k = 0; k < L; k++)
                            sum = residueterms(sum, w, q, qw + k, t, s + k, letter[(size_t)(qw + k)]);
                        if (w.rmsd != 0.0) sum = (float)(sum + w.rmsd * windowrmsd(q, qw, t, s, qa, ta));
                        segtools::insertasc(lists[qw], fill[(size_t)qw], K, e.name, s, sum,
                                            t.ss.data() + s, L, src.directory ? -1 : i);
                    }
                }
            }
        }
    }

    double windowrmsd(const features& q, int qw, const features& t, int s, std::vector<double>& a,
                      std::vector<double>& b) const
    {
        for (int k = 0; k < L; k++)
            for (int d = 0; d < 3; d++) {
                a[(size_t)(d * L + k)] = q.ca[3 * (size_t)(qw + k) + d];
                b[(size_t)(d * L + k)] = t.ca[3 * (size_t)(s + k) + d];
            }
        ParsePDB pdb;
        double R[9], tr[3];
        return pdb.lsfrmsd(a.data(), b.data(), L, R, tr);
    }
};

// Opens a database file; the message goes to standard error.
FILE* opendb(const char* path, const char* msg)
{
    FILE* fp = path ? std::fopen(path, "rb") : nullptr;
    if (!fp) std::fprintf(stderr, "%s", msg);
    return fp;
}

// Opens the segment database into f and points the source at it.
bool attachdb(source& src, fileptr& f, const char* db)
{
    f.reset(opendb(db, "no dbfile\n"));
    if (!f) return false;
    src.db = f.get();
    src.dbpath = db;
    return true;
}

// Runs s over the segment database db (eightarrays: its records hold the
// eight-array layout) with the query features that load reads.
template <class Load>
void dbsearch(search& s, const char* db, bool eightarrays, Load load)
{
    source src;
    fileptr dbf;
    if (!attachdb(src, dbf, db)) return;
    src.eightarrays = eightarrays;
    features q;
    queryloader ql{s.ps, s.n, q};
    load(ql);
    s.run(q, src);
}

// A source of one file per template and feature: the pattern joins the
// folder, sep and the chain name; the profile ends in profext.
void dirsource(source& src, const char* sep, const char* profext, const char* profdir,
               const char* ss2dir, const char* tordir, const char* sasdir, const char* freqdir)
{
    std::string p = std::string("%s") + sep + "%s.";
    src.directory = true;
    src.pchk = p + profext;
    src.pss2 = p + "ss2";
    src.psas = p + "sas";
    src.pphi = p + "phi";
    src.ppsi = p + "psi";
    src.pfreq = p + "freq";
    src.dchk = profdir ? profdir : "";
    src.dss2 = ss2dir ? ss2dir : "";
    src.dphi = src.dpsi = tordir ? tordir : "";
    src.dsas = sasdir ? sasdir : "";
    src.dfreq = freqdir ? freqdir : "";
}

}  // namespace

void ParseSeq::calcsegdist10(seginfo** lists, int n, const char* qdir, const char* dbdir, int L,
                             int K)
{
    search s{*this, lists, n, L, K, w10, "calcsegdist10"};
    if (!s.argsok()) return;
    std::string d = qdir ? qdir : "";
    features q;
    queryloader ql{*this, n, q};
    ql.chk((d + "psitmp.chk").c_str());
    ql.predictions((d + "protein.ss2").c_str(), false, (d + "sol.txt").c_str(),
                   (d + "phi.txt").c_str(), (d + "psi.txt").c_str());
    source src;
    src.directory = true;
    std::string db = dbdir ? dbdir : "";
    src.pchk = "%spchknew/%s.chk";
    src.pss2 = "%spdsspss2/%s.ss2";
    src.psas = "%spsasdbnew/%s.sas";
    src.pphi = "%sptorrealdb/%s.phi";
    src.ppsi = "%sptorrealdb/%s.psi";
    src.pfreq = "%spprofstr2/%s.freq";
    src.dchk = src.dss2 = src.dsas = src.dphi = src.dpsi = src.dfreq = db;
    s.run(q, src);
}

void ParseSeq::calcsegdist11(seginfo** lists, int n, const char*, const char* chk, const char* ss2,
                             const char* sol, const char* phi, const char* psi, const char* chkdir,
                             const char* ss2dir, const char* tordir, const char* sasdir,
                             const char* freqdir, int L, int K)
{
    search s{*this, lists, n, L, K, w11, "calcsegdist11"};
    if (!s.argsok()) return;
    features q;
    queryloader ql{*this, n, q};
    ql.chk(chk);
    ql.predictions(ss2, false, sol, phi, psi);
    source src;
    dirsource(src, "", "chk", chkdir, ss2dir, tordir, sasdir, freqdir);
    s.run(q, src);
}

void ParseSeq::calcsegdist13(seginfo** lists, int n, const char* seq, const char* blast,
                             const char* ss2, const char* sol, const char* phi, const char* psi,
                             const char* mtxdir, const char* ss2dir, const char* tordir,
                             const char* sasdir, const char* freqdir, int L, int K)
{
    search s{*this, lists, n, L, K, w13, "calcsegdist13"};
    if (!s.argsok()) return;
    features q;
    queryloader ql{*this, n, q};
    ql.seq(seq);
    ql.blast(blast);
    ql.predictions(ss2, false, sol, phi, psi);
    source src;
    dirsource(src, "/", "mtx", mtxdir, ss2dir, tordir, sasdir, freqdir);
    src.mtxprofile = true;
    s.run(q, src);
}

void ParseSeq::calcsegdist12(seginfo** lists, int n, const char*, const char* chk, const char* ss2,
                             const char* sol, const char* phi, const char* psi, const char* db,
                             int L, int K)
{
    search s{*this, lists, n, L, K, w11, "calcsegdist12"};
    if (!s.argsok()) return;
    dbsearch(s, db, false, [&](queryloader& ql) {
        ql.chk(chk);
        ql.predictions(ss2, false, sol, phi, psi);
    });
}

void ParseSeq::calcsegdist14(seginfo** lists, int n, const char* seq, const char* blast,
                             const char* ss2, const char* sol, const char* phi, const char* psi,
                             const char* db, int L, int K)
{
    search s{*this, lists, n, L, K, w13, "calcsegdist14"};
    if (!s.argsok()) return;
    dbsearch(s, db, false, [&](queryloader& ql) {
        ql.seq(seq);
        ql.blast(blast);
        ql.predictions(ss2, false, sol, phi, psi);
    });
}

void ParseSeq::calcsegdist15(seginfo** lists, const char* model, int n, const char*,
                             const char* chk, const char* ss2, const char* sol, const char* phi,
                             const char* psi, const char* db, const char* cadb, int L, int K)
{
    search s{*this, lists, n, L, K, w15, "calcsegdist15"};
    if (!s.argsok()) return;
    features q;
    {
        ParsePDB pdb;
        if (!model || !pdb.loadpdb(model)) return;
        pdb.extractbb(0, 0, 1);
        if (pdb.numbb < n) {
            std::printf("calcsegdist15: model %s holds %d residues, %d expected\n", model,
                        pdb.numbb, n);
            return;
        }
        q.ca.assign(3 * (size_t)n, 0.0);
        for (int k = 0; k < n; k++) {
            int a = pdb.bb[k].indbb[1];
            if (a < 0) {
                std::printf("calcsegdist15: residue %d of %s has no CA\n", k, model);
                return;
            }
            for (int d = 0; d < 3; d++) q.ca[3 * (size_t)k + d] = pdb.atoms[a].xyz[d];
        }
    }
    source src;
    fileptr caf(opendb(cadb, "no dbffile\n"));
    if (!caf) return;
    fileptr dbf;
    if (!attachdb(src, dbf, db)) return;
    src.cadb = caf.get();
    src.cadbpath = cadb;
    queryloader ql{*this, n, q};
    ql.chk(chk);
    ql.predictions(ss2, false, sol, phi, psi);
    s.run(q, src);
}

void ParseSeq::calcsegdist16(seginfo** lists, int n, const char* seq, const char* blast,
                             const char* chk, const char* mtx, const char* ss2, const char* sol,
                             const char* phi, const char* psi, const char* db, int L, int K)
{
    search s{*this, lists, n, L, K, w16, "calcsegdist16"};
    if (!s.argsok()) return;
    dbsearch(s, db, true, [&](queryloader& ql) {
        ql.seq(seq);
        ql.blast(blast);
        ql.chk(chk);
        ql.mtx(mtx);
        ql.predictions(ss2, true, sol, phi, psi);
    });
}
