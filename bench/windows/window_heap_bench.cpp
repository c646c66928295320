// Live heap left behind per open and close of the help and ranking windows, beside a bare Qt
// window with the same controls built the same way, in the same run. A window that keeps
// nothing leaves no more per cycle than its bare twin.
#include "ui/info/FrmHelp.h"
#include "ui/ranking/FrmPhb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <malloc.h>

namespace {

// Qt's caches (fonts, glyphs, style pictures) fill over the first several hundred windows
// and then hold; a long warm-up measures what is left after that, not the caches filling.
constexpr int WarmUp = 1000;
constexpr int RoundCycles = 1000;
// Each figure is the median of a few rounds, taken in turn with the bare twin's, because a
// single round can be off by a hundred bytes per cycle as malloc's free lists shift.
constexpr int Rounds = 3;

std::size_t LiveHeap() {
    return mallinfo2().uordblks;
}

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One open (show) and close, with everything the close leaves to do done.
void Cycle(const std::function<QWidget*()>& open) {
    QPointer<QWidget> window = open();
    Settle();
    window->close();
    Settle();
    if (window)
        std::fprintf(stderr, "a window survived its close\n");
}

void Cycles(const std::function<QWidget*()>& open, int count) {
    for (int i = 0; i < count; ++i)
        Cycle(open);
}

// Bytes of live heap per cycle over one round.
double HeapPerCycle(const std::function<QWidget*()>& open) {
    malloc_trim(0);
    const std::size_t before = LiveHeap();
    Cycles(open, RoundCycles);
    return (double(LiveHeap()) - double(before)) / RoundCycles;
}

// The medians of the window's and its bare twin's rounds, taken in turn.
std::pair<double, double> Compare(const std::function<QWidget*()>& open,
                                  const std::function<QWidget*()>& bare) {
    Cycles(open, WarmUp);
    Cycles(bare, WarmUp);
    std::vector<double> window, twin;
    for (int round = 0; round < Rounds; ++round) {
        window.push_back(HeapPerCycle(open));
        twin.push_back(HeapPerCycle(bare));
    }
    std::sort(window.begin(), window.end());
    std::sort(twin.begin(), twin.end());
    return {window[Rounds / 2], twin[Rounds / 2]};
}

QString HelpText() {
    QFile file(QStringLiteral("help.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// A bare window of the help window's controls: one read-only text box with the text.
QWidget* BareHelp() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(312, 208);
    auto* box = new QPlainTextEdit(window);
    box->setGeometry(20, 20, 261, 151);
    box->setReadOnly(true);
    box->setPlainText(HelpText());
    window->show();
    return window;
}

// A bare window of the ranking window's controls: 25 labels, 2 buttons and 12 lines.
QWidget* BareRanking() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(415, 362);
    for (int i = 0; i < 25; ++i)
        (new QLabel(QString::number(i), window))->setGeometry(10 + 15 * i, 10, 60, 20);
    new QPushButton(QStringLiteral("OK"), window);
    new QPushButton(QStringLiteral("Clear"), window);
    for (int i = 0; i < 12; ++i) {
        auto* line = new QFrame(window);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(0, 20 * i, 300, 1);
    }
    window->show();
    return window;
}

void Report(const char* what, double window, double bare) {
    std::printf("%-8s %8.1f bytes per cycle; bare window %8.1f bytes per cycle; difference "
                "%8.1f\n",
                what, window, bare, window - bare);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The ranking window reads and writes record.sav where it runs: a folder of its own.
    const QString helpText = QDir::current().absoluteFilePath(QStringLiteral("help.txt"));
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    QFile::copy(helpText, QStringLiteral("help.txt"));

    const auto [help, bareHelp] = Compare(ShowFrmHelp, BareHelp);
    const auto [ranking, bareRanking] = Compare(ShowFrmPhb, BareRanking);
    std::printf("live heap per open-and-close cycle after a warm-up of %d, median of %d rounds "
                "of %d:\n",
                WarmUp, Rounds, RoundCycles);
    Report("help", help, bareHelp);
    Report("ranking", ranking, bareRanking);
    return 0;
}
