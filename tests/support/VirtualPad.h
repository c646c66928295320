#pragma once

// A game controller made by SDL itself (a virtual joystick), with the mapping SDL gives such
// a pad: its buttons and axes are SDL's game-controller buttons and axes. Needs SDL's game
// controllers started, as the game starts them.

#include "input/PadKeys.h"

#include <SDL.h>

#include <chrono>

class VirtualPad {
public:
    // A joystick SDL knows no mapping for, when not a game controller.
    enum class Kind { GameController, Unmapped };

    explicit VirtualPad(const char* name = "Virtual pad", Kind kind = Kind::GameController);
    // Unplugs it, unless it is already.
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Attached() const { return m_joystick != nullptr; }
    void Button(SDL_GameControllerButton button, bool down);
    void Axis(SDL_GameControllerAxis axis, int value);
    void Unplug();

private:
    SDL_Joystick* m_joystick = nullptr;
};

// Moves a test's clock `now` on by `length`, sending the repeats of `keys` that fall due on
// the way, as the game's repeat timer would.
void AdvanceRepeats(PadKeys& keys, std::chrono::milliseconds& now,
                    std::chrono::milliseconds length);
