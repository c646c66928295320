/*
 * Drives the ranking window the way a player would and compares its labels and buttons with the
 * bytes in record.sav. Most tests write that file first and then call ShowFrmPhb, because the
 * window reads the scores when it is created and not when it is raised again. Row turns one place
 * on screen into a single string, so a mismatch shows the whole row at once; ReadFile gives the
 * other half of the comparison, what is stored. A modal box holds up the click that opens it, so
 * its answer has to be arranged through WhenModal before that click.
 */
#include "scores/ScoresSupport.h"

#include "files/Dates.h"
#include "support/Windows.h"
#include "ui/ranking/FrmPhb.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace {

// The short date form itself belongs to the platform; what matters here is the day shown.
QString ShortDate(double day) {
    // Stored days are doubles whose whole part is the day; the cast drops any fraction, so 44927.0
    // and 44927 give the same text.
    return ShortDateText(static_cast<int>(day));
}

// Reads and closes the window through its object names (LabName_0, CmdOK and so on), so renaming a
// widget in the form breaks these helpers even if the screen looks the same.
class ScoresFrmPhb : public ScoresDirTest {
protected:
    // topLevelWidgets returns a list of its own, so deleting windows does not disturb the loop.
    // The windows go before the base fixture is torn down, and a test that stopped at a failed
    // ASSERT leaves none behind for the next one.
    void TearDown() override {
        // Each test starts without an open ranking window.
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
        ScoresDirTest::TearDown();
    }

    // findChild searches the whole tree, so it also reaches labels inside the table's container. A
    // missing label yields a text such as "<no LabName_7>", which fails the comparison with the
    // name in it instead of dereferencing null.
    static QString Text(QWidget* window, const QString& name) {
        const auto* label = window->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
    // Row i as "name|points|rows|date", in the columns' order on screen.
    static QString Row(QWidget* window, int i) {
        const QString n = QString::number(i);
        return QStringList{Text(window, "LabName_" + n), Text(window, "LabScore_" + n),
                           Text(window, "LabLine_" + n), Text(window, "LabDate_" + n)}
            .join(QLatin1Char('|'));
    }
    // The window is destroyed by a deferred delete, which does not run by itself while the test
    // body is running. Sending those events here lets the caller's QPointer turn null before it is
    // checked.
    static void Close(QPointer<QWidget>& window) {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdOK")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// Positions are written in twips, 1440 to the inch, and divided by 12 for pixels, which amounts to
// 120 dots per inch. Label1, for example, at 360, 240 with size 2892 by 852 must stand at 30, 20
// with size 241 by 71.
TEST_F(ScoresFrmPhb, LaysOutTheFormInPixels) {
    QPointer<QWidget> window = ShowFrmPhb();
    ASSERT_TRUE(window);
    ExpectFixedForm(window, QStringLiteral("游戏排行榜"), QSize(415, 362));

    struct Control {
        QString name, text;
        QRect twips;
    };
    std::vector<Control> controls = {
        {.name = "Label1", .text = "龙 虎 榜", .twips = {360, 240, 2892, 852}},
        {.name = "CmdOK", .text = "确 定", .twips = {3360, 120, 1212, 372}},
        {.name = "CmdClear", .text = "清 除", .twips = {3360, 600, 1212, 372}},
        {.name = "Label2", .text = " 姓 名", .twips = {360, 1320, 732, 252}},
        {.name = "Label4", .text = " 分 数", .twips = {1320, 1320, 852, 252}},
        {.name = "Label3", .text = "行 数", .twips = {2400, 1320, 612, 252}},
        {.name = "Label5", .text = "   日 期", .twips = {3240, 1320, 1212, 252}},
    };
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i);
        // 480 twips a row is 40 pixels: row 0 starts at pixel 150 and row 4 at 310, each 10 pixels
        // below the rule above it.
        const int top = 1800 + 480 * i;
        controls.push_back({"LabName_" + n, "", {360, top, 732, 252}});
        controls.push_back({"LabScore_" + n, "", {1320, top, 852, 252}});
        controls.push_back({"LabLine_" + n, "", {2400, top, 612, 252}});
        controls.push_back({"LabDate_" + n, "", {3240, top, 1212, 252}});
    }
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name.toStdString());
        auto* widget = window->findChild<QWidget*>(c.name);
        ASSERT_TRUE(widget);
        const QRect& t = c.twips;
        // In the window's client area: the table's labels stand in a container of their own.
        EXPECT_EQ(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()),
                  QRect(t.x() / 12, t.y() / 12, t.width() / 12, t.height() / 12));
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!c.name.startsWith(QLatin1String("Lab"))) {
                EXPECT_EQ(label->text(), c.text);
            }
            // Names come from the file: markup in them must show as typed.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        // The title has a font of its own, checked after the loop.
        if (c.name != QLatin1String("Label1")) {
            EXPECT_EQ(widget->font().family(), QStringLiteral("宋体"));
            EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), 10.8);
        }
    }

    auto* title = window->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font().family(), QStringLiteral("微软繁琥珀"));
    EXPECT_EQ(title->font().pointSize(), 36);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Rules: Line1..Line7 across, Line8 (0..4) down, endpoints included.
    const int ys[] = {1200, 1680, 2160, 2640, 3120, 3600, 4080};
    for (int k = 0; k < 7; ++k) {
        auto* line = window->findChild<QFrame*>(QStringLiteral("Line%1").arg(k + 1));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        // QRect built from two points includes both, so a rule from 20 to 380 is 361 pixels wide
        // and one high. Those ends are the outer vertical rules, 240 / 12 and 4560 / 12.
        EXPECT_EQ(line->geometry(), QRect(QPoint(20, ys[k] / 12), QPoint(380, ys[k] / 12)));
    }
    const int xs[] = {240, 1200, 2280, 3120, 4560};
    for (int k = 0; k < 5; ++k) {
        auto* line = window->findChild<QFrame*>(QStringLiteral("Line8_%1").arg(k));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        // From 100 to 340, the heights of the first and last horizontal rules, so that the grid
        // closes at its corners.
        EXPECT_EQ(line->geometry(), QRect(QPoint(xs[k] / 12, 100), QPoint(xs[k] / 12, 340)));
    }
}

TEST_F(ScoresFrmPhb, ShowsAPreparedFileInItsColumns) {
    // Written here byte by byte: a good place, a Chinese name, a name that is no code page
    // 936 text with a NaN date, a huge date, a place cut short, and nothing for place 5.
    QByteArray nan = RawRecord(QByteArray(10, '\xff'), -1, 300, std::nan(""));
    // A place takes 50 bytes, so the last 30 bytes are an incomplete fifth place. 0x33 is the
    // digit 3 in ASCII: had the fragment been used, threes would appear in the name of row 4.
    WriteFile(RawRecord("Tom", 7, 900, 45000) + RawRecord(IconvGbk("张三丰"), 5, 500, 44927.0) +
              nan + RawRecord("<b>Big</b>", 2, 200, 1e300) + QByteArray(30, '\x33'));
    // Kept to prove that showing the table leaves the file as it was, odd records included.
    const QByteArray before = ReadFile();

    QPointer<QWidget> window = ShowFrmPhb();
    ASSERT_TRUE(window);
    EXPECT_EQ(Row(window, 0), "Tom       |900|7|" + ShortDate(45000));
    // The name is filled up to ten characters, not ten bytes: three Chinese characters take six
    // bytes in the file but get seven spaces on screen.
    EXPECT_EQ(Row(window, 1),
              QStringLiteral("张三丰").leftJustified(10) + "|500|5|" + ShortDate(44927));
    // A NaN day leaves the date empty while the points and the negative row count still show.
    // Which characters stand for the undecodable bytes is left open; the next check asks just for
    // ten of them.
    EXPECT_TRUE(Row(window, 2).endsWith(QStringLiteral("|300|-1|")));
    EXPECT_EQ(Text(window, "LabName_2").size(), 10);
    // The name has exactly ten characters, so no padding follows it. The day 1e300 fits no
    // calendar date and shows as empty.
    EXPECT_EQ(Row(window, 3), QStringLiteral("<b>Big</b>|200|2|"));
    EXPECT_EQ(Row(window, 4), QStringLiteral("          |0|0|"));
    EXPECT_EQ(ReadFile(), before);

    // The value columns stand under their headings.
    const auto x = [&](const char* name) {
        return window->findChild<QWidget*>(QString::fromLatin1(name))->x();
    };
    // The heading numbers do not follow the columns: Label4 heads the second column and Label3 the
    // third, so pairing them by number would swap points and rows.
    EXPECT_EQ(x("LabScore_0"), x("Label4"));
    EXPECT_EQ(x("LabLine_0"), x("Label3"));
    EXPECT_EQ(x("LabName_0"), x("Label2"));
    EXPECT_EQ(x("LabDate_0"), x("Label5"));
}

// A screen reader reads the window as a dialog holding a table: a row a place, the four
// headers above the columns, the cells without the padding the screen shows, and the
// buttons without the spaces between their characters, while the screen keeps them.
TEST_F(ScoresFrmPhb, ReadsAsATableToAScreenReader) {
    WriteFile(RawRecord("Tom", 7, 900, 45000) + RawRecord(IconvGbk("张三丰"), 5, 500, 44927.0));
    QPointer<QWidget> window = ShowFrmPhb();
    ASSERT_TRUE(window);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window.data());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("游戏排行榜"));

    // The table's position among the dialog's children is not fixed here; the first child with the
    // table role is taken.
    QAccessibleTableInterface* table = nullptr;
    for (int i = 0; i < dialog->childCount() && !table; ++i)
        if (QAccessibleInterface* child = dialog->child(i); child->role() == QAccessible::Table)
            table = child->tableInterface();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 5);
    ASSERT_EQ(table->columnCount(), 4);
    const auto cell = [&](int row, int column) {
        QAccessibleInterface* at = table->cellAt(row, column);
        return at ? at->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    QStringList headers;
    for (int column = 0; column < 4; ++column) {
        QAccessibleTableCellInterface* at = table->cellAt(0, column)->tableCellInterface();
        ASSERT_TRUE(at);
        EXPECT_EQ(at->rowIndex(), 0);
        EXPECT_EQ(at->columnIndex(), column);
        headers << at->columnHeaderCells().value(0)->text(QAccessible::Name);
    }
    EXPECT_EQ(headers, (QStringList{"姓名", "分数", "行数", "日期"}));
    EXPECT_EQ(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}),
              (QStringList{"Tom", "900", "7", ShortDate(45000)}));
    EXPECT_EQ(cell(1, 0), QStringLiteral("张三丰"));
    // Two places are stored, so row 4 is an empty one: its ten spaces are read as an empty name,
    // while its points still read as 0.
    EXPECT_EQ(QStringList({cell(4, 0), cell(4, 1)}), (QStringList{"", "0"}));
    EXPECT_EQ(Text(window, "LabName_0"), "Tom       ");

    for (const auto& [name, spoken] : {std::pair{"CmdOK", "确定"}, std::pair{"CmdClear", "清除"}}) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                  QString::fromUtf8(spoken));
        // Two characters and the space between them.
        EXPECT_EQ(button->text().size(), 3) << "the screen keeps the spaced caption";
    }
}

// No file is written beforehand. Opening the window must create record.sav with zero bytes, not
// with five blank records, and show five empty places.
TEST_F(ScoresFrmPhb, FirstRunCreatesAnEmptyFile) {
    QPointer<QWidget> window = ShowFrmPhb();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Row(window, i), QStringLiteral("          |0|0|"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("record.sav")));
    EXPECT_EQ(ReadFile().size(), 0);
}

TEST_F(ScoresFrmPhb, ShowingAgainOnlyRaisesAndClosingDestroys) {
    WriteFile(RawRecord("Tom", 7, 900, 45000));
    QPointer<QWidget> window = ShowFrmPhb();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());

    // The file changes behind the open window. The second ShowFrmPhb must return the same window
    // still showing 900; 990 appears once the window has been destroyed and created anew.
    WriteFile(RawRecord("Amy", 9, 990, 45000));
    EXPECT_EQ(ShowFrmPhb(), window.data());
    EXPECT_EQ(Text(window, "LabScore_0"), QStringLiteral("900"));
    EXPECT_EQ(QApplication::topLevelWidgets().count(), 1);

    Close(window);
    EXPECT_TRUE(window.isNull());
    QPointer<QWidget> again = ShowFrmPhb();
    EXPECT_EQ(Text(again, "LabScore_0"), QStringLiteral("990"));
    // Closing without the button must destroy the window as well, again through a deferred delete.
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(again.isNull());
}

TEST_F(ScoresFrmPhb, ClearWritesFiveBlankPlacesOnlyWhenThePlayerSaysYes) {
    // Two whole places and 80 stray bytes, 180 in all. A refused clear must keep the stray bytes
    // too, and an accepted one must leave exactly five records, 250 bytes.
    const QByteArray stored =
        RawRecord("Tom", 7, 900, 45000) + RawRecord("Amy", 5, 500, 45001) + QByteArray(80, '\x77');
    WriteFile(stored);
    QPointer<QWidget> window = ShowFrmPhb();
    const QString tom = Row(window, 0);
    auto* clear = window->findChild<QPushButton*>(QStringLiteral("CmdClear"));

    // Space or Enter alone answers 否: the table stays as it is, in the file and on screen.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QString question;
        WhenModal([&](QWidget* modal) {
            question = qobject_cast<QMessageBox*>(modal)->text();
            // The key goes to whatever has the focus when the box opens, so this also pins down
            // which button is the default.
            QTest::keyClick(modal->focusWidget(), key);
        });
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_EQ(question, QStringLiteral("确定要清除排行榜中的全部成绩吗？"));
        EXPECT_EQ(ReadFile(), stored);
        EXPECT_EQ(Row(window, 0), tom);
    }

    WhenModal([](QWidget* modal) {
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(clear, Qt::LeftButton);
    // A cleared place is a real record with the name 匿名 and today's date, unlike a missing place,
    // which shows spaces and no date. Hex text makes a differing byte easy to find in the failure
    // output.
    const QByteArray blank = RawRecord(IconvGbk(QStringLiteral("匿名")), 0, 0, TodayAsStored());
    EXPECT_EQ(ReadFile().toHex(' '), blank.repeated(5).toHex(' '));
    const QString row =
        QStringLiteral("匿名").leftJustified(10) + "|0|0|" + ShortDate(TodayAsStored());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Row(window, i), row);
}

// Enter presses the focused button, as Space does: 清 除 asks its question, 确定 closes.
TEST_F(ScoresFrmPhb, EnterPressesTheFocusedButton) {
    QPointer<QWidget> window = ShowFrmPhb();
    auto* clear = window->findChild<QPushButton*>(QStringLiteral("CmdClear"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("CmdOK"));
    QString question;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        question = box->text();
        // Answering No keeps the window open for the second half of the test.
        box->button(QMessageBox::No)->click();
    });
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Return);
    EXPECT_EQ(question, ClearQuestionText());
    ASSERT_TRUE(window && window->isVisible());
    ok->setFocus();
    // Key_Enter is the keypad's key, Key_Return above the main one; between them the test covers
    // both. Deferred deletes are not sent here, so the window may be merely hidden at the check
    // below.
    QTest::keyClick(ok, Qt::Key_Enter);
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "确定 did not close the window";
}

TEST_F(ScoresFrmPhb, FailedClearSaysSoAndShowsWhatIsStored) {
    // A device that takes no bytes: the rows must not pretend the table was cleared.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QStringLiteral("record.sav")));
    QPointer<QWidget> window = ShowFrmPhb();
    QString told;
    WhenModal([&](QWidget* question) {
        // The second handler is set inside the first, before Yes is clicked, because the failure
        // message opens while that click is still being handled.
        WhenModal([&](QWidget* message) {
            told = qobject_cast<QMessageBox*>(message)->text();
            qobject_cast<QMessageBox*>(message)->button(QMessageBox::Ok)->click();
        });
        qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("CmdClear")), Qt::LeftButton);
    EXPECT_EQ(told, UnclearedTableText(FileError::NotAFile));
    // Same rows as for an empty file: a 匿名 here would mean the window showed a clear that never
    // reached the disk.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Row(window, i), QStringLiteral("          |0|0|"));
}

TEST_F(ScoresFrmPhb, ShowsAFileWrittenByAScript) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // Writes the format without the test helpers, so a mistake shared by RawRecord and the reader
    // would show. "<iid" is little-endian without padding: 10 bytes of name, 4 of rows, 4 of
    // points, 8 of date and 24 zero bytes make 50.
    const char* script = R"(
import struct
rows = [("李小龙", 12, 4500, 45292.0), ("abcdefghij", 3, 1200, 36526.0)]
with open("record.sav", "wb") as f:
    for name, lines, score, date in rows:
        f.write(name.encode("gbk").ljust(10, b" ") + struct.pack("<iid", lines, score, date)
                + bytes(24))
)";
    QProcess run;
    // The script opens record.sav by a relative name; the child process inherits the test's
    // working directory, so both mean the same file.
    run.start(python, {QStringLiteral("-c"), QString::fromUtf8(script)});
    ASSERT_TRUE(run.waitForFinished());
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    ASSERT_EQ(ReadFile().size(), 100);

    QPointer<QWidget> window = ShowFrmPhb();
    EXPECT_EQ(Row(window, 0),
              QStringLiteral("李小龙").leftJustified(10) + "|4500|12|" + ShortDate(45292));
    EXPECT_EQ(Row(window, 1), "abcdefghij|1200|3|" + ShortDate(36526));
    EXPECT_EQ(Row(window, 2), QStringLiteral("          |0|0|"));
}
