#!/usr/bin/python3
"""Derive the compact statistics file tools/data/kbstats.txt from public PDB entries.

Run with the system python (it needs Bio.PDB and numpy):

    /usr/bin/python3 tools/make_kbstats.py [output]

Sources: the PDB entries shipped by the Debian packages mustang-testdata
(/usr/share/doc/mustang-testdata/examples/pdbs) and theseus-examples
(/usr/share/doc/theseus/examples, gzipped). Only the first model of each entry
is used; chains are split at chain breaks; near-duplicate chains (90 % sequence
identity or more to a longer chain already kept) are removed, and so are the
chains that the CA-trace tests use (tests/data/kb_*.pdb) and their near twins.

Output (text, '#' lines are comments):
    C <name> <nres>                           one chain, followed by its residues
    R <aa> <ss> <phi> <psi> <omega> <len> <ang> <tor> <nb>
        aa: index in "ACDEFGHIKLMNPQRSTVWY"; ss: C, H or E (from phi/psi runs);
        phi, psi, omega in degrees [0, 360), 999 when undefined;
        len, ang, tor: side-chain centroid (mean of the heavy atoms beyond CA)
        as distance CA-centroid (A), angle C-CA-centroid (radians) and torsion
        N-C-CA-centroid (radians, [0, 2 pi)); 0 0 0 for glycine or an
        incomplete side chain;
        nb: number of CA atoms within 10 A of this residue's CA (burial).
    P <t1> <t2> <c0> ... <c29>                heavy-atom type pair t1 <= t2 (1..158),
        counts of atom pairs of different residues per 0.5 A distance bin
        (0-15 A); only pairs with a nonzero count are listed.
The knowledge-base generator (tools/) reads this file at build time.
"""

import glob
import gzip
import io
import math
import os
import sys
import warnings

import numpy as np
from Bio.PDB import PDBParser
from Bio import Align

warnings.filterwarnings("ignore")

AA1 = "ACDEFGHIKLMNPQRSTVWY"
THREE = {"ALA": "A", "CYS": "C", "ASP": "D", "GLU": "E", "PHE": "F", "GLY": "G",
         "HIS": "H", "ILE": "I", "LYS": "K", "LEU": "L", "MET": "M", "ASN": "N",
         "PRO": "P", "GLN": "Q", "ARG": "R", "SER": "S", "THR": "T", "VAL": "V",
         "TRP": "W", "TYR": "Y"}

# Heavy-atom type numbers (1..158) per residue and atom name; chemically
# equivalent atoms of one residue share a type.
ATOMTYPES = {
    "A": "N 1 CA 2 C 3 O 4 CB 5",
    "C": "N 6 CA 7 C 8 O 9 CB 10 SG 11",
    "D": "N 12 CA 13 C 14 O 15 CB 16 CG 17 OD1 18 OD2 18",
    "E": "N 19 CA 20 C 21 O 22 CB 23 CG 24 CD 25 OE1 26 OE2 26",
    "F": "N 27 CA 28 C 29 O 30 CB 31 CG 32 CD1 33 CD2 33 CE1 34 CE2 34 CZ 35",
    "G": "N 36 CA 37 C 38 O 39",
    "H": "N 40 CA 41 C 42 O 43 CB 44 CG 45 ND1 46 CD2 47 CE1 48 NE2 49",
    "I": "N 50 CA 51 C 52 O 53 CB 54 CG1 55 CG2 56 CD1 57",
    "K": "N 58 CA 59 C 60 O 61 CB 62 CG 63 CD 64 CE 65 NZ 66",
    "L": "N 67 CA 68 C 69 O 70 CB 71 CG 72 CD1 73 CD2 73",
    "M": "N 74 CA 75 C 76 O 77 CB 78 CG 79 SD 80 CE 81",
    "N": "N 82 CA 83 C 84 O 85 CB 86 CG 87 OD1 88 ND2 89",
    "P": "N 90 CA 91 C 92 O 93 CB 94 CG 95 CD 96",
    "Q": "N 97 CA 98 C 99 O 100 CB 101 CG 102 CD 103 OE1 104 NE2 105",
    "R": "N 106 CA 107 C 108 O 109 CB 110 CG 111 CD 112 NE 113 CZ 114 NH1 115 NH2 115",
    "S": "N 116 CA 117 C 118 O 119 CB 120 OG 121",
    "T": "N 122 CA 123 C 124 O 125 CB 126 OG1 127 CG2 128",
    "V": "N 129 CA 130 C 131 O 132 CB 133 CG1 134 CG2 134",
    "W": "N 135 CA 136 C 137 O 138 CB 139 CG 140 CD1 141 CD2 142 NE1 143 CE2 144 "
         "CE3 145 CZ2 146 CZ3 147 CH2 148",
    "Y": "N 149 CA 150 C 151 O 152 CB 153 CG 154 CD1 155 CD2 155 CE1 156 CE2 156 "
         "CZ 157 OH 158",
}
TYPEOF = {}
for aa, s in ATOMTYPES.items():
    f = s.split()
    TYPEOF[aa] = {f[i]: int(f[i + 1]) for i in range(0, len(f), 2)}

IDENTITY_CUT = 0.9
NBINS = 30
BINW = 0.5


def sources():
    files = sorted(glob.glob("/usr/share/doc/mustang-testdata/examples/pdbs/*.pdb"))
    files += sorted(glob.glob("/usr/share/doc/theseus/examples/**/*.pdb.gz", recursive=True))
    return files


def readstructure(path):
    parser = PDBParser(QUIET=True)
    if path.endswith(".gz"):
        with gzip.open(path, "rt") as fh:
            text = fh.read()
        return parser.get_structure("x", io.StringIO(text))
    return parser.get_structure("x", path)


def dihedral(p0, p1, p2, p3):
    b0 = p0 - p1
    b1 = p2 - p1
    b2 = p3 - p2
    b1n = b1 / np.linalg.norm(b1)
    v = b0 - np.dot(b0, b1n) * b1n
    w = b2 - np.dot(b2, b1n) * b1n
    x = np.dot(v, w)
    y = np.dot(np.cross(b1n, v), w)
    return math.degrees(math.atan2(y, x)) % 360.0


def angle(a, b, c):
    u = a - b
    v = c - b
    cs = np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))
    return math.acos(max(-1.0, min(1.0, cs)))


def segments(chain):
    """Runs of standard residues with N, CA, C and O, split at chain breaks."""
    segs, cur, prev = [], [], None
    for res in chain:
        if res.id[0] != " " or res.get_resname() not in THREE:
            continue
        if not all(a in res for a in ("N", "CA", "C", "O")):
            if cur:
                segs.append(cur)
            cur, prev = [], None
            continue
        if prev is not None and np.linalg.norm(res["N"].coord - prev["C"].coord) > 2.0:
            segs.append(cur)
            cur = []
        cur.append(res)
        prev = res
    if cur:
        segs.append(cur)
    return [s for s in segs if len(s) >= 8]


def kmers(seq):
    return {seq[i:i + 3] for i in range(len(seq) - 2)}


def identity(aligner, a, b):
    score = aligner.score(a, b)
    return score / min(len(a), len(b))


def assign_ss(phis, psis):
    n = len(phis)
    hel = [(phis[i] != 999 and psis[i] != 999 and 190 <= phis[i] <= 330
            and (psis[i] >= 280 or psis[i] <= 10)) for i in range(n)]
    ext = [(phis[i] != 999 and psis[i] != 999 and 180 <= phis[i] <= 315
            and (psis[i] >= 90 and psis[i] <= 210)) for i in range(n)]
    ss = ["C"] * n

    def mark(flags, minrun, letter):
        i = 0
        while i < n:
            if flags[i]:
                j = i
                while j < n and flags[j]:
                    j += 1
                if j - i >= minrun:
                    for k in range(i, j):
                        ss[k] = letter
                i = j
            else:
                i += 1
    mark(hel, 4, "H")
    mark(ext, 3, "E")
    return ss


def centroid(res, aa):
    if aa == "G":
        return None
    names = [n for n in TYPEOF[aa] if n not in ("N", "CA", "C", "O")]
    if not all(n in res for n in names):
        return None
    return np.mean([res[n].coord for n in names], axis=0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "data", "kbstats.txt")
    here = os.path.dirname(os.path.abspath(__file__))
    testdir = os.path.join(here, "..", "tests", "data")

    aligner = Align.PairwiseAligner()
    aligner.mode = "global"
    aligner.match_score = 1.0
    aligner.mismatch_score = 0.0
    aligner.open_gap_score = 0.0
    aligner.extend_gap_score = 0.0

    # Sequences of the test traces: excluded with their near twins.
    excluded = []
    for path in sorted(glob.glob(os.path.join(testdir, "kb_*.pdb"))):
        st = readstructure(path)
        for ch in st[0]:
            seq = "".join(THREE[r.get_resname()] for r in ch
                          if r.id[0] == " " and r.get_resname() in THREE)
            if seq:
                excluded.append(seq)

    cands = []
    for path in sources():
        try:
            st = readstructure(path)
        except Exception:
            continue
        model = next(iter(st))
        for ch in model:
            for k, seg in enumerate(segments(ch)):
                seq = "".join(THREE[r.get_resname()] for r in seg)
                name = "%s:%s:%d" % (os.path.basename(path).split(".")[0], ch.id.strip() or "_", k)
                cands.append((len(seq), name, seq, seg))
    cands.sort(key=lambda c: (-c[0], c[1]))

    kept = []
    for length, name, seq, seg in cands:
        km = kmers(seq)
        dup = False
        for other in excluded + [k[2] for k in kept]:
            ko = kmers(other)
            if len(km & ko) < 0.2 * min(len(km), len(ko)):
                continue
            if identity(aligner, seq, other) >= IDENTITY_CUT:
                dup = True
                break
        if not dup:
            kept.append((length, name, seq, seg))

    counts = np.zeros(160 * 160 * NBINS, dtype=np.int64)
    lines = []
    nres = 0
    for length, name, seq, seg in kept:
        n = len(seg)
        N = [r["N"].coord.astype(float) for r in seg]
        CA = [r["CA"].coord.astype(float) for r in seg]
        C = [r["C"].coord.astype(float) for r in seg]
        phis = [999.0] * n
        psis = [999.0] * n
        omes = [999.0] * n
        for i in range(n):
            if i > 0:
                phis[i] = dihedral(C[i - 1], N[i], CA[i], C[i])
                omes[i] = dihedral(CA[i - 1], C[i - 1], N[i], CA[i])
            if i < n - 1:
                psis[i] = dihedral(N[i], CA[i], C[i], N[i + 1])
        ss = assign_ss(phis, psis)
        cas = np.array(CA)
        d2 = ((cas[:, None, :] - cas[None, :, :]) ** 2).sum(-1)
        nb = (d2 < 100.0).sum(1) - 1
        lines.append("C %s %d" % (name, n))
        for i, res in enumerate(seg):
            aa = seq[i]
            cen = centroid(res, aa)
            if cen is None:
                sg = (0.0, 0.0, 0.0)
            else:
                ln = float(np.linalg.norm(cen - CA[i]))
                an = angle(C[i], CA[i], cen)
                tr = math.radians(dihedral(N[i], C[i], CA[i], cen))
                sg = (ln, an, tr)
            lines.append("R %d %s %.1f %.1f %.1f %.3f %.4f %.4f %d" % (
                AA1.index(aa), ss[i], phis[i], psis[i], omes[i], sg[0], sg[1], sg[2], nb[i]))
        nres += n

        # Heavy-atom pair counts between different residues.
        xyz, typ, rid = [], [], []
        for i, res in enumerate(seg):
            tmap = TYPEOF[seq[i]]
            for atom in res:
                t = tmap.get(atom.get_id())
                if t is None or atom.element == "H":
                    continue
                xyz.append(atom.coord.astype(float))
                typ.append(t)
                rid.append(i)
        xyz = np.array(xyz)
        typ = np.array(typ)
        rid = np.array(rid)
        for s in range(0, len(xyz), 512):
            blk = xyz[s:s + 512]
            d = np.sqrt(((blk[:, None, :] - xyz[None, :, :]) ** 2).sum(-1))
            ii = np.arange(s, s + len(blk))[:, None]
            jj = np.arange(len(xyz))[None, :]
            mask = (jj > ii) & (rid[None, :] != rid[s:s + len(blk), None]) & (d < NBINS * BINW)
            a = np.broadcast_to(typ[s:s + len(blk), None], d.shape)[mask]
            b = np.broadcast_to(typ[None, :], d.shape)[mask]
            bins = (d[mask] / BINW).astype(np.int64)
            lo = np.minimum(a, b)
            hi = np.maximum(a, b)
            counts += np.bincount((lo * 160 + hi) * NBINS + bins, minlength=counts.size)

    counts = counts.reshape(160, 160, NBINS)
    with open(out, "w") as fh:
        fh.write("# statistics of %d chains (%d residues) for the knowledge-base generator\n"
                 % (len(kept), nres))
        fh.write("# made by tools/make_kbstats.py from mustang-testdata and theseus-examples\n")
        for ln in lines:
            fh.write(ln + "\n")
        for t1 in range(1, 159):
            for t2 in range(t1, 159):
                row = counts[t1, t2]
                if row.any():
                    fh.write("P %d %d %s\n" % (t1, t2, " ".join(str(int(v)) for v in row)))
    print("chains kept %d of %d, residues %d" % (len(kept), len(cands), nres))


if __name__ == "__main__":
    main()
