#!/bin/sh
# Makes the real BLAST+ outputs of the sequence-side tests from the chains of
# tests/data (Debian ncbi-blast+): blast_db.fa holds the sequences of
# tm_1sp1, tm_1sp2, tm_3znf, tm_5znf, 1ard and eng_d1crj (first model, read
# with Bio.PDB's PPBuilder), blast_query.fa the first of them.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
makeblastdb -in blast_db.fa -dbtype prot -out "$tmp/tiny" >/dev/null
psiblast -query blast_query.fa -db "$tmp/tiny" -num_iterations 3 -evalue 10 \
  -inclusion_ethresh 10 -out blast_psiblast.txt -out_ascii_pssm blast_query.pssm
rm -rf "$tmp"
