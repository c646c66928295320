#pragma once

class QKeyEvent;

// The game's code for a Qt key event, whatever Shift, Ctrl or Alt were held. Letters and
// digits give their upper-case ASCII code and keypad digits 96..105; a letter key of a layout
// without Latin letters gives the code of its Latin letter (see LatinLetters.h); keys the
// game has no code for come out as distinct codes above 0xffff (Tab as Qt::Key_Tab, also
// with Shift).
int VirtualKey(const QKeyEvent& event);

// X11 sends a release before every auto-repeated press; those are not releases.
bool IsRealRelease(const QKeyEvent& event);
