#!/usr/bin/env bash
# Makes 1a8o_ion.pdb: chain A of 1A8O (HIV capsid C-terminal domain, the
# Bio.PDB test entry shipped by Debian python-biopython-doc), waters removed,
# with its selenomethionines (MSE HETATM residues inside the chain) kept, and
# one calcium ion written as crystal files write it: a HETATM line with atom
# name CA and residue name CA after the last residue, before TER. The ion sits
# 2.4 A from OD1 of the first aspartate, along CG->OD1.
set -euo pipefail
cd "$(dirname "$0")"
src=/usr/share/doc/python-biopython-doc/Tests/PDB/1A8O.pdb.gz
zcat $src | grep -E '^(ATOM|HETATM)' | grep -v HOH | cut -c1-80 > 1a8o_ion.pdb
/usr/bin/python3 - >> 1a8o_ion.pdb <<'PY'
import math
cg = od1 = None
for line in open('1a8o_ion.pdb'):
    if line[17:20] == 'ASP':
        name = line[12:16].strip()
        xyz = [float(line[30 + 8 * k:38 + 8 * k]) for k in range(3)]
        if name == 'CG' and cg is None: cg = xyz
        if name == 'OD1' and od1 is None: od1 = xyz
d = [od1[k] - cg[k] for k in range(3)]
n = math.sqrt(sum(v * v for v in d))
ca = [od1[k] + 2.4 * d[k] / n for k in range(3)]
print('HETATM  558 CA    CA A 301    %8.3f%8.3f%8.3f  1.00 20.00          CA  ' % tuple(ca))
PY
printf 'TER     559       CA A 301\nEND\n' >> 1a8o_ion.pdb
