#include "GameTimer.h"

GameTimer::GameTimer(int interval, QObject* parent) : QObject(parent), m_interval(interval) {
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
