#pragma once

#include "core/FallTimer.h"
#include "engine/Playfield.h"

#include <functional>
#include <span>

// The fall timer's interval before any start, and the fast drop of a held fast-drop key.
constexpr int DesignedInterval = 250;
constexpr int FastDropInterval = 10;

// What a game adds to the fall step that both game windows share.
struct FallHooks {
    // Right after the item has been written into the grid.
    std::function<void()> Locked = nullptr;
    // Removes and scores the full rows, with whatever the game does with them.
    std::function<void()> ClearRows = nullptr;
};

enum class FallResult {
    Idle,     // no start has set the field up: nothing falls and the timer stays off
    Fell,     // the item fell one row; the timer runs on
    Locked,   // the item locked and the next one can fall; the timer runs on
    GameOver, // the item locked and the next one cannot fall; the timer stays off
};

// One tick of a playfield's fall timer: the timer stops, then the item falls one row, or it
// locks, the full rows go, the next item comes in and is drawn with a new preview, and it
// is tested. The timer starts again unless the game is over.
FallResult FallTick(Playfield& field, FallTimer& timer, const FallHooks& hooks);

// One row of a game's key table: a move or turn of one player's item, or, with no move,
// that player's fast drop.
struct KeyBinding {
    int Key = 0;
    int Player = 1;
    void (Playfield::*Move)() = nullptr;
};

// The row of the table for a key code, or nullptr for a key the game leaves alone.
const KeyBinding* BindingOf(std::span<const KeyBinding> table, int virtualKey);

// A press of a bound key. A fast drop only shortens the interval, whether the timer runs or
// not. A move or turn stops the timer, acts and starts it again, so the fall period begins
// anew and a stopped game goes on; before the first start there is nothing to move.
void PressKey(const KeyBinding& binding, Playfield& field, FallTimer& timer);

// A release of a bound key: the end of a fast drop returns to the given fall interval.
void ReleaseKey(const KeyBinding& binding, FallTimer& timer, int fallInterval);
