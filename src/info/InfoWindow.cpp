/*
 * Gives a window its fixed frame flags, then freezes the size it already has, so the form must be
 * laid out before SetUpInfoWindow.
 */
#include "info/InfoWindow.h"
#include "platform/WindowPlacement.h"

Qt::WindowFlags InfoWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void SetUpInfoWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(window->size());
    CentreOnScreen(*window, window->frameGeometry().size());
}
