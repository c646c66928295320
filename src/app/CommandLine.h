#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of the program before any window: the game takes no options of
// its own but --help and --version, which answer without a display. Qt's standard options
// (-platform, -display, -style, ...) are left to Qt, which reads them as the application
// object is made.
struct CommandLineAnswer {
    // Set when the program ends at once with this status: 0 after an answer, 2 when the
    // command line holds anything else.
    std::optional<int> ExitStatus;
    QString Out; // for standard output
    QString Err; // for standard error
    // The player named the window system (-platform).
    bool PlatformChosen = false;
};

// Reads the program's arguments, the program's own name first.
CommandLineAnswer AnswerCommandLine(const QStringList& arguments, const QString& version);
