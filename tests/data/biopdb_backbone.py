#!/usr/bin/python3
"""Per-residue backbone geometry of the first chain of the first model, read
by Bio.PDB (an independent PDB reader).

Usage: biopdb_backbone.py [--ca] FILE.pdb [SEGMENT]
SEGMENT (default 0) counts the chain segments of model 1: a segment ends at
a TER record or where the chain identifier changes. Prints one line per residue that has a CA atom, in file order:
  index resno icode letter phi psi omega l0 l1 l2 a0 a1 a2
with the conventions of our residue extraction: torsions in degrees in
[0, 360), -360 when unset; l0 = C(i)-N(i+1), l1 = N(i+1)-CA(i+1),
l2 = CA(i)-C(i), -1 when unset; a0 = CA(i)-C(i)-N(i+1),
a1 = C(i)-N(i+1)-CA(i+1), a2 = N(i)-CA(i)-C(i), -360 when unset.
A torsion is measured only when its four atoms exist and its three bonds
each lie within [0.5, 4.2] angstroms. Alternate locations: 'A' (or blank)
is taken. A chain is cut where a TER record stands.
With --ca the CA trace is measured instead: per residue
  index resno icode letter tor leng angl
with tor = torsion CA(i-1) CA(i) CA(i+1) CA(i+2), leng = CA(i+1)-CA(i+2),
angl = angle CA(i)-CA(i+1)-CA(i+2), set for i = 1 .. n-3 when the three CA-CA
distances lie within [1, 8] angstroms.
Nucleotides get the letter '0'; names outside the 20 standard residues 'X'.
"""
import math
import sys
import warnings

from Bio.PDB import PDBParser
from Bio.PDB.vectors import calc_angle, calc_dihedral

THREE = {"ALA": "A", "CYS": "C", "ASP": "D", "GLU": "E", "PHE": "F",
         "GLY": "G", "HIS": "H", "ILE": "I", "LYS": "K", "LEU": "L",
         "MET": "M", "ASN": "N", "PRO": "P", "GLN": "Q", "ARG": "R",
         "SER": "S", "THR": "T", "VAL": "V", "TRP": "W", "TYR": "Y",
         "XLE": "J", "ASX": "B", "GLX": "Z", "SEC": "U"}
NUCL = {"DA", "DG", "DC", "DT", "A", "G", "C", "U"}


def segment_keys(path, want):
    """Residue keys (chain, resno, icode) of chain segment `want` of the
    first model: segments end at TER or where the chain changes."""
    segs = [[]]
    chain = None
    with open(path) as f:
        for line in f:
            rec = line[:6]
            if rec.startswith("ENDMDL"):
                break
            if rec.startswith("TER"):
                if segs[-1]:
                    segs.append([])
                    chain = None
                continue
            if rec not in ("ATOM  ", "HETATM"):
                continue
            ch = line[21]
            if chain is not None and ch != chain and segs[-1]:
                segs.append([])
            chain = ch
            key = (ch, int(line[22:26]), line[26])
            if not segs[-1] or segs[-1][-1] != key:
                segs[-1].append(key)
    return segs[want] if want < len(segs) else []


def pick(res, name):
    if name not in res:
        return None
    a = res[name]
    if a.is_disordered():
        for alt in ("A", " "):
            if a.disordered_has_id(alt):
                return a.disordered_get(alt)
        return a.disordered_get_list()[0]
    return a


def deg360(rad):
    d = math.degrees(rad)
    return d + 360.0 if d < 0 else d


def dist(a, b):
    return (a.get_vector() - b.get_vector()).norm()


def main():
    args = sys.argv[1:]
    catrace = args and args[0] == "--ca"
    if catrace:
        args = args[1:]
    path = args[0]
    warnings.simplefilter("ignore")
    s = PDBParser(QUIET=True).get_structure("x", path)
    model = next(iter(s))
    keys = segment_keys(path, int(args[1]) if len(args) > 1 else 0)
    res = []
    for ch, num, ic in keys:
        chain = model[ch]
        r = None
        for cand in chain:
            hid, rn, ri = cand.id
            if rn == num and ri == ic:
                r = cand
                break
        if r is None:
            continue
        name = r.get_resname().strip()
        if name in NUCL:
            ca, letter = pick(r, "P"), "0"
        else:
            ca, letter = pick(r, "CA"), THREE.get(name, "X")
        if ca is None:
            continue
        res.append((num, ic, letter, r, ca))

    def atoms(i):
        r = res[i][3]
        return [pick(r, n) for n in ("N", "CA", "C")]

    def torsion(p):
        if any(a is None for a in p):
            return None
        for x, y in ((p[0], p[1]), (p[1], p[2]), (p[2], p[3])):
            if not 0.5 <= dist(x, y) <= 4.2:
                return None
        return deg360(calc_dihedral(*[a.get_vector() for a in p]))

    n = len(res)
    if catrace:
        for i in range(n):
            num, ic, letter = res[i][0], res[i][1], res[i][2]
            tor, leng, angl = -360.0, -1.0, -360.0
            if 1 <= i <= n - 3:
                c = [res[k][4] for k in (i - 1, i, i + 1, i + 2)]
                d = [dist(c[0], c[1]), dist(c[1], c[2]), dist(c[2], c[3])]
                if all(1.0 <= v <= 8.0 for v in d):
                    v = [a.get_vector() for a in c]
                    tor = deg360(calc_dihedral(*v))
                    leng = d[2]
                    angl = math.degrees(calc_angle(v[1], v[2], v[3]))
            print("%d %d %s %s %.4f %.4f %.4f" % (
                i, num, ic if ic != " " else "_", letter, tor, leng, angl))
        return
    for i in range(n):
        num, ic, letter, r, ca = res[i]
        phi = psi = omega = -360.0
        leng = [-1.0, -1.0, -1.0]
        angl = [-360.0, -360.0, -360.0]
        if letter != "0":
            N, CA, C = atoms(i)
            if i >= 1 and res[i - 1][2] != "0":
                Cp = atoms(i - 1)[2]
                t = torsion([Cp, N, CA, C])
                if t is not None:
                    phi = t
                    leng[2] = dist(CA, C)
                    angl[2] = math.degrees(calc_angle(N.get_vector(), CA.get_vector(), C.get_vector()))
            if i <= n - 2 and res[i + 1][2] != "0":
                N1, CA1, _ = atoms(i + 1)
                t = torsion([N, CA, C, N1])
                if t is not None:
                    psi = t
                    leng[0] = dist(C, N1)
                    angl[0] = math.degrees(calc_angle(CA.get_vector(), C.get_vector(), N1.get_vector()))
                t = torsion([CA, C, N1, CA1])
                if t is not None:
                    omega = t
                    leng[1] = dist(N1, CA1)
                    angl[1] = math.degrees(calc_angle(C.get_vector(), N1.get_vector(), CA1.get_vector()))
        ic_out = ic if ic != " " else "_"
        print("%d %d %s %s %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f" % (
            i, num, ic_out, letter, phi, psi, omega,
            leng[0], leng[1], leng[2], angl[0], angl[1], angl[2]))


if __name__ == "__main__":
    main()
