#!/bin/sh
# Makes the phi/psi reference values of the chain tests with mkdssp (package
# dssp): for each entry, the first model's ATOM lines of one chain with a
# HEADER and a CRYST1 line in front (mkdssp needs both), then DSSP's PHI and
# PSI columns per residue. Run from anywhere; writes next to itself, or into
# the directory given.
#   usage: make_chain_dssp.sh [outdir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=$(dirname "$here")
out=${1:-$here}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# entry file, chain id
for entry in "2sdf_3models.pdb A" "1nn6_A.pdb A" "3p7m_D.pdb D"; do
    set -- $entry
    name=${1%.pdb}
    awk -v ch="$2" '
        BEGIN { print "HEADER    CHAIN TEST                              01-JAN-00   XXXX";
                print "CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1" }
        /^MODEL/ { m++ }
        m > 1 { exit }
        /^ATOM/ && substr($0, 22, 1) == ch { print }
        END { print "END" }' "$data/$1" > "$tmp/$name.pdb"
    mkdssp --output-format dssp "$tmp/$name.pdb" "$tmp/$name.dssp"
    {
        echo "# mkdssp --output-format dssp (chain $2 of $1, first model); $(mkdssp --version 2>&1 | head -1)"
        echo "# resno aa phi psi (degrees; 360.0 = undefined)"
        awk 'go && substr($0, 14, 1) != "!" {
                 printf "%d %s %s %s\n", substr($0, 6, 5), substr($0, 14, 1), substr($0, 104, 6) + 0, substr($0, 110, 6) + 0 }
             /^  #  RESIDUE/ { go = 1 }' "$tmp/$name.dssp"
    } > "$out/$name.phipsi"
done
