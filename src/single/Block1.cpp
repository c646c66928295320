#include "Block1.h"

#include <QApplication>
#include <QWidget>

int RunPelmora(QApplication& app) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pelmora"));
    window.show();
    return app.exec();
}
