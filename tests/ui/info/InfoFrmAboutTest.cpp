/*
 * Checks the window that ShowFrmAbout() returns: its six labels, its life from showing to closing,
 * and the colours it paints. Each test holds the window in a QPointer, which turns null by itself
 * when the window is destroyed, so destruction can be tested too. The labels are found by their
 * object names, Label1 to Label6, and expected sizes are written in twips, 12 to a pixel. Windows
 * still open at the end of a test are deleted by the base fixture.
 */
#include "ui/info/InfoSupport.h"

#include "ui/info/FrmAbout.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

class InfoFrmAbout : public InfoDirTest {
protected:
    static QLabel* Label(QWidget* window, int n) {
        return window->findChild<QLabel*>(QStringLiteral("Label%1").arg(n));
    }
};

TEST_F(InfoFrmAbout, LaysOutSixLeftAlignedLines) {
    QPointer<QWidget> window = ShowFrmAbout();
    ASSERT_TRUE(window);
    // 4524 by 2724 twips, divided by 12, is a window of 377 by 227 pixels.
    ExpectInfoWindow(window, QStringLiteral("作者简介"), QSize(4524, 2724));
    EXPECT_TRUE(window->findChildren<QAbstractButton*>().isEmpty());

    struct Line {
        QString text;
        QRect twips;
    };
    // Row n - 1 belongs to Label n. The second row has no text, so Label2 must exist in its place
    // although it shows nothing.
    const Line lines[] = {
        {.text = QStringLiteral("Sivaron软件创作室"), .twips = {360, 120, 3732, 492}},
        {.text = QString(), .twips = {360, 840, 3852, 252}},
        {.text = QStringLiteral("作者：Pelmora 开发组"), .twips = {360, 1200, 3732, 252}},
        {.text = QStringLiteral("本人十分愿意与网上的朋友共同探讨学习"),
         .twips = {360, 1560, 3972, 252}},
        {.text = QStringLiteral("电话：（暂无）"), .twips = {360, 1920, 3972, 252}},
        {.text = QStringLiteral("E-mail:pelmora@example.com"), .twips = {360, 2280, 3972, 252}},
    };
    const QColor defaultText = QApplication::palette().color(QPalette::WindowText);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        QLabel* label = Label(window, n);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), lines[n - 1].text);
        ExpectTwips(label, lines[n - 1].twips);
        EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
        // Every line fits its label: nothing is cut off at the right.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
        if (n == 1)
            continue;
        EXPECT_EQ(label->font().family(), QStringLiteral("宋体"));
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 10.8);
        EXPECT_FALSE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), defaultText);
    }

    const QLabel* title = Label(window, 1);
    EXPECT_EQ(title->font().family(), QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 25.8);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().italic());
    // A palette keeps a colour per group, so the blue must be set in both to stay when the window
    // loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(title->palette().color(group, QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(InfoFrmAbout, ShowingAgainOnlyRaisesAndClosingDestroys) {
    QPointer<QWidget> window = ShowFrmAbout();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->showMinimized();
    EXPECT_EQ(ShowFrmAbout(), window.data());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(QApplication::topLevelWidgets().count(), 1);

    window->close();
    // No event loop runs here, so the deletion posted by the close is delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    QPointer<QWidget> again = ShowFrmAbout();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
}

TEST_F(InfoFrmAbout, DrawsTheTitleInBlueAndTheLinesInTheDefaultColour) {
    QPointer<QWidget> window = ShowFrmAbout();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage shot = window->grab().toImage();
    KeepShot(shot, QStringLiteral("FrmAbout.png"));
    EXPECT_GT(CountColour(shot, Label(window, 1), QColor(0, 0, 255)), 200);
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    // Label1 is the blue title and Label2 has no text to draw, so the ink check starts at Label3.
    for (int n = 3; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CountColour(shot, Label(window, n), QColor(0, 0, 255)), 0);
        EXPECT_GT(CountColour(shot, Label(window, n), ink), 10);
    }
}

} // namespace
