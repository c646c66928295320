#include "ui/ranking/LockWaitBox.h"

#include "ui/ranking/ResultEntry.h"

#include "windowing/GameWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <thread>

namespace {
// How often the box looks at what the transaction waits for, while the box shows.
constexpr int StageCheckMs = 100;
} // namespace

LockWait LockWaitBox(QWidget* parent, LockWaitFor what) {
    return [parent = QPointer<QWidget>(parent), what](FileTransaction& transaction) {
        // The player's keys wait with the result or the clearing, and so does every game.
        GameWindow::PauseEveryGame();
        QEventLoop loop;
        bool done = false;
        FileError result = FileError::None;
        // The lock, the writes and the syncs run on a worker, so that however long the lock
        // or the disk takes, the windows go on drawing and answering the window system. It
        // is counted from before it starts, so that an exit at any moment waits for it.
        auto running = std::make_unique<RunningTransaction>();
        std::thread worker([&, running = std::move(running)] {
            result = transaction.Run(); // read after the join
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    done = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        });
        const auto finish = [&] {
            worker.join();
            return result;
        };
        // Once the application is quitting, no event loop runs any more: the lock is given up
        // and the disk waited for here.
        const auto run = [&](QEventLoop::ProcessEventsFlags flags) {
            if (loop.exec(flags) != 0) {
                transaction.Cancel();
                done = true;
            }
        };

        // A wait that ends within the quiet time shows nothing. Keys and clicks meanwhile are
        // kept for later: a key of the game just ended must not start another one, or open
        // the ranking, while this one is not saved yet.
        QTimer quiet;
        quiet.setSingleShot(true);
        QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
        quiet.start(LockWaitQuietMs);
        run(QEventLoop::ExcludeUserInputEvents);
        if (done)
            return finish();

        // The box says what the game waits for. Only the wait for another program's lock can
        // be given up: once the table is being written, it is written to its end.
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString(),
                        QMessageBox::NoButton, parent);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // A key still held from the game must not press the button: only a click or Esc
        // gives up the result.
        cancel->setFocusPolicy(Qt::NoFocus);
        cancel->setAutoDefault(false);
        const auto showStage = [&] {
            const bool lock = transaction.WaitsForLock();
            box.setText(lock ? LockWaitText(what) : DiskWaitText());
            cancel->setEnabled(lock);
        };
        showStage();
        QTimer stage;
        QObject::connect(&stage, &QTimer::timeout, &box, showStage);
        stage.start(StageCheckMs);
        box.setWindowModality(Qt::ApplicationModal);
        QObject::connect(&box, &QDialog::finished, &loop, [&] {
            transaction.Cancel();
            loop.quit();
        });
        box.show();
        if (!done)
            run(QEventLoop::AllEvents);
        QObject::disconnect(&box, nullptr, &loop, nullptr);
        stage.stop();
        box.hide();
        // A box closed while the disk still works: the game waits on without it, the player's
        // keys kept for later as before.
        while (!done)
            run(QEventLoop::ExcludeUserInputEvents);
        return finish();
    };
}
