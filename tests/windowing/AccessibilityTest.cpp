#include "windowing/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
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
// screen reader follows; the number is its value too. The screen shows the number alone.
TEST(WindowingAccessibility, CounterIsNamedWithItsCaption) {
    QWidget window;
    QLabel caption(QStringLiteral("得分:"), &window), counter(&window);
    ShowCounter(counter, caption, QStringLiteral("300"));
    EXPECT_EQ(counter.text(), QStringLiteral("300"));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&counter);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("得分 300"));
    ASSERT_TRUE(read->valueInterface());
    EXPECT_EQ(read->valueInterface()->currentValue(), 300);
    ShowCounter(counter, caption, QStringLiteral("400"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&counter), read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("得分 400"));
    EXPECT_EQ(read->valueInterface()->currentValue(), 400);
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

// A drop-down list is named by its caption, not by its entry as Qt names lists on Linux, and
// keeps what Qt gives a list: its entry as its value and its text, its entries as a child a
// screen reader opens with the list's action, and its label.
TEST(WindowingAccessibility, ListIsNamedByItsCaptionWithItsEntryAsValue) {
    QWidget form;
    QLabel caption(QStringLiteral("设置速度:"), &form);
    QComboBox list(&form);
    list.addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("12")});
    list.setCurrentIndex(1);
    // A screen reader told of the list before it is named gets ours from then on.
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(&list));
    NameByCaption(list, caption);
    form.show();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&list);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::ComboBox);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("设置速度"));
    EXPECT_EQ(read->text(QAccessible::Value), QStringLiteral("1"));
    // Orca reads the entry from the list's text, where the bridge offers no selection.
    QAccessibleTextInterface* text = read->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("1"));
    const QList<QPair<QAccessibleInterface*, QAccessible::Relation>> labels =
        read->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), &caption);

    QAccessibleValueInterface* value = read->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue(), 1);
    EXPECT_EQ(value->minimumValue(), 0);
    EXPECT_EQ(value->maximumValue(), 12);
    list.setCurrentIndex(2);
    EXPECT_EQ(value->currentValue(), 12);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("12"));
    EXPECT_EQ(text->text(1, 9), QStringLiteral("2"));
    value->setCurrentValue(0);
    EXPECT_EQ(list.currentIndex(), 0);
    value->setCurrentValue(5); // no such entry
    EXPECT_EQ(list.currentIndex(), 0);

    ASSERT_EQ(read->childCount(), 1);
    QAccessibleInterface* entries = read->child(0);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->object(), list.view());
    EXPECT_EQ(read->indexOfChild(entries), 0);
    EXPECT_EQ(entries->parent(), read);
    ASSERT_TRUE(entries->tableInterface());
    EXPECT_EQ(entries->tableInterface()->rowCount(), 3);

    QAccessibleActionInterface* actions = read->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(read->state().expandable);
    EXPECT_FALSE(read->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(list.view()->isVisible());
    EXPECT_TRUE(read->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(list.view()->isVisible());
}

// A screen reader may hold a list's interface, and its entries', when the form closes with
// the list open: both go with the form, and nothing is left to point at it.
TEST(WindowingAccessibility, ListGoesWithItsForm) {
    auto form = std::make_unique<QWidget>();
    auto* caption = new QLabel(QStringLiteral("颜色:"), form.get());
    auto* list = new QComboBox(form.get());
    list->addItems({QStringLiteral("8"), QStringLiteral("9")});
    NameByCaption(*list, *caption);
    form->show();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(read && read->child(0));
    const QAccessible::Id listId = QAccessible::uniqueId(read);
    const QAccessible::Id entriesId = QAccessible::uniqueId(read->child(0));
    read->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    form.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(listId), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(entriesId), nullptr);
}

// An announcement is a notification that appears in its window, with the text as its name,
// and that changes nothing on the screen and takes no focus; an empty text withdraws it, and a
// new one takes its place.
TEST(WindowingAccessibility, AnnouncementIsAnUnseenNotification) {
    QWidget window;
    window.resize(120, 80);
    window.setAutoFillBackground(true);
    window.show();
    const QImage before = window.grab().toImage();
    Announce(window, QStringLiteral("游戏结束，得分 300，行数 3"));
    EXPECT_EQ(window.grab().toImage(), before);
    const QList<QWidget*> notices = window.findChildren<QWidget*>();
    ASSERT_EQ(notices.size(), 1);
    QWidget* notice = notices.front();
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(notice);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::Notification);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("游戏结束，得分 300，行数 3"));
    EXPECT_FALSE(read->state().invisible);
    EXPECT_FALSE(read->state().focusable);

    Announce(window, QString());
    EXPECT_TRUE(read->state().invisible);
    Announce(window, QStringLiteral("游戏结束，得分 0，行数 0"));
    EXPECT_EQ(window.findChildren<QWidget*>(), notices);
    EXPECT_FALSE(read->state().invisible);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("游戏结束，得分 0，行数 0"));
}
