#pragma once

#include <QFont>
#include <QIcon>
#include <QPalette>

class QWidget;

// Maps the game's Windows font names to CJK faces installed here, and gives the
// application's menus and dialogs a face that holds Chinese.
void InstallFontSubstitutions();

// The "宋体" face at 10.8 points, the size of most forms' captions, which a form file cannot
// hold since it has a fraction.
QFont FormFont();

// The game's own icon at the sizes a window shows it (16 to 64 px). Set on the application,
// it is the icon of every window the game opens, message boxes included.
QIcon ProgramIcon();

// The colours the game's windows are drawn in, whatever the desktop's theme: the light
// colours of a plain desktop, black text on light grey, white fields. The forms were laid out
// for these (white game windows, blue help text, the ranking table's lines), and a dark
// theme's light text on them cannot be read. Every colour of every group is set, so nothing
// of a desktop's palette shows through. It is one palette object for the whole run: whatever
// is drawn in exactly these colours is drawn with it, so that the style's cached pictures of
// it are shared by every window.
const QPalette& GamePalette();

// Gives a window of the game, and everything inside it, the game's colours. Dialogs it opens
// are windows of their own and keep following the desktop.
void UseGamePalette(QWidget& window);
