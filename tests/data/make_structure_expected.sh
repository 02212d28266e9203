#!/bin/sh
# Writes the expected values of the structure tests from independent peers:
# Bio.PDB (Debian python3-biopython, under /usr/bin/python3) and TMscore
# (Debian tm-align). Run from anywhere; writes next to itself.
set -eu
cd "$(dirname "$0")"
py=/usr/bin/python3
for e in 1ard 2sdf_3models 1s40_model1 3p7m_D 1nn6_A 1taw_A; do
    $py biopdb_backbone.py $e.pdb > $e.bb.expected
done
$py biopdb_backbone.py 1s40_model1.pdb 1 > 1s40_model1.seg1.bb.expected
$py biopdb_backbone.py --ca 1ard_ca.pdb > 1ard_ca.ca.expected
$py biopdb_superpose.py 2sdf_3models.pdb 1 2 > 2sdf_3models.sup12.expected
$py biopdb_superpose.py 2sdf_3models.pdb 1 3 > 2sdf_3models.sup13.expected
