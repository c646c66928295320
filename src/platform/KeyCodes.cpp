#include "KeyCodes.h"

#include <QKeyEvent>

int VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyCode::Enter;
    case Qt::Key_Space:
        return KeyCode::Space;
    case Qt::Key_Left:
        return KeyCode::Left;
    case Qt::Key_Up:
        return KeyCode::Up;
    case Qt::Key_Right:
        return KeyCode::Right;
    case Qt::Key_Down:
        return KeyCode::Down;
    default:
        break;
    }
    // Letters and digits are their upper-case ASCII code, as the window system gives them.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Anything else keeps a code of its own that no handler compares with.
    return 0x10000 + (key & 0xffffff);
}

bool IsRealRelease(const QKeyEvent& event) {
    return event.type() == QEvent::KeyRelease && !event.isAutoRepeat();
}
