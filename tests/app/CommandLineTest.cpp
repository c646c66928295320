#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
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
    const CommandLineAnswer answer = AnswerCommandLine(
        QStringList{QStringLiteral("/usr/games/pelmora")} + c.arguments, QStringLiteral("7.3"));
    EXPECT_EQ(answer.ExitStatus, c.exitStatus);
    if (*c.out)
        EXPECT_TRUE(answer.Out.contains(QString::fromUtf8(c.out))) << answer.Out.toStdString();
    else
        EXPECT_TRUE(answer.Out.isEmpty()) << answer.Out.toStdString();
    if (*c.err)
        EXPECT_TRUE(answer.Err.contains(QString::fromUtf8(c.err))) << answer.Err.toStdString();
    else
        EXPECT_TRUE(answer.Err.isEmpty()) << answer.Err.toStdString();
}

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
             .arguments = {"-display", ":1"},
             .exitStatus = 2,
             .out = "",
             .err = "Unknown option 'display'"},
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

} // namespace
