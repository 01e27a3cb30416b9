/*
 * Produces pseudo-random numbers from two 64-bit state words. Next64 steps the state under the
 * lock that Seed also takes; Range reduces its low 32 bits to an interval, and FillBytes draws one
 * Range value for each byte.
 */
#include "clsRandom.h"

#include <ctime>
#include <random>

namespace quilbase {

clsRandom SharedRandom;

namespace {
// Must stay below SharedRandom: objects in one source file are initialised in order of definition,
// so the generator exists before it is seeded.
struct SeedSharedRandom {
    SeedSharedRandom() { SharedRandom.Seed(0); }
} gSeedSharedRandom;
} // namespace

uint64_t clsRandom::Seed(uint64_t value)
{
    uint64_t a = value, b = value;
    if (value == 0) {
        a = static_cast<uint64_t>(std::time(nullptr));
        std::random_device device;
        b = a + device() % 32768;
    }
    std::lock_guard<std::mutex> guard(lock_);
    firstSeed_ = state0_ = a;
    secondSeed_ = state1_ = b;
    return b;
}

uint64_t clsRandom::Next64()
{
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t x = state0_;
    const uint64_t y = state1_;
    state0_ = y;
    x ^= x << 23;
    x ^= x >> 17;
    x ^= y ^ (y >> 26);
    state1_ = x;
    return x + y;
}

int clsRandom::Range(int low, int high)
{
    const int64_t d = static_cast<int64_t>(high) - low;
    if (d == 0) return 0;
    const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(Next64()));
    // Widened before negating, as the lowest 32-bit value has no positive counterpart. For
    // Range(10, 15), r = -7 gives m = 7, offset 2 and result 12; high itself is not drawn.
    const uint64_t m = r < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(r)) : static_cast<uint64_t>(r);
    // A reversed range (high below low) draws from high+1..low like the modulo of its magnitude.
    const uint64_t span = static_cast<uint64_t>(d < 0 ? -d : d);
    const int64_t offset = static_cast<int64_t>(m % span);
    return static_cast<int>(low + (d < 0 ? -offset : offset));
}

unsigned clsRandom::FillBytes(void* buffer, unsigned count, unsigned char low, unsigned char high)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    // Adding 1 makes high inclusive; the sum is an int, so 255 becomes 256 without wrapping.
    for (unsigned i = 0; i < count; ++i) p[i] = static_cast<unsigned char>(Range(low, high + 1));
    return count;
}

} // namespace quilbase
