#pragma once

class QSize;
class QWidget;

// Places a window of the given outer size in the middle of a screen: that of the game's
// active window, or else the one that holds the pointer. The size is the best guess before
// the window is shown; a window manager adds its frame only when it maps the window, so once
// the frame is known the window is centred again by its real outer size. Without a window
// manager the first placement stands.
void CentreOnScreen(QWidget& window, const QSize& outerSize);

// Brings an open window to the front: shown, no longer minimised, raised and active.
void BringToFront(QWidget& window);

// From now on every window the program shows takes the keyboard focus without a click, and
// when an active window goes away the one before it (a message box's owner first) takes the
// focus back. Some window managers leave a new window unfocused, for example one that asked
// to stay off the taskbar; the player should never have to click before the keys work.
void FocusShownWindows();
