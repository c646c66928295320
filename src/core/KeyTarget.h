#pragma once

#include <cstdint>

// The game's windows as a source of keys other than the keyboard sees them: which kind of
// window is active, and a way to hand it a key as if it had been typed there, so that every
// rule of the keys (the handlers, the held-key guard, the pause) holds for it unchanged.
class KeyTarget {
public:
    // The program's active window: none (another program has the focus), a game window of
    // one or two players, or any other window of the game (a dialog, the ranking window).
    enum class Window { None, OnePlayer, TwoPlayers, Other };

    // The key that presses the focused or default button of the active window, whatever
    // key that takes there (Space on a button, Enter in a text box).
    static constexpr int Accept = -1;

    virtual ~KeyTarget() = default;
    virtual Window ActiveWindow() const = 0;
    // key: a Qt key code (Qt::Key), or Accept. source: the physical control, told apart
    // from every key of the keyboard, so that a control held into another window is known
    // there as held from elsewhere.
    virtual void SendKey(int key, bool press, bool autoRepeat, std::uint32_t source) = 0;
};
