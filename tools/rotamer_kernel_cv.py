#!/usr/bin/python3
"""Choose the kernel widths and prior weights of the rotamer library's chi1 bin
by held-out likelihood on the statistics themselves.

Run with the system python (numpy) on the machine where make_kbstats.py runs
(the protein families are read from the layout of its source packages):

    /usr/bin/python3 tools/rotamer_kernel_cv.py [kbstats.txt [kbchi.txt]]

The chi1-bin estimate is the one of kbgen_rotamer.cpp: per residue type and
5-degree (phi, psi) cell,

    p(bin) = (n1(bin) + a1 * pwide(bin)) / (N1 + a1),
    pwide(bin) = (n2(bin) + a2 * f(bin)) / (N2 + a2),

n1, n2 the bin counts under periodic Gaussian kernels of s1 and s2 cells, N1,
N2 their sums over the bins, f the backbone-independent bin frequencies of the
type (half a count for every rotamer). Chains are grouped by protein family
(each theseus-examples family directory and the mustang zinc fingers one
family each, any other entry its own group); each large family is held out
in turn and the other groups in three folds, and every held-out residue with
a chi1 scores the log-probability of its bin. Prints the best settings by mean
log-likelihood, with the share of residues whose bin is the most probable.
"""

import collections
import glob
import itertools
import os
import sys

import numpy as np

NROT = [0, 3, 9, 27, 9, 0, 9, 9, 81, 9, 27, 18, 2, 36, 81, 3, 3, 3, 9, 9]


def families():
    fam = {}
    for d in glob.glob("/usr/share/doc/theseus/examples/*/"):
        for f in glob.glob(os.path.join(d, "*.pdb.gz")):
            fam[os.path.basename(f).split(".")[0]] = os.path.basename(d.rstrip("/"))
    for f in glob.glob("/usr/share/doc/mustang-testdata/examples/pdbs/*.pdb"):
        fam[os.path.basename(f).split(".")[0]] = "mustang"
    return fam


def load(paths, fam):
    """(aa, chi1 bin, phi cell, psi cell, group) of every residue with a chi1."""
    rows, groups = [], {}
    group = None
    for path in paths:
        for line in open(path):
            f = line.split()
            if not f:
                continue
            if f[0] == "C":
                entry = f[1].split(":")[0]
                group = groups.setdefault(fam.get(entry, entry), len(groups))
            elif f[0] == "R":
                aa, phi, psi, chi1 = int(f[1]), float(f[3]), float(f[4]), float(f[10])
                if chi1 > 360 or phi > 360 or psi > 360 or NROT[aa] == 0:
                    continue
                b = (0 if chi1 < 180 else 1) if aa == 12 else int(chi1 // 120)
                rows.append((aa, b, min(int(phi / 5), 71), min(int(psi / 5), 71), group))
    return rows, groups


def smooth(g, sigma):
    n = g.shape[-1]
    k = np.arange(n)
    k = np.minimum(k, n - k)
    ker = np.exp(-0.5 * (k / sigma) ** 2)
    ker /= ker.sum()
    kk = np.outer(np.fft.fft(ker), np.fft.fft(ker))
    return np.real(np.fft.ifft2(np.fft.fft2(g) * kk))


def model(rows, s1, a1, s2, a2):
    counts = np.zeros((20, 3, 72, 72))
    for aa, b, p, q, _ in rows:
        counts[aa, b, p, q] += 1
    out = {}
    for aa in range(20):
        if NROT[aa] == 0:
            continue
        nb = 2 if aa == 12 else 3
        c = counts[aa, :nb]
        t = c.sum(axis=(1, 2))
        f = (t + 0.5 * NROT[aa] / nb) / (t.sum() + 0.5 * NROT[aa])
        n1 = np.array([smooth(c[b], s1) for b in range(nb)])
        n2 = np.array([smooth(c[b], s2) for b in range(nb)])
        pwide = (n2 + a2 * f[:, None, None]) / (n2.sum(0) + a2)
        out[aa] = (n1 + a1 * pwide) / (n1.sum(0) + a1)
    return out


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    paths = sys.argv[1:] or [os.path.join(here, "kbstats.txt"), os.path.join(here, "kbchi.txt")]
    rows, groups = load(paths, families())
    size = collections.Counter(r[4] for r in rows)
    big = [g for g in groups.values() if size[g] >= 1000]
    small = [g for g in groups.values() if g not in big]
    folds = [[g] for g in big] + [small[i::3] for i in range(3)]
    print("%d residues with chi1, %d groups, %d folds" % (len(rows), len(groups), len(folds)))
    results = []
    grid = itertools.product((1.0, 1.5, 2.0, 2.5, 3.0), (0.05, 0.1, 0.25, 0.5, 1.0),
                             (2.0, 3.0, 4.0, 6.0), (0.1, 0.25, 0.5, 1.0))
    for params in grid:
        ll, hit = 0.0, 0
        for fold in folds:
            held = set(fold)
            m = model([r for r in rows if r[4] not in held], *params)
            for aa, b, p, q, g in rows:
                if g in held:
                    pr = m[aa][:, p, q]
                    ll += np.log(pr[b] / pr.sum())
                    hit += int(np.argmax(pr)) == b
        results.append((ll / len(rows), 100.0 * hit / len(rows), params))
    results.sort(reverse=True)
    for ll, acc, (s1, a1, s2, a2) in results[:10]:
        print("s1 %.2f cells  a1 %.2f  s2 %.1f cells  a2 %.2f   log-likelihood %.4f  most probable %.1f %%"
              % (s1, a1, s2, a2, ll, acc))


if __name__ == "__main__":
    main()
