#pragma once

#include <chrono>

// How a held key repeats: how long it is held before it repeats, and then how often. The
// defaults are those most desktops start with.
struct KeyRepeat {
    std::chrono::milliseconds Delay{500};
    std::chrono::milliseconds Interval{33};
};
