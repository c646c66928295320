#include "app/CommandLine.h"
#include "app/GameFolder.h"
#include "app/GameWindows.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

void Print(const QString& text, std::FILE* stream) {
    if (!text.isEmpty())
        std::fputs(text.toLocal8Bit().constData(), stream);
}

// What comes before any window needs no display: the command line, and for the installed
// program the choice of its game folder. Returns the status to end with when the program
// ends here.
std::optional<int> BeforeTheWindows(int& argc, char** argv) {
    const QCoreApplication core(argc, argv);
    const CommandLineAnswer answer =
        AnswerCommandLine(QCoreApplication::arguments(), QStringLiteral(PELMORA_VERSION));
    Print(answer.Out, stdout);
    Print(answer.Err, stderr);
    if (answer.ExitStatus)
        return answer.ExitStatus;
    if (const QString installed = InstalledDataFolder(); !installed.isEmpty())
        Print(EnterGameFolder(installed), stderr);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = BeforeTheWindows(argc, argv))
        return *status;
    QApplication app(argc, argv);
    return RunPelmora(app);
}
