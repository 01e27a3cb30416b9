// clsRandom: the library's pseudo-random generator, xorshift128+ (shifts 23, 17, 26) over a
// 128-bit state. SharedRandom is the one generator of the whole program.
#pragma once

#include <cstdint>
#include <mutex>

namespace quilbase {

class clsRandom {
public:
    clsRandom() = default;

    // Value 0 seeds from the clock; returns the second seed.
    uint64_t Seed(uint64_t value);
    uint64_t Next64();
    // A value in low..high-1; 0 when high equals low.
    int Range(int low, int high);
    int Next(int n) { return Range(0, n); }
    // Every byte in low..high inclusive.
    unsigned FillBytes(void* buffer, unsigned count, unsigned char low, unsigned char high);

private:
    uint64_t firstSeed_ = 0;
    uint64_t secondSeed_ = 0;
    uint64_t state0_ = 0;
    uint64_t state1_ = 0;
    // Draws may come from several threads at once.
    std::mutex lock_;
};

extern clsRandom SharedRandom;

} // namespace quilbase
