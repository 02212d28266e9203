#pragma once
// Seeding of one program run from its seed number ran_num.
//
// With q = ran_num / 256 and r = ran_num % 256 (C division: q truncated toward
// zero, r with the sign of ran_num), a run seeds
//   the Mersenne Twister with      sgenrand(q * mtmul + mtadd),
//   the C library generator with   srand(q * srandmul + srandadd),
//   all 256 Lehmer streams with    PlantSeeds(v), v = q * streammul + streamadd,
// and then draws from stream r (SelectStream keeps the low eight bits, so
// r = -1 is stream 255). Each program owns its six constants.
//
// PlantSeeds fills stream 0 with v and every other stream from the one before
// it, so stream 0 holds v and each stream r holds its own state: distinct
// ran_num of one sign give distinct runs (ran_num -k and 256 - k, 0 < k < 256,
// share q = 0 and the stream, so they give the same run). v is computed in
// 64-bit arithmetic; a positive v is reduced modulo 2^31 - 1. A negative v
// (ran_num below -255 with the usual positive constants) makes the generator
// take its seed from the clock: such runs are not reproducible. Every ran_num
// from -255 up gives the same random sequence each time it is used.

#include <cstdint>

struct seedplan {
    int32_t mtmul, mtadd;          // Mersenne Twister seed q * mtmul + mtadd
    int32_t srandmul, srandadd;    // srand seed q * srandmul + srandadd
    int32_t streammul, streamadd;  // stream seed q * streammul + streamadd
};

// The stream seed v handed to PlantSeeds for ran_num: positive values reduced
// modulo 2^31 - 1, negative values (clock-seeded) kept negative within int32.
int32_t seedstreamvalue(int ran_num, const seedplan& plan);

// The stream that ran_num selects, 0..255.
int seedstreamindex(int ran_num);

// Seeds the three generators as above and selects stream r.
void seedrun(int ran_num, const seedplan& plan);
