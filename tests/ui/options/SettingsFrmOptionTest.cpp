/*
 * Drives the options dialog through its real widgets and compares the outcome with the global
 * settings in ModBlock. A test usually sets ModBlock, calls Open(), works the controls by object
 * name and then reads the settings back with Current(). Two paths are kept apart: the player and
 * attack buttons write to ModBlock as soon as they are clicked, while the three lists are written
 * only when Cmd_Ok confirms. Confirming also calls the callback given by Open(), which notes the
 * player count in m_switches. Because ModBlock outlives a test, the fixture resets it before and
 * after each one.
 */
#include "core/Palette.h"
#include "settings/ModBlock.h"
#include "support/Windows.h"
#include "ui/options/FrmOption.h"
#include "windowing/SurfaceWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A snapshot of the seven settings, compared as a whole. The tests fill it by position, so the
// field order is part of every expected value: {0, 0, 9, 1, 1, 4, 800} is speed 0, level 0, colour
// 9, one player, basis 1, 4 lines, 800 points.
struct Settings {
    int Speed, StartLine, BlockColor, PlayerCount, AddLineBasis, AddLineLines, AddLineScore;
    bool operator==(const Settings&) const = default;
};

Settings Current() {
    return {ModBlock::Speed,       ModBlock::StartLine,    ModBlock::BlockColor,
            ModBlock::PlayerCount, ModBlock::AddLineBasis, ModBlock::AddLineLines,
            ModBlock::AddLineScore};
}

// The reverse of Current(). It writes past the dialog and checks no range, so a test can also
// store values that the dialog does not offer. The casts narrow to the types of ModBlock, so a
// value must fit into 16 bits where they say so.
void Store(const Settings& s) {
    ModBlock::Speed = s.Speed;
    ModBlock::StartLine = static_cast<std::int16_t>(s.StartLine);
    ModBlock::BlockColor = static_cast<std::int16_t>(s.BlockColor);
    ModBlock::PlayerCount = static_cast<std::int16_t>(s.PlayerCount);
    ModBlock::AddLineBasis = static_cast<ModBlock::AttackBasis>(s.AddLineBasis);
    ModBlock::AddLineLines = s.AddLineLines;
    ModBlock::AddLineScore = static_cast<std::int16_t>(s.AddLineScore);
}

// GoogleTest finds this operator when it prints a Settings, both in a failed comparison and in
// PrintToString().
std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "{speed " << s.Speed << ", level " << s.StartLine << ", colour " << s.BlockColor
               << ", players " << s.PlayerCount << ", basis " << s.AddLineBasis << ", lines "
               << s.AddLineLines << ", score " << s.AddLineScore << "}";
}

// Entry i is the button for i + 1 lines; the loops over the buttons rely on this order.
const QStringList LineNames = {"OpLine_1", "OpLine_2", "OpLine_3", "OpLine_4",
                               "OpLine_5", "OpLine_6", "OpLine_7", "OpLine_8"};
// In the same order as the scores arrays in the tests, so one index serves both.
const QStringList ScoreNames = {"OpScore_300",  "OpScore_500",  "OpScore_800",  "OpScore_1200",
                                "OpScore_1700", "OpScore_2300", "OpScore_3000", "OpScore_3800"};

class SettingsFrmOption : public ::testing::Test {
protected:
    // The settings are globals, so without the reset a test would start from what the one before
    // it stored.
    void SetUp() override { ModBlock::SetDefaultSettings(); }
    void TearDown() override {
        // Each test starts without an open dialog.
        for (QWidget* window : Dialogs())
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModBlock::SetDefaultSettings();
    }

    // The options dialogs in existence (the lists' pop-ups are top-level widgets too).
    static QList<FrmOption*> Dialogs() {
        // Collected into a list of its own, so TearDown() can delete the dialogs while it walks
        // through them.
        QList<FrmOption*> dialogs;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<FrmOption*>(window))
                dialogs << dialog;
        return dialogs;
    }

    // Opens the dialog with a callback that notes each switch and whether the dialog was
    // already gone from the screen at that moment.
    QPointer<QWidget> Open() {
        // The callback captures this, so no dialog may outlive the fixture; TearDown() sees to
        // that. It reads m_window when it is called and not when it is made, as m_window is set
        // only after ShowFrmOption() has returned.
        QPointer<QWidget> window = ShowFrmOption([this](int playerCount) {
            m_switches.push_back(playerCount);
            m_dialogShownAtSwitch = m_window && m_window->isVisible();
        });
        m_window = window;
        return window;
    }

    // A missing widget is recorded as a failure and returned as null. ASSERT cannot be used here,
    // because it returns without a value.
    template <typename T = QWidget> T* Get(const QString& name) const {
        T* widget = m_window ? m_window->findChild<T*>(name) : nullptr;
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    bool Checked(const QString& name) const { return Get<QRadioButton>(name)->isChecked(); }
    // Sends a real mouse click, which a disabled button does not act on. The attack buttons
    // therefore need the two-player state first.
    void Click(const QString& name) const {
        QTest::mouseClick(Get<QAbstractButton>(name), Qt::LeftButton);
    }
    // Looks the entry up by its text, so a test names the value and not its position. The list is
    // changed from code, which works even while it is disabled.
    void Pick(const QString& list, const QString& entry) const {
        auto* combo = Get<QComboBox>(list);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        combo->setCurrentIndex(index);
    }
    QString Selected(const QString& list) const { return Get<QComboBox>(list)->currentText(); }
    // Delivers the deletions that closing has scheduled. The tests have no event loop running
    // between their steps, so a closed dialog may exist until this call.
    static void Destroy() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The one colour of the whole swatch, or nothing when it is not one colour.
    std::optional<Rgb> Swatch() const {
        auto* pic = Get<SurfaceWidget>("PicColor");
        // The first pixel is the reference; any other that differs means the swatch is not wholly
        // painted.
        const Rgb first = pic->Pixel(0, 0);
        for (int y = 0; y < pic->Height(); ++y)
            for (int x = 0; x < pic->Width(); ++x)
                if (pic->Pixel(x, y) != first)
                    return std::nullopt;
        return first;
    }
    // Runs the event loop until the swatch is wholly the colour; false after two seconds.
    bool WaitForSwatch(Rgb colour) const {
        QElapsedTimer waited;
        waited.start();
        // An empty optional equals no colour, so a swatch of mixed colours keeps the loop waiting.
        while (Swatch() != colour) {
            if (waited.elapsed() > 2000)
                return false;
            // Waiting this way handles events, which the dialog's timer needs in order to tick.
            QTest::qWait(5);
        }
        return true;
    }

    // The two groups are opposites: the attack frames with their buttons work only with two
    // players, the lists with their labels and the swatch only with one. The player choice, Cmd_Ok
    // and Cmd_Help stay enabled in both states.
    void ExpectPlayerState(int players) const {
        SCOPED_TRACE(players == 1 ? "one-player state" : "two-player state");
        QStringList attack = {"Frame2", "Frame3", "Frame4", "OpStandLine", "OpStandScore"};
        attack += LineNames;
        attack += ScoreNames;
        for (const QString& name : attack) {
            QWidget* w = Get(name);
            // isEnabled() is also false when only a parent is disabled, so it cannot tell the two
            // apart; the attribute checked next can.
            EXPECT_EQ(w->isEnabled(), players == 2) << name.toStdString();
            // Disabled in their own right, not only through their frame.
            EXPECT_EQ(w->testAttribute(Qt::WA_ForceDisabled), players == 1) << name.toStdString();
        }
        for (const char* name :
             {"Label1", "Label2", "Label3", "PicColor", "CombSpeed", "CombStartLine", "CombColor"})
            EXPECT_EQ(Get(name)->isEnabled(), players == 1) << name;
        for (const char* name : {"Frame1", "OpPlayer1", "OpPlayer2", "Cmd_Ok", "Cmd_Help"})
            EXPECT_TRUE(Get(name)->isEnabled()) << name;
    }

    // Turns null by itself when the dialog is destroyed, which is how the tests see that it is
    // gone.
    QPointer<QWidget> m_window;
    // One entry for each call of the callback, holding the player count it was given. Empty means
    // that nothing was confirmed.
    std::vector<int> m_switches;
    // Also false when no switch has happened, so it says something only together with m_switches.
    bool m_dialogShownAtSwitch = false;
};

} // namespace

TEST_F(SettingsFrmOption, LaysOutTheFormInPixels) {
    Open();
    ASSERT_TRUE(m_window);
    // This size is already in pixels, unlike the control positions below.
    ExpectFixedForm(m_window, QStringLiteral("游戏设定"), QSize(538, 292));

    struct Control {
        QString name, parent, text;
        QRect twips;
    };
    // Positions are relative to the parent named in the row, and all divide evenly by 12: Cmd_Ok
    // at {1440, 2880, 1332, 372} must be at 120, 240 and measure 111 by 31 pixels.
    std::vector<Control> controls = {
        {.name = "Frame1",
         .parent = "FrmOption",
         .text = "选择人数",
         .twips = {240, 240, 1572, 1092}},
        {.name = "OpPlayer1",
         .parent = "Frame1",
         .text = "单打独斗",
         .twips = {240, 240, 1212, 372}},
        {.name = "OpPlayer2",
         .parent = "Frame1",
         .text = "双人对打",
         .twips = {240, 600, 1212, 372}},
        {.name = "Frame3",
         .parent = "FrmOption",
         .text = "加行依据",
         .twips = {1920, 240, 1452, 1092}},
        {.name = "OpStandLine",
         .parent = "Frame3",
         .text = "以行为准",
         .twips = {120, 240, 1212, 372}},
        {.name = "OpStandScore",
         .parent = "Frame3",
         .text = "以分为准",
         .twips = {120, 600, 1212, 372}},
        {.name = "Frame2",
         .parent = "FrmOption",
         .text = "对方加行己方所消行数",
         .twips = {3480, 240, 2772, 1092}},
        {.name = "Frame4",
         .parent = "FrmOption",
         .text = "对方加行己方所得分数",
         .twips = {2160, 1440, 4092, 1092}},
        {.name = "Label1",
         .parent = "FrmOption",
         .text = "设置速度",
         .twips = {240, 1560, 972, 252}},
        {.name = "CombSpeed", .parent = "FrmOption", .text = "", .twips = {1200, 1560, 732, 276}},
        {.name = "Label2",
         .parent = "FrmOption",
         .text = "设置级别",
         .twips = {240, 1920, 972, 252}},
        {.name = "CombStartLine",
         .parent = "FrmOption",
         .text = "",
         .twips = {1200, 1920, 732, 276}},
        {.name = "Label3", .parent = "FrmOption", .text = "颜色", .twips = {240, 2280, 492, 252}},
        {.name = "PicColor", .parent = "FrmOption", .text = "", .twips = {720, 2280, 372, 252}},
        {.name = "CombColor", .parent = "FrmOption", .text = "", .twips = {1200, 2280, 732, 276}},
        {.name = "Cmd_Ok", .parent = "FrmOption", .text = "确定", .twips = {1440, 2880, 1332, 372}},
        {.name = "Cmd_Help",
         .parent = "FrmOption",
         .text = "帮助",
         .twips = {3720, 2880, 1332, 372}},
    };
    const int lineX[] = {120, 720, 1320, 1920};
    const int lineW[] = {732, 612, 612, 732};
    // Two rows of four share the column tables. For k = 6 the column c is 1, so OpLine_6 stands at
    // x 720 and y 600 and is 612 wide, which is 60, 50 and 51 pixels.
    for (int k = 1; k <= 8; ++k) {
        const int c = (k - 1) % 4;
        controls.push_back({LineNames[k - 1],
                            "Frame2",
                            QStringLiteral("%1行").arg(k),
                            {lineX[c], k <= 4 ? 240 : 600, lineW[c], 372}});
    }
    const int scores[] = {300, 500, 800, 1200, 1700, 2300, 3000, 3800};
    const int scoreX[] = {120, 1080, 2040, 3000};
    // For i = 5 the column is 1 and the row the lower one: OpScore_2300 at x 1080 and y 720, 972
    // wide, which is 90, 60 and 81 pixels.
    for (int i = 0; i < 8; ++i) {
        const int c = i % 4;
        controls.push_back({ScoreNames[i],
                            "Frame4",
                            QStringLiteral("%1分").arg(scores[i]),
                            {scoreX[c], i < 4 ? 360 : 720, c == 0 ? 1092 : 972, 252}});
    }
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name.toStdString());
        QWidget* widget = Get(c.name);
        ASSERT_TRUE(widget);
        const QRect& t = c.twips;
        EXPECT_EQ(widget->geometry(),
                  QRect(t.x() / 12, t.y() / 12, t.width() / 12, t.height() / 12));
        EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
        // Only buttons, frames and labels have a text to compare; the empty texts of the lists and
        // the swatch are not looked at.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(frame->title(), c.text);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.text);
        }
        EXPECT_EQ(widget->font().family(), QStringLiteral("宋体"));
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), 10.8);
    }
    auto* pic = Get<SurfaceWidget>("PicColor");
    // The drawing surface must match its widget of 372 by 252 twips, so no part of it is cut off
    // or left bare.
    EXPECT_EQ(QSize(pic->Width(), pic->Height()), QSize(31, 21));

    // Plain ascending numbers, chosen only from the list.
    for (const auto& [name, last] :
         {std::pair{"CombSpeed", 9}, std::pair{"CombStartLine", 12}, std::pair{"CombColor", 14}}) {
        // Both ends count, so the lists hold 10, 13 and 15 entries.
        auto* list = Get<QComboBox>(name);
        EXPECT_FALSE(list->isEditable()) << name;
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        QStringList expected;
        for (int n = 0; n <= last; ++n)
            expected << QString::number(n);
        EXPECT_EQ(entries, expected) << name;
    }
}

TEST_F(SettingsFrmOption, FreshStartShowsTheDefaultsAndPaintsTheSwatchAfter300Ms) {
    QElapsedTimer sinceShow;
    // Started before the dialog opens, so the measured time cannot be shorter than the dialog's
    // own wait.
    sinceShow.start();
    Open();
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(Checked("OpPlayer1"));
    EXPECT_FALSE(Checked("OpPlayer2"));
    EXPECT_TRUE(Checked("OpStandLine"));
    EXPECT_FALSE(Checked("OpStandScore"));
    // Checks all eight buttons, so a second one checked in the same frame would show up.
    for (const QString& name : LineNames)
        EXPECT_EQ(Checked(name), name == "OpLine_4") << name.toStdString();
    for (const QString& name : ScoreNames)
        EXPECT_EQ(Checked(name), name == "OpScore_800") << name.toStdString();
    EXPECT_EQ(Selected("CombSpeed"), "0");
    EXPECT_EQ(Selected("CombStartLine"), "0");
    EXPECT_EQ(Selected("CombColor"), "9");
    ExpectPlayerState(1);
    EXPECT_EQ(Current(), (Settings{0, 0, 9, 1, 1, 4, 800}));

    // White until the timer's first tick, then wholly palette colour 9.
    EXPECT_EQ(Swatch(), White);
    ASSERT_TRUE(WaitForSwatch(PaletteColor(9)));
    EXPECT_EQ(PaletteColor(9), MakeRgb(0, 0, 255));
    // Only a lower limit: opening the dialog and the polling add to the time, so a slow machine
    // does not fail here.
    EXPECT_GE(sinceShow.elapsed(), 299);
}

TEST_F(SettingsFrmOption, LoadMirrorsTheSettingsAndLeavesThemUnchanged) {
    // Together the rows cover both player counts, both bases, the first and last button of each
    // array, and the ends of the colour list, 0 and 14.
    const Settings cases[] = {
        {5, 12, 14, 2, 2, 7, 3800},
        {9, 3, 0, 1, 2, 1, 300},
        {2, 6, 12, 2, 1, 8, 1700},
    };
    for (const Settings& s : cases) {
        SCOPED_TRACE(::testing::PrintToString(s));
        // Has to come before Open(), since the dialog reads the settings when it is made.
        Store(s);
        Open();
        ASSERT_TRUE(m_window);
        EXPECT_TRUE(Checked(s.PlayerCount == 1 ? "OpPlayer1" : "OpPlayer2"));
        EXPECT_TRUE(Checked(s.AddLineBasis == 1 ? "OpStandLine" : "OpStandScore"));
        EXPECT_TRUE(Checked(QStringLiteral("OpLine_%1").arg(s.AddLineLines)));
        EXPECT_TRUE(Checked(QStringLiteral("OpScore_%1").arg(s.AddLineScore)));
        EXPECT_EQ(Selected("CombSpeed"), QString::number(s.Speed));
        EXPECT_EQ(Selected("CombStartLine"), QString::number(s.StartLine));
        EXPECT_EQ(Selected("CombColor"), QString::number(s.BlockColor));
        // The player button's action ran at the load and set the enabled states.
        ExpectPlayerState(s.PlayerCount);
        // Setting the controls during the load can run the same actions as a click, so the
        // settings are compared again to show that none was overwritten.
        EXPECT_EQ(Current(), s);
        // Painted in the two-player state too.
        EXPECT_TRUE(WaitForSwatch(PaletteColor(s.BlockColor)));
        // The dialog must be gone before the next row, or Open() would only raise it without
        // loading the new values.
        m_window->close();
        Destroy();
        EXPECT_TRUE(m_switches.empty());
        EXPECT_EQ(Current(), s);
    }
}

TEST_F(SettingsFrmOption, PlayerButtonsSetTheStateAndStoreAtOnce) {
    Open();
    Click("OpPlayer2");
    // Stored by the click alone; Cmd_Ok has not been used.
    EXPECT_EQ(ModBlock::PlayerCount, 2);
    EXPECT_FALSE(Checked("OpPlayer1"));
    ExpectPlayerState(2);

    Click("OpPlayer1");
    EXPECT_EQ(ModBlock::PlayerCount, 1);
    EXPECT_FALSE(Checked("OpPlayer2"));
    ExpectPlayerState(1);
    // Choosing a player count is not yet a switch: the callback waits for Cmd_Ok.
    EXPECT_TRUE(m_switches.empty());
}

TEST_F(SettingsFrmOption, AttackButtonsStoreAtOnceAndSurviveTheCloseBox) {
    Open();
    // Enables the attack buttons, which start disabled with the default of one player.
    Click("OpPlayer2");
    Click("OpScore_2300");
    EXPECT_EQ(ModBlock::AddLineScore, 2300);
    EXPECT_FALSE(Checked("OpScore_800"));
    Click("OpStandScore");
    EXPECT_EQ(ModBlock::AddLineBasis, 2);
    EXPECT_FALSE(Checked("OpStandLine"));
    Click("OpLine_6");
    EXPECT_EQ(ModBlock::AddLineLines, 6);
    EXPECT_FALSE(Checked("OpLine_4"));
    // One group per frame: the choices in the other frames stay.
    EXPECT_TRUE(Checked("OpPlayer2"));
    EXPECT_TRUE(Checked("OpScore_2300"));
    EXPECT_TRUE(Checked("OpStandScore"));

    // Every button of the arrays stores its own index.
    const int scores[] = {300, 500, 800, 1200, 1700, 2300, 3000, 3800};
    for (int i = 0; i < 8; ++i) {
        Click(LineNames[i]);
        EXPECT_EQ(ModBlock::AddLineLines, i + 1);
        Click(ScoreNames[i]);
        EXPECT_EQ(ModBlock::AddLineScore, scores[i]);
    }
    // The loop ended on OpLine_8 and OpScore_3800. This click moves the score back, so the final
    // settings hold 8 lines and 2300 points.
    Click("OpScore_2300");
    Click("OpStandLine");
    EXPECT_EQ(ModBlock::AddLineBasis, 1);

    m_window->close();
    Destroy();
    EXPECT_TRUE(m_window.isNull());
    EXPECT_TRUE(m_switches.empty());
    // Closing undoes nothing: two players, basis 1, 8 lines and 2300 points stay as clicked, while
    // speed, level and colour are still the defaults.
    EXPECT_EQ(Current(), (Settings{0, 0, 9, 2, 1, 8, 2300}));
}

TEST_F(SettingsFrmOption, ConfirmingStoresTheListsThenDestroysThenSwitches) {
    for (const int players : {2, 1}) {
        SCOPED_TRACE(players);
        // The first round leaves two players and the picked entries in the globals; without the
        // reset the one-player round would start with OpPlayer2 checked.
        ModBlock::SetDefaultSettings();
        m_switches.clear();
        Open();
        ASSERT_TRUE(m_window);
        Pick("CombSpeed", "3");
        Pick("CombStartLine", "12");
        Pick("CombColor", "14");
        if (players == 2)
            Click("OpPlayer2");
        // Picking has changed only the list. The setting follows when Cmd_Ok is clicked.
        EXPECT_EQ(ModBlock::Speed, 0);
        Click("Cmd_Ok");
        EXPECT_EQ(m_switches, std::vector<int>{players});
        // The dialog must be off the screen before the callback runs, whether it is only hidden by
        // then or already destroyed.
        EXPECT_FALSE(m_dialogShownAtSwitch);
        Destroy();
        EXPECT_TRUE(m_window.isNull());
        // With two players the lists are disabled by the time of the confirming, yet their entries
        // must be stored all the same.
        EXPECT_EQ(Current(), (Settings{3, 12, 14, players, 1, 4, 800}));
    }
}

// Enter on the focused 确定 confirms, as a click does.
TEST_F(SettingsFrmOption, EnterOnTheFocusedOkConfirms) {
    Open();
    ASSERT_TRUE(m_window);
    Pick("CombSpeed", "5");
    auto* ok = Get<QAbstractButton>("Cmd_Ok");
    ok->setFocus();
    // The picked speed and the single switch to one player show that the key takes the same path
    // as a click.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(m_switches, std::vector<int>{1});
    EXPECT_EQ(ModBlock::Speed, 5);
}

TEST_F(SettingsFrmOption, SwatchFollowsTheListButTheCloseBoxKeepsTheColour) {
    Open();
    ASSERT_TRUE(WaitForSwatch(PaletteColor(9)));
    // Neither pick runs the event loop, so the swatch still has the old colour right after them.
    Pick("CombColor", "12");
    Pick("CombSpeed", "7");
    EXPECT_EQ(Swatch(), PaletteColor(9)); // not before the next tick
    ASSERT_TRUE(WaitForSwatch(PaletteColor(12)));
    EXPECT_EQ(PaletteColor(12), MakeRgb(255, 0, 0));
    // The swatch shows the picked entry, not the setting, which stays 9 until the dialog is
    // confirmed.
    EXPECT_EQ(ModBlock::BlockColor, 9);

    m_window->close();
    Destroy();
    EXPECT_TRUE(m_window.isNull());
    EXPECT_TRUE(m_switches.empty());
    EXPECT_EQ(Current(), (Settings{0, 0, 9, 1, 1, 4, 800}));
}

TEST_F(SettingsFrmOption, HelpButtonDoesNothing) {
    Store({4, 2, 5, 2, 2, 3, 500});
    Open();
    Pick("CombColor", "1");
    Click("Cmd_Help");
    // Gives anything the click may have queued a chance to run before the checks.
    QTest::qWait(20);
    EXPECT_TRUE(m_window && m_window->isVisible());
    EXPECT_TRUE(m_switches.empty());
    // The stored colour is still 5 although the list shows 1, so the button has not confirmed
    // anything.
    EXPECT_EQ(Current(), (Settings{4, 2, 5, 2, 2, 3, 500}));
    EXPECT_EQ(Selected("CombColor"), "1");
}

TEST_F(SettingsFrmOption, RisenSpeedGetsAnEntryOfItsOwn) {
    // The list normally ends at 9. A higher speed is added behind it as an eleventh entry at index
    // 10, so confirming without a pick keeps 12 and does not lower it.
    ModBlock::Speed = 12;
    Open();
    auto* list = Get<QComboBox>("CombSpeed");
    ASSERT_EQ(list->count(), 11);
    EXPECT_EQ(list->itemText(9), "9");
    EXPECT_EQ(list->itemText(10), "12");
    EXPECT_EQ(list->currentIndex(), 10);
    Click("Cmd_Ok");
    EXPECT_EQ(ModBlock::Speed, 12);
    Destroy();

    // Another entry replaces it.
    Open();
    Pick("CombSpeed", "3");
    Click("Cmd_Ok");
    EXPECT_EQ(ModBlock::Speed, 3);
    Destroy();
    Open();
    // With the stored speed back at 3 the extra entry is no longer made.
    EXPECT_EQ(Get<QComboBox>("CombSpeed")->count(), 10);
}

TEST_F(SettingsFrmOption, ValueOutsideItsListSelectsNothingAndIsKept) {
    // Not reachable through the dialog, but the load must survive it.
    Store({-1, 13, 15, 1, 1, 9, 1000});
    Open();
    ASSERT_TRUE(m_window);
    for (const char* list : {"CombSpeed", "CombStartLine", "CombColor"})
        EXPECT_EQ(Get<QComboBox>(list)->currentIndex(), -1) << list;
    for (const QString& name : LineNames + ScoreNames)
        EXPECT_FALSE(Checked(name)) << name.toStdString();
    // Longer than the 300 ms to the first tick, so a white swatch now means that no colour is
    // selected and not that the timer is still waiting.
    QTest::qWait(400);
    EXPECT_EQ(Swatch(), White);
    Click("Cmd_Ok");
    EXPECT_EQ(m_switches, std::vector<int>{1});
    // A list without a selection leaves its setting alone when confirmed; otherwise the index -1
    // would replace the stored value.
    EXPECT_EQ(Current(), (Settings{-1, 13, 15, 1, 1, 9, 1000}));
}

TEST_F(SettingsFrmOption, ShowingAgainOnlyRaises) {
    QPointer<QWidget> first = Open();
    ASSERT_TRUE(first);
    Pick("CombColor", "3");
    // Changed behind the open dialog, so a second load would be visible as OpLine_2 and speed 5.
    ModBlock::AddLineLines = 2;
    ModBlock::Speed = 5;

    // No new load: the controls keep what they showed.
    EXPECT_EQ(Open().data(), first.data());
    EXPECT_EQ(Dialogs().count(), 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(Checked("OpLine_4"));
    EXPECT_EQ(Selected("CombColor"), "3");
    EXPECT_EQ(Selected("CombSpeed"), "0");
    // Raising does not write the controls back either, or this would be 4 again.
    EXPECT_EQ(ModBlock::AddLineLines, 2);

    // Once closed, the next showing loads afresh.
    first->close();
    QPointer<QWidget> second = Open();
    EXPECT_NE(second.data(), first.data());
    EXPECT_TRUE(Checked("OpLine_2"));
    EXPECT_EQ(Selected("CombSpeed"), "5");
    // Only the closed dialog goes; the newly opened one has to survive.
    Destroy();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
}

// Every frame's caption stands on the frame line, a little in from the corner, and the line
// is broken where the caption stands: the row through the middle of the caption is line
// colour left and right of it, and mostly not inside it.
TEST_F(SettingsFrmOption, FrameCaptionsSitOnTheFrameLine) {
    Open();
    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4"}) {
        SCOPED_TRACE(name);
        auto* frame = Get<QGroupBox>(name);
        // initFrom() copies only what all widgets share, such as the state and the palette. The
        // caption and the parts must be added, as the style works out the caption's place from
        // them.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, frame);
        // These two limits keep the pixels read below outside the caption and inside the picture:
        // x = 1 on the left and caption.right() + 4 on the right.
        ASSERT_GT(caption.left(), 2);
        ASSERT_LT(caption.right() + 4, frame->width());

        const QImage image = frame->grab().toImage();
        const QRgb line = option.palette.color(QPalette::Mid).rgb(); // of the frame's state
        const int y = caption.center().y();
        EXPECT_EQ(image.pixel(1, y), line);
        EXPECT_EQ(image.pixel(caption.right() + 4, y), line);
        EXPECT_EQ(image.pixel(frame->width() - 2, y), line);
        // The left edge near the bottom must have the line colour too, so the frame is more than
        // its top line.
        EXPECT_EQ(image.pixel(0, frame->height() - 2), line);
        int lineInside = 0;
        for (int x = caption.left(); x <= caption.right(); ++x)
            lineInside += image.pixel(x, y) == line;
        // Less than half and not zero, because some pixels of the drawn caption may happen to have
        // the line colour.
        EXPECT_LT(lineInside, caption.width() / 2);
    }
}
