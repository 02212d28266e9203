#!/usr/bin/python3
"""Writes bf_dihedral_expected.txt: backbone dihedrals of real PDB entries
computed by Bio.PDB (run with the system python: /usr/bin/python3 with
python3-biopython installed).

One line per dihedral: the x, y, z of the four atoms A, B, C, D as read from
the file, then Bio.PDB's dihedral A-B-C-D in degrees mapped to [0, 360).
Dihedrals: phi C(i-1)-N-CA-C, psi N-CA-C-N(i+1), omega CA(i-1)-C(i-1)-N-CA.
"""
import math
import os
import warnings

from Bio.PDB import PDBParser
from Bio.PDB.vectors import calc_dihedral

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ["tm_1sp1.pdb", "tm_3znf.pdb"]


def main():
    warnings.simplefilter("ignore")
    out = []
    for name in FILES:
        model = PDBParser(QUIET=True).get_structure(name, os.path.join(HERE, name))[0]
        for chain in model:
            res = [r for r in chain if r.id[0] == " " and all(a in r for a in ("N", "CA", "C"))]
            for i, r in enumerate(res):
                quads = []
                if i > 0:
                    p = res[i - 1]
                    quads.append((p["C"], r["N"], r["CA"], r["C"]))
                    quads.append((p["CA"], p["C"], r["N"], r["CA"]))
                if i + 1 < len(res):
                    quads.append((r["N"], r["CA"], r["C"], res[i + 1]["N"]))
                for q in quads:
                    deg = math.degrees(calc_dihedral(*[a.get_vector() for a in q]))
                    if deg < 0:
                        deg += 360.0
                    coords = " ".join("%.3f" % c for a in q for c in a.get_coord())
                    out.append("%s %.6f" % (coords, deg))
    with open(os.path.join(HERE, "bf_dihedral_expected.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
