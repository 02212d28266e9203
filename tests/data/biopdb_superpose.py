#!/usr/bin/python3
"""Least-squares superposition of the CA atoms of two models of an NMR
ensemble, by Bio.PDB's SVDSuperimposer and by TMscore.

Usage: biopdb_superpose.py FILE.pdb FIXED MOVING
FIXED and MOVING are 1-based model numbers. CA atoms are paired by residue
number (both models hold the same residues). Prints:
  n <pairs>
  rms <Bio.PDB RMSD>
  R <nine values, row-major>      (fixed ~ R moving + t)
  t <three values>
  tmscore_rmsd <RMSD that TMscore prints for the common residues>
"""
import os
import subprocess
import sys
import tempfile
import warnings

import numpy
from Bio.PDB import PDBParser
from Bio.SVDSuperimposer import SVDSuperimposer


def ca_atoms(model):
    out = []
    for chain in model:
        for res in chain:
            if "CA" in res:
                out.append(res["CA"])
        break
    return out


def write_ca(atoms, path):
    with open(path, "w") as f:
        for i, a in enumerate(atoms):
            r = a.get_parent()
            x, y, z = a.get_coord()
            f.write("ATOM  %5d  CA  %3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n"
                    % (i + 1, r.get_resname(), r.id[1], x, y, z))
        f.write("TER\nEND\n")


def main():
    path, fixed, moving = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    warnings.simplefilter("ignore")
    s = PDBParser(QUIET=True).get_structure("x", path)
    models = list(s)
    fa = ca_atoms(models[fixed - 1])
    ma = ca_atoms(models[moving - 1])
    x = numpy.array([a.get_coord() for a in fa], dtype=float)
    y = numpy.array([a.get_coord() for a in ma], dtype=float)
    sup = SVDSuperimposer()
    sup.set(x, y)
    sup.run()
    rot, tran = sup.get_rotran()
    # Bio.PDB applies rot to row vectors (y @ rot + tran); ours is R y + t.
    R = rot.T
    print("n %d" % len(x))
    print("rms %.6f" % sup.get_rms())
    print("R " + " ".join("%.8f" % v for v in R.flatten()))
    print("t " + " ".join("%.6f" % v for v in tran))
    with tempfile.TemporaryDirectory() as d:
        pf, pm = os.path.join(d, "fixed.pdb"), os.path.join(d, "moving.pdb")
        write_ca(fa, pf)
        write_ca(ma, pm)
        out = subprocess.run(["TMscore", pm, pf], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("RMSD of  the common residues="):
            print("tmscore_rmsd %s" % line.split("=")[1].split()[0])


if __name__ == "__main__":
    main()
