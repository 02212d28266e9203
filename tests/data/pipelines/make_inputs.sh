#!/usr/bin/env bash
# Makes the inputs of the pipeline tests and benchmarks from public structures
# shipped by Debian (mustang-testdata, theseus-examples). Each *_start.pdb is
# its *_native.pdb perturbed by examples/zinc-finger/perturb.py (fixed seed).
#   2drp1    34 residues  (mustang-testdata 2drp1.pdb)         end-to-end runs
#   short    first 5 residues of 2drp1                         runs that end by rejections
#   d1cih   108 residues  (theseus cytochromes/d1cih__.pdb)     benchmark
#   1a5z    312 residues  (theseus ldh/1a5z_A.pdb, chain only)  benchmark
set -euo pipefail
cd "$(dirname "$0")"
perturb=../../../examples/zinc-finger/perturb.py
py=/usr/bin/python3
mustang=/usr/share/doc/mustang-testdata/examples/pdbs
theseus=/usr/share/doc/theseus/examples

grep '^ATOM' $mustang/2drp1.pdb > 2drp1_native.pdb
awk '$1=="ATOM" && substr($0,23,4)+0 <= 107' 2drp1_native.pdb > short_native.pdb
zcat $theseus/cytochromes/d1cih__.pdb.gz | grep '^ATOM' > d1cih_native.pdb
zcat $theseus/ldh/1a5z_A.pdb.gz | grep '^ATOM' > 1a5z_native.pdb
for name in 2drp1 short d1cih 1a5z; do
  $py $perturb ${name}_native.pdb ${name}_start.pdb
done
# CA trace of the perturbed 2drp1 model.
grep '^ATOM.\{8\} CA ' 2drp1_start.pdb > 2drp1_ca.pdb
