/*
 * Checks which Qt platform is asked for, by running a table of made-up environments through one
 * loop. With both a Wayland and an X display the answer is "xcb;wayland", a list Qt tries in that
 * order. It is empty in the cases where either display is absent or the player has already named a
 * platform.
 */
#include "app/WindowSystem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

struct Case {
    const char* name;
    // The list owns no storage: its pairs last as long as the array of cases built from them, so a
    // Case must not outlive that array.
    std::initializer_list<std::pair<const char*, const char*>> environment;
    bool platformOnCommandLine;
    const char* expected; // "" leaves the choice to Qt
};

TEST(AppWindowSystem, AWaylandSessionWithAnXDisplayGoesToXWayland) {
    const Case cases[] = {
        {"a Wayland session with XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         false,
         "xcb;wayland"},
        {"a compositor that names no session type",
         {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}},
         false,
         "xcb;wayland"},
        {"a Wayland session without XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         false,
         ""},
        {"an X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false, ""},
        {"the player's -platform", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true, ""},
        {"the player's QT_QPA_PLATFORM",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         false,
         ""},
        {"an empty QT_QPA_PLATFORM chooses nothing",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         false,
         "xcb;wayland"},
        {"no display at all", {}, false, ""},
    };
    for (const Case& c : cases) {
        // Starts empty, so the session the tests run in cannot change the answer.
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.environment)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_EQ(PreferredPlatform(c.platformOnCommandLine, environment), QByteArray(c.expected))
            << c.name;
    }
}

} // namespace
