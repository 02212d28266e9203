#!/usr/bin/env python3
"""Make the perturbed starting model of this run directory from the native chain.

Every residue of native.pdb is displaced as a whole by a random shift
(Gaussian, sigma 0.9 Angstrom per axis) and every atom then gets its own small
jitter (Gaussian, sigma 0.15 Angstrom per axis).  The ATOM lines keep their
names, residue names and numbers; only columns 31-54 (x, y, z) change.
A residue's draws are repeated while its link to the previous residue would
look like a chain break to the refinement (C-N over 3.8 Angstrom, over 1.9
where the residue numbers jump, or CA-CA over 4.4 Angstrom), so the model
stays one chain.
The draws come from Python's own generator with a fixed seed, so running

    python3 perturb.py native.pdb start.pdb

again reproduces start.pdb byte for byte.
"""
import random
import sys

RESIDUE_SIGMA = 0.9
ATOM_SIGMA = 0.15
SEED = 20260101


MAX_CN = 3.8
MAX_CN_JUMP = 1.9  # where the residue numbers jump, a longer C-N reads as a break
MAX_CACA = 4.4
MAX_TRIES = 200


def dist(a, b):
    return sum((a[k] - b[k]) ** 2 for k in range(3)) ** 0.5


def linked(prev, key, atoms):
    """True when the link from the previous residue stays a peptide link."""
    if prev is None or prev[0][0] != key[0]:
        return True
    pkey, patoms = prev
    jump = int(key[1][:4]) - int(pkey[1][:4]) > 1
    if "C" in patoms and "N" in atoms:
        if dist(patoms["C"], atoms["N"]) > (MAX_CN_JUMP if jump else MAX_CN):
            return False
    if "CA" in patoms and "CA" in atoms and dist(patoms["CA"], atoms["CA"]) > MAX_CACA:
        return False
    return True


def main(src, dst):
    rng = random.Random(SEED)
    residues = []  # (key, [lines]) in file order
    with open(src) as f:
        for line in f:
            if not line.startswith("ATOM  "):
                continue
            key = (line[21], line[22:27])  # chain, residue number + insertion code
            if not residues or residues[-1][0] != key:
                residues.append((key, []))
            residues[-1][1].append(line)
    # Residues are drawn in order; a residue that finds no linked draw within
    # MAX_TRIES sends the search back to redraw its predecessor.
    moved = [None] * len(residues)
    tries = [0] * len(residues)
    i = 0
    while i < len(residues):
        key, lines = residues[i]
        if tries[i] == MAX_TRIES:
            if i == 0:
                sys.exit("perturb.py: no perturbation keeps the chain linked")
            tries[i] = 0
            i -= 1
            continue
        tries[i] += 1
        shift = [rng.gauss(0.0, RESIDUE_SIGMA) for _ in range(3)]
        coords = []
        for line in lines:
            xyz = [float(line[30 + 8 * k:38 + 8 * k]) for k in range(3)]
            coords.append([xyz[k] + shift[k] + rng.gauss(0.0, ATOM_SIGMA) for k in range(3)])
        atoms = {line[12:16].strip(): c for line, c in zip(lines, coords)}
        prev = (residues[i - 1][0], moved[i - 1][1]) if i > 0 else None
        if linked(prev, key, atoms):
            moved[i] = (coords, atoms)
            i += 1
            if i < len(residues):
                tries[i] = 0
    out = []
    for (key, lines), (coords, _) in zip(residues, moved):
        for line, c in zip(lines, coords):
            out.append(line[:30] + "".join("%8.3f" % v for v in c) + line[54:])
    out.append("TER\n")
    out.append("END\n")
    with open(dst, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: perturb.py native.pdb start.pdb")
    main(sys.argv[1], sys.argv[2])
