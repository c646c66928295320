#include "app/CommandLine.h"
#include "app/GameFolder.h"
#include "app/GameWindows.h"
#include "app/SessionEnd.h"
#include "app/WindowSystem.h"
#include "core/GameFiles.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

void Print(const QString& text, std::FILE* stream) {
    if (!text.isEmpty())
        std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is answered before any application object, so that --help and
    // --version need no display and cost no start-up.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineAnswer answer = AnswerCommandLine(arguments, QStringLiteral(PELMORA_VERSION));
    Print(answer.Out, stdout);
    Print(answer.Err, stderr);
    if (answer.ExitStatus)
        return *answer.ExitStatus;

    // Without a session bus, SDL's D-Bus support (loaded with SDL for the sound and the pads)
    // would start one with dbus-launch, forking the game from one of its threads in the
    // middle of play; the game has no use for a bus of its own making.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");

    // Qt reads the window system it is to use as the application object is made.
    if (const QByteArray platform =
            PreferredPlatform(answer.PlatformChosen, QProcessEnvironment::systemEnvironment());
        !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // Qt's X11 back end hands each repaint to the X server in shared memory and asks the
    // server for an answer before it may draw there again: a second wake-up of the game at
    // every fall step, and one of Qt's X reader thread. The game's repaints are a few cells,
    // which go as fast over the connection itself.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // A Wayland compositor finds the game's name and icon by its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));
    KeepTheResultWhenTheSessionEnds();

    // The installed program plays in its game folder, entered before any file is opened, and
    // reads its own copies of the data files that folder lacks.
    GameFolderNotice notice;
    if (const QString installed = InstalledDataFolder(); !installed.isEmpty()) {
        GameFiles::SetInstalledDataFolder(QFile::encodeName(installed).toStdString());
        notice = EnterGameFolder(installed);
        Print(notice.Log, stderr);
    }
    return RunPelmora(app, notice.Message);
}
