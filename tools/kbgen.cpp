// Knowledge-base generator: writes every knowledge-base file into one
// directory from the compact statistics of public structures.
//
//     kbgen [--planes] <statistics file> [<side-chain statistics file>] <output directory>
//
// --planes also writes the side-chain plane tables (sgplane.txt,
// sgplane2.txt, about 107 MB), which neither program reads. The side-chain
// statistics file holds residues of further chains that only the side-chain
// tables (chi statistics and the rotamer library) read.
// The output is the same bytes on every run.

#include "tools/kbmodel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    bool planes = argc > 1 && std::strcmp(argv[1], "--planes") == 0;
    int nargs = argc - 1 - (planes ? 1 : 0);
    if (nargs != 2 && nargs != 3) {
        std::printf("usage: kbgen [--planes] statistics_file [sidechain_statistics_file] output_dir\n");
        return 1;
    }
    const char* stats = argv[argc - nargs];
    std::string dir = argv[argc - 1];
    kbgen::kbstats st;
    if (!kbgen::loadstats(stats, st)) return 1;
    std::printf("statistics: %zu residues in %zu chains\n", st.res.size(), st.chainstart.size() - 1);
    if (nargs == 3) {
        if (!kbgen::loadsidechainstats(argv[argc - 2], st)) return 1;
        std::printf("side-chain statistics: %zu further residues\n", st.scextra.size());
    }
    mkdir(dir.c_str(), 0755);
    if (!kbgen::writerama(st, dir)) return 1;
    if (!kbgen::writebackbone(st, dir)) return 1;
    if (!kbgen::writesidechain(st, dir, planes)) return 1;
    if (!kbgen::writepairs(st, dir)) return 1;
    if (!kbgen::writeca2nc(st, dir)) return 1;
    if (!kbgen::writerotamers(st, dir)) return 1;
    std::printf("knowledge base written to %s\n", dir.c_str());
    return 0;
}
