#pragma once

// Maps the game's Windows font names to CJK faces installed here.
void InstallFontSubstitutions();
