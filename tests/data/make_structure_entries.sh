#!/bin/sh
# Builds the small real PDB entries under tests/data from the Debian packages
# mustang-testdata and theseus-examples. Run from anywhere; writes next to itself.
set -eu
out=$(cd "$(dirname "$0")" && pwd)
mus=/usr/share/doc/mustang-testdata/examples/pdbs
the=/usr/share/doc/theseus/examples

# Full-atom zinc finger, single chain D, no header.
cp "$mus/1ard.pdb" "$out/1ard.pdb"

# CA-only trace of 1ard: the ATOM lines named " CA " and the closing lines.
awk 'substr($0,1,6)=="ATOM  " && substr($0,13,4)==" CA " {print; next}
     substr($0,1,3)=="TER" || substr($0,1,3)=="END" {print}' \
    "$mus/1ard.pdb" > "$out/1ard_ca.pdb"

# NMR ensemble: header records and the first three of 30 models.
zcat "$the/2sdf.pdb.gz" | awk '
    /^MODEL/ {m++}
    m > 3 && !/^END *$/ {next}
    /^(CONECT|MASTER)/ {next}
    {print}' > "$out/2sdf_3models.pdb"

# Protein with single-stranded DNA (NMR): header records and model 1 only.
zcat "$the/1s40.pdb.gz" | awk '
    /^MODEL/ {m++}
    m > 1 && !/^END *$/ {next}
    /^(CONECT|MASTER)/ {next}
    {print}' > "$out/1s40_model1.pdb"

# Selenomethionine as HETATM inside chain D, residue numbers -1 and 0, waters.
zcat "$the/ldh/3p7m_D.pdb.gz" > "$out/3p7m_D.pdb"

# Alternate locations A/B on side-chain atoms.
zcat "$the/trypsins/1NN6_A.pdb.gz" > "$out/1nn6_A.pdb"

# Insertion codes (chymotrypsin numbering: 184A, 188A, ...).
zcat "$the/trypsins/1TAW_A.pdb.gz" > "$out/1taw_A.pdb"

# Chain break and cis peptide: residues 80-160 of 1EZ4 chain A (ldh); 99-108
# are missing (C 98 to N 109 is 7.9 A) and Asn 138 - Pro 139 is cis.
zcat "$the/ldh/1ez4_A.pdb.gz" | awk '
    substr($0,1,6)=="ATOM  " { r = substr($0,23,4) + 0; if (r >= 80 && r <= 160) print }
    END { print "TER"; print "END" }' > "$out/brk_1ez4_A.pdb"

# The same residues as a CA-only trace.
awk 'substr($0,1,6)=="ATOM  " && substr($0,13,4)==" CA " {print; next}
     substr($0,1,3)=="TER" || substr($0,1,3)=="END" {print}' \
    "$out/brk_1ez4_A.pdb" > "$out/brk_1ez4_A_ca.pdb"

# A reference for runs on brk_1ez4_A.pdb: the same residues perturbed by the
# example's perturb.py (fixed seed), so that the restraint keeps moves coming.
/usr/bin/python3 "$out/../../examples/zinc-finger/perturb.py" "$out/brk_1ez4_A.pdb" "$out/brk_1ez4_A_ref.pdb"
