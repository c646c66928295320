#pragma once

#include <QString>

// How a cue plays: Sync returns when it has played, Async returns at once.
enum class SoundMode { Sync = 0, Async = 1 };

// Plays WAV files by bare name from the working directory. One sound plays at a time:
// a new call stops the one playing. A file that cannot be played plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& fileName, SoundMode mode) = 0;
};

// The real player, on SDL2 audio. Without an audio device it plays nothing.
class SdlSoundPlayer : public SoundPlayer {
public:
    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    void Play(const QString& fileName, SoundMode mode) override;

private:
    struct Device;
    Device* m_device = nullptr;
};
