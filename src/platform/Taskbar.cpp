#include "platform/Taskbar.h"

#include "platform/X11WindowManager.h"

void KeepOffTaskbar(QWidget& window) {
    // Only X11 lets a normal window ask for this; the request is made on the unmapped
    // window, where the window manager reads it when the window is mapped.
    SetWindowState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}
