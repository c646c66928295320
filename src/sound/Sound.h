#pragma once

#include "core/SoundPlayer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct SdlApi;
class SoundClock;

// Where the player finds SDL's functions: asked on the worker at the first sound, and again
// at a later one for as long as it gives nullptr, when nothing sounds.
using SdlLoader = std::function<const SdlApi*()>;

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

    // On the SDL library loaded at the first sound, and the machine's steady clock.
    SdlSoundPlayer();
    // On the SDL functions and the clock given, both of which outlive the player's worker.
    SdlSoundPlayer(SdlLoader loadSdl, SoundClock& clock);
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    void Play(const std::string& fileName, SoundMode mode) override;
    // Opens the device and loads the files on the worker; the device then stays open for
    // one quiet spell.
    void Prepare(const std::vector<std::string>& fileNames) override;

    // How long the device stays open after the end of the last sound (3000 ms unless set).
    void SetCloseDelay(int milliseconds);
    bool IsDeviceOpen() const;
    // True while the latest call waits to play or samples of its sound still wait to be
    // played.
    bool IsPlaying() const;
    // How much sound of cues the device has taken from the player since it was made: a cue
    // heard whole adds its whole length.
    std::chrono::microseconds CueSoundTaken() const;

    struct Shared;

private:
    void WakeWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
