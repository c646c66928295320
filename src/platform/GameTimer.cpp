#include "platform/GameTimer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace {
// Wake-ups are not expected to be this late; a larger one (a busy machine) must not
// teach the timer to fire early ever after.
constexpr auto MaxLead = std::chrono::microseconds(1500);
} // namespace

GameTimer::GameTimer(int interval, QObject* parent) : QObject(parent), m_interval(interval) {
    m_relay.setParent(this);
    m_relay.setTimerType(Qt::PreciseTimer);
    m_relay.setSingleShot(true);
    connect(&m_relay, &QTimer::timeout, this, [this] { Tick(); });
#ifdef __linux__
    // Qt's timers count whole milliseconds and come a fraction of one late, which a 10 ms
    // fall interval shows as a fall speed a few per cent too slow. A timer file takes a
    // deadline in nanoseconds. Qt's timer stays for systems without one.
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
                return;
            Tick();
        });
    }
#endif
}

GameTimer::~GameTimer() {
#ifdef __linux__
    if (m_fd >= 0) {
        delete m_notifier;
        close(m_fd);
    }
#endif
}

void GameTimer::SetInterval(int milliseconds) {
    m_interval = milliseconds;
    Restart();
}

void GameTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Restart();
}

void GameTimer::Restart() {
    ++m_generation;
    m_relay.stop();
#ifdef __linux__
    if (m_fd >= 0) {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
    }
#endif
    if (m_enabled && m_interval > 0) {
        m_due = Clock::now() + std::chrono::milliseconds(m_interval);
        Arm();
    }
}

void GameTimer::Arm() {
    const Clock::time_point wake = m_due - m_lead;
#ifdef __linux__
    if (m_fd >= 0) {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        at.it_value.tv_nsec = std::max<long>(static_cast<long>(ns % 1000000000), 1);
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &at, nullptr);
        return;
    }
#endif
    // Elsewhere Qt's precise timer serves, to the millisecond.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
    m_relay.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
}

void GameTimer::Tick() {
    if (!m_enabled || m_interval <= 0)
        return;
    const Clock::time_point now = Clock::now();
    // Learn how late the ticks come, and ask for the next wake-up that much earlier.
    const Clock::duration late = now - (m_due - m_lead);
    m_lead += (std::clamp<Clock::duration>(late, Clock::duration::zero(), MaxLead) - m_lead) / 8;

    const unsigned generation = m_generation;
    m_due = std::max(m_due, now) + std::chrono::milliseconds(m_interval);
    if (OnTick)
        OnTick();
    // The next period, unless the handler has already begun one of its own.
    if (generation == m_generation && m_enabled)
        Arm();
}
