// quendral: completes one full-atom protein model (main chain from a CA trace,
// side chains added) and prints its energy: the total and twenty terms.
//
//   quendral data_dir bin_dir ini_name ref_name str_val ran_num
//
// Exit status: 1 when the run completed (the energy line is printed), 2 on a
// usage error (wrong argument count, str_val or ran_num not a number), a
// failed run (one line on standard error names the problem) or an energy line
// that could not be written to standard output. SIGTERM, SIGINT and SIGHUP
// end a run without leaving temporary files behind.

#include <cstdio>

#include "core/outfiles.h"
#include "core/stdstreams.h"
#include "pipelines/TestingFunc.h"
#include "pipelines/cmdargs.h"

namespace {
constexpr int kCompleted = 1;
constexpr int kFailed = 2;
}  // namespace

int main(int argc, char** argv)
{
    openstdstreams();
    cleanuponsignals();
    TestingFunc tf;
    // str_val and ran_num must be numbers: text would run as 0.
    int ran_num = 0;
    double str_val = 0;
    if (argc != 7 || !argint(argv[6], &ran_num) || !argreal(argv[5], &str_val)) {
        std::fprintf(stderr, "usage: ./quendral data_dir bin_dir ini_name ref_name str_val ran_num\n");
        return kFailed;
    }
    // A time limit of 0 hours: complete and score the model, no refinement.
    bool done = tf.quendral(argv[1], argv[2], argv[3], argv[4], str_val, ran_num, 0.0);
    // The energy line is the run's result: it must have reached standard output.
    if (!closestdout()) return kFailed;
    return done ? kCompleted : kFailed;
}
