/*
 * Builds the fixed frame's flags on top of the close-box ones, and freezes and centres a window at
 * its current size, which must be final by then.
 */
#include "platform/Forms.h"

Qt::WindowFlags CloseBoxWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

Qt::WindowFlags FixedWindowFlags() {
    return CloseBoxWindowFlags() | Qt::MSWindowsFixedSizeDialogHint;
}

void SetUpFixedWindow(QWidget& window) {
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setFixedSize(window.size());
    CentreOnScreen(window, window.frameGeometry().size());
}
