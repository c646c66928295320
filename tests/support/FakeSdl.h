#pragma once

// A sound system for the sound player's unit tests: SDL's audio device functions played by
// a device of its own, and a clock that moves only when the test moves it. Reading and
// converting WAV files are SDL's own, loaded as the game loads them.
//
// The player's threads are real, but no test races them: the fake knows when each of them
// waits on its clock, is stuck in one of its calls, or has ended, and it moves time (and
// calls the device's callback, on the test's own thread) only when all of them have come to
// rest. A test that lets the player's time pass therefore sees exactly what a player would
// do in that time, whatever the machine's load.

#include "sound/SdlLibrary.h"
#include "sound/Sound.h"
#include "sound/SoundClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FakeSdl {
public:
    using TimePoint = SoundClock::TimePoint;

    // The calls the player makes on its worker, any of which can be made to hang: the
    // device functions, which can also fail, and the reading of a WAV file (a slow disk).
    enum class Step { Init, Open, Pause, Close, Quit, Read };

    // One stretch of sound that left the device: contiguous frames of about one level.
    struct Sound {
        int level = 0;
        TimePoint begin;
        TimePoint end;
        double Ms() const;
    };

    // A call that may wait on the player's clock, on a thread of its own.
    class Call {
    public:
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        bool Done() const;
        // The clock's time when the call returned.
        TimePoint ReturnedAt() const;

    private:
        friend class FakeSdl;
        explicit Call(FakeSdl& fake) : m_fake(fake) {}
        FakeSdl& m_fake;
        std::thread m_thread;
        bool m_done = false;
        TimePoint m_returnedAt;
    };

    FakeSdl();
    // Lets every call and thread of the player finish first.
    ~FakeSdl();
    FakeSdl(const FakeSdl&) = delete;
    FakeSdl& operator=(const FakeSdl&) = delete;

    // For the player.
    SdlLoader Loader();
    SoundClock& Clock() { return m_clock; }

    // The sound system's behaviour, from now on.
    void SetMissing(bool missing);
    void Refuse(Step step, bool refuse = true);
    // The next call of the step blocks until Release.
    void HangAt(Step step);
    void Release();
    bool Hung() const;
    // When the call that hangs now began to.
    TimePoint HungSince() const;
    // What the next device opens with; SDL may change the rate and channels the player asks.
    void SetFormat(int freq, int channels);
    // The device's buffers take this many times their nominal length: its clock is slow
    // (above 1) or fast (below 1) against the machine's.
    void SetDrift(double ratio);
    // The device is lost, as when the server dies: its status says so, and SDL goes on
    // calling back in real time.
    void Lose();
    // The device stops calling back, as when the server hangs, or comes back.
    void Freeze(bool frozen);

    // Time.
    TimePoint Now();
    static double Ms(TimePoint from, TimePoint to);
    // Moves the clock, calling the device back when its buffers fall due, and returns when
    // the player's threads have come to rest.
    void Advance(std::chrono::milliseconds length);
    // Returns when the player's threads have come to rest, without moving the clock.
    void Settle();
    // Runs a call that waits on the player's clock, which the test thread then moves.
    std::unique_ptr<Call> Run(std::function<void()> call);

    // What happened.
    int OpenTries() const;
    int Opens() const;
    bool DeviceOpen() const;
    // The player's own threads alive (the worker; SDL's audio thread is the fake's).
    int PlayerThreads() const;
    std::vector<Sound> Heard() const;

private:
    class FakeClock : public SoundClock {
    public:
        explicit FakeClock(FakeSdl& fake) : m_fake(fake) {}
        TimePoint Now() override { return m_fake.Now(); }
        void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                       TimePoint until) override {
            m_fake.WaitUntil(lock, wake, until);
        }
        void Wake(std::condition_variable& wake) override { m_fake.Wake(wake); }
        void ThreadStarting() override { m_fake.ThreadStarting(); }
        void ThreadEnded() override { m_fake.ThreadEnded(); }

    private:
        FakeSdl& m_fake;
    };

    struct Waiter {
        std::condition_variable* wake = nullptr;
        TimePoint until;
        bool counted = true;
        bool kicked = false;
    };

    struct Device {
        SDL_AudioDeviceID id = 0;
        SDL_AudioSpec spec{};
        bool paused = true;
        bool lost = false;
        TimePoint nextCallback;
    };

    // The SDL functions, reached through the one fake alive.
    static FakeSdl& Current();
    friend struct FakeEntries;

    int InitSubSystem(Uint32 flags);
    void QuitSubSystem(Uint32 flags);
    SDL_AudioDeviceID OpenAudioDevice(const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowedChanges);
    void CloseAudioDevice(SDL_AudioDeviceID id);
    void PauseAudioDevice(SDL_AudioDeviceID id, int pauseOn);
    SDL_AudioStatus GetAudioDeviceStatus(SDL_AudioDeviceID id);
    SDL_AudioSpec* LoadWav(SDL_RWops* source, int freeSource, SDL_AudioSpec* spec, Uint8** buffer,
                           Uint32* length);

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint until);
    void Wake(std::condition_variable& wake);
    void ThreadStarting();
    void ThreadEnded();

    // With m_mutex held.
    void Kick(Waiter& waiter);
    void MaybeHang(Step step, std::unique_lock<std::mutex>& guard);
    bool Refused(Step step) const;
    std::chrono::nanoseconds Period(const Device& device) const;
    void Hear(const std::vector<Uint8>& buffer, const Device& device, TimePoint filledAt);
    bool Quiet() const { return m_busy == 0; }

    FakeClock m_clock{*this};
    SdlApi m_table;
    const SdlApi* m_real = nullptr;
    const std::thread::id m_owner = std::this_thread::get_id();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    TimePoint m_now;
    std::list<Waiter*> m_waiters;
    // The player's threads and the test's calls that are running: neither waiting on the
    // clock, nor hung in a call, nor ended.
    int m_busy = 0;
    int m_playerThreads = 0;

    bool m_missing = false;
    std::vector<Step> m_refused;
    std::optional<Step> m_hangAt;
    bool m_hanging = false;
    TimePoint m_hungSince;
    bool m_released = false;
    int m_freq = 44100;
    int m_channels = 2;
    double m_drift = 1.0;
    bool m_frozen = false;
    std::optional<Device> m_device;
    SDL_AudioDeviceID m_lastId = 0;
    int m_openTries = 0;
    int m_opens = 0;
    std::vector<Sound> m_heard;
};
