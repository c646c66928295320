/*
 * Checks how Qt key events become the integer codes the game works with, and which release events
 * count as the key really going up. Game keys must give fixed small codes, while other keys must
 * land above 0xffff, where they cannot be mistaken for one. The two questions are separate:
 * VirtualKey gives a code for presses and releases alike, and IsRealRelease looks at the kind of
 * event.
 */
#include "windowing/VirtualKey.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>

namespace {
int CodeOf(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return VirtualKey(event);
}
} // namespace

TEST(WindowingKeys, GameKeysGiveTheirCodesWhateverModifiersAreHeld) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // Modifiers normally leave the code alone, so Left stays 37 with Shift or the keypad flag.
    // Digits are the exception: 5 gives 53, but 101 with KeypadModifier. Qt reports Shift+Tab as
    // Key_Backtab, so that row only demands the same code as Tab, whatever it is.
    const Case cases[] = {
        {.key = Qt::Key_Return, .modifiers = Qt::NoModifier, .code = 13},
        {.key = Qt::Key_Enter, .modifiers = Qt::KeypadModifier, .code = 13},
        {.key = Qt::Key_Space, .modifiers = Qt::NoModifier, .code = 32},
        {.key = Qt::Key_Left, .modifiers = Qt::NoModifier, .code = 37},
        {.key = Qt::Key_Left, .modifiers = Qt::ShiftModifier, .code = 37},
        {.key = Qt::Key_Left, .modifiers = Qt::KeypadModifier, .code = 37},
        {.key = Qt::Key_Right, .modifiers = Qt::ControlModifier, .code = 39},
        {.key = Qt::Key_Right, .modifiers = Qt::AltModifier | Qt::ShiftModifier, .code = 39},
        {.key = Qt::Key_Down, .modifiers = Qt::NoModifier, .code = 40},
        {.key = Qt::Key_Up, .modifiers = Qt::NoModifier, .code = 38},
        {.key = Qt::Key_B, .modifiers = Qt::NoModifier, .code = 66},
        {.key = Qt::Key_N, .modifiers = Qt::ShiftModifier, .code = 78},
        {.key = Qt::Key_Q, .modifiers = Qt::ControlModifier, .code = 81},
        {.key = Qt::Key_V, .modifiers = Qt::AltModifier, .code = 86},
        {.key = Qt::Key_A, .modifiers = Qt::NoModifier, .code = 65},
        {.key = Qt::Key_Z, .modifiers = Qt::NoModifier, .code = 90},
        {.key = Qt::Key_5, .modifiers = Qt::NoModifier, .code = 53},
        {.key = Qt::Key_5, .modifiers = Qt::KeypadModifier, .code = 101},
        {.key = Qt::Key_Backtab, .modifiers = Qt::ShiftModifier, .code = CodeOf(Qt::Key_Tab)},
    };
    // std::hex stays in force along the stream, so the modifiers print in hex too.
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf(c.key, c.modifiers), c.code)
            << "Qt key 0x" << std::hex << c.key << " modifiers 0x" << int(c.modifiers);
}

// Only the range and the uniqueness are fixed here, not exact values. Passing Qt's number straight
// through would fail: Key_Comma is 0x2c, or 44.
TEST(WindowingKeys, OtherKeysHaveDistinctCodesAboveTheGameKeys) {
    // Keys with Windows codes of their own must never pass for a game key.
    const int others[] = {Qt::Key_Escape, Qt::Key_Tab,     Qt::Key_Backspace,
                          Qt::Key_F1,     Qt::Key_F5,      Qt::Key_F12,
                          Qt::Key_Shift,  Qt::Key_Control, Qt::Key_Alt,
                          Qt::Key_Comma,  Qt::Key_Minus,   Qt::Key_Exclam,
                          Qt::Key_Slash,  Qt::Key_unknown, 0x0416, // a Cyrillic letter
                          Qt::Key_Home,   Qt::Key_Delete,  Qt::Key_PageDown};
    std::set<int> codes;
    for (const int key : others) {
        const int code = CodeOf(key);
        EXPECT_GT(code, 0xffff) << "Qt key 0x" << std::hex << key;
        // insert gives false in second when an earlier key already produced this code.
        EXPECT_TRUE(codes.insert(code).second) << "Qt key 0x" << std::hex << key << " shares";
    }
    // Qt's special keys and characters must not meet in one code either.
    EXPECT_NE(CodeOf(0x0416), CodeOf(0x01000416));
}

TEST(WindowingKeys, AutoRepeatReleasesAreNotReleases) {
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // The last argument marks the event as auto-repeat, which Qt can send as release and press
    // pairs while a key stays down.
    const QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(),
                                  true);
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    const QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(IsRealRelease(release));
    EXPECT_FALSE(IsRealRelease(repeatRelease));
    EXPECT_FALSE(IsRealRelease(press));
    EXPECT_FALSE(IsRealRelease(repeatPress));
    // A held key repeats its key-down with the same code.
    EXPECT_EQ(VirtualKey(repeatPress), 40);
    // The code alone cannot tell this from a real release, so a caller has to ask IsRealRelease as
    // well.
    EXPECT_EQ(VirtualKey(repeatRelease), 40);
}
