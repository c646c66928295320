#include "windowing/VirtualKey.h"

#include "engine/KeyCodes.h"
#include "windowing/LatinLetters.h"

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
    case Qt::Key_Backtab: // Shift+Tab is still the Tab key
        return Qt::Key_Tab;
    default:
        break;
    }
    // Letters and digits are their upper-case ASCII code, as the window system gives them;
    // the keypad's digits are keys of their own there.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (event.modifiers() & Qt::KeypadModifier) ? 0x60 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    // A letter key of a layout without Latin letters (ru, el) means a Latin letter all the
    // same, so that both players can play on every layout. Qt's special keys (function keys,
    // modifiers) are no letter keys on any layout.
    if (key < Qt::Key_Escape) {
        if (const int letter = LatinLetterOfKey(event))
            return letter;
    }
    // Anything else keeps a code of its own that no handler compares with: Qt's special keys
    // (0x01000000 and up) as they are, and characters moved above 0xffff, below them.
    if (key >= 0x01000000)
        return key;
    return 0x10000 + key;
}

bool IsRealRelease(const QKeyEvent& event) {
    return event.type() == QEvent::KeyRelease && !event.isAutoRepeat();
}
