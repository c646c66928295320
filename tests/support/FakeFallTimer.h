#pragma once

#include "core/FallTimer.h"

#include <functional>

// A fall timer whose clock the test moves, with the game timer's rules: enabling it, or giving
// it a new interval, starts a full new period; a disabled timer and an interval of 0 or less
// never tick.
class FakeFallTimer : public FallTimer {
public:
    explicit FakeFallTimer(int interval) : m_interval(interval) {}

    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetInterval(int milliseconds) override {
        m_interval = milliseconds;
        m_periodStart = m_now;
    }
    void SetEnabled(bool enabled) override {
        m_enabled = enabled;
        m_periodStart = m_now;
    }

    // Moves the clock on, calling OnTick at the end of every full period it passes.
    void Advance(int milliseconds) {
        const long end = m_now + milliseconds;
        while (m_enabled && m_interval > 0 && m_periodStart + m_interval <= end) {
            m_now = m_periodStart + m_interval;
            m_periodStart = m_now;
            ++Ticks;
            if (OnTick)
                OnTick();
        }
        m_now = end;
    }

    std::function<void()> OnTick;
    int Ticks = 0;

private:
    int m_interval;
    bool m_enabled = false;
    long m_now = 0;
    long m_periodStart = 0;
};
