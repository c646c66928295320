// What huge data files cost: F1 with a gigabyte help.txt, and a save into a gigabyte
// record.sav, each against the same step with a file of everyday size in the same run. A
// file of any size must cost about what an everyday one does: the help window shows only the
// start of help.txt, and a save copies only the table and what it must keep.
#include "core/GameFiles.h"
#include "scores/HighScores.h"
#include "ui/info/FrmHelp.h"
#include "windowing/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 9;
constexpr qint64 Gigabyte = qint64(1) << 30;

// The median time of body in milliseconds, with prepare run untimed before each run.
double MedianMs(const std::function<void()>& prepare, const std::function<void()>& body) {
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        prepare();
        const auto start = Clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[Runs / 2];
}

void Write(const QString& name, const QByteArray& bytes, qint64 size = -1) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || (size >= 0 && !file.resize(size)))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
}

// F1 as the player sees it: the window is made, filled and shown, and the window system has
// put it on the screen; then it is closed again.
void PressF1() {
    QPointer<QWidget> window = ShowFrmHelp();
    while (window && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    if (window)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Report(const char* what, double ms, double baseMs) {
    std::printf("%-46s %8.1f ms   %6.2f x the everyday file\n", what, ms, ms / baseMs);
}

QByteArray Table() {
    QByteArray table;
    for (int score : {900, 700, 500, 300, 100}) {
        PhbRecord place;
        place.Name = PhbName(QStringLiteral("P%1").arg(score));
        place.Score = score;
        place.Lines = score / 100;
        place.Date = 45000;
        const RecordFile::Record bytes = EncodePhbRecord(place);
        table.append(reinterpret_cast<const char*>(bytes.data()), RecordFile::RecordLength);
    }
    return table;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    const QString dataDir = QDir::currentPath();
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    const QString help = QString::fromLatin1(GameFiles::Help);

    // The help window: the shipped help.txt (found in the folder the benchmark runs from)
    // against files that a careless or hostile hand put there.
    QFile shipped(dataDir + QLatin1Char('/') + help);
    const QByteArray everyday = shipped.open(QIODevice::ReadOnly)
                                    ? shipped.readAll()
                                    : QByteArray("Help text of everyday size.\r\n").repeated(60);
    QByteArray chinese;
    const QByteArray line = QStringEncoder("GBK").encode(
        QStringLiteral("左右键移动方块，空格键旋转，下键加速下落。每消去一行得分。\r\n"));
    while (chinese.size() < (1 << 20))
        chinese += line;
    PressF1(); // the first window pays for fonts and styles once
    const double helpBase = MedianMs([&] { Write(help, everyday); }, PressF1);
    std::printf("F1, help.txt of %lld bytes (baseline) %8.1f ms\n", qint64(everyday.size()),
                helpBase);
    Report("F1, 1 GB sparse help.txt", MedianMs([&] { Write(help, {}, Gigabyte); }, PressF1),
           helpBase);
    Report("F1, 1 MiB of Chinese lines", MedianMs([&] { Write(help, chinese); }, PressF1),
           helpBase);
    Report("F1, 1 MiB of empty lines",
           MedianMs([&] { Write(help, QByteArray("\r\n").repeated(1 << 19)); }, PressF1), helpBase);

    // A save of a result that enters the table at place 3.
    const QString record = QString::fromLatin1(GameFiles::Record);
    const auto save = [] { SaveRecord(6, 600, [](auto&&...) { return QStringLiteral("Bench"); }); };
    const double saveBase = MedianMs([&] { Write(record, Table()); }, save);
    std::printf("save, record.sav of 250 bytes (baseline) %8.1f ms\n", saveBase);
    Report("save, 1 GB sparse record.sav",
           MedianMs([&] { Write(record, Table(), Gigabyte); }, save), saveBase);
    struct stat info {};
    stat(QFile::encodeName(record).constData(), &info);
    std::printf("  its size %lld bytes, on disk %lld bytes\n", qint64(info.st_size),
                qint64(info.st_blocks) * 512);
    Report("save, record.sav with 16 MiB of data after",
           MedianMs([&] { Write(record, Table() + QByteArray(16 << 20, 'd')); }, save), saveBase);
    return 0;
}
