#include "platform/ClockRandom.h"

#include <chrono>

ClockRandom::ClockRandom() {
    Reseed();
}

void ClockRandom::Reseed() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    m_generator.seed(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

float ClockRandom::Next() {
    // 24 random bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(m_generator() >> 8) * (1.0f / 16777216.0f);
}
