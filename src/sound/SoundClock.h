#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// The time the sound player keeps, and every wait of its threads. The game uses the steady
// clock; a test gives a clock of its own, which moves only when the test moves it, and which
// can tell when the player's threads have nothing left to do before it moves on.
class SoundClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SoundClock() = default;

    virtual TimePoint Now() = 0;
    // With `lock` held, waits until `wake` is woken through Wake or the clock reaches `until`,
    // and takes the lock again; it may also return early, so callers look again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint until) = 0;
    // Wakes every thread waiting on `wake`. Called with the lock of its waiters held.
    virtual void Wake(std::condition_variable& wake) = 0;
    // A thread of the player is about to start (called before it exists), or has done its
    // last work.
    virtual void ThreadStarting() {}
    virtual void ThreadEnded() {}

    // The machine's steady clock, for the whole run.
    static SoundClock& Steady();
};
