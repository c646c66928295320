#include "windowing/Forms.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A form that counts how often it is made, as a load would run.
class CountedForm : public QWidget {
public:
    explicit CountedForm(int& made) : QWidget(nullptr, FixedWindowFlags()) {
        ++made;
        resize(120, 80);
        SetUpFixedWindow(*this);
    }
};

// Enter, on either side of the keyboard, presses the focused button of a form as Space does,
// and only that one.
TEST(WindowingForms, EnterPressesTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QWidget form(nullptr, FixedWindowFlags());
        auto* first = new QPushButton(QStringLiteral("确定"), &form);
        auto* second = new QPushButton(QStringLiteral("清除"), &form);
        second->move(0, 40);
        form.resize(120, 80);
        SetUpFixedWindow(form);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        int firstClicks = 0, secondClicks = 0;
        QObject::connect(first, &QPushButton::clicked, [&] { ++firstClicks; });
        QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
        form.show();
        second->setFocus();
        QTest::keyClick(second, key);
        EXPECT_EQ(secondClicks, 1);
        EXPECT_EQ(firstClicks, 0);
    }
}

TEST(WindowingForms, ShowOrRaiseMakesAFormOnlyWhenNoneIsOpen) {
    struct Case {
        const char* name;
        void (*before)(QWidget& open); // what happens to the open form before the second show
        int made;                      // forms made by the two shows together
    };
    const Case cases[] = {
        {.name = "still open", .before = [](QWidget&) {}, .made = 1},
        {.name = "minimised", .before = [](QWidget& w) { w.showMinimized(); }, .made = 1},
        // Closed, it is hidden at once and destroyed only when the event loop comes round.
        {.name = "closed, not yet destroyed", .before = [](QWidget& w) { w.close(); }, .made = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int made = 0;
        QPointer<CountedForm> slot;
        QWidget* first = ShowOrRaise(slot, made);
        ASSERT_NE(first, nullptr);
        c.before(*first);
        QWidget* second = ShowOrRaise(slot, made);
        EXPECT_EQ(made, c.made);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isVisible());
        EXPECT_FALSE(second->isMinimized());
        EXPECT_EQ(second == first, c.made == 1);
        EXPECT_TRUE(second->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(second->minimumSize(), second->maximumSize());
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(slot.isNull());
    }
}

} // namespace
