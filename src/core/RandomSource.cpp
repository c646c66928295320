/*
 * Scales a uniform number to an index: r 0.5 with n 7 gives floor(3.5), which is 3.
 */
#include "core/RandomSource.h"

#include <cmath>

std::int16_t RandomIndex(RandomSource& random, int n) {
    const float r = random.Next();
    if (!(r > 0.0f)) // also catches NaN
        return 0;
    const int index = static_cast<int>(std::floor(r * static_cast<float>(n)));
    return static_cast<std::int16_t>(index >= n ? n - 1 : index);
}
