// The side-chain addition run: load the rotamer library, read the main
// chain, place and pack the side chains, write the completed model.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/outfiles.h"
#include "sidechain/ExcuteFunc.h"
#include "sidechain/Vostrim.h"

// A null libpath counts as "". Only the part up to the last separator is kept: "lib/x.dat" and
// "lib/" give "lib/rotamerliballf", and "x" gives "rotamerliballf" in the working directory.
std::string ExcuteFunc::libraryfile(const char* libpath)
{
    std::string dir = libpath ? libpath : "";
    size_t cut = dir.find_last_of("/\\");
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    return dir + "rotamerliballf";
}

void ExcuteFunc::packmodel(Vostrim* vs, residueatoms* model, int n)
{
    if (!vs || !model || n < 1) return;
    // Phi and psi bins come first because every later library lookup uses them.
    for (int i = 0; i < n; i++) vs->calctorbin(&model[i], Vostrim::numlibbin);
    // Amide H, carbonyl O and side-chain centroid, then the residue centres.
    for (int i = 0; i < n; i++) {
        // With flag false, addho also builds the centroid; calccenter needs both O and the
        // centroid.
        vs->addho(model, n, i, false);
        vs->calccenter(&model[i]);
    }
    // Order matters here: burial needs every centre, estimatesse2 needs the amide H, and
    // addheavyinit8 needs neigh from calccontactpair.
    vs->estimatesolve(model, n);
    vs->estimatesse2(model, n);
    vs->calccontactpair(model, n, 120.0);
    vs->addheavyinit8(model, n);
    // Once real side chains stand, centroids, centres and burial are recomputed from them rather
    // than from the initial estimates.
    auto refresh = [&]() {
        for (int i = 0; i < n; i++) {
            vs->calcsg(&model[i]);
            vs->calccenter(&model[i]);
        }
        vs->estimatesolve(model, n);
    };
    refresh();
    double extra = 0.0;
    vs->hvoneiter9(model, n, true, &extra);
    vs->hvoneiter9(model, n, false, &extra);
    refresh();
    // hvoneiter10 prunes pairs by the backbone box and the side-chain box (mode -1), so both are
    // set first.
    for (int i = 0; i < n; i++) {
        vs->calcbboxaafix(&model[i]);
        vs->calcbboxaa(&model[i], -1);
    }
    vs->hvoneiter10(model, n, true, &extra);
    vs->hvoneiter10(model, n, false, &extra);
}

bool ExcuteFunc::addsgsingle(const char* libpath, const char* inpdb, const char* seqfile, const char* outpdb)
{
    std::string lib = libraryfile(libpath);
    std::string in = inpdb ? inpdb : "", seq = seqfile ? seqfile : "", out = outpdb ? outpdb : "";
    // The output never replaces an input, and must be writable before the
    // library is loaded.
    for (const std::string* p : {&in, &seq, &lib}) {
        // Each input is compared with the output even when its name differs, since samefile is
        // asked rather than the strings.
        if (!p->empty() && samefile(out, *p)) {
            std::printf("output %s would replace the input %s; nothing written\n", out.c_str(), p->c_str());
            return false;
        }
    }
    // Checking writability before the library is loaded means a bad output path fails without
    // paying for the load.
    if (out.empty() || !canreplace(out)) {
        std::printf("cannot write file %s\n", out.c_str());
        return false;
    }

    std::unique_ptr<Vostrim> vs(new Vostrim());
    // loadalldata prints its own line on failure.
    if (!vs->loadalldata(lib.c_str(), Vostrim::numlibbin)) return false;
    std::vector<residueatoms> model;
    if (!readmodel(in.c_str(), seq.c_str(), &model)) return false;
    int n = (int)model.size();
    packmodel(vs.get(), model.data(), n);
    // The library tables are released before writing, as only the model is needed from here on.
    vs.reset();
    return writemodel(model.data(), n, out.c_str());
}
