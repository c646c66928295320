#include "windowing/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool BecomesActive(QWidget& window) {
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 2000);
}

// When the active window closes, the focus goes back rather than nowhere: to a message
// box's owner first, else to the window that was active before.
TEST(WindowingFocus, ClosingTheActiveWindowGivesTheFocusBack) {
    FocusShownWindows();
    struct Case {
        const char* name;
        bool owned; // the closing window is a dialog of the first window
    };
    for (const Case c : {Case{.name = "a window of its own", .owned = false},
                         Case{.name = "an owned dialog", .owned = true}}) {
        QWidget first, second;
        first.show();
        ASSERT_TRUE(BecomesActive(first)) << c.name;
        second.show();
        ASSERT_TRUE(BecomesActive(second)) << c.name;
        // An owned dialog opened from the first window after the second was active.
        QDialog owned(&first);
        QWidget& closing = c.owned ? static_cast<QWidget&>(owned) : second;
        if (c.owned) {
            owned.show();
            ASSERT_TRUE(BecomesActive(owned)) << c.name;
        } else {
            first.activateWindow();
            ASSERT_TRUE(BecomesActive(first)) << c.name;
            second.activateWindow();
            ASSERT_TRUE(BecomesActive(second)) << c.name;
        }
        closing.close();
        EXPECT_TRUE(BecomesActive(first)) << c.name;
    }
}

} // namespace
