#pragma once

#include "platform/WindowPlacement.h"

#include <QPointer>
#include <QWidget>

// What the help and About windows share: a fixed single border with only a close box,
// a place in the middle of the screen, and showing that only raises an open window.

// Top-level window flags of a fixed-size window without minimise or maximise button.
Qt::WindowFlags InfoWindowFlags();

// Fixes the window at its form size, destroys it on close and centres it on the screen.
void SetUpInfoWindow(QWidget* window);

// Shows the window held in slot, creating it first when there is none; an open window only
// comes to the front, so it does not load again.
template <class Form> QWidget* ShowOrRaise(QPointer<Form>& slot) {
    if (!slot) {
        slot = new Form;
        slot->show();
        return slot;
    }
    BringToFront(*slot);
    return slot;
}
