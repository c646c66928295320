/*
 * Answers each blocking dialog helper from inside its own event loop, then checks what the dialog
 * showed and what the helper returned. A test first hands WhenModal an action and only then calls
 * InputBox, MessageBox or AskYesNo; the polling timer fires while that call waits, and the action
 * copies texts into the test's locals and closes the dialog. The checks on those locals therefore
 * come after the call. The font test at the end needs no dialog.
 */
#include "windowing/Dialogs.h"
#include "windowing/Appearance.h"

#include "support/Windows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(WindowingDialogs, InputBoxReturnsTheTextOrEmptyWhenCancelled) {
    QString label;
    QString title;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        label = dialog->labelText();
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->textValue(), QStringLiteral("匿名"));
        dialog->setTextValue(QStringLiteral("玩家"));
        dialog->accept();
    });
    EXPECT_EQ(InputBox(nullptr, QStringLiteral("恭喜！\r\n请输入姓名："), QStringLiteral("标题"),
                       QStringLiteral("匿名")),
              QStringLiteral("玩家"));
    // The prompt went in with "\r\n" and has to reach the label with a plain "\n".
    EXPECT_EQ(label, QStringLiteral("恭喜！\n请输入姓名："));
    EXPECT_EQ(title, QStringLiteral("标题"));

    // The first poll stopped itself once it had found its dialog, so the second dialog needs one
    // of its own.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    const QString cancelled =
        InputBox(nullptr, QStringLiteral("请输入"), QStringLiteral("标题"), QStringLiteral("匿名"));
    // Cancelling gives an empty string, not the offered 匿名.
    EXPECT_TRUE(cancelled.isEmpty());
}

TEST(WindowingDialogs, MessageBoxHasOneOkButton) {
    // Starts at a count no dialog can have, so an action that never ran fails the check against 1.
    int buttons = -1;
    QString text;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        buttons = int(box->buttons().size());
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    MessageBox(nullptr, QStringLiteral("玩家1输了！"));
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(text, QStringLiteral("玩家1输了！"));
}

TEST(WindowingDialogs, AskYesNoOffersNoFirstAndOnlyAClickOrTabReachesYes) {
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys; // each to the widget with the focus at the time
        bool clickYes;
        bool answer;
    };
    // The last key of a case shows where the focus went: had Left moved it to 是, the Space after
    // it would answer true, but false is expected. Only Tab may move it there.
    const Case cases[] = {
        {"Space", {Qt::Key_Space}, false, false},
        {"Enter", {Qt::Key_Return}, false, false},
        {"keypad Enter", {Qt::Key_Enter}, false, false},
        {"Escape", {Qt::Key_Escape}, false, false},
        {"Left, then Space", {Qt::Key_Left, Qt::Key_Space}, false, false},
        {"Right, then Enter", {Qt::Key_Right, Qt::Key_Return}, false, false},
        {"Up, Down, Left, then Space",
         {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Space},
         false,
         false},
        {"the letters of play, then Space",
         {Qt::Key_V, Qt::Key_N, Qt::Key_Q, Qt::Key_B, Qt::Key_Y, Qt::Key_Space},
         false,
         false},
        {"Tab, then Space", {Qt::Key_Tab, Qt::Key_Space}, false, true},
        {"a click on 是", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString title, text, yesText, noText;
        bool noFirst = false;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            ASSERT_EQ(box->buttons().size(), 2);
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* no = box->button(QMessageBox::No);
            yesText = yes->text();
            noText = no->text();
            // Both are needed: Enter goes by the default button, Space by the one with the focus.
            noFirst = box->defaultButton() == no && box->focusWidget() == no;
            // The focus widget is asked for again before each key, so after Tab the Space goes to
            // the button Tab reached.
            for (const Qt::Key key : c.keys)
                QTest::keyClick(box->focusWidget(), key);
            if (c.clickYes)
                QTest::mouseClick(yes, Qt::LeftButton);
            // A box still open here would keep AskYesNo waiting, so the failure is noted and the
            // box closed.
            if (box->isVisible()) {
                ADD_FAILURE() << "the keys left the question open";
                box->reject();
            }
        });
        EXPECT_EQ(AskYesNo(nullptr, QStringLiteral("清除吗？")), c.answer);
        // AskYesNo is given no title; the application's name stands in.
        EXPECT_EQ(title, QApplication::applicationName());
        EXPECT_EQ(text, QStringLiteral("清除吗？"));
        EXPECT_EQ(yesText, QStringLiteral("是"));
        EXPECT_EQ(noText, QStringLiteral("否"));
        EXPECT_TRUE(noFirst);
    }
}

TEST(WindowingFonts, WindowsFontNamesResolveToInstalledChineseFaces) {
    // Has to run before the fonts below are made, as they are looked up through the substitutions.
    InstallFontSubstitutions();
    const QStringList installed = QFontDatabase::families();
    for (const QString name : {"宋体", "黑体", "微软繁琥珀"}) {
        QFont font(name, 12);
        // QFontInfo tells the family really matched, where QFont::family() would only repeat the
        // name asked for.
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(installed.contains(family)) << name.toStdString();
        // An installed family may still lack Chinese glyphs, so one character is looked up as
        // well.
        EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x533f))) // 匿
            << name.toStdString() << " became " << family.toStdString();
    }
}
