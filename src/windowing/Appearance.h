#pragma once

#include <QFont>
#include <QIcon>

// Maps the game's Windows font names to CJK faces installed here, and gives the
// application's menus and dialogs a face that holds Chinese.
void InstallFontSubstitutions();

// The "宋体" face at 10.8 points, the size of most forms' captions, which a form file cannot
// hold since it has a fraction.
QFont FormFont();

// The game's own icon at the sizes a window shows it (16 to 64 px). Set on the application,
// it is the icon of every window the game opens, message boxes included.
QIcon ProgramIcon();
