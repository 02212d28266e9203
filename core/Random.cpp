// Random-number streams: multi-stream Lehmer generator, MT19937, shuffle
// generator, byte-order helpers.

#include "core/Random.h"

#include <cstdio>
#include <ctime>

namespace {

// Lehmer generator x <- a x mod m with Schrage's decomposition
// m = a q + r (r < q), so a (x mod q) - r (x div q) never overflows 32 bits.
constexpr std::int32_t kModulus = 2147483647;   // 2^31 - 1
constexpr std::int32_t kMultiplier = 48271;
constexpr std::int32_t kQuotient = 44488;       // kModulus / kMultiplier
constexpr std::int32_t kRemainder = 3399;       // kModulus % kMultiplier
// Jump multiplier between consecutive streams: 48271^(2^31/256) mod m.
constexpr std::int32_t kJump = 22925;
constexpr std::int32_t kJumpQuotient = 93674;   // kModulus / kJump
constexpr std::int32_t kJumpRemainder = 7197;   // kModulus % kJump
constexpr std::int32_t kDefaultSeed = 123456789;
constexpr std::int32_t kCheck = 399268537;      // stream 0 after 10,000 draws from 1
constexpr int kStreams = 256;

static_assert(kMultiplier * kQuotient + kRemainder == kModulus, "Schrage split");
static_assert(kJump * kJumpQuotient + kJumpRemainder == kModulus, "Schrage split");
static_assert(kRemainder < kQuotient && kJumpRemainder < kJumpQuotient, "Schrage bound");
static_assert(kMultiplier == 48271 && kQuotient == 44488 && kRemainder == 3399 &&
                  kModulus == 2147483647,
              "RandomStep in Random.h repeats these constants");

// Only stream 0 starts with a seed; the other slots hold 0 until PlantSeeds fills them, which
// SelectStream triggers on the first nonzero selection while initialized is still 0.
std::int32_t seed[kStreams] = {kDefaultSeed};  // other streams 0 until planted
int stream = 0;
int initialized = 0;

// One Schrage step: because r < q, both a (x mod q) and r (x div q) stay below m, so t lies
// strictly between -m and m and adding m when t is not positive brings it back into range; for x =
// 1 and the jump multiplier the result is 22925 itself, the value TestRandom checks.
std::int32_t lehmerstep(std::int32_t x, std::int32_t a, std::int32_t q, std::int32_t r)
{
    std::int32_t t = a * (x % q) - r * (x / q);
    return t > 0 ? t : t + kModulus;
}

// MT19937 state; mti == N + 1 means never seeded.
constexpr int kMtN = 624;
constexpr int kMtM = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;
std::uint32_t mt[kMtN];
int mti = kMtN + 1;

// Shuffle generator state.
double yzr[99];
std::int32_t yzix1 = 0;
std::int32_t yzix2 = 0;
std::int32_t yzix3 = 0;
std::int32_t yznozy = 0;

constexpr std::int32_t kYzM1 = 1664557;
constexpr std::int32_t kYzM2 = 1048583;
constexpr std::int32_t kYzM3 = 29101;

std::int32_t yzstep1(std::int32_t x)
{
    return static_cast<std::int32_t>((1279LL * x + 351762) % kYzM1);
}

std::int32_t yzstep2(std::int32_t x)
{
    return static_cast<std::int32_t>((2011LL * x + 221592) % kYzM2);
}

std::int32_t yzstep3(std::int32_t x)
{
    return static_cast<std::int32_t>((15551LL * x + 6150) % kYzM3);
}

// ix2 / M2 is below 1, so with ix1 at most M1 - 1 the value lies in [0, 1).
double yzvalue()
{
    return (yzix1 + yzix2 / static_cast<double>(kYzM2)) / kYzM1;
}

}  // namespace

double Random()
{
    seed[stream] = lehmerstep(seed[stream], kMultiplier, kQuotient, kRemainder);
    return static_cast<double>(seed[stream]) / kModulus;
}

std::int32_t* RandomState()
{
    return &seed[stream];
}

void SelectStream(int index)
{
    // The unsigned mask maps any int to 0..255, negatives included: 257 selects 1, -1 selects 255.
    stream = static_cast<int>(static_cast<unsigned int>(index) & (kStreams - 1));
    if (initialized == 0 && stream != 0)
        PlantSeeds(kDefaultSeed);
}

void PutSeed(std::int32_t x)
{
    // A positive x equal to 2^31 - 1 reduces to 0 here and falls to the default below.
    if (x > 0)
        x = x % kModulus;
    else if (x < 0)
        x = static_cast<std::int32_t>(
            static_cast<unsigned long long>(std::time(nullptr)) % kModulus);
    if (x == 0) {
        // A batch run must not block on the terminal: fall back to the default.
        x = kDefaultSeed;
        std::printf("seed reduces to 0, using the default seed %d\n", kDefaultSeed);
    }
    seed[stream] = x;
}

void GetSeed(std::int32_t* x)
{
    *x = seed[stream];
}

void PlantSeeds(std::int32_t x)
{
    initialized = 1;
    // PutSeed writes the current stream, so stream 0 is made current for the call and the caller's
    // choice restored afterwards.
    int kept = stream;
    stream = 0;
    PutSeed(x);
    stream = kept;
    // Each stream is the jump multiplier times the one before, so stream j starts j jumps past
    // stream 0.
    for (int j = 1; j < kStreams; j++)
        seed[j] = lehmerstep(seed[j - 1], kJump, kJumpQuotient, kJumpRemainder);
}

bool TestRandom()
{
    std::int32_t x;
    // Reseeds stream 0 and later all streams from 1, so any state the caller had is lost;
    // SelectStream(1) may plant from the default first, which PlantSeeds(1) then overwrites.
    SelectStream(0);
    PutSeed(1);
    for (int i = 0; i < 10000; i++)
        Random();
    GetSeed(&x);
    bool ok = (x == kCheck);
    SelectStream(1);
    PlantSeeds(1);
    GetSeed(&x);
    ok = ok && (x == kJump);
    if (ok)
        std::printf("\n The implementation of rngs is correct.\n\n");
    else
        std::printf("\n\a ERROR -- the implementation of rngs is not correct.\n\n");
    return ok;
}

void sgenrand(std::uint32_t s)
{
    mt[0] = s;
    // The loop leaves mti at N, so the next genrand regenerates the block instead of seeding with
    // 4357.
    for (mti = 1; mti < kMtN; mti++)
        mt[mti] = 69069u * mt[mti - 1];  // mod 2^32 by unsigned wrap-around
}

std::uint32_t genrand()
{
    static const std::uint32_t mag01[2] = {0x0u, kMatrixA};
    std::uint32_t y;
    if (mti >= kMtN) {
        if (mti == kMtN + 1)
            sgenrand(4357);
        int kk;
        // The first N - M words mix with words still ahead at kk + M; the rest wrap to kk + M - N,
        // which this pass has already replaced, and the last word pairs with mt[0].
        for (kk = 0; kk < kMtN - kMtM; kk++) {
            y = (mt[kk] & kUpperMask) | (mt[kk + 1] & kLowerMask);
            mt[kk] = mt[kk + kMtM] ^ (y >> 1) ^ mag01[y & 0x1u];
        }
        for (; kk < kMtN - 1; kk++) {
            y = (mt[kk] & kUpperMask) | (mt[kk + 1] & kLowerMask);
            mt[kk] = mt[kk + (kMtM - kMtN)] ^ (y >> 1) ^ mag01[y & 0x1u];
        }
        y = (mt[kMtN - 1] & kUpperMask) | (mt[0] & kLowerMask);
        mt[kMtN - 1] = mt[kMtM - 1] ^ (y >> 1) ^ mag01[y & 0x1u];
        mti = 0;
    }
    y = mt[mti++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

void yzsetinit(int s)
{
    // Negating in 64 bits keeps the most negative int from overflowing; a negative seed gives the
    // same table as its absolute value.
    std::int64_t a = s < 0 ? -static_cast<std::int64_t>(s) : s;
    yznozy = static_cast<std::int32_t>(-a);
    yzix1 = yzstep1(static_cast<std::int32_t>(a % kYzM1));
    yzix2 = yzix1 % kYzM2;
    yzix1 = yzstep1(yzix1);
    yzix3 = yzix1 % kYzM3;
    for (int j = 0; j < 99; j++) {
        yzix1 = yzstep1(yzix1);
        yzix2 = yzstep2(yzix2);
        yzr[j] = yzvalue();
    }
}

double yzrandom()
{
    yzix1 = yzstep1(yzix1);
    yznozy = yzix1;
    yzix2 = yzstep2(yzix2);
    yzix3 = yzstep3(yzix3);
    // yzix3 is below M3, so j falls in 0..98; the slot's stored value is returned and a fresh one
    // stored in its place.
    int j = (99 * yzix3) / kYzM3;
    double out = yzr[j];
    yzr[j] = yzvalue();
    return out;
}

std::int32_t lowhigh(std::int32_t v)
{
    std::uint32_t u = static_cast<std::uint32_t>(v);
    // Works on the unsigned form so shifts of a negative value stay defined; 0x11223344 becomes
    // 0x44332211.
    u = (u >> 24) | ((u >> 8) & 0x0000ff00u) | ((u << 8) & 0x00ff0000u) | (u << 24);
    return static_cast<std::int32_t>(u);
}

std::int16_t lowhigh(std::int16_t v)
{
    std::uint16_t u = static_cast<std::uint16_t>(v);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

float lowhigh(float v)
{
    return v;
}
