#include "info/InfoWindow.h"

#include <QGuiApplication>
#include <QScreen>

Qt::WindowFlags InfoWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void SetUpInfoWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(window->size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = window->frameGeometry().size();
        window->move(area.x() + (area.width() - outer.width()) / 2,
                     area.y() + (area.height() - outer.height()) / 2);
    }
}
