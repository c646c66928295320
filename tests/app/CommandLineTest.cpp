/*
 * Runs lists of arguments through AnswerCommandLine and checks what comes back: an exit status or
 * none, the text for each output stream, and whether the player chose a platform. A table of cases
 * covers help, version, refusals and the options left to Qt, each case run as a test of its own.
 * Separate tests look at the platform flag and at what the help says of Qt. The last test reads
 * the manual page from the source folder and holds the help text against it, so the page and the
 * help have to change together.
 */
#include "app/CommandLine.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    // No value means the arguments ask for no answer and no refusal. In the table, help and
    // version give 0 and a refusal gives 2.
    std::optional<int> exitStatus;
    const char* out; // text that standard output must hold, "" for none
    const char* err; // text that standard error must hold, "" for none
};

// Named in test listings by the case's name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class AppCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(AppCommandLine, AnswersOrRefuses) {
    const Case& c = GetParam();
    // The program name comes first, as in a real argument list. It is given with its folder, yet
    // the Help case expects "Usage: pelmora", so a usage line that printed the whole path would
    // fail.
    const CommandLineAnswer answer = AnswerCommandLine(
        QStringList{QStringLiteral("/usr/games/pelmora")} + c.arguments, QStringLiteral("7.3"));
    // An empty optional differs from one that holds 0, so having no answer cannot pass for a
    // successful one.
    EXPECT_EQ(answer.ExitStatus, c.exitStatus);
    // Text that is given need only occur somewhere in the output, while "" demands an output that
    // is wholly empty. The pointer is read here, so a case must use "" and not nullptr.
    if (*c.out)
        EXPECT_TRUE(answer.Out.contains(QString::fromUtf8(c.out))) << answer.Out.toStdString();
    else
        EXPECT_TRUE(answer.Out.isEmpty()) << answer.Out.toStdString();
    // With both checks, RefusalWinsOverHelp proves that no help is printed for "--help --bogus":
    // its output must be empty while the hint stands in the error text.
    if (*c.err)
        EXPECT_TRUE(answer.Err.contains(QString::fromUtf8(c.err))) << answer.Err.toStdString();
    else
        EXPECT_TRUE(answer.Err.isEmpty()) << answer.Err.toStdString();
}

// GoogleTest builds the test names from the case names, so each must be unique and hold only
// letters, digits and underscores. The fields of a case must be named in the order the struct
// declares them.
INSTANTIATE_TEST_SUITE_P(
    App, AppCommandLine,
    ::testing::Values(
        Case{.name = "None", .arguments = {}, .exitStatus = std::nullopt, .out = "", .err = ""},
        Case{.name = "Help",
             .arguments = {"--help"},
             .exitStatus = 0,
             .out = "Usage: pelmora [options]\n",
             .err = ""},
        Case{.name = "HelpListsTheOptions",
             .arguments = {"--help"},
             .exitStatus = 0,
             .out = "--version",
             .err = ""},
        Case{.name = "ShortHelp",
             .arguments = {"-h"},
             .exitStatus = 0,
             .out = "~/.local/share/pelmora",
             .err = ""},
        Case{.name = "Version",
             .arguments = {"--version"},
             .exitStatus = 0,
             .out = "pelmora 7.3\n",
             .err = ""},
        Case{.name = "ShortVersion",
             .arguments = {"-v"},
             .exitStatus = 0,
             .out = "pelmora 7.3\n",
             .err = ""},
        Case{.name = "UnknownOption",
             .arguments = {"--fullscreen"},
             .exitStatus = 2,
             .out = "",
             .err = "pelmora: Unknown option 'fullscreen'"},
        Case{.name = "OneDashWord",
             .arguments = {"-fullscreen"},
             .exitStatus = 2,
             .out = "",
             .err = "Unknown option 'fullscreen'"},
        // Qt's own options go to Qt, with their values, as in every Qt program.
        Case{.name = "QtPlatform",
             .arguments = {"-platform", "xcb"},
             .exitStatus = std::nullopt,
             .out = "",
             .err = ""},
        Case{.name = "QtOptionsOfTwoDashes",
             .arguments = {"--platform", "wayland", "--reverse"},
             .exitStatus = std::nullopt,
             .out = "",
             .err = ""},
        Case{.name = "QtDisplayStyleAndTitle",
             .arguments = {"-display", ":1", "-style", "Fusion", "-qwindowtitle", "Pelmora",
                           "-geometry", "+0+0", "-platformtheme", "gtk3"},
             .exitStatus = std::nullopt,
             .out = "",
             .err = ""},
        Case{.name = "QtStyleWithItsValueJoined",
             .arguments = {"-style=Fusion", "--stylesheet=game.qss"},
             .exitStatus = std::nullopt,
             .out = "",
             .err = ""},
        Case{.name = "QtOptionsBesideVersion",
             .arguments = {"-platform", "offscreen", "--version"},
             .exitStatus = 0,
             .out = "pelmora 7.3\n",
             .err = ""},
        Case{.name = "QtOptionWithoutItsValue",
             .arguments = {"-platform"},
             .exitStatus = 2,
             .out = "",
             .err = "option '-platform' needs a value"},
        Case{.name = "QtTakesNoJoinedPlatform",
             .arguments = {"-platform=xcb"},
             .exitStatus = 2,
             .out = "",
             .err = "Unknown option 'platform'"},
        Case{.name = "ArgumentAfterAQtValue",
             .arguments = {"-display", ":1", "record.sav"},
             .exitStatus = 2,
             .out = "",
             .err = "unexpected argument 'record.sav'"},
        Case{.name = "QtHelpIsNotOurs",
             .arguments = {"--help-all"},
             .exitStatus = 2,
             .out = "",
             .err = "Unknown option 'help-all'"},
        Case{.name = "Argument",
             .arguments = {"record.sav"},
             .exitStatus = 2,
             .out = "",
             .err = "unexpected argument 'record.sav'"},
        Case{.name = "RefusalWinsOverHelp",
             .arguments = {"--help", "--bogus"},
             .exitStatus = 2,
             .out = "",
             .err = "Try 'pelmora --help'"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The window system is the player's choice when -platform names one, however it is spelt.
TEST(AppCommandLineQt, APlatformOnTheCommandLineIsThePlayersChoice) {
    // Hides the outer Case inside this test.
    struct Case {
        QStringList arguments;
        bool chosen;
    };
    // The last two pairs show that another Qt option, or no argument at all, does not count as
    // choosing a platform.
    for (const Case& c : {Case{{"-platform", "wayland"}, true}, Case{{"--platform", "xcb"}, true},
                          Case{{"-display", ":1"}, false}, Case{{}, false}}) {
        const CommandLineAnswer answer = AnswerCommandLine(
            QStringList{QStringLiteral("pelmora")} + c.arguments, QStringLiteral("1"));
        EXPECT_EQ(answer.ExitStatus, std::nullopt) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(answer.PlatformChosen, c.chosen) << c.arguments.join(' ').toStdString();
    }
}

// What --help says of Qt's options and of Wayland.
TEST(AppCommandLineQt, HelpSaysThatQtsOptionsGoToQt) {
    const CommandLineAnswer answer = AnswerCommandLine(
        {QStringLiteral("pelmora"), QStringLiteral("--help")}, QStringLiteral("1"));
    EXPECT_TRUE(answer.Out.contains(QStringLiteral("-platform"))) << answer.Out.toStdString();
    EXPECT_TRUE(answer.Out.contains(QStringLiteral("XWayland"))) << answer.Out.toStdString();
}

// --help lists every key the manual page lists, with what it does: the entries of the page's
// KEYS section, each its keys and its text.
TEST(AppCommandLineKeys, HelpListsTheKeysOfTheManualPage) {
    // The folder macro has to be a string literal, since it is joined to the rest of the path at
    // compile time.
    QFile page(QStringLiteral(PELMORA_SOURCE_DIR "/dist/pelmora.6"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    // Runs of spaces and line breaks become one space, here and in each entry below, so an entry
    // that the help wraps over several lines is still found.
    const QString help = AnswerCommandLine({QStringLiteral("pelmora"), QStringLiteral("--help")},
                                           QStringLiteral("1"))
                             .Out.simplified();
    // A line of the page as it reads: ".BR Left \", \" Right" is "Left, Right", its words
    // and quoted parts put together.
    const auto asRead = [](const QString& line) {
        QString text;
        // The quoted form is tried first; otherwise the part "\", \"" would be split at its space
        // and keep its quotes.
        static const QRegularExpression part(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
        // The section from field 1 on drops the macro name, such as ".BR". Only one of the two
        // groups holds text in a match, so adding both gives the right one.
        for (const QRegularExpressionMatch& m : part.globalMatch(line.section(' ', 1)))
            text += m.captured(1) + m.captured(2);
        return text;
    };
    int entries = 0;
    bool inKeys = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Any section heading sets the flag anew, so the heading after KEYS ends the search.
        if (lines[i].startsWith(QLatin1String(".SH")))
            inKeys = lines[i] == QLatin1String(".SH KEYS");
        if (!inKeys || lines[i] != QLatin1String(".TP") || i + 1 >= lines.size())
            continue;
        // The line after ".TP" holds the keys. Its first word is dropped as a macro name, so keys
        // written without a macro would lose a word.
        QString entry = asRead(lines[i + 1]);
        // The description runs to the next line that starts with a dot, so a macro within it would
        // cut it short.
        for (qsizetype j = i + 2; j < lines.size() && !lines[j].startsWith(QLatin1Char('.')); ++j)
            entry += QLatin1Char(' ') + lines[j];
        EXPECT_TRUE(help.contains(entry.simplified())) << entry.toStdString();
        ++entries;
    }
    // Without this count, a page whose KEYS section was not found would pass with nothing
    // compared. Adding or removing a key means changing the number.
    EXPECT_EQ(entries, 15) << "the manual page's KEYS section changed";
    EXPECT_TRUE(help.contains(QStringLiteral("when another program takes the focus")));
}

} // namespace
