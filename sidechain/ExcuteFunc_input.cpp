// Input of the side-chain addition run: the main chain of a PDB model as
// residue records, with phi and psi for the library cells.

#include <cstdio>
#include <cstring>

#include "chain/ParseSeq.h"
#include "core/BasicFunc.h"
#include "core/CommonPara.h"
#include "core/failnote.h"
#include "sidechain/ExcuteFunc.h"
#include "structure/ParsePDB.h"

bool ExcuteFunc::readmodel(const char* inpdb, const char* seqfile, std::vector<residueatoms>* model)
{
    model->clear();
    ParsePDB pdb;
    if (!pdb.loadpdb(inpdb)) return false;
    // The chain as the runs read it: ions, waters and ligands written as
    // HETATM residues inside it are no residues to complete (a calcium ion
    // named CA would otherwise be one without N and C).
    pdb.extractbb(0, 0, 3);
    pdb.dropheteros();
    int n = pdb.numbb;
    if (n < 1) {
        failnote("no residue in %s; nothing written\n", inpdb);
        return false;
    }
    for (int i = 0; i < n; i++) {
        const boneinfo& b = pdb.bb[i];
        if (b.indbb[0] < 0 || b.indbb[1] < 0 || b.indbb[2] < 0) {
            failnote("quit because of no full n ca c\n");
            return false;
        }
    }
    pdb.calcdihedral(3);

    // Torsions in degrees [0, 360); a negative value is unmeasured.
    BasicFunc bf;
    std::vector<double> phi((size_t)n), psi((size_t)n);
    for (int i = 0; i < n; i++) {
        phi[i] = pdb.dih[i].phi;
        psi[i] = pdb.dih[i].psi;
    }
    // Chain ends: phi of the first residue 240; psi of the last from its
    // carbonyl O (N-CA-C-O + 180), 180 without O.
    phi[0] = 240.0;
    const boneinfo& last = pdb.bb[n - 1];
    if (last.indbb[3] >= 0) {
        const float* N = pdb.atoms[last.indbb[0]].xyz;
        const float* A = pdb.atoms[last.indbb[1]].xyz;
        const float* C = pdb.atoms[last.indbb[2]].xyz;
        const float* O = pdb.atoms[last.indbb[3]].xyz;
        double t = bf.phi(N[0], N[1], N[2], A[0], A[1], A[2], C[0], C[1], C[2], O[0], O[1], O[2]) + 180.0;
        if (t >= 360.0) t -= 360.0;
        psi[n - 1] = t;
    } else {
        psi[n - 1] = 180.0;
    }

    // Residue letters: from the sequence file when it has the model's length.
    std::vector<char> letter((size_t)n);
    for (int i = 0; i < n; i++) letter[i] = pdb.bb[i].aaa;
    if (seqfile && seqfile[0]) {
        ParseSeq ps;
        if (ps.loadseq(seqfile) && ps.seqnum == n)
            for (int i = 0; i < n; i++) letter[i] = ps.seqdata[i];
    }

    // Unmeasured angles take the type's fill values, stored as they stand.
    for (int i = 0; i < n; i++) {
        int aa = bf.aminoid(letter[i]);
        if (aa > 19) aa = 5;
        if (phi[i] < 0) phi[i] = headtailphipsi[aa][0];
        if (psi[i] < 0) psi[i] = headtailphipsi[aa][1];
    }

    model->resize((size_t)n);
    for (int i = 0; i < n; i++) {
        residueatoms& r = (*model)[i];
        const boneinfo& b = pdb.bb[i];
        std::memset(&r, 0, sizeof r);
        r.hbpart[0] = r.hbpart[1] = -1;
        r.hbpartx[0] = r.hbpartx[1] = -1;
        r.rotind = -1;
        r.oflag = -1;
        for (int k = 0; k < 3; k++) std::memcpy(r.pthv()[k], pdb.atoms[b.indbb[k]].xyz, sizeof(float) * 3);
        if (b.indbb[3] >= 0) {
            r.oflag = 1;
            std::memcpy(r.pthv()[3], pdb.atoms[b.indbb[3]].xyz, sizeof(float) * 3);
        }
        r.aaa = letter[i];
        int aa = bf.aminoid(letter[i]);
        r.aaind = (int8_t)(aa > 19 ? 5 : aa);
        r.stype = r.sshb = r.ssmark = 'C';
        r.dih[0] = (float)phi[i];
        r.dih[1] = (float)psi[i];
    }
    return true;
}
