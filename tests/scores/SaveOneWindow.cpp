// Saves one result as SaveOne does (SaveCopy.h), but waits for a busy lock as the game's
// window does, with a window of its own that counts the ticks of a timer meanwhile. It prints
// "ticks: N" and, when the waiting box came up, "box: TEXT". With --cancel it presses the
// box's 取消 as soon as the box shows.
#include "SaveCopy.h"

#include "scores/HighScores.h"
#include "ui/ranking/LockWaitBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    SaveCopy copy;
    if (const int failed = ReadSaveCopy(argc, argv, copy))
        return failed;
    const bool cancel = copy.options.removeAll(QStringLiteral("--cancel")) > 0;
    if (!copy.options.isEmpty())
        return 100;

    QApplication application(argc, argv);
    QWidget game;
    game.resize(200, 100);
    game.show();
    int ticks = 0;
    QString boxText;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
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
    probe.start(50);
    const FileError error = SaveRecord(
        copy.score / 100, copy.score, [&](auto&&...) { return copy.name; },
        LockWaitBox(&game, LockWaitFor::Save));
    PrintLine(QStringLiteral("ticks: %1").arg(ticks));
    if (!boxText.isEmpty())
        PrintLine(QStringLiteral("box: ") + boxText.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (error != FileError::None)
        PrintLine(UnsavedResultText(copy.score, error));
    return int(error);
}
