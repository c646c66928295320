#pragma once

#include <array>
#include <string>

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

// The installed game also reads the copies of help.txt and the cues in its installed data
// folder, for a game folder that lacks them: an old folder that holds only record.sav still
// has its help and its sounds, and nothing is written into it for them. The launcher names
// the folder once, before any window opens; a program started directly names none and reads
// its working folder alone.
void SetInstalledDataFolder(std::string folder);

// The path a data file that the game only reads (help.txt, a cue) is opened by: its bare name
// when the working folder has an entry of that name, a file of the player's own whatever it
// holds, or when no installed folder is named; else the installed copy. A link whose target
// has gone counts as no entry. Not for record.sav, which is only ever the game folder's.
std::string DataFilePath(const std::string& name);
} // namespace GameFiles
