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

// The real player, on SDL2 audio. Without an audio device it plays nothing. The device is
// opened by the first sound and closed again a while after the last one (this needs the Qt
// event loop), so an idle game keeps no audio thread.
class SdlSoundPlayer : public SoundPlayer {
public:
    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    void Play(const QString& fileName, SoundMode mode) override;

    // How long the device stays open after the end of the last sound (3000 ms unless set).
    void SetCloseDelay(int milliseconds);
    bool IsDeviceOpen() const;
    // True while samples of the current sound still wait to be played.
    bool IsPlaying() const;

private:
    struct Device;
    Device* m_device = nullptr;
};
