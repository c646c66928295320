#pragma once

#include <cstdint>

// The game settings, one instance each for the whole run, shared by every window.
// They are never stored on disk: each run begins with the defaults.
namespace ModBlock {
inline int Speed = 0;                   // single-player speed level; rises with the score
inline std::int16_t StartLine = 0;      // bottom rows filled at random at a start, 0..12
inline std::int16_t BlockColor = 9;     // palette entry of the single-player block fill
inline std::int16_t PlayerCount = 1;    // 1 or 2: which game window the options dialog shows
inline std::int16_t AddLineBasis = 1;   // two-player attacks paid with 1 rows or 2 points
inline int AddLineLines = 4;            // rows that buy one garbage row
inline std::int16_t AddLineScore = 800; // points that buy one garbage row

// The defaults, assigned in the order the start-up has always used.
void SetDefaultSettings();
} // namespace ModBlock
