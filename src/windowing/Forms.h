#pragma once

#include "windowing/WindowPlacement.h"

#include <QPointer>
#include <QWidget>

#include <utility>

// What every window of the game shares with the others.

// A title bar with the system menu and a close box, no minimise or maximise button.
Qt::WindowFlags CloseBoxWindowFlags();
// The same for a window of one fixed size: the forms beside the two game windows.
Qt::WindowFlags FixedWindowFlags();

// Gives a form the game's colours, fixes it at the size its form file gives, lets Enter press
// its focused button, makes it a dialog to a screen reader, destroys it when it is closed and
// centres it on the screen.
void SetUpFixedWindow(QWidget& window);

// Draws the captions of a form's frames (its group boxes) on the frame line, breaking the
// line, as the forms were drawn: the application's style puts them above the frame.
void DrawCaptionsOnFrameLine(QWidget& form);

// Shows the window held in slot, making it from args first when there is none; an open
// window only comes to the front, so it does not load again. A window that has been closed
// is hidden at once and destroyed a moment later; until then it counts as gone.
template <class Form, class... Args> QWidget* ShowOrRaise(QPointer<Form>& slot, Args&&... args) {
    if (!slot || !slot->isVisible()) {
        slot = new Form(std::forward<Args>(args)...);
        slot->show();
        return slot;
    }
    BringToFront(*slot);
    return slot;
}
