#include "pipelines/seedrun.h"

#include <climits>
#include <cstdlib>

#include "core/Random.h"

namespace {

constexpr int64_t kModulus = 2147483647;  // 2^31 - 1, the Lehmer modulus

int64_t seedquotient(int ran_num) { return ran_num / 256; }

}  // namespace

int32_t seedstreamvalue(int ran_num, const seedplan& plan)
{
    int64_t v = seedquotient(ran_num) * plan.streammul + plan.streamadd;
    if (v > 0) return static_cast<int32_t>(v % kModulus);
    // Zero is kept (the generator answers it with its default seed); a
    // negative value only has to stay negative to select the clock seed.
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int seedstreamindex(int ran_num) { return (ran_num % 256) & 255; }

void seedrun(int ran_num, const seedplan& plan)
{
    int64_t q = seedquotient(ran_num);
    // The two unused generators take the 32-bit image of their seed value,
    // computed without signed overflow.
    sgenrand(static_cast<uint32_t>(static_cast<uint64_t>(q * plan.mtmul + plan.mtadd)));
    std::srand(static_cast<unsigned>(static_cast<uint64_t>(q * plan.srandmul + plan.srandadd)));
    PlantSeeds(seedstreamvalue(ran_num, plan));
    SelectStream(ran_num % 256);
}
