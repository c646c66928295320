// Key press to updated surface: a Left or Right press delivered to the game window, handled,
// drawn into the playfield surface and repainted, against the same key delivered to a bare
// widget that only asks for a repaint, measured side by side in one run.
#include "PaintCounter.h"
#include "app/GameWindows.h"
#include "core/SoundPlayer.h"
#include "platform/ClockRandom.h"
#include "settings/ModBlock.h"
#include "ui/single/Block1.h"
#include "windowing/SurfaceWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
class Silence : public SoundPlayer {
public:
    void Play(const std::string&, SoundMode) override {}
};

class BareWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { update(); }
};

struct Figures {
    double mean = 0, p99 = 0;
};

// From the press to the end of the repaint of `painted`.
Figures Measure(QWidget& target, QWidget& painted, int presses) {
    PaintCounter counter(painted);
    std::vector<double> us;
    us.reserve(size_t(presses));
    QElapsedTimer clock;
    for (int i = 0; i < presses; ++i) {
        // Back and forth, so the item never rests against a wall.
        const Qt::Key key = (i / 2) % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        const int paints = counter.Paints;
        clock.start();
        QApplication::sendEvent(&target, &press);
        for (int spin = 0; spin < 1000 && counter.Paints == paints; ++spin)
            QApplication::processEvents();
        us.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    Figures f;
    for (double v : us)
        f.mean += v;
    f.mean /= double(us.size());
    std::sort(us.begin(), us.end());
    f.p99 = us[us.size() * 99 / 100];
    return f;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Silence silence;
    ClockRandom random;
    GameWindows windows(silence, random);
    Block1& window = windows.SinglePlayerWindow();
    window.show();
    window.Game().Start(ModBlock::Current());
    // The fall would move the item between presses; a stopped timer keeps the item still,
    // and each press restarts it, as in play.
    BareWidget bare;
    bare.resize(210, 410);
    bare.show();
    QApplication::processEvents();

    const int presses = 4000;
    Figures game, base;
    for (int round = 0; round < 3; ++round) {
        window.Game().Pause();
        game = Measure(window, *window.GameArea(), presses);
        base = Measure(bare, bare, presses);
    }
    std::printf("key press to updated surface: game mean %.1f us, p99 %.1f us (target <= 2000 us); "
                "bare widget mean %.1f us; ratio %.2f\n",
                game.mean, game.p99, base.mean, game.mean / base.mean);
    return 0;
}
