#pragma once

#include <QFont>

// Maps the game's Windows font names to CJK faces installed here, and gives the
// application's menus and dialogs a face that holds Chinese.
void InstallFontSubstitutions();

// The "宋体" face at 10.8 points, the size of most forms' captions, which a form file cannot
// hold since it has a fraction.
QFont FormFont();
