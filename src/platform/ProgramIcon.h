#pragma once

#include <QIcon>

// The game's own icon at the sizes a window shows it (16 to 64 px). Set on the application,
// it is the icon of every window the game opens, message boxes included.
QIcon ProgramIcon();
