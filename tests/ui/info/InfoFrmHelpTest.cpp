/*
 * Checks the window that ShowFrmHelp() builds from help.txt in the working directory: how the
 * bytes are split into lines and decoded, the limits on a huge file, and a text box that scrolls
 * and selects but takes no edits. A test writes the file first and opens the window afterwards,
 * because the text is read when a new window is made and not when an open one is raised. Tests
 * that open several windows in turn therefore close each one before the next.
 */
#include "ui/info/InfoSupport.h"

#include "ui/info/FrmHelp.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

class InfoFrmHelp : public InfoDirTest {
protected:
    // Passes a null window on as a null box, so Shown() can be used before the window itself has
    // been checked.
    static QPlainTextEdit* Text1(QWidget* window) {
        return window ? window->findChild<QPlainTextEdit*>(QStringLiteral("Text1")) : nullptr;
    }
    // The marker text keeps a missing box apart from an empty one; an empty string here would let
    // the empty-file cases pass without a box.
    static QString Shown(QWidget* window) {
        const QPlainTextEdit* box = Text1(window);
        return box ? box->toPlainText() : QStringLiteral("<no Text1>");
    }
    // Closing only schedules the deletion, so it is delivered here at once. The pointer comes by
    // reference, so the caller's own QPointer can be tested for null afterwards.
    static void Close(QPointer<QWidget>& window) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(InfoFrmHelp, LaysOutALockedBlueTextBox) {
    QPointer<QWidget> window = ShowFrmHelp();
    ASSERT_TRUE(window);
    ExpectInfoWindow(window, QStringLiteral("帮助"), QSize(3744, 2496));
    QPlainTextEdit* box = Text1(window);
    // ExpectTwips() checks for null itself, but its ASSERT leaves only the helper; the ASSERT_TRUE
    // after it is what stops this test before the box is used.
    ExpectTwips(box, QRect(240, 240, 3132, 1812));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_FALSE(box->textInteractionFlags() & Qt::TextEditable);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(box->font().family(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 10.8);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(box->palette().color(group, QPalette::Text), QColor(0, 0, 255));
}

TEST_F(InfoFrmHelp, ShowsEveryLineFollowedByALineBreak) {
    // CR LF, a lone CR, an empty line, and a last line without a line end. The Chinese bytes
    // come from iconv and, for "中文", are spelt out.
    const QByteArray bytes = IconvGbk(QStringLiteral("帮助主题：游戏说明")) + "\r\n" +
                             "Press Space\r" + "\r\n" + QByteArray::fromHex("d6d0cec4");
    WriteFile(QStringLiteral("help.txt"), bytes);
    QPointer<QWidget> window = ShowFrmHelp();
    // The lone CR ends "Press Space", the CR LF right after it makes the empty line, and the last
    // line gains a break it did not have in the file.
    EXPECT_EQ(Shown(window), QStringLiteral("帮助主题：游戏说明\nPress Space\n\n中文\n"));
}

// A file that is missing, empty or not readable as a file gives no text at all, while a single CR
// LF is one empty line and gives one break.
TEST_F(InfoFrmHelp, NothingToReadGivesAnEmptyBox) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString shown;
    };
    const std::vector<Case> cases = {
        {.name = "missing file", .prepare = [] {}, .shown = QString()},
        {.name = "empty file",
         .prepare = [] { WriteFile(QStringLiteral("help.txt"), QByteArray()); },
         .shown = QString()},
        {.name = "a directory",
         .prepare = [] { ASSERT_TRUE(QDir().mkdir(QStringLiteral("help.txt"))); },
         .shown = QString()},
        {.name = "one empty line",
         .prepare = [] { WriteFile(QStringLiteral("help.txt"), "\r\n"); },
         .shown = "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the case before left, file or directory, goes.
        QFile::remove(QStringLiteral("help.txt"));
        // Each of the two calls fails harmlessly on the other's kind of entry, so together they
        // clear the name whichever it was.
        QDir().rmdir(QStringLiteral("help.txt"));
        c.prepare();
        QPointer<QWidget> window = ShowFrmHelp();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Shown(window), c.shown);
        // Without this the next case would only raise the same window and see the old text.
        Close(window);
    }
}

TEST_F(InfoFrmHelp, LongTextWrapsAndScrollsButCannotBeEdited) {
    // Eleven characters six times are 66, or 132 bytes in GBK. That is far below the 2048-byte
    // limit, so more than one row can only come from wrapping.
    const QString wide = QStringLiteral("这一行比文本框宽得多，").repeated(6);
    QByteArray bytes = IconvGbk(wide) + "\r\n";
    for (int i = 0; i < 40; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    WriteFile(QStringLiteral("help.txt"), bytes);
    QPointer<QWidget> window = ShowFrmHelp();
    QPlainTextEdit* box = Text1(window);
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString before = box->toPlainText();
    ASSERT_TRUE(before.startsWith(wide + QLatin1Char('\n')));

    // The first block is the whole wide line; its layout counts the rows it takes on the screen,
    // while the text itself holds no extra break.
    const QTextLayout* first = box->document()->firstBlock().layout();
    EXPECT_GT(first->lineCount(), 1);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);

    box->setFocus();
    // In an editable box the letters and each of the three keys that follow could change the text.
    QTest::keyClicks(box, QStringLiteral("xyz"));
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), before);

    // The reader scrolls with the keyboard and can select text to copy it.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect()));
    // The cursor stands at the end after Ctrl+End, so selecting back to the start covers
    // everything.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    // Only the sizes are compared, because selectedText() gives line breaks as U+2029 and not as
    // "\n".
    EXPECT_EQ(box->textCursor().selectedText().size(), before.size());
    EXPECT_EQ(box->toPlainText(), before);
}

TEST_F(InfoFrmHelp, ShowingAgainOnlyRaisesAndClosingDestroys) {
    WriteFile(QStringLiteral("help.txt"), "first\r\n");
    QPointer<QWidget> window = ShowFrmHelp();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // The file changes while the window is open. Raising must still show "first"; "second" appears
    // only in the window made after the close.
    WriteFile(QStringLiteral("help.txt"), "second\r\n");
    window->showMinimized();
    EXPECT_EQ(ShowFrmHelp(), window.data());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Shown(window), QStringLiteral("first\n"));
    EXPECT_EQ(QApplication::topLevelWidgets().count(), 1);

    Close(window);
    EXPECT_TRUE(window.isNull());
    QPointer<QWidget> again = ShowFrmHelp();
    ASSERT_TRUE(again);
    EXPECT_EQ(Shown(again), QStringLiteral("second\n"));
    Close(again);
    EXPECT_TRUE(again.isNull());
}

TEST_F(InfoFrmHelp, ShowsAtMostTheStartOfAHugeFile) {
    // What a box can take in a blink: the first mebibyte, at most 5000 lines, and lines of at
    // most 2048 bytes, a longer one going on in the next line after a whole character.
    const QString zhong = QStringLiteral("中");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString shown;
    };
    // 1 << 19 pairs of CR LF are exactly a mebibyte, and 400000 lines of 3 bytes are 1200000
    // bytes, so both meet the 5000-line limit. In the last case "a" and 1023 characters fill 2047
    // bytes; the next character needs two, so it moves to the following line.
    const Case cases[] = {
        {"a mebibyte of empty lines", QByteArray("\r\n").repeated(1 << 19),
         QStringLiteral("\n").repeated(5000)},
        {"more than a mebibyte of short lines", QByteArray("x\r\n").repeated(400000),
         QStringLiteral("x\n").repeated(5000)},
        {"one line longer than 2048 bytes", QByteArray(2049, 'a'),
         QString(2048, QLatin1Char('a')) + QStringLiteral("\na\n")},
        {"a Chinese line cut after a whole character",
         "a" + IconvGbk(zhong.repeated(1024)) + "\r\nend",
         QStringLiteral("a") + zhong.repeated(1023) + QStringLiteral("\n") + zhong +
             QStringLiteral("\nend\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(QStringLiteral("help.txt"), c.bytes);
        QPointer<QWidget> window = ShowFrmHelp();
        ASSERT_TRUE(window);
        // A plain comparison keeps a failure short: it prints the size and not thousands of lines.
        EXPECT_TRUE(Shown(window) == c.shown) << Shown(window).size() << " characters shown";
        Close(window);
    }
}

TEST_F(InfoFrmHelp, AGigabyteFileStillOpensTheWindow) {
    // A sparse gigabyte reads as zero bytes and has no line end at all. How fast the window
    // answers is measured by the benchmark; here it only has to answer.
    {
        // The inner block closes the file before the window opens it.
        QFile file(QStringLiteral("help.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    QPointer<QWidget> window = ShowFrmHelp();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isVisible());
    // 1048576 zeros make 512 lines of 2048, well under the 5000-line limit, so the expected size
    // is 1048576 + 512 = 1049088.
    const QString shown = Shown(window);
    // A mebibyte of zeros in lines of 2048, each followed by a line break.
    EXPECT_EQ(shown.size(), (1 << 20) + (1 << 20) / 2048);
    Close(window);
    EXPECT_TRUE(window.isNull());
}

TEST_F(InfoFrmHelp, DrawsTheTextInBlue) {
    WriteFile(QStringLiteral("help.txt"),
              IconvGbk(QStringLiteral("游戏帮助\r\n左右键移动方块，空格键旋转，下键加速下落。"
                                      "每消去一行得分，满一万分速度加一级。\r\n")));
    QPointer<QWidget> window = ShowFrmHelp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage shot = window->grab().toImage();
    KeepShot(shot, QStringLiteral("FrmHelp.png"));
    EXPECT_GT(CountColour(shot, Text1(window), QColor(0, 0, 255)), 50);
}

} // namespace
