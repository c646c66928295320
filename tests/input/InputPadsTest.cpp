#include "input/PadKeys.h"
#include "input/RecordingWindow.h"
#include "input/SdlPads.h"
#include "support/VirtualPad.h"

#include <Qt>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

using std::chrono::milliseconds;
using Window = KeyTarget::Window;

namespace {

class InputPads : public ::testing::Test {
protected:
    void SetUp() override {
        const PadSdl* sdl = LoadPadSdl();
        ASSERT_NE(sdl, nullptr);
        m_sdl = std::make_unique<SdlPads>(*sdl);
        ASSERT_TRUE(m_sdl->Start());
        m_keys.SetIgnoredReport([this](const std::string& line) { ignored.push_back(line); });
    }

    // A pad plugged in and taken by the game.
    std::unique_ptr<VirtualPad> Plug(const char* name = "Virtual pad") {
        auto pad = std::make_unique<VirtualPad>(name);
        EXPECT_TRUE(pad->Attached());
        Pump();
        return pad;
    }
    void Pump() { m_sdl->Pump(m_keys); }
    // Moves the test's clock, sending the repeats that fall due, as the game's timer would.
    void Advance(milliseconds length) { AdvanceRepeats(m_keys, m_now, length); }

    static constexpr KeyRepeat Repeat{milliseconds(400), milliseconds(50)};
    RecordingWindow window;
    std::vector<std::string> ignored;
    milliseconds m_now{1000};
    PadKeys m_keys{window, Repeat, [this] { return m_now; }};
    std::unique_ptr<SdlPads> m_sdl;
};

// What each control of the first and the second pad sends, pressed and released, in each
// kind of window.
TEST_F(InputPads, EachControlIsTheKeyOfItsPlayer) {
    struct Case {
        Window window;
        Keys first;  // of the first pad
        Keys second; // of the second
    };
    const std::vector<std::pair<std::string, Case>> cases{
        {"one player",
         {Window::OnePlayer,
          {"Left", "Right", "Down", "Left", "Right", "Down", "Space", "Space", "F5", "F8"},
          {"Left", "Right", "Down", "Left", "Right", "Down", "Space", "Space", "F5", "F8"}}},
        {"two players",
         {Window::TwoPlayers,
          {"V", "N", "B", "V", "N", "B", "Q", "Q", "F5", "F8"},
          {"Left", "Right", "Down", "Left", "Right", "Down", "Enter", "Enter", "F5", "F8"}}},
        {"a dialog",
         {Window::Other,
          {"", "", "", "", "", "", "Accept", "", "Accept", ""},
          {"", "", "", "", "", "", "Accept", "", "Accept", ""}}},
    };
    auto first = Plug("first");
    auto second = Plug("second");
    for (const auto& [name, c] : cases) {
        window.window = c.window;
        for (VirtualPad* pad : {first.get(), second.get()}) {
            const Keys& expected = pad == first.get() ? c.first : c.second;
            std::vector<std::function<void(bool)>> controls{
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, on); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, on); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, on); },
                [&](bool on) { pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, on ? -32768 : 0); },
                [&](bool on) { pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, on ? 32767 : 0); },
                [&](bool on) { pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, on ? 32767 : 0); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_A, on); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_B, on); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_START, on); },
                [&](bool on) { pad->Button(SDL_CONTROLLER_BUTTON_BACK, on); },
            };
            for (std::size_t i = 0; i < controls.size(); ++i) {
                controls[i](true);
                Pump();
                controls[i](false);
                Pump();
                const Keys sent = expected[i].empty()
                                      ? Keys{}
                                      : Keys{"press " + expected[i], "release " + expected[i]};
                EXPECT_EQ(window.Take(), sent)
                    << name << ", " << (pad == first.get() ? "first" : "second") << " pad, control "
                    << i;
            }
        }
    }
    // Up, X, Y and the right stick do nothing.
    first->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    first->Button(SDL_CONTROLLER_BUTTON_X, true);
    first->Button(SDL_CONTROLLER_BUTTON_Y, true);
    first->Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    first->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Pump();
    EXPECT_EQ(window.Take(), Keys{});
}

// A control is told apart from every other, of its pad and of the other pad.
TEST_F(InputPads, EachControlIsAKeyOfItsOwn) {
    auto first = Plug();
    auto second = Plug();
    for (VirtualPad* pad : {first.get(), second.get()})
        for (auto button :
             {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_DPAD_LEFT}) {
            pad->Button(button, true);
            Pump();
        }
    std::vector<std::uint32_t> sources = window.sources;
    ASSERT_EQ(sources.size(), 6U);
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(std::unique(sources.begin(), sources.end()), sources.end());
    // Above the key numbers of keyboards, so that none is taken for a key of the keyboard.
    EXPECT_GT(sources.front(), 0xffffU);
}

TEST_F(InputPads, AHeldDirectionRepeatsAsAHeldKey) {
    auto pad = Plug();
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Pump();
    EXPECT_EQ(window.Take(), Keys{"press Left"});
    Advance(Repeat.Delay - milliseconds(1));
    EXPECT_EQ(window.Take(), Keys{});
    Advance(milliseconds(1));
    EXPECT_EQ(window.Take(), Keys{"repeat Left"});
    Advance(Repeat.Interval * 3);
    EXPECT_EQ(window.Take(), (Keys{"repeat Left", "repeat Left", "repeat Left"}));
    // A late timer sends one repeat, not the ones it missed.
    m_now += Repeat.Interval * 10;
    m_keys.Repeat();
    EXPECT_EQ(window.Take(), Keys{"repeat Left"});
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Pump();
    Advance(Repeat.Delay * 2);
    EXPECT_EQ(window.Take(), Keys{"release Left"});
    EXPECT_FALSE(m_keys.NextRepeat());

    // The fast drop repeats too, so that it outlasts a lock; a button does not.
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Pump();
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    Pump();
    Advance(Repeat.Delay);
    EXPECT_EQ(window.Take(), (Keys{"press Down", "press Space", "repeat Down"}));
}

TEST_F(InputPads, TheStickActsPastItsDeadZoneAndBesideTheDPad) {
    auto pad = Plug();
    constexpr int edge = SdlPads::StickDeadZone;
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -edge);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, edge);
    Pump();
    EXPECT_EQ(window.Take(), Keys{});
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -edge - 1);
    Pump();
    EXPECT_EQ(window.Take(), Keys{"press Left"});
    // From left to right at once: one released, the other pressed.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, edge + 1);
    Pump();
    EXPECT_EQ(window.Take(), (Keys{"release Left", "press Right"}));
    // Held by the D-pad and the stick, it is released when both let go.
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Pump();
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Pump();
    EXPECT_EQ(window.Take(), Keys{});
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Pump();
    EXPECT_EQ(window.Take(), Keys{"release Right"});
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, edge + 1);
    Pump();
    EXPECT_EQ(window.Take(), Keys{"press Down"});
}

// The players go by the order the pads came in; a pad that goes frees its player for the
// next pad, and the others keep theirs.
TEST_F(InputPads, PlayersFollowTheOrderOfConnection) {
    window.window = Window::TwoPlayers;
    auto first = Plug("first");
    auto second = Plug("second");
    auto third = Plug("third");
    const auto turn = [this](VirtualPad& pad) {
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        Pump();
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        Pump();
        return window.Take();
    };
    EXPECT_EQ(turn(*first), (Keys{"press Q", "release Q"}));
    EXPECT_EQ(turn(*second), (Keys{"press Enter", "release Enter"}));
    EXPECT_EQ(turn(*third), Keys{}); // a third pad has no player of two
    first->Unplug();
    Pump();
    window.Take();
    EXPECT_EQ(turn(*second), (Keys{"press Enter", "release Enter"}));
    EXPECT_EQ(turn(*third), Keys{});
    auto fourth = Plug("fourth");
    EXPECT_EQ(turn(*fourth), (Keys{"press Q", "release Q"}));
    second->Unplug();
    Pump();
    window.Take();
    auto fifth = Plug("fifth");
    EXPECT_EQ(turn(*fifth), (Keys{"press Enter", "release Enter"}));
    EXPECT_EQ(turn(*fourth), (Keys{"press Q", "release Q"}));
}

TEST_F(InputPads, APadRemovedLetsGoOfAllItHeldAndPausesTheGame) {
    struct Case {
        Window window;
        Keys sent;
    };
    // SDL lets go of the axes first, then of the buttons.
    for (const Case& c :
         {Case{Window::OnePlayer, {"release Left", "release Down", "press F8", "release F8"}},
          Case{Window::TwoPlayers, {"release V", "release B", "press F8", "release F8"}},
          // In another window, the game was stopped as it opened.
          Case{Window::Other, {}}}) {
        window.window = c.window;
        auto pad = Plug();
        auto other = Plug();
        pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        Pump();
        pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
        other->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        Pump();
        window.Take();
        pad->Unplug();
        Pump();
        EXPECT_EQ(window.Take(), c.sent);
        // The other pad's fast drop goes on.
        if (c.window == Window::OnePlayer) {
            Advance(Repeat.Delay);
            EXPECT_EQ(window.Take(), Keys{"repeat Down"});
        }
        other->Unplug();
        Pump();
        window.Take();
    }
}

// A pad plugged in with a control held (or held before the game first looked) has it pressed.
TEST_F(InputPads, WhatIsHeldAsAPadComesIsPressed) {
    VirtualPad pad;
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Pump();
    EXPECT_EQ(window.Take(), (Keys{"press Right", "press Space"}));
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    Pump();
    EXPECT_EQ(window.Take(), Keys{"release Space"});
}

// While another program is active, the pad sends nothing, and its release goes nowhere.
TEST_F(InputPads, NothingWhileAnotherProgramIsActive) {
    auto pad = Plug();
    window.window = Window::None;
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad->Button(SDL_CONTROLLER_BUTTON_START, true);
    Pump();
    Advance(Repeat.Delay * 2);
    window.window = Window::OnePlayer;
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pad->Button(SDL_CONTROLLER_BUTTON_START, false);
    Pump();
    EXPECT_EQ(window.Take(), Keys{});
    // Held when the game's window went to the back, a direction's repeats stop there.
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Pump();
    window.window = Window::None;
    Advance(Repeat.Delay * 2);
    EXPECT_EQ(window.Take(), Keys{"press Right"});
}

TEST_F(InputPads, AJoystickWithoutMappingIsNamedOnceAndIgnored) {
    VirtualPad wheel("Odd wheel", VirtualPad::Kind::Unmapped);
    ASSERT_TRUE(wheel.Attached());
    Pump();
    ASSERT_EQ(ignored.size(), 1U);
    EXPECT_NE(ignored[0].find("\"Odd wheel\""), std::string::npos) << ignored[0];
    EXPECT_NE(ignored[0].find("SDL_GAMECONTROLLERCONFIG"), std::string::npos) << ignored[0];
    EXPECT_EQ(ignored[0].back(), '\n');
    EXPECT_EQ(ignored[0].find('\n'), ignored[0].size() - 1);
    wheel.Button(SDL_CONTROLLER_BUTTON_A, true);
    wheel.Unplug();
    Pump();
    EXPECT_EQ(window.Take(), Keys{});
    EXPECT_EQ(ignored.size(), 1U);
}

} // namespace
