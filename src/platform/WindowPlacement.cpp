/*
 * Centres a window from a size the caller gives, and raises one that may be hidden or minimised.
 */
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window, const QSize& outerSize) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // On a screen 1280 wide starting at x 1920, a 400 wide window goes to 1920 + 440 = 2360.
    window.move(area.x() + (area.width() - outerSize.width()) / 2,
                area.y() + (area.height() - outerSize.height()) / 2);
}

void BringToFront(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}
