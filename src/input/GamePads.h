#pragma once

#include "core/KeyTarget.h"
#include "input/PadKeys.h"
#include "input/PadSdl.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <thread>

// The gamepads of the running game: SDL is loaded and its controllers watched on a thread of
// their own, and what the pads do reaches the active window as keys, on the GUI thread. The
// watcher sleeps until a pad reports something or a device comes or goes (on Linux it waits
// on the pads' own device files and on /dev/input), so neither an idle game nor an idle pad
// wakes it. Without SDL, or without joystick support, nothing happens at all.
class GamePads : public QObject {
public:
    GamePads(KeyTarget& target, KeyRepeat repeat, QObject* parent = nullptr);
    // Stops the watcher; any event it sent that has not been taken yet is dropped.
    ~GamePads() override;
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Starts the watcher and returns at once: loading SDL and finding the pads costs the GUI
    // thread nothing.
    void Start();

private:
    class Forward;
    void Watch();
    void WatchPads(const PadSdl& sdl);
    void ArmRepeat();

    PadKeys m_keys;
    QTimer m_repeatTimer;
    std::thread m_watcher;
    int m_stop = -1; // written to stop the watcher
    std::atomic<bool> m_stopping{false};
};
