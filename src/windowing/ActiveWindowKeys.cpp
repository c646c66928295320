#include "windowing/ActiveWindowKeys.h"

#include "windowing/GameWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

// The enabled command of the window whose shortcut is the key alone.
QAction* CommandOfKey(const QWidget& window, int key) {
    const QKeySequence sequence(key);
    for (QAction* command : window.findChildren<QAction*>())
        if (command->isEnabled() && command->shortcuts().contains(sequence))
            return command;
    return nullptr;
}

QString TextOfKey(int key) {
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 'a');
    return {};
}

} // namespace

KeyTarget::Window ActiveWindowKeys::ActiveWindow() const {
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return Window::None;
    if (const auto* game = qobject_cast<const GameWindow*>(active))
        return game->PlayerCount() == 2 ? Window::TwoPlayers : Window::OnePlayer;
    return Window::Other;
}

void ActiveWindowKeys::SendKey(int key, bool press, bool autoRepeat, std::uint32_t source) {
    QWidget* active = QApplication::activeWindow();
    QWindow* window = active ? active->windowHandle() : nullptr;
    if (!window)
        return;
    // A button is pressed with Space; a dialog's text box takes Enter for its default button.
    if (key == Accept)
        key = qobject_cast<const QAbstractButton*>(QApplication::focusWidget()) ? Qt::Key_Space
                                                                                : Qt::Key_Return;
    if (press && !autoRepeat) {
        if (QAction* command = CommandOfKey(*active, key)) {
            command->trigger();
            return;
        }
    }
    // The held-key guard tells a repeat from a new press partly by its time: no two keys
    // sent here share a moment.
    const auto now =
        static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    m_lastTime = std::max(now, m_lastTime + 1);
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, source, 0,
                    0, TextOfKey(key), autoRepeat);
    event.setTimestamp(m_lastTime);
    QCoreApplication::sendEvent(window, &event);
}
