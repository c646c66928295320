#pragma once

class QWidget;

// Asks the window manager to give a top-level window no taskbar button. Call it before the
// window is first shown; where the platform has no such request it does nothing.
void KeepOffTaskbar(QWidget& window);
