#include "windowing/Forms.h"

#include <QApplication>
#include <QPointer>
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
