#pragma once

#include "core/FallTimer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QSocketNotifier;

// The game's fall timer. Enabling it, or giving it a new interval, starts a full new
// period; a disabled timer and an interval of 0 or less never tick.
class GameTimer : public QObject, public FallTimer {
    Q_OBJECT
public:
    explicit GameTimer(int interval = 250, QObject* parent = nullptr);
    ~GameTimer() override;

    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetInterval(int milliseconds) override;
    void SetEnabled(bool enabled) override;

    std::function<void()> OnTick;

private:
    using Clock = std::chrono::steady_clock;

    void Restart();
    void Arm();
    void Tick();

    int m_interval;
    bool m_enabled = false;
    Clock::time_point m_due;   // when the next tick is due
    Clock::duration m_lead{0}; // how early to ask for the wake-up: its usual lateness
    unsigned m_generation = 0; // counts restarts, so a tick sees one made by its own handler
    int m_fd = -1;             // a timer file where the system has one
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_relay;
};
