#pragma once

#include <array>

// The files the game reads and writes in its folder, by the names it opens them with. The
// build, the installed launcher, the tools and the tests all take the names from here.
namespace GameFiles {
inline constexpr char Record[] = "record.sav";
inline constexpr char Help[] = "help.txt";

// The five cues: a full row, four rows at once, a speed rise, a lock over a gap, and now
// and then a clean landing.
inline constexpr char RowCue[] = "blockchm.wav";
inline constexpr char FourRowCue[] = "blockhjl.wav";
inline constexpr char SpeedCue[] = "blockggl.wav";
inline constexpr char GapCue[] = "blockbsl.wav";
inline constexpr char CleanLandingCue[] = "blockjy.wav";
inline constexpr std::array<const char*, 5> Cues{RowCue, FourRowCue, SpeedCue, GapCue,
                                                 CleanLandingCue};
} // namespace GameFiles
