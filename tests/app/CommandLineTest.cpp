/*
 * Checks the answer to a command line: an exit status with text for standard output or standard
 * error, or no status when there are no arguments or only Qt's own. A table of cases runs through
 * one parameterised test, which compares the status and looks for a piece of text in each stream.
 * Two further tests cover whether a platform was named and what the help says of Qt's options and
 * XWayland. They call the function directly, so no process is started.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    // Without the program's own name, which the test puts in front.
    QStringList arguments;
    // No value means that the command line asks for no exit; the cases expect 0 after help or
    // version and 2 after a refusal.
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
    // The program's name is a full path, yet the Help case expects "Usage: pelmora", so the folder
    // must not show there. The version is handed in, and the version cases must expect this same
    // 7.3.
    const CommandLineAnswer answer = AnswerCommandLine(
        QStringList{QStringLiteral("/usr/games/pelmora")} + c.arguments, QStringLiteral("7.3"));
    // Comparing the optionals keeps "no status" apart from status 0, so QtPlatform would fail on
    // an answer of 0.
    EXPECT_EQ(answer.ExitStatus, c.exitStatus);
    // The first character of "" is its terminating zero, so an empty expectation takes the other
    // branch and demands that nothing at all is written. RefusalWinsOverHelp relies on this: given
    // --help and --bogus, no help text may appear on standard output. The pointer is read
    // unchecked, so a case must give "" and not null.
    if (*c.out)
        EXPECT_TRUE(answer.Out.contains(QString::fromUtf8(c.out))) << answer.Out.toStdString();
    else
        EXPECT_TRUE(answer.Out.isEmpty()) << answer.Out.toStdString();
    // A part of the message is enough here, so the text around it can change without touching the
    // cases.
    if (*c.err)
        EXPECT_TRUE(answer.Err.contains(QString::fromUtf8(c.err))) << answer.Err.toStdString();
    else
        EXPECT_TRUE(answer.Err.isEmpty()) << answer.Err.toStdString();
}

// The function at the end turns each case's name into the last part of its test's name, so the
// names must be unique and hold only letters, digits or underscores.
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
    // Hides the outer Case inside this test, which needs no expected text.
    struct Case {
        QStringList arguments;
        bool chosen;
    };
    // -display takes a value just as -platform does, so its case shows that not every Qt option
    // counts as choosing the platform.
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
    // The version plays no part in what is checked here, so any string would do.
    const CommandLineAnswer answer = AnswerCommandLine(
        {QStringLiteral("pelmora"), QStringLiteral("--help")}, QStringLiteral("1"));
    EXPECT_TRUE(answer.Out.contains(QStringLiteral("-platform"))) << answer.Out.toStdString();
    EXPECT_TRUE(answer.Out.contains(QStringLiteral("XWayland"))) << answer.Out.toStdString();
}

} // namespace
