/*
 * Writes one model through either a replacefile (a new file) or an appended fileptr. open()
 * chooses the target, put() folds each fprintf result into ok_, and finish() closes, commits or
 * discards, reporting any failure once.
 */
#include "core/modelfile.h"

#include "core/failnote.h"

FILE* modelfile::open(const std::string& path, bool append)
{
    path_ = path;
    ok_ = true;
    // appended_ owns the FILE in append mode and fresh_ otherwise, which is how finish() knows
    // which one to close.
    fp_ = append ? (appended_ = openfile(path, "a")).get() : fresh_.open(path);
    if (!fp_) failnote("cannot write file %s\n", path.c_str());
    return fp_;
}

void modelfile::header(int model, int n, double energy, const double* terms, int nterms)
{
    put(std::fprintf(fp_, "MODEL     %4d %4d %10.3f", model, n, energy));
    for (int t = 0; t < nterms; t++) put(std::fprintf(fp_, " %10.4f", terms[t]));
    put(std::fprintf(fp_, "\n"));
}

bool modelfile::finish()
{
    if (!fp_) return false;
    if (std::ferror(fp_)) ok_ = false;
    if (appended_) {
        if (std::fclose(appended_.release()) != 0) ok_ = false;
    } else if (!ok_) {
        fresh_.discard();
    } else if (!fresh_.commit()) {
        ok_ = false;
    }
    fp_ = nullptr;
    if (!ok_) failnote("write error %s\n", path_.c_str());
    return ok_;
}
