// quendral: completes one full-atom protein model (main chain from a CA trace,
// side chains added) and prints its energy: the total and twenty terms.
//
//   quendral data_dir bin_dir ini_name ref_name str_val ran_num
//
// Exit status: 1 when the run completed (the energy line is printed), 2 on a
// usage error or a failed run (one line on standard error names the problem).

#include <cstdio>
#include <cstdlib>

#include "pipelines/TestingFunc.h"
#include "pipelines/seedrun.h"

namespace {
constexpr int kCompleted = 1;
constexpr int kFailed = 2;
}  // namespace

int main(int argc, char** argv)
{
    TestingFunc tf;
    if (argc != 7) {
        std::fprintf(stderr, "usage: ./quendral data_dir bin_dir ini_name ref_name str_val ran_num\n");
        return kFailed;
    }
    int ran_num = seedfromtext(argv[6]);
    double str_val = std::strtod(argv[5], nullptr);
    // A time limit of 0 hours: complete and score the model, no refinement.
    bool done = tf.quendral(argv[1], argv[2], argv[3], argv[4], str_val, ran_num, 0.0);
    std::fflush(stdout);
    return done ? kCompleted : kFailed;
}
