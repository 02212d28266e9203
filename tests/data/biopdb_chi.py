#!/usr/bin/python3
# Side-chain chi torsions of the first chain of a PDB file, measured with
# Bio.PDB, in this system's atom conventions: THR chi1 by CG2, VAL and ILE
# chi1 by CG1, ASN chi2 by ND2, GLN chi3 by NE2, ARG chi5 CD-NE-CZ-NH1.
# Output per residue with every atom of its chis (first alternate location):
# "<resno><icode> <resname> <chi1> ... " in degrees [0, 360), 3 decimals.
# Usage: /usr/bin/python3 biopdb_chi.py file.pdb > file.chi.expected
import math, sys, warnings
warnings.simplefilter("ignore")
from Bio.PDB import PDBParser
from Bio.PDB.vectors import calc_dihedral

CHI = {
    "CYS": ["N CA CB SG"], "SER": ["N CA CB OG"], "THR": ["N CA CB CG2"],
    "VAL": ["N CA CB CG1"], "ASP": ["N CA CB CG", "CA CB CG OD1"],
    "PHE": ["N CA CB CG", "CA CB CG CD1"], "HIS": ["N CA CB CG", "CA CB CG ND1"],
    "LEU": ["N CA CB CG", "CA CB CG CD1"], "ASN": ["N CA CB CG", "CA CB CG ND2"],
    "PRO": ["N CA CB CG", "CA CB CG CD"], "TRP": ["N CA CB CG", "CA CB CG CD1"],
    "TYR": ["N CA CB CG", "CA CB CG CD1"], "ILE": ["N CA CB CG1", "CA CB CG1 CD1"],
    "GLU": ["N CA CB CG", "CA CB CG CD", "CB CG CD OE1"],
    "MET": ["N CA CB CG", "CA CB CG SD", "CB CG SD CE"],
    "GLN": ["N CA CB CG", "CA CB CG CD", "CB CG CD NE2"],
    "LYS": ["N CA CB CG", "CA CB CG CD", "CB CG CD CE", "CG CD CE NZ"],
    "ARG": ["N CA CB CG", "CA CB CG CD", "CB CG CD NE", "CG CD NE CZ", "CD NE CZ NH1"],
}

s = PDBParser(QUIET=True).get_structure("m", sys.argv[1])
chain = next(iter(next(iter(s))))
for res in chain:
    name = res.get_resname()
    if res.id[0] != " " or name not in CHI:
        continue
    vals = []
    for quad in CHI[name]:
        names = quad.split()
        if not all(n in res for n in names):
            break
        v = math.degrees(calc_dihedral(*[res[n].get_vector() for n in names]))
        vals.append(v % 360.0)
    if len(vals) != len(CHI[name]):
        continue
    icode = res.id[2].strip()
    print("%d%s %s %s" % (res.id[1], icode, name, " ".join("%.3f" % v for v in vals)))
