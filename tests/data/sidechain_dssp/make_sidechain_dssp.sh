#!/bin/sh
# Makes the secondary-structure and accessibility reference values of the
# side-chain descriptor tests with mkdssp (package dssp): for each entry, the
# first model's ATOM lines of one chain with a HEADER and a CRYST1 line in
# front (mkdssp needs both), then per residue DSSP's residue number,
# insertion code, letter, secondary-structure letter ('-' for blank),
# accessibility (angstrom^2) and the number of bridge partners (0..2). Run from anywhere; writes next to itself, or
# into the directory given.
#   usage: make_sidechain_dssp.sh [outdir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=$(dirname "$here")
out=${1:-$here}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# entry file, chain id
for entry in "eng_d1crj.pdb A" "eng_1gv0_A.pdb A" "1taw_A.pdb A" "1nn6_A.pdb A"; do
    set -- $entry
    name=${1%.pdb}
    awk -v ch="$2" '
        BEGIN { print "HEADER    CHAIN TEST                              01-JAN-00   XXXX";
                print "CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1" }
        /^MODEL/ { m++ }
        m > 1 { exit }
        # A blank chain identifier (mkdssp refuses it) becomes the given one.
        /^ATOM/ && (substr($0, 22, 1) == ch || substr($0, 22, 1) == " ") {
            print substr($0, 1, 21) ch substr($0, 23) }
        END { print "END" }' "$data/$1" > "$tmp/$name.pdb"
    mkdssp --output-format dssp "$tmp/$name.pdb" "$tmp/$name.dssp"
    {
        echo "# mkdssp --output-format dssp ($1, first model); $(mkdssp --version 2>&1 | head -1)"
        echo "# resno icode aa ss acc bridges"
        awk 'go && substr($0, 14, 1) != "!" {
                 ic = substr($0, 11, 1); if (ic == " ") ic = "-";
                 ss = substr($0, 17, 1); if (ss == " ") ss = "-";
                 bp = (substr($0, 26, 4) + 0 > 0) + (substr($0, 30, 4) + 0 > 0);
                 printf "%d %s %s %s %d %d\n", substr($0, 6, 5), ic, substr($0, 14, 1), ss, substr($0, 35, 4), bp }
             /^  #  RESIDUE/ { go = 1 }' "$tmp/$name.dssp"
    } > "$out/$name.dssp"
done
