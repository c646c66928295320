/*
 * Stands in for SDL's audio calls with a simulated device whose clock moves only in Advance, so a
 * test decides when each wait ends and when each buffer is asked for. The player gets the function
 * table from Loader, its calls reach the one live fake through g_current, and its waits go through
 * WaitUntil and Wake. m_busy counts the threads still at work, and the clock moves on only once
 * Settle has seen them come to rest. Hear turns the buffers that the device's callback fills into
 * timed sounds. m_mutex guards this state, and sleeping threads and Settle alike wait on
 * m_changed.
 */
#include "support/FakeSdl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// SDL's functions are plain function pointers without an object to act on, so the entries find the
// fake here. It is atomic because the player's own threads read it too.
std::atomic<FakeSdl*> g_current{nullptr};

// Far from the clock's zero, so that a time point the player keeps unset lies long ago.
const FakeSdl::TimePoint Start{std::chrono::hours(1000)};

// How long the test's thread waits in real time for the player's threads to come to rest
// before it takes them as stuck in a loop: a bug, never the machine's load.
constexpr std::chrono::seconds RestLimit(60);

// Ends the whole test program, since it is called from destructors and from the player's threads,
// where a test failure could not be thrown to the test.
[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "FakeSdl: %s\n", why);
    std::fflush(stderr);
    std::abort();
}
} // namespace

// SDL's entry points, handing each call to the fake alive.
struct FakeEntries {
    static SDL_bool SDLCALL SetHint(const char*, const char*) { return SDL_TRUE; }
    static int SDLCALL InitSubSystem(Uint32 flags) {
        return FakeSdl::Current().InitSubSystem(flags);
    }
    static void SDLCALL QuitSubSystem(Uint32 flags) { FakeSdl::Current().QuitSubSystem(flags); }
    static SDL_AudioDeviceID SDLCALL OpenAudioDevice(const char*, int, const SDL_AudioSpec* desired,
                                                     SDL_AudioSpec* obtained, int allowedChanges) {
        return FakeSdl::Current().OpenAudioDevice(desired, obtained, allowedChanges);
    }
    static void SDLCALL CloseAudioDevice(SDL_AudioDeviceID id) {
        FakeSdl::Current().CloseAudioDevice(id);
    }
    static void SDLCALL PauseAudioDevice(SDL_AudioDeviceID id, int pauseOn) {
        FakeSdl::Current().PauseAudioDevice(id, pauseOn);
    }
    static SDL_AudioStatus SDLCALL GetAudioDeviceStatus(SDL_AudioDeviceID id) {
        return FakeSdl::Current().GetAudioDeviceStatus(id);
    }
    static SDL_AudioSpec* SDLCALL LoadWAV_RW(SDL_RWops* source, int freeSource, SDL_AudioSpec* spec,
                                             Uint8** buffer, Uint32* length) {
        return FakeSdl::Current().LoadWav(source, freeSource, spec, buffer, length);
    }
};

double FakeSdl::Sound::Ms() const {
    return FakeSdl::Ms(begin, end);
}

// The fake must outlive its calls, because both this loop and the thread use it. Up to 600 steps
// of 100 ms give a waiting call a minute of the fake's clock, and a call already done is only
// joined.
FakeSdl::Call::~Call() {
    // A test that stopped early leaves its call waiting: time runs on until it returns.
    for (int i = 0; i < 600 && !Done(); ++i) {
        m_fake.Release();
        m_fake.Advance(std::chrono::milliseconds(100));
    }
    if (!Done())
        Fail("a call never returned, even after a minute of the player's time");
    m_thread.join();
}

bool FakeSdl::Call::Done() const {
    std::lock_guard guard(m_fake.m_mutex);
    return m_done;
}

FakeSdl::TimePoint FakeSdl::Call::ReturnedAt() const {
    std::lock_guard guard(m_fake.m_mutex);
    return m_returnedAt;
}

FakeSdl::FakeSdl() : m_now(Start) {
    const SdlApi* real = LoadSdl();
    if (real == nullptr)
        Fail("SDL2 could not be loaded, and its WAV reading is needed");
    // Kept apart from the copy in m_table, whose LoadWAV_RW leads back into the fake: LoadWav
    // needs the real function to do the reading. Entries not replaced below stay SDL's own.
    m_real = real;
    m_table = *real;
    m_table.SetHint = &FakeEntries::SetHint;
    m_table.InitSubSystem = &FakeEntries::InitSubSystem;
    m_table.QuitSubSystem = &FakeEntries::QuitSubSystem;
    m_table.OpenAudioDevice = &FakeEntries::OpenAudioDevice;
    m_table.CloseAudioDevice = &FakeEntries::CloseAudioDevice;
    m_table.PauseAudioDevice = &FakeEntries::PauseAudioDevice;
    m_table.GetAudioDeviceStatus = &FakeEntries::GetAudioDeviceStatus;
    m_table.LoadWAV_RW = &FakeEntries::LoadWAV_RW;
    FakeSdl* none = nullptr;
    if (!g_current.compare_exchange_strong(none, this))
        Fail("only one FakeSdl may live at a time");
}

FakeSdl::~FakeSdl() {
    // A worker left behind in a hung call finishes before the functions it calls go away.
    {
        std::lock_guard guard(m_mutex);
        // Disarms a hang not yet reached, so that a thread on its way out cannot stop again; the
        // loop's Release frees one that already hangs.
        m_hangAt.reset();
    }
    for (int i = 0; i < 600 && PlayerThreads() > 0; ++i) {
        Release();
        Advance(std::chrono::milliseconds(100));
    }
    if (PlayerThreads() > 0)
        Fail("a thread of the player never ended, even after a minute of its time");
    // Cleared only after the last player thread has ended, because Current aborts when an entry is
    // called with no fake.
    g_current = nullptr;
}

FakeSdl& FakeSdl::Current() {
    FakeSdl* fake = g_current.load();
    if (fake == nullptr)
        Fail("an SDL function was called with no FakeSdl alive");
    return *fake;
}

SdlLoader FakeSdl::Loader() {
    // m_missing is read at each call, so SetMissing acts on the next load even for a loader handed
    // out earlier. The loader and the table it returns belong to this fake and must not be used
    // after it.
    return [this]() -> const SdlApi* {
        std::lock_guard guard(m_mutex);
        return m_missing ? nullptr : &m_table;
    };
}

void FakeSdl::SetMissing(bool missing) {
    std::lock_guard guard(m_mutex);
    m_missing = missing;
}

void FakeSdl::Refuse(Step step, bool refuse) {
    std::lock_guard guard(m_mutex);
    // Removing the step first keeps it in the list at most once, so a single Refuse(step, false)
    // always undoes it.
    std::erase(m_refused, step);
    if (refuse)
        m_refused.push_back(step);
}

// Arms one hang: the first call to reach the step uses it up, and a second HangAt before that
// replaces the step.
void FakeSdl::HangAt(Step step) {
    std::lock_guard guard(m_mutex);
    m_hangAt = step;
}

void FakeSdl::Release() {
    std::lock_guard guard(m_mutex);
    if (m_hanging && !m_released) {
        m_released = true;
        // Counted here on behalf of the hung thread, before it has woken; otherwise Settle could
        // find everything at rest before the thread goes on. Checking m_released above keeps a
        // second Release from counting it twice.
        ++m_busy;
        m_changed.notify_all();
    }
}

bool FakeSdl::Hung() const {
    std::lock_guard guard(m_mutex);
    return m_hanging && !m_released;
}

FakeSdl::TimePoint FakeSdl::HungSince() const {
    std::lock_guard guard(m_mutex);
    return m_hungSince;
}

// Used when a device is next opened, and only for the properties the player allows to change; an
// open device keeps its format.
void FakeSdl::SetFormat(int freq, int channels) {
    std::lock_guard guard(m_mutex);
    m_freq = freq;
    m_channels = channels;
}

void FakeSdl::SetDrift(double ratio) {
    std::lock_guard guard(m_mutex);
    m_drift = ratio;
}

void FakeSdl::Lose() {
    std::lock_guard guard(m_mutex);
    // Only the reported status changes, to stopped: Advance goes on calling the callback of a lost
    // device.
    if (m_device)
        m_device->lost = true;
}

void FakeSdl::Freeze(bool frozen) {
    std::lock_guard guard(m_mutex);
    m_frozen = frozen;
    // Callbacks missed while frozen are not made up for in a burst. If one was due at 20 ms and
    // the thaw comes at 90 ms, the next is due at 90 ms.
    if (!frozen && m_device)
        m_device->nextCallback = std::max(m_device->nextCallback, m_now);
}

FakeSdl::TimePoint FakeSdl::Now() {
    std::lock_guard guard(m_mutex);
    return m_now;
}

double FakeSdl::Ms(TimePoint from, TimePoint to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits in real time, without moving the fake's clock, until the player's threads have nothing
// left to do at the present moment.
void FakeSdl::Settle() {
    std::unique_lock guard(m_mutex);
    if (!m_changed.wait_for(guard, RestLimit, [&] { return Quiet(); }))
        Fail("the player's threads never came to rest");
}

// Moves from event to event instead of jumping to the target, so that each thread sees the exact
// time it waited for. With a wait ending at 30 ms and a callback due at 20 ms with a period of 50
// ms, Advance(100 ms) stops at 20, 30, 70 and 100 ms.
void FakeSdl::Advance(std::chrono::milliseconds length) {
    const TimePoint target = Now() + length;
    for (;;) {
        Settle();
        std::unique_lock guard(m_mutex);
        // The next moment anything happens: a wait ends, or the device wants a buffer.
        TimePoint next = target;
        for (const Waiter* waiter : m_waiters) {
            if (!waiter->kicked && waiter->counted)
                next = std::min(next, waiter->until);
        }
        const bool calling = m_device.has_value() && !m_device->paused && !m_frozen;
        if (calling)
            next = std::min(next, m_device->nextCallback);
        // An event already overdue is handled at the present time; the clock never runs backwards.
        m_now = std::max(m_now, next);
        bool woken = false;
        for (Waiter* waiter : m_waiters) {
            if (!waiter->kicked && waiter->until <= m_now) {
                Kick(*waiter);
                woken = true;
            }
        }
        if (woken) {
            // Those whose wait ended act first, and then the moment is looked at again.
            m_changed.notify_all();
            continue;
        }
        if (calling && m_device->nextCallback <= m_now) {
            const Device device = *m_device;
            std::vector<Uint8> buffer(device.spec.size);
            // The callback runs unlocked because it may call Wake or other functions of the fake,
            // which take m_mutex themselves. The device may be closed or replaced meanwhile, hence
            // the copy above and the comparison of ids below.
            guard.unlock();
            device.spec.callback(device.spec.userdata, buffer.data(), int(buffer.size()));
            guard.lock();
            Hear(buffer, device, m_now);
            if (m_device.has_value() && m_device->id == device.id)
                m_device->nextCallback += Period(*m_device);
            continue;
        }
        if (m_now >= target)
            break;
    }
    Settle();
}

// Runs a call that may wait on a thread of its own, so that the test's thread stays free to move
// the clock. It returns once the call has finished or come to rest; in the second case the test
// calls Advance and asks Done.
std::unique_ptr<FakeSdl::Call> FakeSdl::Run(std::function<void()> call) {
    std::unique_ptr<Call> running(new Call(*this));
    {
        std::lock_guard guard(m_mutex);
        // Counted before the thread exists, so that the Settle below cannot take a thread not yet
        // started for one at rest.
        ++m_busy;
    }
    Call* raw = running.get();
    running->m_thread = std::thread([this, raw, call = std::move(call)] {
        call();
        std::lock_guard guard(m_mutex);
        raw->m_done = true;
        raw->m_returnedAt = m_now;
        --m_busy;
        m_changed.notify_all();
    });
    Settle();
    return running;
}

int FakeSdl::OpenTries() const {
    std::lock_guard guard(m_mutex);
    return m_openTries;
}

int FakeSdl::Opens() const {
    std::lock_guard guard(m_mutex);
    return m_opens;
}

bool FakeSdl::DeviceOpen() const {
    std::lock_guard guard(m_mutex);
    return m_device.has_value();
}

int FakeSdl::PlayerThreads() const {
    std::lock_guard guard(m_mutex);
    return m_playerThreads;
}

// A buffer is recorded when it is filled, one period before it plays, so the last sound may begin
// or end later than Now and may still grow.
std::vector<FakeSdl::Sound> FakeSdl::Heard() const {
    std::lock_guard guard(m_mutex);
    return m_heard;
}

// Takes the place of a timed wait on a condition variable: called with the player's lock held, it
// returns with it held. It does not tell whether time ran out or Wake came, so the caller must
// look at its state again. The variable serves only as a key for Wake to find the waiter; the
// sleeping is done on m_changed.
void FakeSdl::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                        TimePoint until) {
    std::unique_lock guard(m_mutex);
    if (m_now >= until)
        return;
    // Lives on this thread's stack while m_waiters points to it, so it must leave the list before
    // the function returns.
    Waiter waiter{&wake, until, std::this_thread::get_id() != m_owner, false};
    m_waiters.push_back(&waiter);
    if (waiter.counted) {
        --m_busy;
        m_changed.notify_all();
    }
    // Registered under the player's lock, so that no wake between its look at its state and
    // this wait is missed.
    lock.unlock();
    if (waiter.counted) {
        m_changed.wait(guard, [&] { return waiter.kicked; });
    } else {
        // Only the test's thread moves the clock: waiting for it there while the player's
        // threads have nothing left to do could never end.
        m_changed.wait(guard, [&] { return waiter.kicked || Quiet(); });
        if (!waiter.kicked)
            Fail("the test's own thread waits for the player's clock, which only it moves: "
                 "a call that waits belongs in FakeSdl::Run");
    }
    m_waiters.remove(&waiter);
    // Released before the player's lock is taken again: a thread entering here holds the player's
    // lock and then takes m_mutex, and the opposite order could deadlock.
    guard.unlock();
    lock.lock();
}

// Like a notification, it reaches only those already waiting and is not remembered for a later
// wait.
void FakeSdl::Wake(std::condition_variable& wake) {
    std::lock_guard guard(m_mutex);
    for (Waiter* waiter : m_waiters) {
        if (waiter->wake == &wake)
            Kick(*waiter);
    }
    m_changed.notify_all();
}

void FakeSdl::ThreadStarting() {
    std::lock_guard guard(m_mutex);
    ++m_busy;
    ++m_playerThreads;
}

void FakeSdl::ThreadEnded() {
    std::lock_guard guard(m_mutex);
    --m_busy;
    --m_playerThreads;
    m_changed.notify_all();
}

// Whoever ends a wait also counts the sleeper as busy again, so there is no moment at which it is
// due to run but looks at rest. A waiter kicked twice before it wakes is counted once.
void FakeSdl::Kick(Waiter& waiter) {
    if (waiter.kicked)
        return;
    waiter.kicked = true;
    if (waiter.counted)
        ++m_busy;
}

// Needs m_mutex held through guard, which the wait gives up so that the test can go on. The thread
// leaves m_busy here and does not add itself again on waking, because Release has already done so.
void FakeSdl::MaybeHang(Step step, std::unique_lock<std::mutex>& guard) {
    if (m_hangAt != step)
        return;
    m_hangAt.reset();
    m_hanging = true;
    m_hungSince = m_now;
    m_released = false;
    --m_busy;
    m_changed.notify_all();
    m_changed.wait(guard, [&] { return m_released; });
    m_hanging = false;
    m_released = false;
}

bool FakeSdl::Refused(Step step) const {
    return std::find(m_refused.begin(), m_refused.end(), step) != m_refused.end();
}

// The time one buffer lasts, stretched by the drift: 480 samples at 48000 Hz take 10 ms, and 11 ms
// with a drift of 1.1. Starting from 1e9 keeps the division in floating point.
std::chrono::nanoseconds FakeSdl::Period(const Device& device) const {
    return std::chrono::nanoseconds(
        std::llround(1e9 * device.spec.samples / device.spec.freq * m_drift));
}

void FakeSdl::Hear(const std::vector<Uint8>& buffer, const Device& device, TimePoint filledAt) {
    // 16-bit frames of the device's channels; the first channel tells the level.
    const size_t frameBytes = size_t(2 * device.spec.channels);
    const size_t frames = buffer.size() / frameBytes;
    const std::chrono::nanoseconds period = Period(device);
    // The buffer filled now plays once the device has played the one it holds.
    const TimePoint playsAt = filledAt + period;
    for (size_t f = 0; f < frames; ++f) {
        Sint16 value = 0;
        std::memcpy(&value, buffer.data() + f * frameBytes, sizeof value);
        if (value == 0)
            continue;
        // With a period of 10 ms and 480 frames, frame 240 begins 5 ms into the buffer, which is
        // 15 ms after it was filled.
        const TimePoint begin = playsAt + period * std::int64_t(f) / std::int64_t(frames);
        const TimePoint end = playsAt + period * std::int64_t(f + 1) / std::int64_t(frames);
        if (!m_heard.empty()) {
            Sound& last = m_heard.back();
            // Allows for the rounding of times to whole nanoseconds. At usual sample rates a
            // single silent frame lasts longer than this, so it splits a sound in two.
            const bool joined = std::chrono::abs(begin - last.end) < std::chrono::microseconds(1);
            // The level stays that of the sound's first frame, so slow changes do not add up
            // unnoticed. From 1200, a frame of 1000 continues the sound (200 is within 300), while
            // one of 800 starts a new one.
            if (joined && std::abs(value - last.level) <= std::abs(last.level) / 4) {
                last.end = end;
                continue;
            }
        }
        m_heard.push_back({value, begin, end});
    }
}

int FakeSdl::InitSubSystem(Uint32) {
    std::unique_lock guard(m_mutex);
    MaybeHang(Step::Init, guard);
    return Refused(Step::Init) ? -1 : 0;
}

void FakeSdl::QuitSubSystem(Uint32) {
    std::unique_lock guard(m_mutex);
    MaybeHang(Step::Quit, guard);
}

SDL_AudioDeviceID FakeSdl::OpenAudioDevice(const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                           int allowedChanges) {
    std::unique_lock guard(m_mutex);
    // Counted before the hang and the refusal, so OpenTries includes attempts that fail, while
    // m_opens counts only devices that opened.
    ++m_openTries;
    MaybeHang(Step::Open, guard);
    if (Refused(Step::Open))
        return 0;
    Device device;
    // Ids are not reused, so a late call with a closed device's id does not touch the one opened
    // after it.
    device.id = ++m_lastId;
    device.spec = *desired;
    if ((allowedChanges & SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0)
        device.spec.freq = m_freq;
    if ((allowedChanges & SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0)
        device.spec.channels = Uint8(m_channels);
    device.spec.silence = 0;
    // The player may have been given other channels than it asked for, so the size is worked out
    // anew: 1024 samples of 2 channels at 2 bytes make 4096 bytes.
    device.spec.size = Uint32(device.spec.samples) * device.spec.channels * 2;
    *obtained = device.spec;
    m_device = device;
    ++m_opens;
    return device.id;
}

void FakeSdl::CloseAudioDevice(SDL_AudioDeviceID id) {
    std::unique_lock guard(m_mutex);
    // No callback comes once closing has begun, however long it takes.
    if (m_device.has_value() && m_device->id == id)
        m_device.reset();
    MaybeHang(Step::Close, guard);
}

void FakeSdl::PauseAudioDevice(SDL_AudioDeviceID id, int pauseOn) {
    std::unique_lock guard(m_mutex);
    MaybeHang(Step::Pause, guard);
    if (!m_device.has_value() || m_device->id != id)
        return;
    // Only a paused device starts afresh; unpausing one that already plays leaves its next
    // callback where it was.
    const bool starts = m_device->paused && pauseOn == 0;
    m_device->paused = pauseOn != 0;
    // SDL's audio thread asks for the first buffer at once.
    if (starts)
        m_device->nextCallback = m_now;
}

SDL_AudioStatus FakeSdl::GetAudioDeviceStatus(SDL_AudioDeviceID id) {
    std::lock_guard guard(m_mutex);
    if (!m_device.has_value() || m_device->id != id || m_device->lost)
        return SDL_AUDIO_STOPPED;
    return m_device->paused ? SDL_AUDIO_PAUSED : SDL_AUDIO_PLAYING;
}

SDL_AudioSpec* FakeSdl::LoadWav(SDL_RWops* source, int freeSource, SDL_AudioSpec* spec,
                                Uint8** buffer, Uint32* length) {
    {
        // The lock is held only for a possible hang, not while the real SDL reads the file.
        std::unique_lock guard(m_mutex);
        MaybeHang(Step::Read, guard);
    }
    return m_real->LoadWAV_RW(source, freeSource, spec, buffer, length);
}
