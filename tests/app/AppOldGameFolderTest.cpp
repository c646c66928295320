// An old game folder, one that holds only record.sav, played by the installed game: the help
// window and the cues come from the installed copies, and nothing is written into the folder
// for them. A program started directly reads its working folder alone, as before.
#include "core/GameFiles.h"
#include "sound/Sound.h"
#include "support/WorkingDirectory.h"
#include "ui/info/FrmHelp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

const QString Installed = QStringLiteral(PELMORA_DATA_DIR);

class AppOldGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        QFile record(QStringLiteral("record.sav"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(m_record);
    }
    void TearDown() override {
        GameFiles::SetInstalledDataFolder({});
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
    }

    static void UseInstallation() {
        GameFiles::SetInstalledDataFolder(QFile::encodeName(Installed).toStdString());
    }

    // The text the help window shows, opened anew.
    static QString HelpShown() {
        QPointer<QWidget> window = ShowFrmHelp();
        const auto* box =
            window ? window->findChild<QPlainTextEdit*>(QStringLiteral("Text1")) : nullptr;
        const QString text = box ? box->toPlainText() : QStringLiteral("<no help window>");
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return text;
    }

    // The folder holds record.sav alone, as it was.
    void ExpectFolderUntouched() const {
        EXPECT_EQ(
            QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("record.sav")});
        QFile record(QStringLiteral("record.sav"));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        EXPECT_EQ(record.readAll(), m_record);
    }

    const QByteArray m_record = QByteArray(250, '\0');

private:
    ScratchWorkingDirectory m_dir;
};

TEST_F(AppOldGameFolder, TheInstalledGameShowsTheInstalledHelp) {
    // What the help window shows of the installed help.txt when it stands in the folder.
    ASSERT_TRUE(QFile::copy(QDir(Installed).filePath(GameFiles::Help), GameFiles::Help));
    const QString installedHelp = HelpShown();
    ASSERT_TRUE(QFile::remove(GameFiles::Help));
    ASSERT_GT(installedHelp.size(), 100);

    EXPECT_EQ(HelpShown(), QString()) << "started directly, the game reads its folder alone";
    UseInstallation();
    EXPECT_EQ(HelpShown(), installedHelp);
    ExpectFolderUntouched();
}

TEST_F(AppOldGameFolder, TheInstalledGamePlaysTheInstalledCues) {
    SdlSoundPlayer player;
    for (const char* cue : GameFiles::Cues) {
        SCOPED_TRACE(cue);
        GameFiles::SetInstalledDataFolder({});
        player.Play(cue, SoundMode::Async);
        EXPECT_FALSE(player.IsPlaying()) << "started directly, the folder has no such cue";
        UseInstallation();
        player.Play(cue, SoundMode::Async);
        EXPECT_TRUE(player.IsPlaying());
    }
    // The hint that the cues will play soon reads them from the same place.
    player.Prepare({GameFiles::Cues.begin(), GameFiles::Cues.end()});
    ExpectFolderUntouched();
}

TEST_F(AppOldGameFolder, TheGameFoldersOwnHelpWins) {
    QFile own(GameFiles::Help);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("my own help\r\n");
    own.close();
    UseInstallation();
    EXPECT_EQ(HelpShown(), QStringLiteral("my own help\n"));
}

} // namespace
