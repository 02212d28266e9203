#pragma once
// Random-number streams shared by the whole program.
//
// The main generator is a multi-stream Lehmer generator: 256 streams, each
// x <- 48271 x mod (2^31 - 1), computed in 32-bit signed arithmetic by
// Schrage's method. Every stochastic choice of the system draws from
// Random() on the stream chosen with SelectStream and seeded with PutSeed,
// so a run repeats exactly for the same seed and stream. The state is
// global and unguarded (the programs are single-threaded).
//
// Also here: the Mersenne Twister MT19937 (1998 seeding), a three-sequence
// shuffle generator, and byte-order helpers.

#include <cstdint>

// Next number of the current stream, uniform in (0, 1): the new state
// divided by 2147483647. Never 0, never 1.
double Random();
// State of the current stream, for a loop that draws many numbers and
// steps the generator itself (RandomStep); valid until the next SelectStream.
std::int32_t* RandomState();
// One step of the generator: the state that follows x (1 <= x < 2^31 - 1).
// Random() is RandomStep applied to the current state, divided by 2^31 - 1.
inline std::int32_t RandomStep(std::int32_t x)
{
    std::int32_t t = 48271 * (x % 44488) - 3399 * (x / 44488);
    return t > 0 ? t : t + 2147483647;
}
// Makes stream index & 255 current. The first selection of a nonzero
// stream plants all 256 streams from the default seed 123456789 first.
void SelectStream(int index);
// Seeds the current stream: x > 0 gives x mod (2^31 - 1), x < 0 the clock
// time mod (2^31 - 1). A value that reduces to 0 (0 or 2^31 - 1) sets the
// default seed 123456789 and prints one line saying so; it never reads input.
void PutSeed(std::int32_t x);
// Writes the state of the current stream.
void GetSeed(std::int32_t* x);
// Seeds stream 0 with x by the rules of PutSeed, then every stream j from
// stream j-1 by the jump multiplier 22925; the current stream is kept.
void PlantSeeds(std::int32_t x);
// Self-test: stream 0 seeded with 1 holds 399268537 after 10,000 draws, and
// after PlantSeeds(1) stream 1 holds 22925. Prints the verdict and returns
// true when both hold. Leaves stream 1 selected and all streams planted from 1.
bool TestRandom();

// MT19937: seeding (mt[0] = s, mt[i] = 69069 mt[i-1] mod 2^32) and the next
// tempered 32-bit output (seeds with 4357 first if never seeded).
void sgenrand(std::uint32_t s);
std::uint32_t genrand();

// Shuffle generator built on three congruential sequences.
void yzsetinit(int s);
double yzrandom();

// Byte order: the four bytes of an int reversed, the two bytes of a short
// swapped; the float form returns its argument unchanged.
std::int32_t lowhigh(std::int32_t v);
std::int16_t lowhigh(std::int16_t v);
float lowhigh(float v);
