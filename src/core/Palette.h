#pragma once

#include "core/Surface.h"

// The 16-colour palette; an index outside 0..15 gives black.
Rgb PaletteColor(int index);
