#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The game's fall timer. Enabling it, or giving it a new interval, starts a full new
// period; a disabled timer and an interval of 0 or less never tick.
class GameTimer : public QObject {
    Q_OBJECT
public:
    explicit GameTimer(int interval = 250, QObject* parent = nullptr);

    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetInterval(int milliseconds);
    void SetEnabled(bool enabled);

    std::function<void()> OnTick;

private:
    void Restart();

    QTimer m_timer;
    int m_interval;
    bool m_enabled = false;
};
