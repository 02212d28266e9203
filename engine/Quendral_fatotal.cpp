// Total energy of the full-atom model: refreshes every residue's own (phi,
// psi), runs the full-atom terms in a fixed order and stores 17 weighted
// components in ene (slots 0-6 and 10-19; 7-9 and 20-29 stay 0):
//   0 restraint              1 5 x angle violations   11 angle deviations
//   2 5 x length violations  12 20 x length deviations
//   3 clashing atom pairs    13 2 x clash energy      17 minus side-chain H-bonds
//   18 10 x pair potential   19 contact energy
//   5 low-probability chis   15 chi energy            10 0.5 x nearest-rotamer energy
//   4 5 x Ramachandran flags 14 Ramachandran energy
//   6 5 x backbone H-bond result - 2 x sheet sum - helix sum
//   16 disulfide energy
// The total is the sum of exactly these stored values.

#include "engine/Quendral.h"

double Quendral::fcalcrmsdenergy(residueatoms* model, int n, bool incremental)
{
    for (int k = 0; k < NUMENE; k++) ene[k] = 0.0;
    ps.tor2dih(model, n);

    ene[0] = fenergyinitcontact(model, n);
    double da = 0.0, dl = 0.0;
    int ca = fenergybondangle(model, n, &da, incremental);
    ene[1] = 5.0 * ca;
    ene[11] = da;
    int cl = fenergybondlength(model, n, &dl, incremental);
    ene[2] = 5.0 * cl;
    ene[12] = 20.0 * dl;
    double p[4];
    int cp = fenergypairaa(model, n, p, incremental);
    ene[3] = cp;
    ene[13] = 2.0 * p[0];
    ene[17] = p[1];
    ene[18] = 10.0 * p[2];
    ene[19] = p[3];
    double r[2];
    int cr = fenergyrotout(model, n, r, incremental);
    ene[5] = cr;
    ene[15] = r[0];
    ene[10] = 0.5 * r[1];
    double rm = 0.0;
    int cm = fenergyrama(model, n, &rm, incremental);
    ene[4] = 5.0 * cm;
    ene[14] = rm;
    double s1 = 0.0, s2 = 0.0;
    int ch = energyhbondnhoc2(model, n, &s1, &s2);
    ene[6] = 5.0 * ch - 2.0 * s2 - s1;
    ene[16] = 0.0;
    for (int i = 0; i < n; i++) {
        if (model[i].aaind != 1) continue;
        for (int j = i + 1; j < n; j++)
            if (model[j].aaind == 1) ene[16] += energydisulfide(model[i], model[j]);
    }
    return ene[0] + ene[1] + ene[11] + ene[2] + ene[12] + ene[3] + ene[13] + ene[17] + ene[18] +
           ene[19] + ene[5] + ene[15] + ene[10] + ene[4] + ene[14] + ene[6] + ene[16];
}
