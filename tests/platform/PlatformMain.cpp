#include <QApplication>

#include <gtest/gtest.h>

// Timers, widgets and dialogs need an application object and its event loop.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Headless wherever the suite runs, also when CTest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
