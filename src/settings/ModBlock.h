#pragma once

#include <cstdint>

// The game settings, one instance each for the whole run, shared by every window.
// They are never stored on disk: each run begins with the defaults.
namespace ModBlock {

// What pays for a two-player attack, named after the options dialog's buttons; the numbers
// are the values the setting has always held.
enum AttackBasis : std::int16_t {
    StandLine = 1,  // rows cleared
    StandScore = 2, // points earned
};

// The defaults, each written once: the settings begin with them, and the start-up assigns
// them again.
namespace Default {
constexpr int Speed = 0;                        // single-player speed level; rises with the score
constexpr std::int16_t StartLine = 0;           // bottom rows filled at random at a start, 0..12
constexpr std::int16_t BlockColor = 9;          // palette entry of the single-player block fill
constexpr std::int16_t PlayerCount = 1;         // 1 or 2: the game window the options show
constexpr AttackBasis AddLineBasis = StandLine; // what pays for a two-player attack
constexpr int AddLineLines = 4;                 // rows that buy one garbage row
constexpr std::int16_t AddLineScore = 800;      // points that buy one garbage row
} // namespace Default

inline int Speed = Default::Speed;
inline std::int16_t StartLine = Default::StartLine;
inline std::int16_t BlockColor = Default::BlockColor;
inline std::int16_t PlayerCount = Default::PlayerCount;
inline AttackBasis AddLineBasis = Default::AddLineBasis;
inline int AddLineLines = Default::AddLineLines;
inline std::int16_t AddLineScore = Default::AddLineScore;

// The defaults, assigned in the order the start-up has always used.
void SetDefaultSettings();

// What the games are handed of the settings: at each start, and again whenever the options
// dialog stores one. A game keeps its own copy and never reads the variables above, which
// only the options dialog, the start-up and the game windows write.
struct Settings {
    int Speed = Default::Speed;
    std::int16_t StartLine = Default::StartLine;
    std::int16_t BlockColor = Default::BlockColor;
    AttackBasis AddLineBasis = Default::AddLineBasis;
    int AddLineLines = Default::AddLineLines;
    std::int16_t AddLineScore = Default::AddLineScore;
};

// The settings as they stand.
Settings Current();
} // namespace ModBlock
