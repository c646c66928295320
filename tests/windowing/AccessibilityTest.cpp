#include "windowing/Accessibility.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

// What a screen reader says of a caption: the spaces that spread Chinese characters apart,
// a trailing colon and the access key's "&" go; anything else stays as it is.
TEST(WindowingAccessibility, SpokenTextDropsOnlyTheScreensSpacing) {
    const std::pair<const char*, const char*> cases[] = {
        {"确 定", "确定"},       {" 姓 名", "姓名"},       {"   日 期", "日期"},
        {"龙 虎 榜", "龙虎榜"},  {"得分:", "得分"},        {"行数：", "行数"},
        {"游戏(&G)", "游戏(G)"}, {"当前速度", "当前速度"}, {"300分", "300分"},
        {"Tom Lee", "Tom Lee"},  {"1 行", "1 行"},         {"", ""},
    };
    for (const auto& [shown, spoken] : cases)
        EXPECT_EQ(SpokenText(QString::fromUtf8(shown)), QString::fromUtf8(spoken)) << shown;
}

// A counter is named with its caption, and each new number renames it, which is the event a
// screen reader follows; the screen shows the number alone.
TEST(WindowingAccessibility, CounterIsNamedWithItsCaption) {
    QWidget window;
    QLabel caption(QStringLiteral("得分:"), &window), counter(&window);
    ShowCounter(counter, caption, QStringLiteral("300"));
    EXPECT_EQ(counter.text(), QStringLiteral("300"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&counter)->text(QAccessible::Name),
              QStringLiteral("得分 300"));
    ShowCounter(counter, caption, QStringLiteral("400"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&counter)->text(QAccessible::Name),
              QStringLiteral("得分 400"));
}

// A drawing surface is a named picture, and a form a dialog named by its title, even when a
// screen reader was told of them before they were given their roles.
TEST(WindowingAccessibility, SurfacesAndFormsTakeTheirRoles) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("游戏设定"));
    QWidget surface(&form);
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(&surface));
    NameSurface(surface, QStringLiteral("游戏区"));
    SpeakAsDialog(form);
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&surface);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("游戏区"));
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&form);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("游戏设定"));
}
