// Saves one result as SaveOne does (SaveCopy.h), but waits for a busy lock as the game's
// window does, with a window of its own that counts the ticks of a timer meanwhile. It prints
// "ticks: N", "longest gap: MS" (the longest time the event loop did not answer, in
// milliseconds) and, when the waiting box came up, "box: TEXT". With --cancel it presses the
// box's 取消 as soon as the box shows.
#include "SaveCopy.h"

#include "scores/HighScores.h"
#include "ui/ranking/LockWaitBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>

int main(int argc, char** argv) {
    SaveCopy copy;
    if (const int failed = ReadSaveCopy(argc, argv, copy))
        return failed;
    const bool cancel = copy.options.removeAll(QStringLiteral("--cancel")) > 0;
    if (!copy.options.isEmpty())
        return 100;

    QApplication application(argc, argv);
    // The window shows Chinese text, as the game's do, so that the fonts are loaded before the
    // save, as in the game: the box's first drawing then costs no more than it would there.
    QLabel game(QStringLiteral("龙 虎 榜"));
    game.resize(200, 100);
    game.show();
    QApplication::processEvents();
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QString boxText;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        if (sinceTick.isValid())
            longestGap = std::max(longestGap, sinceTick.restart());
        else
            sinceTick.start();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || !boxText.isEmpty())
                continue;
            boxText = box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (cancel && button->text() == QStringLiteral("取消"))
                    button->click();
            }
        }
    });
    probe.start(10);
    const FileError error = SaveRecord(
        copy.score / 100, copy.score, [&](auto&&...) { return copy.name; },
        LockWaitBox(&game, LockWaitFor::Save));
    if (sinceTick.isValid())
        longestGap = std::max(longestGap, sinceTick.elapsed());
    PrintLine(QStringLiteral("ticks: %1").arg(ticks));
    PrintLine(QStringLiteral("longest gap: %1").arg(longestGap));
    if (!boxText.isEmpty())
        PrintLine(QStringLiteral("box: ") + boxText.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (error != FileError::None)
        PrintLine(UnsavedResultText(copy.score, error));
    return int(error);
}
