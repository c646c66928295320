#pragma once

#include "core/Palette.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "support/Boards.h"
#include "support/ScriptedRandom.h"
#include "windowing/ImageSurface.h"

// One playfield with its two surfaces, the single-player sizes, and a fill colour that a
// test may change between blocks.
struct Rig {
    explicit Rig(bool setUp = true) {
        InitItemTable();
        if (setUp)
            field.InitData();
    }

    ScriptedRandom random;
    ImageSurface game{210, 410};
    ImageSurface next{111, 111};
    Rgb fill = PaletteColor(9);
    Playfield field{random, PlayfieldView{&game, &next, [this] { return fill; }}};
};
