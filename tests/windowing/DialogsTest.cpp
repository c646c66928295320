#include "windowing/Dialogs.h"
#include "windowing/Appearance.h"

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
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs `act` on the modal dialog once it is up; gives up after a few seconds so that a
// dialog that never shows cannot hang the suite.
void WhenModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            act(modal);
        } else if (++*tries > 300) {
            poll->deleteLater();
            poll->stop();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    poll->start(10);
}
} // namespace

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
    EXPECT_EQ(label, QStringLiteral("恭喜！\n请输入姓名："));
    EXPECT_EQ(title, QStringLiteral("标题"));

    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    const QString cancelled =
        InputBox(nullptr, QStringLiteral("请输入"), QStringLiteral("标题"), QStringLiteral("匿名"));
    EXPECT_TRUE(cancelled.isEmpty());
}

TEST(WindowingDialogs, MessageBoxHasOneOkButton) {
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

TEST(WindowingFonts, WindowsFontNamesResolveToInstalledChineseFaces) {
    InstallFontSubstitutions();
    const QStringList installed = QFontDatabase::families();
    for (const QString name : {"宋体", "黑体", "微软繁琥珀"}) {
        QFont font(name, 12);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(installed.contains(family)) << name.toStdString();
        EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x533f))) // 匿
            << name.toStdString() << " became " << family.toStdString();
    }
}
