#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>

namespace {

// The options every Qt program takes, which the application object reads and removes from
// the command line: those of the GUI, of X11 and of the widgets. Only those spelt "-name=value"
// here (the style, the style sheet, the QML debugger) may be written so; the others take their
// value, if any, as the next word.
struct QtOption {
    const char* name;
    bool takesValue;
    bool joinedValue; // also "-name=value"
};
constexpr std::array<QtOption, 21> QtOptions{{
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"reverse", false, false},
    {"session", true, false},
    {"nograb", false, false},
    {"dograb", false, false},
    {"testability", false, false},
    {"display", true, false},
    {"geometry", true, false},
    {"title", true, false},
    {"icon", true, false},
    {"name", true, false},
    {"visual", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"widgetcount", false, false},
}};

// The option as Qt reads it: one dash or two, then its name.
QString QtSpelling(const QString& argument) {
    if (argument.startsWith(QLatin1String("--")))
        return argument.mid(2);
    if (argument.startsWith(QLatin1Char('-')))
        return argument.mid(1);
    return {};
}

// Qt's options taken out of the arguments, so that the game's own parser sees only the rest.
struct QtOptionsTaken {
    QStringList Rest;
    bool Platform = false; // -platform was given
    QString Missing;       // an option given without its value
};

QtOptionsTaken TakeQtOptions(const QStringList& arguments) {
    QtOptionsTaken taken;
    taken.Rest = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Whatever stands after "--" is no option, and is left for the game's parser to refuse.
        if (argument == QLatin1String("--")) {
            taken.Rest += arguments.mid(i);
            break;
        }
        const QString spelt = QtSpelling(argument);
        const QtOption* found = nullptr;
        for (const QtOption& option : QtOptions) {
            const QString name = QString::fromLatin1(option.name);
            if (spelt == name ||
                (option.joinedValue && spelt.startsWith(name + QLatin1Char('=')))) {
                found = &option;
                break;
            }
        }
        if (!found) {
            taken.Rest += argument;
            continue;
        }
        taken.Platform = taken.Platform || QLatin1String(found->name) == QLatin1String("platform");
        if (found->takesValue && !spelt.contains(QLatin1Char('='))) {
            if (i + 1 >= arguments.size()) {
                taken.Missing = argument;
                break;
            }
            ++i;
        }
    }
    return taken;
}

// The keys, as the manual page lists them, after Qt's list of the options.
const char* const KeysText = R"(
Keys, one player:
  Left, Right               Shift the falling item.
  Space                     Turn it a quarter turn clockwise.
  Down                      Held down, the item falls fast; released, the speed
                            returns.

Keys, two players:
  V, N, Q, B                Player 1: left, right, turn, fast drop.
  Left, Right, Enter, Down  Player 2: left, right, turn, fast drop.

Gamepads (in two players the first pad is player 1, the second player 2):
  D-pad Left, Right (or the left stick)
                            One player: Left, Right. Two players: V, N for
                            player 1; Left, Right for player 2.
  A (south), B (east)       One player: Space (turn). Two players: Q for player 1;
                            Enter for player 2.
  D-pad Down (or the stick pushed down)
                            Held: the fast drop (Down; B for player 1 of two),
                            until it is released.
  Start                     F5 (new game).
  Back or Select            F8 (pause).

Menu keys:
  F5                        Start a new game.
  F7                        Options.
  F8                        Pause; shifting or turning the item resumes the game.
  F12                       Exit.
  F1                        Help.

A running game also pauses, as F8 pauses it, when another program takes the focus,
the window is minimised, the screen is locked or a box opens over the game.
)";

} // namespace

CommandLineAnswer AnswerCommandLine(const QStringList& arguments, const QString& version) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("pelmora") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Pelmora, a falling-block puzzle game for one player or two at one "
        "keyboard.\nInstalled, it plays in its game folder: the start folder when that "
        "holds record.sav or help.txt,\nelse $XDG_DATA_HOME/pelmora (by default "
        "~/.local/share/pelmora).\nQt's standard options (-platform, -display, -style and the "
        "others every Qt program takes)\ngo to Qt. In a Wayland session the game takes X11 "
        "through XWayland when it can;\n-platform wayland runs it natively."));
    // Options of one dash are words, so that "-fullscreen" reads as one unknown option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Print the version and exit."));
    parser.addOptions({help, versionOption});

    const QString tryHelp = QStringLiteral("Try '%1 --help' for more information.\n").arg(program);
    const QtOptionsTaken qt = TakeQtOptions(arguments);
    if (!qt.Missing.isEmpty())
        return {2,
                {},
                QStringLiteral("%1: option '%2' needs a value\n").arg(program, qt.Missing) +
                    tryHelp};
    if (!parser.parse(qt.Rest))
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
        return {0,
                QStringLiteral("Usage: %1 [options]\n").arg(program) + text +
                    QString::fromUtf8(KeysText),
                {}};
    }
    if (parser.isSet(versionOption))
        return {0, QStringLiteral("%1 %2\n").arg(program, version), {}};
    return {{}, {}, {}, qt.Platform};
}
