#pragma once

#include <string>
#include <vector>

// How a cue plays: Sync returns when it has played, Async returns at once.
enum class SoundMode { Sync = 0, Async = 1 };

// Plays WAV files by bare name from the working directory (for the installed game, from its
// installed data folder when the working folder has no such file, as GameFiles says). One
// sound plays at a time: a new call stops the one playing. A file that cannot be played
// plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const std::string& fileName, SoundMode mode) = 0;
    // A hint that these cues will play soon: a player may get its device and the files
    // ready ahead, so that the first of them starts at once. Returns at once.
    virtual void Prepare(const std::vector<std::string>& fileNames) { (void)fileNames; }
};
