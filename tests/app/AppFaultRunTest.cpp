// Fault runs: the whole program, with its real sound player, plays a game to its end with
// points in a folder where something is wrong (no sound device, odd or missing files, a table
// that cannot be written). Every run reaches the ranking window, and record.sav holds the new
// result where it can and is otherwise byte for byte as it was; when the result cannot be
// stored the player is told why. Each run is a test of its own, so it runs in a process of its
// own with its own sound set-up. The program runs as an ordinary user, not as root, so that
// read-only files and folders are read-only.
#include "app/GameWindows.h"
#include "core/GameFiles.h"
#include "sound/Sound.h"
#include "support/RecordBytes.h"
#include "support/ScriptedRandom.h"
#include "support/Windows.h"
#include "ui/single/Block1.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto& Cues = GameFiles::Cues;

QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QByteArray PngBytes() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A WAV header whose data chunk claims 2 GB, followed by a few real samples.
QByteArray HugeDataChunkWav() {
    QByteArray wav("RIFF");
    const auto put32 = [&wav](quint32 v) {
        for (int k = 0; k < 4; ++k)
            wav.append(char(v >> (8 * k)));
    };
    const auto put16 = [&wav](quint16 v) {
        wav.append(char(v));
        wav.append(char(v >> 8));
    };
    put32(0x7ffffff0u);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(1);     // mono
    put32(22050); // rate
    put32(22050); // bytes per second
    put16(1);     // block
    put16(8);     // bits
    wav += "data";
    put32(0x7fffffe0u);
    wav += QByteArray(64, '\x80');
    return wav;
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the runs copy from the build and the checkout, read before the switch to nobody below:
// nobody may be unable to enter the folders that hold them (a checkout under /root, say).
const std::map<QString, QByteArray> DataFiles = [] {
    std::map<QString, QByteArray> files;
    files[QString::fromLatin1(GameFiles::Help)] =
        ReadFile(QStringLiteral(PELMORA_DATA_DIR "/") + QString::fromLatin1(GameFiles::Help));
    for (const char* cue : Cues)
        files[QString::fromLatin1(cue)] =
            ReadFile(QStringLiteral(PELMORA_DATA_DIR "/") + QString::fromLatin1(cue));
    return files;
}();
// Found by fuzzing the cue loader: a sample rate of about 6 MHz makes SDL's converter ask for
// an impossible amount of memory, which the program must survive.
const QByteArray SixMegahertzWav = ReadFile(QStringLiteral(
    PELMORA_SOURCE_DIR "/tests/sound/fuzz-regressions/fuzz_cue/rate-six-megahertz.wav"));

QByteArray RankedTable() {
    QByteArray table;
    for (int score : {900, 700, 500, 300, 100})
        table += RawRecord("P" + QByteArray::number(score), score / 100, score, 40000);
    return table;
}

struct FaultRun {
    const char* name;
    // Makes the fault in the working directory, which holds the game's data files.
    std::function<void()> prepare;
    // The sound set-up: SDL's driver and anything else its environment needs.
    std::vector<std::pair<const char*, const char*>> environment;
    // The words the message box must hold when the result cannot be stored.
    std::optional<QString> unsaved;
    bool limitFileSize = false; // the disk "fills" before the result is written
};

void PrintTo(const FaultRun& run, std::ostream* out) {
    *out << run.name;
}

const FaultRun Runs[] = {
    {"NoSoundCard", [] {}, {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:97,0"}}, {}},
    {"NoSoundServer",
     [] {},
     {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:/nonexistent/pulse/native"}},
     {}},
    {"ReadOnlyFolder", [] { chmod(".", 0555); }, {}, QStringLiteral("只读")},
    {"RecordSavReadOnly",
     [] {
         WriteFile("record.sav", RankedTable());
         chmod("record.sav", 0444);
     },
     {},
     QStringLiteral("只读")},
    {"RecordSavAFolder", [] { mkdir("record.sav", 0755); }, {}, QStringLiteral("不是一个普通文件")},
    {"RecordSavAFifo", [] { mkfifo("record.sav", 0644); }, {}, QStringLiteral("不是一个普通文件")},
    {"RecordSav37Bytes", [] { WriteFile("record.sav", QByteArray(37, 'z')); }, {}, {}},
    {"RecordSav250RandomBytes", [] { WriteFile("record.sav", RandomBytes(250, 7)); }, {}, {}},
    {"RecordSav10MRandomBytes", [] { WriteFile("record.sav", RandomBytes(10 << 20, 8)); }, {}, {}},
    {"DiskFull",
     [] { WriteFile("record.sav", RankedTable()); },
     {},
     QStringLiteral("磁盘已满"),
     true},
    {"HelpTxtMissing", [] { QFile::remove("help.txt"); }, {}, {}},
    {"HelpTxt5MRandomBytes", [] { WriteFile("help.txt", RandomBytes(5 << 20, 9)); }, {}, {}},
    {"HelpTxtAFifo",
     [] {
         QFile::remove("help.txt");
         mkfifo("help.txt", 0444);
     },
     {},
     {}},
    {"WavsMissing",
     [] {
         for (const char* cue : Cues)
             QFile::remove(cue);
     },
     {},
     {}},
    {"Wavs20Bytes",
     [] {
         for (const char* cue : Cues)
             WriteFile(cue, ReadFile(cue).left(20));
     },
     {},
     {}},
    {"WavsArePngs",
     [] {
         for (const char* cue : Cues)
             WriteFile(cue, PngBytes());
     },
     {},
     {}},
    {"WavsClaim2GBData",
     [] {
         for (const char* cue : Cues)
             WriteFile(cue, HugeDataChunkWav());
     },
     {},
     {}},
    {"WavsWithASixMegahertzRate",
     [] {
         ASSERT_FALSE(SixMegahertzWav.isEmpty());
         for (const char* cue : Cues)
             WriteFile(cue, SixMegahertzWav);
     },
     {},
     {}},
    {"WavsAreFifos",
     [] {
         for (const char* cue : Cues) {
             QFile::remove(cue);
             mkfifo(cue, 0444);
         }
     },
     {},
     {}},
};

// The leak checker's suppressions, read before the switch to nobody below, who may be unable
// to read them in the checkout: the checker asks for them at the very end, after every static
// object is gone, so they are kept in a block that is never freed.
const QByteArray* const LeakSuppressions =
    new QByteArray(ReadFile(QStringLiteral(PELMORA_SOURCE_DIR "/tests/lsan.supp")));

// Root writes read-only files: the runs are made as nobody, as a player would be. This runs
// before main, so that the application and every file are made as nobody too.
[[maybe_unused]] const bool AsNobody = [] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        std::abort();
    return true;
}();

class AppFaultRun : public ::testing::TestWithParam<FaultRun> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        for (const auto& [name, bytes] : DataFiles) {
            ASSERT_FALSE(bytes.isEmpty()) << name.toStdString() << " could not be read";
            WriteFile(m_dir.filePath(name), bytes);
        }
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override {
        chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        QDir::setCurrent(m_oldDir);
    }

    QTemporaryDir m_dir;
    QString m_oldDir;
};

// Answers whatever modal box comes up: the name prompt with a name, a message box with OK,
// keeping what the message said.
class BoxAnswerer {
public:
    BoxAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
                ++Prompts;
                prompt->setTextValue(QStringLiteral("Fault"));
                prompt->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Messages << box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    int Prompts = 0;
    QStringList Messages;

private:
    QTimer m_timer;
};

} // namespace

// An allocation too large to be made returns null, as it does without the sanitizer, so that
// the program's own handling of it is what the runs see.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

// The leak checker's suppressions, read before the switch to nobody (above).
extern "C" const char* __lsan_default_suppressions() {
    return LeakSuppressions->constData();
}

TEST_P(AppFaultRun, PlaysToTheRankingWindowAndKeepsTheTable) {
    const FaultRun& run = GetParam();
    // Without a sound fault the cues play on SDL's silent driver, so that the cue files are
    // really loaded and converted.
    qputenv("SDL_AUDIODRIVER", "dummy");
    for (const auto& [name, value] : run.environment)
        qputenv(name, value);
    run.prepare();
    struct stat before {};
    const bool existed = lstat("record.sav", &before) == 0;
    const QByteArray tableBefore = S_ISREG(before.st_mode) ? ReadFile("record.sav") : QByteArray();

    SdlSoundPlayer sound;
    ScriptedRandom random;
    random.Push(RandomFor(6, 7)); // every item a square
    GameWindows windows(sound, random);
    Block1& block1 = windows.SinglePlayerWindow();
    block1.show();
    BoxAnswerer answerer;

    // The help window opens and closes during the game, whatever help.txt is.
    block1.findChild<QAction*>(QStringLiteral("helpzt"))->trigger();
    QWidget* help = ShownWindow(QStringLiteral("帮助"));
    ASSERT_NE(help, nullptr);
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    block1.findChild<QAction*>(QStringLiteral("start"))->trigger();
    SingleGame& game = block1.Game();
    Playfield& field = game.Field();
    // Two bottom rows lack only the square's two columns: it falls there and clears both.
    for (int row = 19; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 5 || column == 6 ? 0 : 1);
    for (int tick = 0; tick < 40 && field.LineCount == 0; ++tick)
        game.Tick();
    ASSERT_EQ(field.LineCount, 2);
    ASSERT_EQ(field.Score, 400);
    // Then the field fills up to row 3, no row full: the next item cannot fall.
    for (int row = 3; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 1 ? 0 : 1);
    if (run.limitFileSize) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    for (int tick = 0; tick < 10 && block1.Timer1.Enabled(); ++tick)
        game.Tick();
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_FALSE(block1.Timer1.Enabled()) << "the game did not end";
    QWidget* ranking = ShownWindow(QStringLiteral("游戏排行榜"));
    EXPECT_NE(ranking, nullptr) << "the game over did not reach the ranking window";

    struct stat after {};
    ASSERT_EQ(lstat("record.sav", &after) == 0, existed || !run.unsaved);
    const QByteArray entry = RawRecord("Fault", 2, 400, TodayAsStored());
    if (run.unsaved) {
        EXPECT_EQ(answerer.Prompts, run.limitFileSize ? 1 : 0);
        ASSERT_EQ(answerer.Messages.size(), 1);
        EXPECT_TRUE(answerer.Messages[0].contains(*run.unsaved))
            << answerer.Messages[0].toStdString();
        EXPECT_TRUE(answerer.Messages[0].contains(QStringLiteral("400")));
        if (existed) {
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(ReadFile("record.sav"), tableBefore) << "the table changed";
        }
    } else {
        EXPECT_EQ(answerer.Prompts, AfterEntry(tableBefore, entry, 400) != tableBefore ? 1 : 0);
        EXPECT_TRUE(answerer.Messages.isEmpty()) << answerer.Messages.join('|').toStdString();
        EXPECT_TRUE(ReadFile("record.sav") == AfterEntry(tableBefore, entry, 400))
            << "the table is not the old one with the new result";
    }
    if (ranking)
        ranking->close();
}

INSTANTIATE_TEST_SUITE_P(, AppFaultRun, ::testing::ValuesIn(Runs),
                         [](const auto& info) { return std::string(info.param.name); });
