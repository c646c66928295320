#include "platform/Fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

// The windows need an application object; the tests run headless, also when CTest only
// lists them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
