#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

// How a cue plays: Sync returns when it has played, Async returns at once.
enum class SoundMode { Sync = 0, Async = 1 };

// Plays WAV files by bare name from the working directory. One sound plays at a time:
// a new call stops the one playing. A file that cannot be played plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& fileName, SoundMode mode) = 0;
    // A hint that these cues will play soon: a player may get its device and the files
    // ready ahead, so that the first of them starts at once. Returns at once.
    virtual void Prepare(const QStringList& fileNames) { (void)fileNames; }
};

// The real player, on SDL2 audio. Without an audio device it plays nothing.
//
// Nothing here makes the caller wait on the sound system: opening and closing the device,
// starting and stopping SDL's audio and reading and converting the files all happen on a
// worker thread, and a cue already loaded starts from the caller's thread with no SDL call.
// The device closes after a quiet spell, and then the worker ends too, so an idle game
// keeps no audio thread and no timer. A synchronous cue holds its caller until its last
// sample has played, but never longer than MaxSyncHoldMs.
class SdlSoundPlayer : public SoundPlayer {
public:
    // The longest a synchronous cue holds the game; the rest of a longer sound plays on.
    static constexpr int MaxSyncHoldMs = 2000;

    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    void Play(const QString& fileName, SoundMode mode) override;
    // Opens the device and loads the files on the worker; the device then stays open for
    // one quiet spell.
    void Prepare(const QStringList& fileNames) override;

    // How long the device stays open after the end of the last sound (3000 ms unless set).
    void SetCloseDelay(int milliseconds);
    bool IsDeviceOpen() const;
    // True while samples of the current sound still wait to be played.
    bool IsPlaying() const;

    struct Shared;

private:
    void WakeWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
