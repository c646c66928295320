#pragma once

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
