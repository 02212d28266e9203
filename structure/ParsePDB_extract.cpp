// ParsePDB: residue extraction (extractbb) and main-chain angles (calcdihedral).

#include "structure/ParsePDB.h"

#include <cstdio>
#include <cstring>

#include "core/BasicFunc.h"
#include "core/CommonPara.h"

namespace {

// Compares only strlen(s) characters of the name, so "HA" also matches "HA2" and "HA3".
bool namestarts(const atom& a, const char* s)
{
    int n = static_cast<int>(std::strlen(s));
    return std::strncmp(a.name, s, static_cast<size_t>(n)) == 0;
}

// Residue index used for table lookups: nucleotides (negative codes) count
// as the unknown residue X.
int tableaa(int aaind)
{
    // Indices above 25 also map to 23, not only negative nucleotide codes.
    return (aaind < 0 || aaind > 25) ? 23 : aaind;
}

// Backbone role of an atom (slot 0-7 of boneinfo::indbb), -1 for none; the
// first rule that applies wins.
int backboneslot(const atom& a)
{
    // atype 2, 0, 1 and 3 give slots 0-3 (N, CA, C, O). dropheteros reads the same codes as N, CA
    // and C.
    switch (a.atype) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    default: break;
    }
    if (a.atype == 7 && namestarts(a, "CB")) return 4;
    if (std::strncmp(a.name, ffff[tableaa(a.aaind)], 3) == 0) return 5;
    if (a.atype == 5) return 6;
    // "1HA" does not start with "HA", so residue index 5 also takes its "1HA" atom into slot 7.
    if ((a.aaind == 5 && namestarts(a, "1HA")) || namestarts(a, "HA")) return 7;
    return -1;
}

point3d pos(const atom* atoms, int i)
{
    point3d p;
    p.x = atoms[i].xyz[0];
    p.y = atoms[i].xyz[1];
    p.z = atoms[i].xyz[2];
    return p;
}

}  // namespace

void ParsePDB::extractbb(int model, int chain, int type)
{
    // When nothing was loaded, and on each refused argument below, the previous bb, dih and
    // resnoind are kept. With model -1, chain is checked only against -1.
    if (numatom <= 0 || models == nullptr) return;
    if (model < -1 || model > curmodel) {
        std::printf("no this model\n");
        return;
    }
    if (type != 1 && type != 3 && type != 36 && type != 79) {
        std::printf("type should be 1 or 3 or 36 or 79\n");
        return;
    }
    if ((model != -1 && chain > models[model].lastseg) || chain < -1) {
        std::printf("no this chain\n");
        return;
    }
    // The old residue table is dropped before the range is checked. An empty range therefore
    // leaves numbb 0 and bb null.
    bbstore.clear();
    bbstore.shrink_to_fit();
    numbb = 0;
    bb = nullptr;

    int first, last;
    // With model -1 the range runs from the first atom of model 0 to the last atom of the last
    // model, including any atoms stored between models.
    if (model == -1) {
        first = models[0].seg[0].start;
        last = models[curmodel].seg[models[curmodel].lastseg].end;
    } else if (chain == -1) {
        first = models[model].seg[0].start;
        last = models[model].seg[models[model].lastseg].end;
    } else {
        first = models[model].seg[chain].start;
        last = models[model].seg[chain].end;
    }
    // A segment with an unset bound (negative) or bounds beyond the stored atoms yields an empty
    // table. numfullbb is reset only when the type counts it.
    if (first < 0 || last < 0 || first > last || last >= numatom) {
        std::printf("no atoms in the model\n");
        resnostore.clear();
        maxresno = 0;
        resnoind = nullptr;
        if (type != 1) numfullbb = 0;
        return;
    }

    BasicFunc bf;
    bbstore.reserve(static_cast<size_t>(numatom / 4 + 1));
    int full = 0;
    int i = first;
    while (i <= last) {
        // A residue: the longest run of consecutive atoms with the residue
        // number and insertion code of its first atom.
        int j = i;
        // Only consecutive atoms join a residue: numbers 10, 10, 11, 10 give three residues, and
        // the second 10 is a separate one.
        while (j + 1 <= last && atoms[j + 1].resno == atoms[i].resno &&
               atoms[j + 1].icode == atoms[i].icode)
            ++j;
        const int aaind = atoms[i].aaind;
        const bool nucleotide = aaind < 0;

        boneinfo r;
        for (int s = 0; s < 8; ++s) r.indbb[s] = -1;
        for (int s = 0; s < 84; ++s) r.indatom[s] = -1;
        r.resno = atoms[i].resno;
        r.icode = atoms[i].icode;
        r.start = i;
        r.end = j;
        r.flag = false;

        bool keep;
        if (type == 1 || type == 3) {
            // Nucleotides get the letter '0' in types 1 and 3.
            r.aaa = nucleotide ? '0' : aad1[tableaa(aaind)];
            if (nucleotide || type == 1) {
                // The CA slot: the first CA, or the first P of a nucleotide.
                const int want = nucleotide ? 6 : 0;
                for (int k = i; k <= j; ++k)
                    if (atoms[k].atype == want) {
                        r.indbb[1] = k;
                        break;
                    }
            } else {
                // When a role occurs twice, the later atom overwrites the slot. Type 1 instead
                // keeps the first CA.
                for (int k = i; k <= j; ++k) {
                    int s = backboneslot(atoms[k]);
                    if (s >= 0) r.indbb[s] = k;
                }
            }
            // A residue without a CA (for a nucleotide: without a P) is
            // dropped: readers of these tables use the CA slot of every residue.
            keep = r.indbb[1] >= 0;
        } else {
            r.aaa = aad1[tableaa(aaind)];
            // Type 36 keeps atom ids 0..35 and type 79 ids 0..82; atoms with higher ids are
            // skipped entirely.
            const int maxid = type == 36 ? 36 : 83;
            char nm[5];
            for (int k = i; k <= j; ++k) {
                std::memcpy(nm, atoms[k].name, 4);
                // The name is cut to nlen characters, at most four, so atomid sees a terminated
                // string.
                nm[atoms[k].nlen <= 4 ? atoms[k].nlen : 4] = '\0';
                int id = bf.atomid(nm);
                if (id >= maxid) continue;
                r.indatom[id] = k;
                int s = backboneslot(atoms[k]);
                if (s >= 0) r.indbb[s] = k;
            }
            // Without a CA, a residue still stays when it is a standard residue (index 0-19) with
            // at least three atoms.
            keep = r.indbb[1] >= 0 || (tableaa(aaind) <= 19 && j - i + 1 >= 3);
        }
        if (keep) {
            // Type 1 leaves numfullbb as the previous extraction set it.
            if (type != 1 && r.indbb[0] >= 0 && r.indbb[1] >= 0 && r.indbb[2] >= 0 &&
                r.indbb[3] >= 0)
                ++full;
            bbstore.push_back(r);
        }
        i = j + 1;
    }
    bbstore.shrink_to_fit();
    numbb = static_cast<int>(bbstore.size());
    if (type != 1) numfullbb = full;

    // Residue-number index: entry resno + 1000, a repeated number keeps the
    // later residue.
    maxresno = 0;
    for (const boneinfo& r : bbstore)
        if (r.resno > maxresno) maxresno = r.resno;
    // For numbers -5..120, maxresno is 120. The table then has 1121 entries: residue 120 at entry
    // 1120 and -5 at entry 995. If every number is negative, maxresno stays 0 and the table still
    // has 1001 entries.
    resnostore.assign(static_cast<size_t>(maxresno) + 1001, -1);
    for (int r = 0; r < numbb; ++r) {
        int no = bbstore[static_cast<size_t>(r)].resno;
        if (no < -1000) {
            std::printf("residue number %d out of range, not indexed\n", no);
            continue;
        }
        resnostore[static_cast<size_t>(no + 1000)] = r;
    }
    bb = bbstore.empty() ? nullptr : bbstore.data();
    // resnoind is never null after a successful extraction, even when bb is empty.
    resnoind = resnostore.data();
}

void ParsePDB::calcdihedral(int type)
{
    const double degrees = 180.0 / 3.141592653589793;
    // One entry per residue keeps dih parallel to bb. Angles not measured stay -360 and lengths
    // stay -1.
    dihstore.assign(static_cast<size_t>(numbb > 0 ? numbb : 0), dihinfo());
    for (dihinfo& d : dihstore) {
        d.phi = d.psi = d.omega = -360.0;
        for (int k = 0; k < 3; ++k) {
            d.leng[k] = -1.0;
            d.angl[k] = -360.0;
        }
    }
    dih = dihstore.empty() ? nullptr : dihstore.data();
    // With no residues, dih ends up null and only a bad type is reported.
    if (numbb <= 0 || bb == nullptr) {
        if (type != 1 && type != 3) std::printf("should be 1 or 3 other than %d\n", type);
        return;
    }

    BasicFunc bf;
    auto slot = [&](int r, int s) { return bb[r].indbb[s]; };
    auto dist = [&](int p, int q) { return bf.disv(pos(atoms, p), pos(atoms, q)); };
    // The angle is taken at q, between the vectors to p and s, and converted with degrees.
    auto angle = [&](int p, int q, int s) {
        point3d c = pos(atoms, q);
        return bf.angv(bf.minu(pos(atoms, p), c), bf.minu(pos(atoms, s), c)) * degrees;
    };
    auto torsion = [&](int p, int q, int s, int u) {
        const float* a = atoms[p].xyz;
        const float* b = atoms[q].xyz;
        const float* c = atoms[s].xyz;
        const float* d = atoms[u].xyz;
        return bf.phi(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]);
    };

    if (type == 1) {
        // Pseudo-torsion over CAs i-1..i+2 is stored at residue i, so entries 0, numbb-2 and
        // numbb-1 keep their sentinels; with numbb 5 only residues 1 and 2 get values. Each CA-CA
        // distance must lie in [1, 8] angstroms, which skips gaps.
        if (numbb < 4) return;
        for (int i = 1; i <= numbb - 3; ++i) {
            int c0 = slot(i - 1, 1), c1 = slot(i, 1), c2 = slot(i + 1, 1), c3 = slot(i + 2, 1);
            if (c0 < 0 || c1 < 0 || c2 < 0 || c3 < 0) continue;
            double d01 = dist(c0, c1), d12 = dist(c1, c2), d23 = dist(c2, c3);
            if (d01 < 1.0 || d01 > 8.0 || d12 < 1.0 || d12 > 8.0 || d23 < 1.0 || d23 > 8.0)
                continue;
            dihinfo& d = dihstore[static_cast<size_t>(i)];
            d.phi = torsion(c0, c1, c2, c3);
            d.leng[0] = d23;
            d.angl[0] = angle(c1, c2, c3);
        }
        return;
    }
    // Any other type leaves every entry at its sentinel.
    if (type != 3) {
        std::printf("should be 1 or 3 other than %d\n", type);
        return;
    }

    // A bond counts within [0.5, 4.2] angstroms.
    auto bonded = [&](int p, int q) {
        double d = dist(p, q);
        return d >= 0.5 && d <= 4.2;
    };
    for (int i = 0; i < numbb; ++i) {
        dihinfo& d = dihstore[static_cast<size_t>(i)];
        int n = slot(i, 0), ca = slot(i, 1), c = slot(i, 2);
        // Neighbours are positions in bb, not residue numbers, so the bond checks are what stop
        // angles across gaps. After a type 1 extraction only the CA slot is set, and type 3
        // measures nothing.
        if (i >= 1) {
            int cp = slot(i - 1, 2);
            if (cp >= 0 && n >= 0 && ca >= 0 && c >= 0 && bonded(cp, n) && bonded(n, ca) &&
                bonded(ca, c)) {
                d.phi = torsion(cp, n, ca, c);
                // With phi go the CA-C length and the N-CA-C angle of this residue.
                d.leng[2] = dist(ca, c);
                d.angl[2] = angle(n, ca, c);
            }
        }
        // psi and omega need the next residue's atoms, so the last residue keeps -360 for both.
        if (i <= numbb - 2) {
            int n1 = slot(i + 1, 0), ca1 = slot(i + 1, 1);
            if (n >= 0 && ca >= 0 && c >= 0 && n1 >= 0 && bonded(n, ca) && bonded(ca, c) &&
                bonded(c, n1)) {
                d.psi = torsion(n, ca, c, n1);
                // psi carries the C-N(i+1) length and the CA-C-N angle; omega carries
                // N(i+1)-CA(i+1) and C-N-CA.
                d.leng[0] = dist(c, n1);
                d.angl[0] = angle(ca, c, n1);
            }
            if (ca >= 0 && c >= 0 && n1 >= 0 && ca1 >= 0 && bonded(ca, c) && bonded(c, n1) &&
                bonded(n1, ca1)) {
                d.omega = torsion(ca, c, n1, ca1);
                d.leng[1] = dist(n1, ca1);
                d.angl[1] = angle(c, n1, ca1);
            }
        }
    }
}

namespace {

// Modified amino acids that files commonly write as HETATM residues; a
// HETATM residue with N, CA and C is taken as an amino acid too.
const char* const kModifiedAminoAcids[] = {
    "MSE", "SEP", "TPO", "PTR", "HYP", "MLY", "M3L", "KCX", "LLP", "CSO", "CSD", "CSS",
    "CME", "OCS", "CGU", "PCA", "ABA", "AIB", "NLE", "MLE", "MVA", "SAR", "DAL", "TYS",
    "ALY", "CAS", "CXM", "FME", "HIC", "MEN", "SMC", "TRQ", "UNK", "PYL"};

bool aminoacidname(const char* resname, int aaind)
{
    // Standard residues, XLE, ASX, GLX and SEC by their index.
    if (aaind >= 0 && aaind <= 22) return true;
    if (aaind == 25) return true;
    // Names are compared on their first three characters against the list above.
    for (const char* name : kModifiedAminoAcids)
        if (std::strncmp(resname, name, 3) == 0) return true;
    return false;
}

}  // namespace

// Compacts bbstore in place, keeping order. Each residue's atom range is read from the current
// atom table, so this runs after extractbb on the same load.
int ParsePDB::dropheteros()
{
    if (numbb <= 0 || bb == nullptr) return 0;
    size_t kept = 0;
    for (size_t r = 0; r < bbstore.size(); ++r) {
        const boneinfo& res = bbstore[r];
        const atom& first = atoms[res.start];
        // N, CA and C among its atoms, whatever the extraction type kept.
        bool n = false, ca = false, c = false;
        // The scan covers every atom of the residue rather than its slots, so a type 1 table,
        // which fills only the CA slot, is judged by the same rule.
        for (int k = res.start; k <= res.end; ++k) {
            n = n || atoms[k].atype == 2;
            ca = ca || atoms[k].atype == 0;
            c = c || atoms[k].atype == 1;
        }
        bool polymer = n && ca && c;
        // rectype 2 marks a HETATM residue; ATOM residues are always kept.
        bool drop = first.rectype == 2 && !polymer && !aminoacidname(first.resname, first.aaind);
        if (!drop) bbstore[kept++] = res;
    }
    const int dropped = numbb - static_cast<int>(kept);
    // When nothing is dropped, every table, dih included, is left as it was.
    if (dropped == 0) return 0;
    bbstore.resize(kept);
    numbb = static_cast<int>(kept);
    // Recounted from the slots, so after a type 1 extraction this is 0.
    numfullbb = 0;
    for (const boneinfo& r : bbstore)
        if (r.indbb[0] >= 0 && r.indbb[1] >= 0 && r.indbb[2] >= 0 && r.indbb[3] >= 0) ++numfullbb;
    // The angle table described the old residue list.
    dihstore.clear();
    dih = nullptr;
    maxresno = 0;
    for (const boneinfo& r : bbstore)
        if (r.resno > maxresno) maxresno = r.resno;
    resnostore.assign(static_cast<size_t>(maxresno) + 1001, -1);
    for (int r = 0; r < numbb; ++r) {
        int no = bbstore[static_cast<size_t>(r)].resno;
        // Numbers below -1000 are skipped here without a message.
        if (no >= -1000) resnostore[static_cast<size_t>(no + 1000)] = r;
    }
    bb = bbstore.empty() ? nullptr : bbstore.data();
    resnoind = resnostore.data();
    return dropped;
}
