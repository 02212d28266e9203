#!/usr/bin/env python3
"""Make the perturbed starting model of this run directory from the native chain.

Every residue of native.pdb is displaced as a whole by a random shift
(Gaussian, sigma 0.9 Angstrom per axis) and every atom then gets its own small
jitter (Gaussian, sigma 0.15 Angstrom per axis).  The ATOM lines keep their
names, residue names and numbers; only columns 31-54 (x, y, z) change.
The draws come from Python's own generator with a fixed seed, so running

    python3 perturb.py native.pdb start.pdb

again reproduces start.pdb byte for byte.
"""
import random
import sys

RESIDUE_SIGMA = 0.9
ATOM_SIGMA = 0.15
SEED = 20260101


def main(src, dst):
    rng = random.Random(SEED)
    shift = {}
    out = []
    with open(src) as f:
        for line in f:
            if not line.startswith("ATOM  "):
                continue
            key = (line[21], line[22:27])  # chain, residue number + insertion code
            if key not in shift:
                shift[key] = [rng.gauss(0.0, RESIDUE_SIGMA) for _ in range(3)]
            xyz = [float(line[30 + 8 * k:38 + 8 * k]) for k in range(3)]
            moved = [xyz[k] + shift[key][k] + rng.gauss(0.0, ATOM_SIGMA) for k in range(3)]
            out.append(line[:30] + "".join("%8.3f" % v for v in moved) + line[54:])
    out.append("TER\n")
    out.append("END\n")
    with open(dst, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: perturb.py native.pdb start.pdb")
    main(sys.argv[1], sys.argv[2])
