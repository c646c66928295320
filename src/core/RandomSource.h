#pragma once

#include <cstdint>

// Where the game's uniform random numbers come from; tests script them.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Reseed() = 0;
    // The next uniform number in [0, 1), single precision.
    virtual float Next() = 0;
};

// floor(r * n) of a fresh number, kept inside 0..n-1 even for a stray r.
std::int16_t RandomIndex(RandomSource& random, int n);
