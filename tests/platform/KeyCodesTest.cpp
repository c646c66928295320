/*
 * Checks how Qt key events become the numeric key codes the game compares, and which releases
 * count as real. Events are built by hand and passed straight to the functions, so neither a
 * window nor a keyboard is involved. Keys the game knows must give fixed codes, while the others
 * need only be distinct and out of that range.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>

namespace {
int CodeOf(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return VirtualKey(event);
}
} // namespace

TEST(PlatformKeys, GameKeysGiveTheirCodesWhateverModifiersAreHeld) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // Held modifiers leave the code alone, with one exception: the keypad flag separates the
    // digits, so 5 gives 53 on the main row and 101 on the keypad. Arrows and Enter ignore that
    // flag. Shift+Tab reaches Qt as a key of its own, Backtab, and must give the same code as Tab.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_Left, Qt::NoModifier, 37},
        {Qt::Key_Left, Qt::ShiftModifier, 37},
        {Qt::Key_Left, Qt::KeypadModifier, 37},
        {Qt::Key_Right, Qt::ControlModifier, 39},
        {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, 39},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_B, Qt::NoModifier, 66},
        {Qt::Key_N, Qt::ShiftModifier, 78},
        {Qt::Key_Q, Qt::ControlModifier, 81},
        {Qt::Key_V, Qt::AltModifier, 86},
        {Qt::Key_A, Qt::NoModifier, 65},
        {Qt::Key_Z, Qt::NoModifier, 90},
        {Qt::Key_5, Qt::NoModifier, 53},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Backtab, Qt::ShiftModifier, CodeOf(Qt::Key_Tab)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf(c.key, c.modifiers), c.code)
            << "Qt key 0x" << std::hex << c.key << " modifiers 0x" << int(c.modifiers);
}

TEST(PlatformKeys, OtherKeysHaveDistinctCodesAboveTheGameKeys) {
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
        // insert reports false when the code is already in the set, which means that two keys
        // share it.
        EXPECT_TRUE(codes.insert(code).second) << "Qt key 0x" << std::hex << key << " shares";
    }
    // Qt's special keys and characters must not meet in one code either.
    EXPECT_NE(CodeOf(0x0416), CodeOf(0x01000416));
}

TEST(PlatformKeys, AutoRepeatReleasesAreNotReleases) {
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // The last argument marks the event as auto-repeat. Qt can report a held key as pairs of
    // release and press, so such a release does not mean that the key was let go.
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
    EXPECT_EQ(VirtualKey(repeatRelease), 40);
}
