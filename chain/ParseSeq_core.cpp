// Construction and destruction of the chain object.

#include "chain/ParseSeq.h"

namespace {

// Frees a [rows][cols] grid of cells (each a new[] array), then the rows and
// the root, and clears the root pointer.
template <typename T>
void freegrid(T***& root, int rows, int cols)
{
    // A null root means the grid was never allocated, so there is nothing to free.
    if (!root) return;
    for (int i = 0; i < rows; i++) {
        if (!root[i]) continue;
        // Each cell goes through delete[], which does nothing on a null cell, so a row whose cells
        // were only partly allocated is freed correctly; a null row is skipped because its cells
        // cannot be reached.
        for (int j = 0; j < cols; j++) delete[] root[i][j];
        delete[] root[i];
    }
    delete[] root;
    // Clearing the root makes any later call on the same pointer stop at the null check instead of
    // freeing twice.
    root = nullptr;
}

// Frees a table of `rows` row arrays and clears the pointer.
template <typename T>
void freerows(T**& table, int rows)
{
    if (!table) return;
    // Rows are not checked one by one, since delete[] on a null row is a no-op.
    for (int i = 0; i < rows; i++) delete[] table[i];
    delete[] table;
    table = nullptr;
}

template <typename T>
void freearray(T*& p)
{
    // Null on entry is allowed, and the pointer is cleared so freeing it again does nothing.
    delete[] p;
    p = nullptr;
}

// Frees a four-level table [a][b][c] of leaf rows.
template <typename T>
void freecube(T****& root, int a, int b, int c)
{
    if (!root) return;
    for (int i = 0; i < a; i++) {
        if (!root[i]) continue;
        // freegrid frees the [b][c] cells under this entry and nulls the entry itself.
        freegrid(root[i], b, c);
    }
    delete[] root;
    root = nullptr;
}

}  // namespace

// Members of the prediction, list and turn readers (seqdata/).
void ParseSeq::freeseqpredictions()
{
    // Every array is cleared together with its count, so no count is left describing storage that
    // is gone.
    delete[] predsas;
    predsas = nullptr;
    numpredsas = numsas = numexp = 0;
    delete[] turnlist;
    turnlist = nullptr;
    numturn = 0;
    delete[] biolist;
    biolist = nullptr;
    numbiolist = 0;
    delete[] pclist;
    pclist = nullptr;
    numpclist = 0;
    numpdblist = 0;
    numcoilwtini = 0;
}

ParseSeq::ParseSeq()
{
    // Every owned pointer starts null: the loaders above allocate only into null slots, and the
    // destructor's free helpers return on null, so tables that were never loaded cost nothing to
    // tear down.
    for (auto& slot : ca2ncbin) slot = nullptr;
    dfirenum = nullptr;
    dfireene = nullptr;
    dfirehha = nullptr;
    rwdata = nullptr;
    for (auto& t : phipsidis) t = nullptr;
    for (auto& t : phipsiss) t = nullptr;
    for (auto& g : phipsiprob)
        for (auto& t : g) t = nullptr;
    for (auto& g : polatab)
        for (auto& t : g) t = nullptr;
    for (auto& t : solvetab) t = nullptr;

    seqnum = 0;
    seqdata = nullptr;
    seqhead = nullptr;
    numhit = 0;
    hitlist = nullptr;
    evalcut = 0.001f;
    identcut = 0.98f;
    profnum = 0;
    prof = nullptr;
    hhmneff = 0;
    blapdf = nullptr;
    nummtx = 0;
    numlist = 0;
    pdblist = nullptr;
    numsse = 0;
    sselist = nullptr;
    decoy = nullptr;
    coilwt = nullptr;
    numcoilwt = 0;
    coilwtini = nullptr;
    predphi = nullptr;
    predpsi = nullptr;
    numpsi = 0;
    numphi = 0;
    sspred = nullptr;
    numsspred = 0;
    numchk = 0;
    numhomo = 0;
    homolist = nullptr;
    // workbuf is the only storage the constructor allocates; the destructor frees it.
    workbuf = new char[300];
    for (auto& f : frag3lib) f = nullptr;
    for (auto& f : frag9lib) f = nullptr;
    for (auto& f : fraglib) f = nullptr;
    for (auto& c : fraglibnum) c = 0;
    numsolseq = 0;
    solseq = nullptr;
    paa = nullptr;

    sgplane = nullptr;
    sgplanedim = 0;
    helixpair = nullptr;
    helixpairsg = nullptr;
    helixhelix = nullptr;
    sgpos = nullptr;
    sgpos2 = nullptr;
    sgpos3 = nullptr;
    sgpos4 = nullptr;
    betapair = nullptr;

    numdistinfo = 0;
    distinfo = nullptr;

    // Fragments, decoys, pair statistics, contact lists.
    frag9win = 0;
    frag3win = 0;
    // The three fragment arrays hold 20 entries each, cleared in a single pass.
    for (int k = 0; k < 20; k++) fraglen[k] = fragnf[k] = fragwin[k] = 0;
    fragdlen = 0;
    numdecoy = 0;
    decoyfailed = false;
    estpara = nullptr;
    numestpara = 0;
    numpaa = 0;
    contlist = nullptr;
    numcont = 0;
    hblist = nullptr;
    numhb = 0;
    fragbest = nullptr;
    numfragbest = 0;

    // Template segments, votes and the restraint matrix.
    numseg = 0;
    segall = nullptr;
    numsegall = 0;
    segorder = nullptr;
    numsegorder = 0;
    tmprank = nullptr;
    numtmprank = 0;
    contall = nullptr;
    numcontall = 0;

    // profiles, alignment hits and homology filters (prof, blapdf, hitlist
    // and homolist are freed with the sequence-side data above)
    numdep = 0;
    profcap = 0;
    blapdfnum = 0;
    queryhit = -1;
}

void ParseSeq::freesidechaintables()
{
    // The cube's leaf count comes from sgplanedim, so the dimension is reset only after the cube
    // has been freed with it.
    if (sgplane) {
        // [60][60][dim] of leaf rows
        freecube(sgplane, 60, 60, sgplanedim);
        sgplanedim = 0;
    }
    freerows(helixpair, 400);
    freegrid(helixpairsg, 20, 20);
    freerows(helixhelix, 30);
    // 72 leaf rows per residue type match sgbin, which gives bins 0..71 for the centroid lookup
    // sgpos[k][aa][b1][b2].
    freecube(sgpos, 6, 20, 72);
    freecube(sgpos2, 6, 20, 180);
    // sgpos3 has only three levels, so it is freed as a grid and not as a cube.
    freegrid(sgpos3, 6, 20);
    freecube(sgpos4, 6, 20, 13);
    freegrid(betapair, 2, 20);
}

ParseSeq::~ParseSeq()
{
    freeseqpredictions();
    freearray(seqdata);
    freearray(seqhead);

    // The three alignment strings of each hit are freed before the hit array, and numhit must
    // still give the number of hits at this point.
    if (hitlist) {
        for (int i = 0; i < numhit; i++) {
            delete[] hitlist[i].qali;
            delete[] hitlist[i].mali;
            delete[] hitlist[i].sali;
        }
        freearray(hitlist);
    }
    numhit = 0;

    freearray(prof);
    freearray(blapdf);
    freearray(pdblist);
    freearray(sselist);
    freearray(decoy);
    freearray(coilwt);
    numcoilwt = 0;
    freearray(coilwtini);
    freearray(predphi);
    freearray(predpsi);
    freearray(sspred);
    freearray(homolist);
    freearray(workbuf);

    for (auto& f : frag9lib) freearray(f);
    for (auto& f : frag3lib) freearray(f);

    freegrid(dfirenum, 160, 160);
    freegrid(dfireene, 160, 160);
    freegrid(rwdata, 160, 160);
    freegrid(dfirehha, 160, 40);

    // fraglib[k] owns fraglibnum[k] rows, which are freed before the row array; its count is then
    // reset.
    for (int k = 0; k < 20; k++) {
        if (!fraglib[k]) continue;
        for (int i = 0; i < fraglibnum[k]; i++) delete[] fraglib[k][i];
        freearray(fraglib[k]);
        fraglibnum[k] = 0;
    }

    // 180 rows per table, the same number alloctable allocates for each table it creates.
    for (auto& t : phipsidis) freerows(t, 180);
    for (auto& t : phipsiss) freerows(t, 180);
    for (auto& g : phipsiprob)
        for (auto& t : g) freearray(t);
    // loadpolacells allocates only the first `cells` columns of each residue; the remaining
    // entries stay null and freearray passes over them.
    for (auto& g : polatab)
        for (auto& t : g) freearray(t);
    for (auto& t : solvetab) freearray(t);

    freearray(solseq);
    freearray(paa);

    // All 13 slots are freed at [105][105] cells of float rows, matching the shape allocslot
    // creates for each slot.
    for (auto& slot : ca2ncbin) freegrid(slot, 105, 105);

    freesidechaintables();

    freearray(distinfo);
    numdistinfo = 0;

    // Fragments, decoys, pair statistics, contact lists (fraglib, frag9lib,
    // frag3lib, decoy and paa are freed above).
    freearray(estpara);
    numestpara = 0;
    numpaa = 0;
    numdecoy = 0;
    freearray(contlist);
    numcont = 0;
    freearray(hblist);
    numhb = 0;
    freearray(fragbest);
    numfragbest = 0;

    // Template segments, votes and the restraint matrix.
    freearray(segall);
    numsegall = 0;
    freearray(segorder);
    numsegorder = 0;
    freearray(tmprank);
    numtmprank = 0;
    freearray(contall);
    numcontall = 0;
}
