// The wait for a lock that another program holds, as the game's windows wait: the event loop
// runs all the while, a box with 取消 comes up, and the result is written as soon as the lock
// is free, or not at all when the player cancels.
#include "scores/ScoresSupport.h"

#include "scores/HighScores.h"
#include "ui/ranking/FrmPhb.h"
#include "ui/ranking/LockWaitBox.h"
#include "ui/ranking/ResultEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class ScoresLockWait : public ScoresDirTest {
protected:
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
        ScoresDirTest::TearDown();
    }
};

// Watches for the waiting box while the wait runs, counts the ticks of its own timer (the
// event loop answering), and does what the case says once the box shows.
class BoxWatcher {
public:
    explicit BoxWatcher(std::function<void(QMessageBox&)> onBox) : m_onBox(std::move(onBox)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++Ticks;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The ranking window's question before a clear is no waiting box.
            if (!box || !box->isVisible() || Seen || box->button(QMessageBox::Yes) != nullptr)
                return;
            Seen = true;
            Text = box->text();
            for (QAbstractButton* button : box->buttons())
                Buttons << button->text();
            Modal = box->isModal();
            m_onBox(*box);
        });
        m_timer.start(20);
    }
    int Ticks = 0;
    bool Seen = false;
    bool Modal = false;
    QString Text;
    QStringList Buttons;

private:
    std::function<void(QMessageBox&)> m_onBox;
    QTimer m_timer;
};

void Click(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text)
            button->click();
    }
}

const QByteArray Table = RawRecord("P900", 9, 900, 40000) + RawRecord("P300", 3, 300, 40000);

} // namespace

TEST_F(ScoresLockWait, TheResultIsWrittenWhenTheLockIsFreeOrNotAtAllWhenCancelled) {
    struct Case {
        const char* what;
        bool cancel; // the player presses 取消; otherwise the other program lets go
        FileError error;
    };
    const Case cases[] = {
        {"the other program lets go", false, FileError::None},
        {"the player gives up", true, FileError::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Table);
        // Another program holds the lock: another open file of this process excludes the save
        // as another process would.
        RecordFile other;
        ASSERT_TRUE(other.Open(RecordFileName));
        ASSERT_EQ(other.TryLock(), RecordFile::LockState::Locked);
        QWidget game;
        game.show();
        BoxWatcher watcher([&](QMessageBox& box) {
            if (c.cancel)
                Click(box, QStringLiteral("取消"));
            else
                other.Close();
        });
        int asked = 0;
        const FileError error = SaveRecord(
            6, 600,
            [&](auto&&...) {
                ++asked;
                return QStringLiteral("Wait");
            },
            LockWaitBox(&game, LockWaitFor::Save));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(watcher.Seen) << "no box while the lock was held";
        EXPECT_TRUE(watcher.Modal);
        EXPECT_EQ(watcher.Text, LockWaitText(LockWaitFor::Save));
        EXPECT_TRUE(watcher.Text.contains(QStringLiteral("保存您的成绩")));
        EXPECT_TRUE(watcher.Text.contains(QStringLiteral("等待")));
        EXPECT_EQ(watcher.Buttons, QStringList{QStringLiteral("取消")});
        EXPECT_GT(watcher.Ticks, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box stayed open";
        other.Close();
        const QByteArray expected =
            c.cancel ? Table : AfterEntry(Table, RawRecord("Wait", 6, 600, TodayAsStored()), 600);
        EXPECT_EQ(ReadFile().toHex(' '), expected.toHex(' '));
    }
}

TEST_F(ScoresLockWait, AFreeLockIsTakenWithoutAnyBox) {
    WriteFile(Table);
    QWidget game;
    BoxWatcher watcher([](QMessageBox&) {});
    EXPECT_EQ(SaveRecord(
                  6, 600, [](auto&&...) { return QStringLiteral("Free"); },
                  LockWaitBox(&game, LockWaitFor::Save)),
              FileError::None);
    EXPECT_FALSE(watcher.Seen);
    EXPECT_EQ(StoredScoreAt(ReadFile(), 2), 600);
}

TEST_F(ScoresLockWait, TheRankingWindowsClearingWaitsToo) {
    WriteFile(Table);
    RecordFile other;
    ASSERT_TRUE(other.Open(RecordFileName));
    ASSERT_EQ(other.TryLock(), RecordFile::LockState::Locked);
    QPointer<QWidget> window = ShowFrmPhb();
    ASSERT_TRUE(window);
    // The player says 是 to the question; the other program lets go once the waiting box
    // shows, and the table is cleared then.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible() && box->button(QMessageBox::Yes) != nullptr)
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(10);
    BoxWatcher watcher([&](QMessageBox&) { other.Close(); });
    window->findChild<QPushButton*>(QStringLiteral("CmdClear"))->click();
    EXPECT_TRUE(watcher.Seen);
    // The box says what it waits to do: clear the table, not save a result.
    EXPECT_EQ(watcher.Text, LockWaitText(LockWaitFor::Clear));
    EXPECT_TRUE(watcher.Text.contains(QStringLiteral("清除排行榜"))) << watcher.Text.toStdString();
    EXPECT_FALSE(watcher.Text.contains(QStringLiteral("成绩"))) << watcher.Text.toStdString();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabName_0"))->text().trimmed(),
              QStringLiteral("匿名"));
    EXPECT_EQ(StoredScoreAt(ReadFile(), 1), 0);
    EXPECT_EQ(ReadFile().size(), 250);
}

TEST_F(ScoresLockWait, ASessionEndingDuringTheWaitEndsOnceTheResultIsStored) {
    WriteFile(Table);
    RecordFile other;
    ASSERT_TRUE(other.Open(RecordFileName));
    ASSERT_EQ(other.TryLock(), RecordFile::LockState::Locked);
    QWidget game;
    game.show();
    int ends = 0;
    QByteArray tableAtTheEnd;
    BoxWatcher watcher([&](QMessageBox&) {
        // The logout comes while the game waits; the other program lets go after it.
        EndKeepingTheResult([&] {
            ++ends;
            tableAtTheEnd = ReadFile();
        });
        EXPECT_EQ(ends, 0) << "the session ended before the result was stored";
        other.Close();
    });
    {
        const ResultEntry entry(6, 600);
        EXPECT_EQ(SaveRecord(
                      6, 600, [](auto&&...) { return QStringLiteral("Late"); },
                      LockWaitBox(&game, LockWaitFor::Save)),
                  FileError::None);
        EXPECT_EQ(ends, 0);
    }
    EXPECT_TRUE(watcher.Seen);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(tableAtTheEnd.toHex(' '),
              AfterEntry(Table, RawRecord("Late", 6, 600, TodayAsStored()), 600).toHex(' '));
    // With no result on its way, the session ends at once.
    EndKeepingTheResult([&] { ++ends; });
    EXPECT_EQ(ends, 2);
}
