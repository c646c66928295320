#pragma once

#include <QIcon>

// The game's own icon, rendered at every size the desktop asks for. Set on the application,
// it is the icon of every window the game opens, message boxes included.
QIcon ProgramIcon();
