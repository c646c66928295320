#include "app/SessionEnd.h"

#include "ui/ranking/ResultEntry.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int number) {
    const int saved = errno;
    const char byte = char(number);
    // A full pipe already holds a signal that the event loop will see.
    if (write(signalPipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

// Ends the process as the signal would have, had the game not caught it.
void EndBy(int number) {
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void KeepTheResultWhenTheSessionEnds() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals end the game as before
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        if (read(signalPipe[0], &byte, 1) == 1)
            EndKeepingTheResult(
                [number = int(static_cast<unsigned char>(byte))] { EndBy(number); });
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    // Qt ends the process with exit() when its display is gone.
    std::atexit(FinishTheResultAtExit);
}
