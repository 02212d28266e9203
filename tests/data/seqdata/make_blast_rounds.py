#!/usr/bin/env python3
"""Writes blast_rounds.txt: a search output in the old text layout with three
rounds, built by hand so that every value the tests check is known:

round 1: hit 9zzzZ (must not be read by the round-aware reader)
round 3: hit 1abcA, E-value printed as "e-100", 125 aligned columns in blocks
         of 60, 60 and 5, query 3..127, subject 5..129, no gap count;
         hit 2defB, 24 columns with gaps, E-value 2e-10, three identifier
         lines; then an unfinished hit (the file ends inside its alignment).
"""

def hit(out, header, extra_ids, length, score, expect, ident, q, m, s, qstart, sstart, gaps=None,
        blocks_limit=None):
    out.append(header)
    out.extend(extra_ids)
    out.append("          Length = %d" % length)
    out.append("")
    out.append(" Score = %s bits (92), Expect = %s" % (score, expect))
    alen = len(q)
    idl = " Identities = %d/%d (%d%%), Positives = %d/%d (%d%%)" % (
        ident, alen, 100 * ident // alen, ident + 1, alen, 100 * (ident + 1) // alen)
    if gaps is not None:
        idl += ", Gaps = %d/%d (%d%%)" % (gaps, alen, 100 * gaps // alen)
    out.append(idl)
    out.append("")
    qpos, spos = qstart, sstart
    nblocks = (alen + 59) // 60
    for b in range(nblocks if blocks_limit is None else blocks_limit):
        qs, ms, ss = q[60 * b:60 * b + 60], m[60 * b:60 * b + 60], s[60 * b:60 * b + 60]
        qend = qpos + sum(c != '-' for c in qs) - 1
        send = spos + sum(c != '-' for c in ss) - 1
        out.append("Query: %-4d%s %d" % (qpos, qs, qend))
        out.append("           %s" % ms)
        out.append("Sbjct: %-4d%s %d" % (spos, ss, send))
        out.append("")
        qpos, spos = qend + 1, send + 1


base = "MKVLAAGIVGLLLAAQAQAAKTEFRHW"
q1 = (base * 5)[:125]
s1 = q1[:50] + "W" + q1[51:]
m1 = q1[:50] + " " + q1[51:]
q2 = "ACDEFGHIKL--MNPQRSTVWYAC"
s2 = "ACDEFGHIKLWWMNPQ-STVWYAC"
m2 = "ACDEFGHIKL  MNPQ STVWYAC"

out = ["BLASTP 2.2.26 [Sep-21-2011]", "", "Query= test", "         (125 letters)", "",
       "Searching..................................................done", "",
       "Results from round 1", ""]
hit(out, ">9zzzZ mol:protein length:30", [], 30, "20.0", "0.5", 10, "ACDEFGHIKL", "ACDEFGHIKL",
    "ACDEFGHIKL", 1, 1)
out += ["Searching..................................................done", "", "Results from round 2", "",
        "Results from round 3", ""]
hit(out, ">1abcA mol:protein length:129", [], 129, "250.5", "e-100", 124, q1, m1, s1, 3, 5)
hit(out, ">2defB mol:protein length:40", [" pdb|3ghi|C other", " abcdefghijK|7xyz|Q second"],
    40, "45.2", "2e-10", 20, q2, m2, s2, 1, 2, gaps=3)
hit(out, ">3trcT unfinished", [], 90, "30.0", "1e-03", 60, q1, m1, s1, 1, 1, blocks_limit=1)
with open("blast_rounds.txt", "w") as f:
    f.write("\n".join(out[:-3]) + "\n")
