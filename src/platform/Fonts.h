#pragma once

// Maps the game's Windows font names to CJK faces installed here, and gives the
// application's menus and dialogs a face that holds Chinese.
void InstallFontSubstitutions();
