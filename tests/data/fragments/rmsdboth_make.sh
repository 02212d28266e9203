#!/bin/sh
# Writes rmsdboth_expected.txt from the TMscore program (Debian package
# tm-align): for each pair of real entries in tests/data, the number of
# residues in common and TMscore's "RMSD of the common residues" (TMscore
# pairs residues by residue number). One line per pair: file1 file2 common rmsd.
set -e
cd "$(dirname "$0")/.."
for pair in "tm_1sp1.pdb tm_1sp2.pdb" "tm_3znf.pdb tm_5znf.pdb" \
            "tm_1ldm_A_ca.pdb tm_1i10_A_ca.pdb"; do
    set -- $pair
    TMscore "$1" "$2" | awk -v m="$1" -v n="$2" '
        /^Number of residues in common=/ { c = $NF }
        /^RMSD of  the common residues=/ { r = $NF }
        END { print m, n, c, r }'
done > fragments/rmsdboth_expected.txt
