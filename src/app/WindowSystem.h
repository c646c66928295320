#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The window system the game asks Qt for when the player has named none: in a Wayland session
// that also offers an X display (XWayland), X11 first, and native Wayland only should X11
// fail. Only on X11 does a window place itself in the middle of the screen, ask to stay off
// the taskbar and take the focus as it opens; under Wayland the compositor decides all three,
// and many place a new window where they please.
//
// Returns the value for QT_QPA_PLATFORM, or "" to leave the choice to Qt: when the player
// chose (-platform on the command line, QT_QPA_PLATFORM), when the session is not a Wayland
// one, or when it has no X display.
QByteArray PreferredPlatform(bool platformOnCommandLine, const QProcessEnvironment& environment);
