#!/bin/sh
# Writes tm_expected.txt from the TMscore program (Debian package tm-align).
# Inputs: zinc fingers 1sp1, 1sp2, 3znf, 5znf (package mustang-testdata) and
# the CA atoms of lactate dehydrogenase chains 1ldm A and 1i10 A (package
# theseus-examples). TMscore matches residues by residue number.
# The CA files were cut from the packaged entries with
#   zcat /usr/share/doc/theseus/examples/ldh/1ldm_A.pdb.gz | grep -E '^ATOM.{8} CA ' > tm_1ldm_A_ca.pdb
# (likewise 1i10_A) followed by an END line; the zinc fingers are copied whole.
# One line per pair:
#   model native len tmscore d0 nsel5 t1 u11 u12 u13 t2 u21 u22 u23 t3 u31 u32 u33
# where native = t + u model is the superposition TMscore prints, len the
# native length by which it normalises, nsel5 its count of pairs within 5 A.
set -e
cd "$(dirname "$0")"
for pair in "tm_1sp1.pdb tm_1sp2.pdb" "tm_3znf.pdb tm_5znf.pdb" \
            "tm_1ldm_A_ca.pdb tm_1i10_A_ca.pdb"; do
    set -- $pair
    TMscore "$1" "$2" | awk -v m="$1" -v n="$2" '
        /^Structure2:/ { len = $4 }
        /^TM-score    =/ { tm = $3; d0 = $5; sub(/\)/, "", d0) }
        /^Superposition in the TM-score/ { s = $0; sub(/.*Length\(d<5.0\)=/, "", s); split(s, f, " "); nsel = f[1] }
        /^ [123] / && rot { r[$1] = $2 " " $3 " " $4 " " $5 }
        /rotation matrix/ { rot = 1 }
        END { print m, n, len, tm, d0, nsel, r[1], r[2], r[3] }'
done > tm_expected.txt
