// Live heap left behind per open and close of the help and ranking windows, beside a bare Qt
// window with the same controls built the same way, in the same run. A window that keeps
// nothing leaves no more per cycle than its bare twin.
#include "info/FrmHelp.h"
#include "scores/FrmPhb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <malloc.h>

namespace {

constexpr int WarmUp = 100;
constexpr int Cycles = 1000;

std::size_t LiveHeap() {
    return mallinfo2().uordblks;
}

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Bytes of live heap per cycle of open (show) and close, after a warm-up that fills caches.
double HeapPerCycle(const std::function<QWidget*()>& open) {
    const auto cycle = [&] {
        QPointer<QWidget> window = open();
        Settle();
        window->close();
        Settle();
        if (window)
            std::fprintf(stderr, "a window survived its close\n");
    };
    for (int i = 0; i < WarmUp; ++i)
        cycle();
    malloc_trim(0);
    const std::size_t before = LiveHeap();
    for (int i = 0; i < Cycles; ++i)
        cycle();
    return (double(LiveHeap()) - double(before)) / Cycles;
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

    const double help = HeapPerCycle(ShowFrmHelp);
    const double bareHelp = HeapPerCycle(BareHelp);
    const double ranking = HeapPerCycle(ShowFrmPhb);
    const double bareRanking = HeapPerCycle(BareRanking);
    std::printf("live heap after %d open-and-close cycles, per cycle:\n", Cycles);
    Report("help", help, bareHelp);
    Report("ranking", ranking, bareRanking);
    return 0;
}
