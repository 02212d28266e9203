#include "pipelines/runinput.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/failnote.h"
#include "core/fileio.h"
#include "core/outfiles.h"
#include "structure/ParsePDB.h"
#include "structure/structrecords.h"

namespace {

// Closest distance that separates two real CA atoms of a model (angstroms);
// a model whose CAs all lie this close together has collapsed.
constexpr double kCollapsed = 0.1;

bool collapsed(const ParsePDB& pdb)
{
    if (pdb.numbb < 2) return false;
    const float* first = pdb.atoms[pdb.bb[0].indbb[1]].xyz;
    for (int i = 1; i < pdb.numbb; i++) {
        const float* p = pdb.atoms[pdb.bb[i].indbb[1]].xyz;
        double dx = p[0] - first[0], dy = p[1] - first[1], dz = p[2] - first[2];
        if (dx * dx + dy * dy + dz * dz > kCollapsed * kCollapsed) return false;
    }
    return true;
}

// Residues of the run chain (first chain segment of the first model) that
// have no CA atom and so cannot be placed: runs of atoms with one residue
// number and insertion code, counted when they are amino acids by record or
// name (nucleotides, waters and ligands are not counted).
int residueswithoutca(const ParsePDB& pdb)
{
    if (!pdb.models || pdb.numatom == 0) return 0;
    const chainseg& seg = pdb.models[0].seg[0];
    if (seg.start < 0 || seg.end < seg.start) return 0;
    int count = 0;
    for (int k = seg.start; k <= seg.end;) {
        const atom& first = pdb.atoms[k];
        bool ca = false;
        int e = k;
        for (; e <= seg.end && pdb.atoms[e].resno == first.resno &&
               pdb.atoms[e].icode == first.icode;
             e++)
            ca = ca || pdb.atoms[e].atype == 0;
        const bool amino = first.aaind >= 0 && (first.rectype == 1 || first.aaind <= 19);
        if (!ca && amino) count++;
        k = e;
    }
    return count;
}

// Whether the extracted chain holds an amino acid: a chain of nucleotides
// (their P atoms in the CA slot) is no protein.
bool anyaminoacid(const ParsePDB& pdb)
{
    for (int r = 0; r < pdb.numbb; r++)
        if (pdb.bb[r].aaa != '0') return true;
    return false;
}

// The first residue of the run chain in which one atom name comes twice,
// other than as alternate locations of one atom (two different non-blank
// location marks): residues whose numbers repeat (a chain numbered 1
// throughout) were read as one. Returns its index, -1 when there is none;
// *name receives the atom name.
int repeatedatoms(const ParsePDB& pdb, std::string* name)
{
    struct entry {
        std::string name;
        char altloc;
    };
    std::vector<entry> atoms;
    for (int r = 0; r < pdb.numbb; r++) {
        atoms.clear();
        for (int k = pdb.bb[r].start; k <= pdb.bb[r].end; k++)
            atoms.push_back({std::string(pdb.atoms[k].name, pdb.atoms[k].nlen), pdb.atoms[k].altloc});
        std::sort(atoms.begin(), atoms.end(), [](const entry& a, const entry& b) {
            return a.name != b.name ? a.name < b.name : a.altloc < b.altloc;
        });
        for (size_t k = 1; k < atoms.size(); k++) {
            const entry &a = atoms[k - 1], &b = atoms[k];
            if (a.name != b.name) continue;
            // Sorted by mark within a name: a blank mark sorts first, and a
            // mark that repeats lies next to itself.
            if (a.altloc == ' ' || a.altloc == b.altloc) {
                *name = a.name;
                return r;
            }
        }
    }
    return -1;
}

// The first field of an atom of the run chain (the extracted residues) that
// holds no number; null when there is none. Atoms the run leaves out are not
// judged.
const badfield* firstbadfield(const ParsePDB& pdb)
{
    int r = 0;
    for (const badfield& b : pdb.badfields) {
        while (r < pdb.numbb && pdb.bb[r].end < b.atom) r++;
        if (r == pdb.numbb) break;
        if (b.atom >= pdb.bb[r].start) return &b;
    }
    return nullptr;
}

// "line 13, atom CA of ARG 12: the x coordinate (columns 31-38) holds no
// number: "x.xxx"" (the residue number left out when it is the bad field;
// "... is blank" for a blank field).
std::string describebadfield(const ParsePDB& pdb, const badfield& b)
{
    static const char* const names[4] = {"the residue number (columns 23-26)",
                                         "the x coordinate (columns 31-38)",
                                         "the y coordinate (columns 39-46)",
                                         "the z coordinate (columns 47-54)"};
    const atom& a = pdb.atoms[b.atom];
    std::string where = "line " + std::to_string(b.line) + ", atom " + std::string(a.name, a.nlen) +
                        " of " + std::string(a.resname, 3);
    if (b.field != 0) {
        where += " " + std::to_string(a.resno);
        if (a.icode != ' ') where += a.icode;
    }
    std::string text = b.text;
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) return where + ": " + names[b.field] + " is blank";
    return where + ": " + names[b.field] + " holds no number: \"" + text + "\"";
}

// The first residue identifier (number and insertion code) that two residues
// of the run chain share; -1 when every one is unique. *other receives the
// index of the earlier residue.
int repeatedidentifier(const ParsePDB& pdb, int* other)
{
    std::map<std::pair<int, char>, int> seen;
    for (int r = 0; r < pdb.numbb; r++) {
        auto got = seen.emplace(std::make_pair(pdb.bb[r].resno, pdb.bb[r].icode), r);
        if (!got.second) {
            *other = got.first->second;
            return r;
        }
    }
    return -1;
}

// Residues a run leaves out: those of every chain segment and model but the
// first one's first, by why they are left out.
struct leftout {
    long afterter = 0;  // later segments of the first chain (a TER record inside it)
    long chains = 0;    // segments of further chains of the first model
    long models = 0;    // every residue of further models
    long total() const { return afterter + chains + models; }
};

leftout leftoutresidues(ParsePDB& pdb)
{
    leftout count;
    const char firstchain = pdb.models[0].seg[0].chid;
    for (int m = 0; m <= pdb.curmodel; m++)
        for (int s = 0; s <= pdb.models[m].lastseg; s++) {
            if (m == 0 && s == 0) continue;
            if (pdb.models[m].seg[s].start < 0) continue;
            pdb.extractbb(m, s, 3);
            pdb.dropheteros();
            if (m > 0)
                count.models += pdb.numbb;
            else if (pdb.models[m].seg[s].chid == firstchain)
                count.afterter += pdb.numbb;
            else
                count.chains += pdb.numbb;
        }
    return count;
}

// "17 residues left out (after a TER record inside the chain)", with each
// reason and its count.
std::string describeleftout(const leftout& c)
{
    std::vector<std::string> parts;
    const bool several = (c.afterter > 0) + (c.chains > 0) + (c.models > 0) > 1;
    auto add = [&](long n, const char* why) {
        if (n > 0) parts.push_back(several ? std::to_string(n) + " " + why : why);
    };
    add(c.afterter, "after a TER record inside the chain");
    add(c.chains, "of further chains");
    add(c.models, "of further models");
    std::string text = std::to_string(c.total()) + (c.total() == 1 ? " residue" : " residues") +
                       " left out (";
    for (size_t k = 0; k < parts.size(); k++) text += (k ? ", " : "") + parts[k];
    return text + ")";
}

}  // namespace

std::string residueid(const boneinfo& res)
{
    std::string id = std::to_string(res.resno);
    if (res.icode != ' ' && res.icode != '\0') id += res.icode;
    return id;
}

std::string readfailure(const std::string& path)
{
    return lastfailnote().empty() ? path : lastfailnote();
}

void extractrunchain(ParsePDB& pdb, int type)
{
    pdb.extractbb(0, 0, type);
    pdb.dropheteros();
}

modelread readrunmodel(ParsePDB& pdb, const std::string& path, const char* role)
{
    // A device, pipe or directory is no model file (a link to /dev/zero
    // would be read for ever).
    if (notregular(path)) {
        std::fprintf(stderr, "%s %s is not a regular file\n", role, path.c_str());
        return modelread::refused;
    }
    clearfailnote();
    if (!pdb.loadpdb(path.c_str())) {
        if (pdb.badxyzline > 0) {
            std::fprintf(stderr, "cannot read the %s: %s\n", role, lastfailnote().c_str());
            return modelread::refused;
        }
        return modelread::unreadable;
    }
    const leftout left = leftoutresidues(pdb);
    const int noca = residueswithoutca(pdb);
    extractrunchain(pdb, 3);
    if (!anyaminoacid(pdb)) {
        if (left.total() > 0)
            std::fprintf(stderr,
                         "the first chain of the %s %s has no residue with a CA atom; the %ld "
                         "residues after it are not read\n",
                         role, path.c_str(), left.total());
        else
            std::fprintf(stderr, "no residue with a CA atom in the %s %s\n", role, path.c_str());
        return modelread::refused;
    }
    if (const badfield* bad = firstbadfield(pdb)) {
        std::fprintf(stderr, "%s %s %s\n", role, path.c_str(), describebadfield(pdb, *bad).c_str());
        return modelread::refused;
    }
    std::string atomname;
    const int repeated = repeatedatoms(pdb, &atomname);
    if (repeated >= 0) {
        std::fprintf(stderr, "%s %s: residue %s holds the atom %s twice (repeated residue numbers?)\n",
                     role, path.c_str(), residueid(pdb.bb[repeated]).c_str(), atomname.c_str());
        return modelread::refused;
    }
    int first = -1;
    const int again = repeatedidentifier(pdb, &first);
    if (again >= 0) {
        std::fprintf(stderr,
                     "%s %s: residue %s occurs twice in the chain (its residues %d and %d); "
                     "residue numbers must not repeat\n",
                     role, path.c_str(), residueid(pdb.bb[again]).c_str(), first + 1, again + 1);
        return modelread::refused;
    }
    if (collapsed(pdb)) {
        std::fprintf(stderr, "all CA atoms of the %s %s lie within %.1f A of each other\n", role,
                     path.c_str(), kCollapsed);
        return modelread::refused;
    }
    if (left.total() > 0)
        std::fprintf(stderr, "%s %s: %s\n", role, path.c_str(), describeleftout(left).c_str());
    if (noca > 0)
        std::fprintf(stderr, "%s %s: residues without a CA atom left out: %d\n", role,
                     path.c_str(), noca);
    return modelread::ok;
}

bool checkpairing(int numcont, int numpaired, int L, const std::string& refpath,
                  const std::string& inipath)
{
    // Residues i and j restrain when j > i + 1: a chain of 3 has a pair.
    if (numcont > 0 || L < 3) return true;
    if (numpaired == 0)
        std::fprintf(stderr,
                     "no residue of the reference model %s pairs with one of the starting model %s "
                     "(residues pair by residue number and insertion code); nothing run\n",
                     refpath.c_str(), inipath.c_str());
    else
        std::fprintf(stderr,
                     "only %d residue%s of the reference model %s pair%s with the starting model %s "
                     "(residues pair by residue number and insertion code): no two of them lie more "
                     "than one residue apart to restrain; nothing run\n",
                     numpaired, numpaired == 1 ? "" : "s", refpath.c_str(), numpaired == 1 ? "s" : "",
                     inipath.c_str());
    return false;
}

bool checkoutputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    for (const std::string& out : outputs)
        for (const std::string& in : inputs)
            if (samefile(out, in)) {
                std::fprintf(stderr, "output %s would replace the input %s; nothing done\n",
                             out.c_str(), in.c_str());
                return false;
            }
    for (const std::string& out : outputs) {
        std::string why;
        if (!canreplace(out, &why)) {
            std::fprintf(stderr, "cannot write the output %s (%s); nothing done\n", out.c_str(),
                         why.c_str());
            return false;
        }
    }
    return true;
}

bool readstart(ParsePDB& pdb, const std::string& inipath)
{
    modelread got = readrunmodel(pdb, inipath, "starting model");
    if (got == modelread::unreadable)
        std::fprintf(stderr, "cannot read the starting model: %s\n", readfailure(inipath).c_str());
    return got == modelread::ok;
}

bool readreference(ParsePDB& ref, const std::string& refpath, const std::string& inipath)
{
    modelread got = readrunmodel(ref, refpath, "reference model");
    if (got == modelread::refused) return false;
    if (got == modelread::unreadable) {
        std::fprintf(stderr,
                     "reference model %s cannot be read; restraining to the starting model %s (%s)\n",
                     refpath.c_str(), inipath.c_str(), lastfailnote().c_str());
        ref.loadpdb(inipath.c_str());
        extractrunchain(ref, 3);
    }
    return true;
}

void reportrebuild(const boneinfo* res, int n, const std::string& path)
{
    for (int i = 0; i < n; i++) {
        const bool non = res[i].indbb[0] < 0, noc = res[i].indbb[2] < 0;
        if (!non && !noc) continue;
        std::fprintf(stderr,
                     "residue %d of %s lacks its %s: the main chain is rebuilt from the CA trace\n",
                     res[i].resno, path.c_str(), non && noc ? "N and C" : non ? "N" : "C");
        return;
    }
}
