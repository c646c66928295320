#include "ui/ranking/LockWaitBox.h"

#include "windowing/GameWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// How often the lock is tried again: soon enough that the result is written at once when the
// other program lets go, rare enough to cost nothing.
constexpr int RetryMs = 20;
} // namespace

LockWait LockWaitBox(QWidget* parent, LockWaitFor what) {
    return [parent = QPointer<QWidget>(parent), what](const std::function<bool()>& tryAgain) {
        // The player's keys wait with the result or the clearing, and so does every game.
        GameWindow::PauseEveryGame();
        QEventLoop loop;
        bool taken = false;
        QTimer retry;
        retry.setInterval(RetryMs);
        QObject::connect(&retry, &QTimer::timeout, &loop, [&] {
            if (!taken && tryAgain()) {
                taken = true;
                loop.quit();
            }
        });
        retry.start();

        // A wait that ends within the quiet time shows nothing. Keys and clicks meanwhile are
        // kept for later: a key of the game just ended must not start another one, or open
        // the ranking, while this one is not saved yet.
        QTimer quiet;
        quiet.setSingleShot(true);
        QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        quiet.start(LockWaitQuietMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (taken)
            return true;

        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), LockWaitText(what),
                        QMessageBox::NoButton, parent);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // A key still held from the game must not press the button: only a click or Esc
        // gives up the result.
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setAutoDefault(false);
        box.setWindowModality(Qt::ApplicationModal);
        QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        box.show();
        loop.exec();
        QObject::disconnect(&box, nullptr, &loop, nullptr);
        return taken;
    };
}
