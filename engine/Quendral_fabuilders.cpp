// Full-atom side-chain and hydrogen builders: heavy atoms beyond CB from the
// chi torsions, rotor and fixed hydrogens, the terminal OXT, the carbonyl O
// and amide H window, default rotor values, and the measurement of chi
// torsions from coordinates.
//
// Every placement is one BasicFunc::tor2pos22 call: from placed atoms A, B, C
// it puts D at |C-D| = length, angle B-C-D = angle (radians) and dihedral
// A-B-C-D = torsion. The recipes name atoms; the names are turned into
// positions of residueatoms::atompos once, from aminoheavy and aminohydrogen.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CommonPara.h"
#include "core/warnlimit.h"
#include "engine/Quendral.h"

namespace {

// Double-precision pi, used by torad so that degrees are turned into radians in double before they
// are rounded to float.
constexpr double pi = 3.141592653589793;
// 120 and 240 degrees in radians: the fixed dihedrals that FOLLOW rows set between the first
// hydrogen of a group and the other two.
constexpr float rad120 = 2.0943952f;
constexpr float rad240 = 4.1887903f;

// One placement. With dof >= 0 the torsion is (dof[dof] + tor) degrees,
// otherwise tor is the torsion in radians. Rotor rows carry their rotor index
// in `rotor` (-1 for the other rows).
struct recipe {
    // Three-letter residue name, matched by typebyname against aad3 to pick the per-type list that
    // receives the row.
    const char* res;
    // d is the atom placed; a, b and c are the reference atoms of the dihedral a-b-c-d, and each
    // must already hold a position when the row runs.
    const char* d;
    const char* a;
    const char* b;
    const char* c;
    // |C-D| in angstroms; ang below is the angle B-C-D in radians, passed to tor2pos22 as is.
    float len;
    float ang;
    // Index into residueatoms::dof; with it, tor is a degree offset added to that dof value. With
    // -1, tor is used directly in radians.
    int dof;
    float tor;
    const char* label;   // heavy rows: text of the failure line; hydrogens use the atom name
    // Rotor index that addhdinitd(r, k) matches; both the ROTOR row and its FOLLOW rows carry the
    // same k, so a single call rebuilds the whole group.
    int rotor;
};

// Hydrogens turned by a rotor: the first at the rotor torsion from the three
// heavy atoms before it, the other two of a methyl or NH3 group at 120 and
// 240 degrees from the first.
#define ROTOR(res, k, d, a, b, c, len, ang) {res, d, a, b, c, len, ang, k, 0, nullptr, k}
// A FOLLOW row has dof -1, so its torsion is a constant, but its first reference atom is the
// group's first hydrogen. It therefore turns with the rotor only because that hydrogen is placed
// first.
#define FOLLOW(res, k, d, a, b, c, len, ang, tor) {res, d, a, b, c, len, ang, -1, tor, nullptr, k}
// Row order is placement order. Each ROTOR row must stay ahead of the FOLLOW rows that read its
// hydrogen, because add and addhdinitd both keep this order.
const recipe rotorrows[] = {
    ROTOR("ALA", 0, "HB1", "N", "CA", "CB", 1.083f, 1.9129506f),
    FOLLOW("ALA", 0, "HB2", "HB1", "CA", "CB", 1.083f, 1.9129682f, rad120),
    FOLLOW("ALA", 0, "HB3", "HB1", "CA", "CB", 1.083f, 1.9124097f, rad240),
    ROTOR("CYS", 1, "HG", "CA", "CB", "SG", 0.96f, 1.8848159f),
    ROTOR("SER", 1, "HG", "CA", "CB", "OG", 0.965f, 1.895096f),
    ROTOR("THR", 1, "HG1", "CA", "CB", "OG1", 0.965f, 1.8942581f),
    ROTOR("THR", 2, "HG21", "CA", "CB", "CG2", 1.083f, 1.9140676f),
    FOLLOW("THR", 2, "HG22", "HG21", "CB", "CG2", 1.083f, 1.9136488f, rad120),
    FOLLOW("THR", 2, "HG23", "HG21", "CB", "CG2", 1.083f, 1.9134568f, rad240),
    ROTOR("VAL", 1, "HG11", "CA", "CB", "CG1", 1.083f, 1.9135091f),
    FOLLOW("VAL", 1, "HG12", "HG11", "CB", "CG1", 1.083f, 1.9131427f, rad120),
    FOLLOW("VAL", 1, "HG13", "HG11", "CB", "CG1", 1.083f, 1.9127936f, rad240),
    ROTOR("VAL", 2, "HG21", "CA", "CB", "CG2", 1.083f, 1.9136313f),
    FOLLOW("VAL", 2, "HG22", "HG21", "CB", "CG2", 1.083f, 1.9125667f, rad120),
    FOLLOW("VAL", 2, "HG23", "HG21", "CB", "CG2", 1.083f, 1.9131078f, rad240),
    ROTOR("ILE", 2, "HG21", "CA", "CB", "CG2", 1.082f, 1.9142946f),
    FOLLOW("ILE", 2, "HG22", "HG21", "CB", "CG2", 1.083f, 1.913928f, rad120),
    FOLLOW("ILE", 2, "HG23", "HG21", "CB", "CG2", 1.082f, 1.9138931f, rad240),
    ROTOR("ILE", 3, "HD11", "CB", "CG1", "CD1", 1.083f, 1.9138931f),
    FOLLOW("ILE", 3, "HD12", "HD11", "CG1", "CD1", 1.082f, 1.9131601f, rad120),
    FOLLOW("ILE", 3, "HD13", "HD11", "CG1", "CD1", 1.082f, 1.9124445f, rad240),
    ROTOR("LEU", 2, "HD11", "CB", "CG", "CD1", 1.082f, 1.9130728f),
    FOLLOW("LEU", 2, "HD12", "HD11", "CG", "CD1", 1.082f, 1.9127412f, rad120),
    FOLLOW("LEU", 2, "HD13", "HD11", "CG", "CD1", 1.082f, 1.9124445f, rad240),
    ROTOR("LEU", 3, "HD21", "CB", "CG", "CD2", 1.082f, 1.9134219f),
    FOLLOW("LEU", 3, "HD22", "HD21", "CG", "CD2", 1.082f, 1.9127238f, rad120),
    FOLLOW("LEU", 3, "HD23", "HD21", "CG", "CD2", 1.082f, 1.9130031f, rad240),
    ROTOR("MET", 3, "HE1", "CG", "SD", "CE", 1.083f, 1.9116242f),
    FOLLOW("MET", 3, "HE2", "HE1", "SD", "CE", 1.082f, 1.9116242f, rad120),
    FOLLOW("MET", 3, "HE3", "HE1", "SD", "CE", 1.083f, 1.9112228f, rad240),
    ROTOR("LYS", 4, "HZ1", "CD", "CE", "NZ", 1.035f, 1.9176805f),
    FOLLOW("LYS", 4, "HZ2", "HZ1", "CE", "NZ", 1.035f, 1.9169301f, rad120),
    FOLLOW("LYS", 4, "HZ3", "HZ1", "CE", "NZ", 1.035f, 1.9170347f, rad240),
    ROTOR("TYR", 2, "HH", "CE2", "CZ", "OH", 0.965f, 1.9039797f),
};
#undef ROTOR
#undef FOLLOW

// Hydrogens that no rotor turns (torsions in radians): methylene and methine
// hydrogens at about 120 and 240 degrees, ring, amide and guanidinium
// hydrogens in the plane of their group.
#define FIX(res, d, a, b, c, len, ang, tor) {res, d, a, b, c, len, ang, -1, tor, nullptr, -1}
// Every reference atom in these rows is a heavy atom, so addhvinit must have built the side chain
// before addhdinits runs. The torsions are constant radians and do not track any dof.
const recipe fixedrows[] = {
    FIX("CYS", "HB2", "SG", "CA", "CB", 1.082f, 1.9073308f, 2.1019523f),
    FIX("CYS", "HB3", "SG", "CA", "CB", 1.082f, 1.9075402f, 4.180779f),
    FIX("PRO", "HB2", "CG", "CA", "CB", 1.083f, 1.9261105f, 2.0894208f),
    FIX("PRO", "HB3", "CG", "CA", "CB", 1.082f, 1.9212934f, 4.204219f),
    FIX("PRO", "HG2", "CD", "CB", "CG", 1.083f, 1.9199145f, 2.083033f),
    FIX("PRO", "HG3", "CD", "CB", "CG", 1.082f, 1.9231085f, 4.1988783f),
    FIX("PRO", "HD2", "N", "CG", "CD", 1.082f, 1.9285889f, 2.083033f),
    FIX("PRO", "HD3", "N", "CG", "CD", 1.081f, 1.9292346f, 4.1988783f),
    FIX("ASP", "HB2", "CG", "CA", "CB", 1.083f, 1.907226f, 2.0986362f),
    FIX("ASP", "HB3", "CG", "CA", "CB", 1.083f, 1.907453f, 4.185125f),
    FIX("GLU", "HB2", "CG", "CA", "CB", 1.083f, 1.9059345f, 2.1050067f),
    FIX("GLU", "HB3", "CG", "CA", "CB", 1.082f, 1.9058123f, 4.1795225f),
    FIX("GLU", "HG2", "CD", "CB", "CG", 1.083f, 1.9073482f, 2.1012716f),
    FIX("GLU", "HG3", "CD", "CB", "CG", 1.082f, 1.907575f, 4.1824374f),
    FIX("ASN", "HB2", "CG", "CA", "CB", 1.083f, 1.9082906f, 2.1024585f),
    FIX("ASN", "HB3", "CG", "CA", "CB", 1.083f, 1.9083081f, 4.1814423f),
    FIX("ASN", "HD21", "OD1", "CG", "ND2", 0.987f, 2.0844991f, 3.1407897f),
    FIX("ASN", "HD22", "OD1", "CG", "ND2", 0.987f, 2.0799263f, 0.0f),
    FIX("GLN", "HB2", "CG", "CA", "CB", 1.083f, 1.9052712f, 2.1041863f),
    FIX("GLN", "HB3", "CG", "CA", "CB", 1.082f, 1.9062486f, 4.1798368f),
    FIX("GLN", "HG2", "CD", "CB", "CG", 1.083f, 1.9069118f, 2.1014638f),
    FIX("GLN", "HG3", "CD", "CB", "CG", 1.082f, 1.9066151f, 4.1828737f),
    FIX("GLN", "HE21", "OE1", "CD", "NE2", 0.986f, 2.08422f, 3.141575f),
    FIX("GLN", "HE22", "OE1", "CD", "NE2", 0.986f, 2.0796645f, 0.0f),
    FIX("PHE", "HB2", "CG", "CA", "CB", 1.082f, 1.9052188f, 2.1046228f),
    FIX("PHE", "HB3", "CG", "CA", "CB", 1.082f, 1.9056727f, 4.1777425f),
    FIX("PHE", "HD1", "CG", "CE1", "CD1", 1.084f, 2.0903983f, 3.1411388f),
    FIX("PHE", "HD2", "CE2", "CG", "CD2", 1.084f, 2.0890894f, 3.1421163f),
    FIX("PHE", "HE1", "CD1", "CZ", "CE1", 1.084f, 2.091969f, 3.1409993f),
    FIX("PHE", "HE2", "CZ", "CD2", "CE2", 1.084f, 2.093697f, 3.1416974f),
    FIX("PHE", "HZ", "CE1", "CE2", "CZ", 1.08f, 2.0949187f, 3.1414878f),
    FIX("HIS", "HB2", "CG", "CA", "CB", 1.083f, 1.9037353f, 2.105321f),
    FIX("HIS", "HB3", "CG", "CA", "CB", 1.084f, 1.9025486f, 4.1794176f),
    FIX("HIS", "HD1", "CG", "CE1", "ND1", 0.986f, 2.1838431f, 3.141575f),
    FIX("HIS", "HD2", "NE2", "CG", "CD2", 1.082f, 2.2048047f, 3.1409993f),
    FIX("HIS", "HE1", "ND1", "NE2", "CE1", 1.08f, 2.1919415f, 3.1398473f),
    FIX("HIS", "HE2", "CE1", "CD2", "NE2", 0.987f, 2.1950307f, 3.134524f),
    FIX("TRP", "HB2", "CG", "CA", "CB", 1.082f, 1.9065802f, 2.1046576f),
    FIX("TRP", "HB3", "CG", "CA", "CB", 1.083f, 1.9061788f, 4.1788416f),
    FIX("TRP", "HD1", "NE1", "CG", "CD1", 1.081f, 2.1831625f, 3.1407025f),
    FIX("TRP", "HE1", "CE2", "CD1", "NE1", 0.995f, 2.1847856f, 3.1398823f),
    FIX("TRP", "HE3", "CD2", "CZ3", "CE3", 1.08f, 2.0964546f, 3.141296f),
    FIX("TRP", "HZ2", "CH2", "CE2", "CZ2", 1.081f, 2.110871f, 3.1417847f),
    FIX("TRP", "HZ3", "CE3", "CH2", "CZ3", 1.081f, 2.0842721f, 3.1417673f),
    FIX("TRP", "HH2", "CZ3", "CZ2", "CH2", 1.08f, 2.095128f, 3.1412785f),
    FIX("ARG", "HB2", "CG", "CA", "CB", 1.082f, 1.9047651f, 2.1045356f),
    FIX("ARG", "HB3", "CG", "CA", "CB", 1.082f, 1.9053934f, 4.179243f),
    FIX("ARG", "HG2", "CD", "CB", "CG", 1.083f, 1.9066325f, 2.1009924f),
    FIX("ARG", "HG3", "CD", "CB", "CG", 1.082f, 1.9070165f, 4.1823673f),
    FIX("ARG", "HD2", "NE", "CG", "CD", 1.083f, 1.9099138f, 2.0961404f),
    FIX("ARG", "HD3", "NE", "CG", "CD", 1.083f, 1.9101931f, 4.1852994f),
    FIX("ARG", "HE", "CZ", "CD", "NE", 0.986f, 2.0699954f, 3.140336f),
    FIX("ARG", "HH11", "NH2", "CZ", "NH1", 1.002f, 2.0954075f, 3.1411738f),
    FIX("ARG", "HH12", "NH2", "CZ", "NH1", 1.002f, 2.0948663f, 0.0f),
    FIX("ARG", "HH21", "NH1", "CZ", "NH2", 1.002f, 2.0937319f, 3.1429715f),
    FIX("ARG", "HH22", "NH1", "CZ", "NH2", 1.002f, 2.0955296f, 0.0f),
    FIX("SER", "HB2", "OG", "CA", "CB", 1.081f, 1.9125842f, 2.095128f),
    FIX("SER", "HB3", "OG", "CA", "CB", 1.084f, 1.9100186f, 4.1817913f),
    FIX("LYS", "HB2", "CG", "CA", "CB", 1.083f, 1.904608f, 2.1045704f),
    FIX("LYS", "HB3", "CG", "CA", "CB", 1.082f, 1.9047127f, 4.179226f),
    FIX("LYS", "HG2", "CD", "CB", "CG", 1.083f, 1.9070165f, 2.1012194f),
    FIX("LYS", "HG3", "CD", "CB", "CG", 1.083f, 1.9065977f, 4.1822977f),
    FIX("LYS", "HD2", "CE", "CG", "CD", 1.083f, 1.9065453f, 2.1011844f),
    FIX("LYS", "HD3", "CE", "CG", "CD", 1.083f, 1.9067198f, 4.1824374f),
    FIX("LYS", "HE2", "NZ", "CD", "CE", 1.083f, 1.9100186f, 2.09717f),
    FIX("LYS", "HE3", "NZ", "CD", "CE", 1.083f, 1.9101408f, 4.1867833f),
    FIX("TYR", "HB2", "CG", "CA", "CB", 1.082f, 1.9047825f, 2.1053908f),
    FIX("TYR", "HB3", "CG", "CA", "CB", 1.082f, 1.9052014f, 4.1780562f),
    FIX("TYR", "HD1", "CG", "CE1", "CD1", 1.08f, 2.0905204f, 3.1410515f),
    FIX("TYR", "HD2", "CE2", "CG", "CD2", 1.081f, 2.0899794f, 3.1411388f),
    FIX("TYR", "HE1", "CD1", "CZ", "CE1", 1.08f, 2.0980604f, 3.1407025f),
    FIX("TYR", "HE2", "CZ", "CD2", "CE2", 1.08f, 2.09354f, 3.141453f),
    FIX("MET", "HB2", "CG", "CA", "CB", 1.082f, 1.9062661f, 2.10471f),
    FIX("MET", "HB3", "CG", "CA", "CB", 1.082f, 1.9059519f, 4.1808143f),
    FIX("MET", "HG2", "SD", "CB", "CG", 1.082f, 1.9056203f, 2.1029124f),
    FIX("MET", "HG3", "SD", "CB", "CG", 1.082f, 1.905376f, 4.17947f),
    FIX("THR", "HB", "CG2", "CA", "CB", 1.083f, 1.9090586f, 4.172227f),
    FIX("VAL", "HB", "CG1", "CA", "CB", 1.083f, 1.8982027f, 4.2029448f),
    FIX("LEU", "HB2", "CG", "CA", "CB", 1.082f, 1.8989007f, 2.1105394f),
    FIX("LEU", "HB3", "CG", "CA", "CB", 1.082f, 1.8995465f, 4.1736407f),
    FIX("LEU", "HG", "CD1", "CB", "CG", 1.082f, 1.9047127f, 4.2025957f),
    FIX("ILE", "HB", "CG1", "CA", "CB", 1.083f, 1.8961606f, 2.0831378f),
    FIX("ILE", "HG12", "CD1", "CB", "CG1", 1.082f, 1.908186f, 2.1029298f),
    FIX("ILE", "HG13", "CD1", "CB", "CG1", 1.082f, 1.9077495f, 4.1831527f),
};
#undef FIX

// A recipe row with its atoms resolved into atompos positions.
struct step {
    // Positions in residueatoms::atompos: heavy slot j is j and hydrogen slot j is ihydro + j. The
    // value is -1 when the residue type has no atom of that name.
    int d, a, b, c;
    float len, ang;
    int dof;
    float tor;
    int rotor;
    // Holds at most seven characters plus the terminator, so a longer label is cut short in the
    // warning text.
    char label[8];
};

// Position in residueatoms::atompos of atom `name` in residue type aa:
// heavy slot j -> j, hydrogen slot j -> ihydro + j; -1 when the type lacks it.
int atompos(int aa, const char* name)
{
    // Heavy names are searched before hydrogen names. aminoheavy[aa][0] is the count, and the
    // following entries index the names in sTab4.
    for (int j = 0; j < aminoheavy[aa][0]; j++)
        if (std::strcmp(sTab4[aminoheavy[aa][1 + j]], name) == 0) return j;
    for (int j = 0; j < aminohydrogen[aa][0]; j++)
        if (std::strcmp(sTab4[aminohydrogen[aa][1 + j]], name) == 0) return residueatoms::ihydro + j;
    return -1;
}

// Linear search over the 20 names in aad3; a name not found gives -1.
int typebyname(const char* res)
{
    for (int aa = 0; aa < 20; aa++)
        if (std::strcmp(aad3[aa], res) == 0) return aa;
    return -1;
}

// The three recipe sets, per residue type, resolved on first use.
struct steptables {
    // Per-type lists in table order; each list is run front to back, so earlier rows may place
    // atoms that later rows read.
    std::vector<step> heavy[20], rotor[20], fixed[20];
    // Heavy slots of the four atoms of chi i+1 (from sgline), -1 when unset.
    int chi[20][5][4];
    steptables()
    {
        for (int aa = 0; aa < 20; aa++)
            for (int i = 0; i < 5; i++)
                for (int j = 0; j < 4; j++) {
                    int s = -1;
                    // The four atoms of chi i are consecutive sgline names starting at offset 2 +
                    // i, so neighbouring chis share three atoms. For example, chi 1 uses entries
                    // 2..5 and chi 2 uses entries 3..6.
                    if (i < numdof[aa][0]) s = atompos(aa, sTab4[sgline[aa][2 + i + j]]);
                    // A name that resolves to a hydrogen slot (at or above nheavy) is stored as
                    // -1, so calchvdof measures chis from heavy atoms only.
                    chi[aa][i][j] = s >= 0 && s < residueatoms::nheavy ? s : -1;
                }
        // Heavy atoms beyond CB: the shared placement table.
        for (const hvplacerow& h : hvplace) {
            // An hvplace row flagged chi becomes a dof row at its level, so its torsion is
            // dof[level] + tor degrees. Otherwise tor is taken in radians. The row's own label is
            // kept for warnings.
            recipe r = {h.res, h.atom, h.r1, h.r2, h.r3, h.len, h.ang, h.chi ? h.level : -1, h.tor,
                        h.label, -1};
            // Rows are converted one at a time, so the heavy lists keep hvplace's order within
            // each residue type.
            add(&r, 1, heavy);
        }
        add(rotorrows, sizeof rotorrows / sizeof rotorrows[0], rotor);
        add(fixedrows, sizeof fixedrows / sizeof fixedrows[0], fixed);
    }
    static void add(const recipe* rows, size_t count, std::vector<step>* out)
    {
        for (size_t i = 0; i < count; i++) {
            const recipe& r = rows[i];
            int aa = typebyname(r.res);
            step s;
            s.d = atompos(aa, r.d);
            s.a = atompos(aa, r.a);
            s.b = atompos(aa, r.b);
            s.c = atompos(aa, r.c);
            s.len = r.len;
            s.ang = r.ang;
            s.dof = r.dof;
            s.tor = r.tor;
            s.rotor = r.rotor;
            // Heavy rows print their own label, hydrogens their name in lower case.
            const char* src = r.label ? r.label : r.d;
            size_t k = 0;
            // Copies and lower-cases up to seven characters; for example, "HD21" becomes "hd21".
            for (; src[k] && k + 1 < sizeof s.label; k++)
                s.label[k] = (char)std::tolower((unsigned char)src[k]);
            s.label[k] = '\0';
            out[aa].push_back(s);
        }
    }
};

// The function-local static builds every table on the first call and reuses them afterwards. C++11
// makes that first construction run exactly once, even when several threads call at the same time.
const steptables& tables()
{
    static const steptables t;
    return t;
}

// Degrees to radians as the builders use them: d * pi / 180 in double,
// rounded to single precision.
float torad(double deg) { return (float)(deg * pi / 180.0); }

// Places atom d from atoms a, b and c. p[d] is written from tor2pos22's outputs whether or not it
// reports success, and the return value is that success flag.
bool placeat(BasicFunc& bf, float (*p)[3], int a, int b, int c, float tor, float len, float ang,
             int d)
{
    float x, y, z;
    bool ok = bf.tor2pos22(p[a][0], p[a][1], p[a][2], p[b][0], p[b][1], p[b][2], p[c][0], p[c][1],
                           p[c][2], tor, len, ang, &x, &y, &z);
    p[d][0] = x;
    p[d][1] = y;
    p[d][2] = z;
    return ok;
}

void runstep(BasicFunc& bf, residueatoms* r, const step& s, int aa)
{
    // For a dof row the torsion is the stored dof in degrees plus the row offset. For example, a
    // SER record with dof[1] = 180 gives the HG row torad(180 + 0) = 3.1415927f.
    float tor = s.dof >= 0 ? torad((double)r->dof[s.dof] + s.tor) : s.tor;
    // A failed placement only emits a warning with the row label and type index; the atom is still
    // overwritten and the following rows still run.
    if (!placeat(bf, r->atompos, s.a, s.b, s.c, tor, s.len, s.ang, s.d))
        limitedwarning("wrong to get %s %d\n", s.label, aa);
}

// Residue type of a record, -1 outside the tables.
int restype(const residueatoms* r)
{
    // An aaind outside 0..19 yields -1, which turns every builder below into a no-op for that
    // record.
    int aa = r->aaind;
    return aa >= 0 && aa < 20 ? aa : -1;
}

}  // namespace

// Runs the type's heavy recipe in order. The backbone atoms it references and the chi values in
// dof must be set first, because dof rows read them.
void Quendral::addhvinit(residueatoms* r)
{
    if (!r) return;
    int aa = restype(r);
    if (aa < 0) return;
    for (const step& s : tables().heavy[aa]) runstep(bf, r, s, aa);
}

// Rebuilds side chains for residues from..to inclusive and returns true whatever the individual
// placements report.
bool Quendral::tor2strsgful(residueatoms* r, int /*n*/, int from, int to)
{
    if (!r) return true;
    for (int i = from; i <= to; i++) addhvinit(&r[i]);
    return true;
}

// Places only the rows of rotor k: the rotor hydrogen at dof[k] and then any FOLLOW hydrogens
// measured from it.
void Quendral::addhdinitd(residueatoms* r, int k)
{
    if (!r) return;
    int aa = restype(r);
    if (aa < 0) return;
    for (const step& s : tables().rotor[aa])
        if (s.rotor == k) runstep(bf, r, s, aa);
}

// Rotor dof indices start right after the chi indices: k runs from numdof[aa][0] through
// numdof[aa][0] + numdof[aa][1] - 1. Rows with another rotor index are not placed by this
// overload.
void Quendral::addhdinitd(residueatoms* r)
{
    if (!r) return;
    int aa = restype(r);
    if (aa < 0) return;
    int m = numdof[aa][0];
    for (int k = m; k < m + numdof[aa][1]; k++) addhdinitd(r, k);
}

// Places all non-rotor hydrogens of the type, in table order, with constant torsions.
void Quendral::addhdinits(residueatoms* r)
{
    if (!r) return;
    int aa = restype(r);
    if (aa < 0) return;
    for (const step& s : tables().fixed[aa]) runstep(bf, r, s, aa);
}

// Places OXT of this record with a fixed dihedral through heavy slots 1, 3 and 2 and a fixed
// length and angle. The two-argument overload does the same for the chain's last residue.
void Quendral::tor2cterm(residueatoms* r)
{
    if (!r) return;
    float(*p)[3] = r->atompos;
    if (!placeat(bf, p, 1, 3, 2, 3.1340005f, 1.238f, 2.160002f, residueatoms::ioxt))
        limitedwarning("wrong to get OXT %d %d\n", r->aaind, 14);
}

// An empty chain is left untouched; the warning reports the last residue's index as well as its
// type.
void Quendral::tor2cterm(residueatoms* r, int n)
{
    if (!r || n < 1) return;
    float(*p)[3] = r[n - 1].atompos;
    if (!placeat(bf, p, 1, 3, 2, 3.1340005f, 1.238f, 2.160002f, residueatoms::ioxt))
        limitedwarning("wrong to get OXT %d %d %d\n", n - 1, r[n - 1].aaind, 14);
}

// Rebuilds backbone O and amide H from fixed geometry. pthv() slots 0 to 3 are read as N, CA, C
// and O, as in the bond terms.
bool Quendral::tor2strp(residueatoms* r, int n, int from, int to)
{
    // A window outside the chain would read residues that do not exist.
    if (!r || n < 1 || from < 0 || to > n - 1) {
        std::printf("tor2strp: residues %d..%d outside chain of %d\n", from, to, n);
        return false;
    }
    bool ok = true;
    float x, y, z;
    auto put = [&](const float* a, const float* b, const float* c, float tor, float len, float ang,
                   float* d) {
        bool placed = bf.tor2pos22(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], tor, len,
                                   ang, &x, &y, &z);
        d[0] = x;
        d[1] = y;
        d[2] = z;
        return placed;
    };
    // For n = 10, from = 3 and to = 5, the loop places O of residues 3 and 4 and H of residues 4
    // and 5. The chain ends are not touched.
    for (int k = from; k < to; k++) {
        residueatoms& cur = r[k];
        residueatoms& next = r[k + 1];
        // O of residue k is placed from N of k+1, CA of k and C of k, so it depends on the next
        // residue's N already being in place.
        put(next.pthv()[0], cur.pthv()[1], cur.pthv()[2], 3.1358593f, 1.229f, 2.0961f,
            cur.pthv()[3]);
        // H of residue k+1 is placed from C of k, CA of k+1 and N of k+1. A failure marks the
        // result false, but the remaining residues are still built.
        if (!put(cur.pthv()[2], next.pthv()[1], next.pthv()[0], 3.1384056f, 0.987f, 2.0814f,
                 next.pthd()[0])) {
            limitedwarning("wrong front coordinates d %d\n", k + 1);
            ok = false;
        }
    }
    // Only a window that reaches the last residue also rebuilds the ends. The last O has no
    // following N, so it is placed from its own N, CA and C, and residue 0's H is rebuilt even
    // when from > 0.
    if (to == n - 1) {
        residueatoms& last = r[n - 1];
        if (!put(last.pthv()[0], last.pthv()[1], last.pthv()[2], 0.0f, 1.2439f, 2.0855f,
                 last.pthv()[3])) {
            limitedwarning("wrong front coordinates o %d\n", n);
            ok = false;
        }
        residueatoms& first = r[0];
        if (!put(first.pthv()[2], first.pthv()[1], first.pthv()[0], 1.0471976f, 0.987f, 2.0306f,
                 first.pthd()[0])) {
            limitedwarning("wrong front coordinates %d\n", 0);
            ok = false;
        }
    }
    return ok;
}

// Sets default rotor values in degrees, which runstep later adds to the row offsets. Only the
// listed dof entries change; chis and other rotors keep their values.
void Quendral::sethdinitdof(residueatoms* r, int n)
{
    if (!r) return;
    for (int i = 0; i < n; i++) {
        float* d = r[i].dof;
        switch (r[i].aaind) {
        case 0: d[0] = 300; break;                       // ALA methyl
        case 1: d[1] = 60; break;                        // CYS HG
        case 15: d[1] = 180; break;                      // SER HG
        case 16: d[1] = 290; d[2] = 300; break;          // THR HG1, methyl
        case 17: d[1] = 300; d[2] = 300; break;          // VAL methyls
        // Type 7 has no statement of its own and falls through to type 9, so both types get dof[2]
        // = dof[3] = 300.
        case 7:                                          // ILE methyls
        case 9: d[2] = 300; d[3] = 300; break;           // LEU methyls
        case 10: d[3] = 300; break;                      // MET methyl
        case 8: d[4] = 300; break;                       // LYS NH3
        case 19: d[2] = 40; break;                       // TYR HH
        default: break;
        }
    }
    // Only residue 0 gets dof[9], and only when its type is not 12.
    if (n > 0 && r[0].aaind != 12) r[0].dof[9] = 300;   // N-terminal NH3 rotor
}

// Measures each chi from current heavy-atom positions into dof[i], which are the values the heavy
// recipes read, so rebuilding with addhvinit should reproduce the same side chain.
void Quendral::calchvdof(residueatoms* r)
{
    if (!r) return;
    int aa = restype(r);
    if (aa < 0) return;
    int m = numdof[aa][0];
    const float(*p)[3] = r->atompos;
    // At most five chis are measured. A chi with any unresolved atom keeps its previous dof value.
    for (int i = 0; i < m && i < 5; i++) {
        const int* s = tables().chi[aa][i];
        if (s[0] < 0 || s[1] < 0 || s[2] < 0 || s[3] < 0) continue;
        float v = (float)bf.phi(p[s[0]][0], p[s[0]][1], p[s[0]][2], p[s[1]][0], p[s[1]][1],
                                p[s[1]][2], p[s[2]][0], p[s[2]][1], p[s[2]][2], p[s[3]][0],
                                p[s[3]][1], p[s[3]][2]);
        // A result of 360 or more has 360 subtracted once, so 365.0 is stored as 5.0. Values below
        // 360 are stored unchanged.
        r->dof[i] = v >= 360.0f ? v - 360.0f : v;
    }
}
