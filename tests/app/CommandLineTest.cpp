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
        Case{"None", {}, std::nullopt, "", ""}, Case{"Help", {"--help"}, 0, "--version", ""},
        Case{"ShortHelp", {"-h"}, 0, "~/.local/share/pelmora", ""},
        Case{"Version", {"--version"}, 0, "pelmora 7.3\n", ""},
        Case{"ShortVersion", {"-v"}, 0, "pelmora 7.3\n", ""},
        Case{"UnknownOption", {"--fullscreen"}, 2, "", "pelmora: Unknown option 'fullscreen'"},
        Case{"OneDashWord", {"-display", ":1"}, 2, "", "Unknown option 'display'"},
        Case{"QtHelpIsNotOurs", {"--help-all"}, 2, "", "Unknown option 'help-all'"},
        Case{"Argument", {"record.sav"}, 2, "", "unexpected argument 'record.sav'"},
        Case{"RefusalWinsOverHelp", {"--help", "--bogus"}, 2, "", "Try 'pelmora --help'"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
