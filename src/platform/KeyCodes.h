#pragma once

class QKeyEvent;

// The window-system key codes the game's handlers compare with.
namespace KeyCode {
constexpr int Enter = 13;
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int B = 66;
constexpr int N = 78;
constexpr int Q = 81;
constexpr int V = 86;
} // namespace KeyCode

// The game's code for a Qt key event, whatever Shift, Ctrl or Alt were held. Letters and
// digits give their upper-case ASCII code and keypad digits 96..105; keys the game has no
// code for come out as distinct codes above 0xffff (Tab as Qt::Key_Tab, also with Shift).
int VirtualKey(const QKeyEvent& event);

// X11 sends a release before every auto-repeated press; those are not releases.
bool IsRealRelease(const QKeyEvent& event);
