#pragma once

#include "core/RandomSource.h"

#include <random>

// The game's own generator, reseeded from the clock.
class ClockRandom : public RandomSource {
public:
    ClockRandom();
    void Reseed() override;
    float Next() override;

private:
    std::mt19937 m_generator;
};
