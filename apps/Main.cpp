// vostrim: refines the main chain of one protein model by Monte Carlo descent
// restrained to a reference model.
//
//   vostrim data_dir bin_dir ini_name ref_name ran_num
//
// Exit status: 1 when the run completed (the refined model is data_dir/mc<ini_name>),
// 2 on a usage error (wrong argument count, ran_num not a number), a failed
// run (one line on standard error names the problem) or output that could not
// be written to standard output. SIGTERM, SIGINT and SIGHUP end a run without
// leaving temporary files behind.

#include <cstdio>

#include "core/outfiles.h"
#include "core/stdstreams.h"
#include "pipelines/SubFunction.h"
#include "pipelines/cmdargs.h"

namespace {
constexpr int kCompleted = 1;
constexpr int kFailed = 2;
}  // namespace

int main(int argc, char** argv)
{
    openstdstreams();
    cleanuponsignals();
    SubFunction sf;
    // ran_num must be a number: text would run as seed 0.
    int ran_num = 0;
    if (argc != 6 || !argint(argv[5], &ran_num)) {
        // The reason of a failure goes to standard error, like every other.
        std::fprintf(stderr, "usage: ./vostrim data_dir bin_dir ini_name ref_name ran_num\n");
        return kFailed;
    }
    // -1.0 hours: the default limit of 24 hours of processor time.
    bool done = sf.refinemainchain(argv[1], argv[2], argv[3], argv[4], ran_num, -1.0);
    // What the run printed must have reached standard output.
    if (!closestdout()) return kFailed;
    return done ? kCompleted : kFailed;
}
