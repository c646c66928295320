// What the guard against keys held from elsewhere costs a key: the repeats of a key pressed
// in a dialog-like widget, sent through the window system's window, before the guard is
// installed and after, in one run. The guard lets them all through, so the ratio is its own
// cost per key event; a key held from elsewhere is checked to be kept back.
#include "windowing/HeldKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Target : public QWidget {
public:
    Target() { setFocusPolicy(Qt::StrongFocus); }
    int Received = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++Received; }
    void keyReleaseEvent(QKeyEvent*) override { ++Received; }
};

void Send(QWindow* window, QEvent::Type type, Qt::Key key, unsigned scanCode, bool repeat,
          unsigned long time) {
    QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, QString(), repeat);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(window, &event);
}

constexpr int Pairs = 50000;

// Nanoseconds per event over one round of repeats of a key.
double Round(QWindow* window, Qt::Key key, unsigned scanCode) {
    static unsigned long time = 1;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Pairs; ++i) {
        ++time;
        Send(window, QEvent::KeyRelease, key, scanCode, true, time);
        Send(window, QEvent::KeyPress, key, scanCode, true, time);
    }
    return double(clock.nsecsElapsed()) / (2.0 * Pairs);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> Rounds(QWindow* window) {
    std::vector<double> ns;
    for (int round = 0; round < 7; ++round)
        ns.push_back(Round(window, Qt::Key_Space, 65));
    return ns;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Target target;
    target.show();
    target.setFocus();
    QApplication::processEvents();
    QWindow* window = target.windowHandle();

    Round(window, Qt::Key_Space, 65); // warm-up
    const double before = Median(Rounds(window));
    IgnoreKeysHeldFromElsewhere();
    // Space is pressed in the window; Down was down before it began to receive keys.
    Send(window, QEvent::KeyPress, Qt::Key_Space, 65, false, 0);
    const int received = target.Received;
    const double after = Median(Rounds(window));
    Round(window, Qt::Key_Down, 116);
    const bool kept = target.Received - received == 7 * 2 * Pairs;
    std::printf("key event through the window: %.0f ns without the held-key guard, %.0f ns with "
                "it, ratio %.2f: %.0f ns a key event, against some 15 us from a key press to a "
                "repainted playfield (bench_keys)%s\n",
                before, after, after / before, after - before,
                kept ? "" : " [the guard let the wrong keys by]");
    return kept ? 0 : 1;
}
