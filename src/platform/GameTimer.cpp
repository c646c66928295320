#include "GameTimer.h"

GameTimer::GameTimer(int interval, QObject* parent) : QObject(parent), m_interval(interval) {
    // A child, so that it goes with this object and can be found from outside.
    m_timer.setParent(this);
    // A coarse timer may be 5 % late, which the fall speed would show.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTick)
            OnTick();
    });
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
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
