// Knowledge-base generator: writes every knowledge-base file into one
// directory from the compact statistics of public structures.
//
//     kbgen <statistics file> <output directory>
//
// The output is the same bytes on every run.

#include "tools/kbmodel.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: kbgen statistics_file output_dir\n");
        return 1;
    }
    std::string dir = argv[2];
    mkdir(dir.c_str(), 0755);
    kbgen::kbstats st;
    if (!kbgen::loadstats(argv[1], st)) return 1;
    std::printf("statistics: %zu residues in %zu chains\n", st.res.size(), st.chainstart.size() - 1);
    if (!kbgen::writerama(st, dir)) return 1;
    if (!kbgen::writebackbone(st, dir)) return 1;
    if (!kbgen::writesidechain(st, dir)) return 1;
    if (!kbgen::writepairs(st, dir)) return 1;
    if (!kbgen::writeca2nc(st, dir)) return 1;
    std::printf("knowledge base written to %s\n", dir.c_str());
    return 0;
}
