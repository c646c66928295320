#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

CommandLineAnswer AnswerCommandLine(const QStringList& arguments, const QString& version) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("pelmora") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Pelmora, a falling-block puzzle game for one player or two at one "
        "keyboard.\nInstalled, it plays in its game folder: the start folder when that "
        "holds record.sav or help.txt,\nelse $XDG_DATA_HOME/pelmora (by default "
        "~/.local/share/pelmora)."));
    // Options of one dash are words, so that "-display" reads as one unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Print the version and exit."));
    parser.addOptions({help, versionOption});

    const QString tryHelp = QStringLiteral("Try '%1 --help' for more information.\n").arg(program);
    if (!parser.parse(arguments))
        return {2, {}, QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + tryHelp};
    if (!parser.positionalArguments().isEmpty())
        return {2,
                {},
                QStringLiteral("%1: unexpected argument '%2'\n")
                        .arg(program, parser.positionalArguments().first()) +
                    tryHelp};
    if (parser.isSet(help)) {
        // Qt's first line names the program by the application object, which does not
        // exist yet; the rest (description and options) is Qt's.
        QString text = parser.helpText();
        text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
        return {0, QStringLiteral("Usage: %1 [options]\n").arg(program) + text, {}};
    }
    if (parser.isSet(versionOption))
        return {0, QStringLiteral("%1 %2\n").arg(program, version), {}};
    return {};
}
