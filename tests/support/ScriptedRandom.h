#pragma once

#include "core/RandomSource.h"

#include <cstddef>
#include <vector>

// Hands out the numbers a test scripts, in order, then repeats the last one (or 0).
// Counts reseeds and draws, so a test can check the order of random draws.
class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<float> numbers) : m_numbers(std::move(numbers)) {}

    void Push(float r) { m_numbers.push_back(r); }
    void Reseed() override { ++Reseeds; }
    float Next() override {
        ++Draws;
        if (m_next < m_numbers.size())
            return m_numbers[m_next++];
        return m_numbers.empty() ? 0.0f : m_numbers.back();
    }
    std::size_t Remaining() const { return m_numbers.size() - m_next; }

    int Reseeds = 0;
    int Draws = 0;

private:
    std::vector<float> m_numbers;
    std::size_t m_next = 0;
};

// The number that RandomIndex turns into index i of n.
inline float RandomFor(int i, int n) {
    return (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
}
