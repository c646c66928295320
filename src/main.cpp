/*
 * Creates the Qt application first, then exits with RunPelmora's result.
 */
#include "single/Block1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunPelmora(app);
}
