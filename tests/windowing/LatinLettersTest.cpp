#include "windowing/LatinLetters.h"
#include "windowing/VirtualKey.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

#include <xkbcommon/xkbcommon.h>

namespace {

// A keymap as the X server would hold it after `setxkbmap -layout <layouts>`, compiled from
// the system's keyboard descriptions.
struct Keymap {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};

    Keymap(const char* layouts, const char* variants) {
        const xkb_rule_names names{.rules = "evdev",
                                   .model = "pc105",
                                   .layout = layouts,
                                   .variant = variants,
                                   .options = nullptr};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
};

} // namespace

TEST(WindowingLatinLetters, ALetterKeyMeansTheLatinLetterOfTheLayoutThatHasThem) {
    struct Case {
        const char* layouts;
        const char* variants;
        unsigned active; // the XKB group, as the event's state carries it
        const char* place;
        char letter; // 0: the key means what the active layout gives it
    };
    const Case cases[] = {
        // Layouts with Latin letters: the key says its letter itself.
        {"us", "", 0, "AB04", 0},
        {"de", "", 0, "AB01", 0}, // Y
        {"fr", "", 0, "AC01", 0}, // Q
        {"us,ru", "", 0, "AB04", 0},
        // Russian beside US: the letter the key carries in the US layout.
        {"us,ru", "", 1, "AB04", 'V'},
        {"us,ru", "", 1, "AB06", 'N'},
        {"us,ru", "", 1, "AD01", 'Q'},
        {"us,ru", "", 1, "AB05", 'B'},
        {"us,ru", "", 1, "AC10", 0},   // Ж, the semicolon in the US layout
        {"us,ru", "", 3, "AB04", 'V'}, // a group beyond the last wraps around
        // The first layout with Latin letters decides, wherever it stands.
        {"ru,us", "", 0, "AB04", 'V'},
        {"fr,ru", "", 1, "AC01", 'Q'},
        {"fr,ru", "", 1, "AD01", 'A'},
        {"fr,ru", "", 1, "AC10", 'M'},
        {"us,ru", "dvorak,", 1, "AB04", 'K'},
        {"us,ru", "dvorak,", 1, "AB09", 'V'},
        // No layout with Latin letters: the letter at the key's place on a US keyboard.
        {"ru", "", 0, "AB04", 'V'},
        {"ru", "", 0, "AD01", 'Q'},
        {"ua", "", 0, "AB06", 'N'},
        {"el", "", 0, "AD01", 'Q'}, // the semicolon there, and still the key of Q
        {"el", "", 0, "AB05", 'B'},
        {"ru", "", 0, "AD11", 0}, // Х, the bracket's place
        {"ru", "", 0, "TLDE", 0}, // Ё
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + " (" + c.variants + ") group " +
                     std::to_string(c.active) + " " + c.place);
        const Keymap keymap(c.layouts, c.variants);
        ASSERT_NE(keymap.keymap, nullptr) << "no keyboard descriptions";
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.keymap.get(), c.place);
        ASSERT_NE(key, XKB_KEYCODE_INVALID);
        EXPECT_EQ(KeymapLetters(keymap.keymap.get()).LetterOf(key, c.active), c.letter);
    }
}

TEST(WindowingLatinLetters, PlacesOfTheUsLetters) {
    EXPECT_EQ(LetterAtPlace("AD01"), 'Q');
    EXPECT_EQ(LetterAtPlace("AD10"), 'P');
    EXPECT_EQ(LetterAtPlace("AC09"), 'L');
    EXPECT_EQ(LetterAtPlace("AB04"), 'V');
    EXPECT_EQ(LetterAtPlace("AB07"), 'M');
    for (const char* other : {"AD11", "AC10", "AB08", "AD00", "AE01", "SPCE", "AB4", ""})
        EXPECT_EQ(LetterAtPlace(other), 0) << other;
    EXPECT_EQ(LetterAtPlace(nullptr), 0);
}

TEST(WindowingLatinLetters, WithoutAKeymapANonLatinLetterGoesByItsPlace) {
    // The offscreen platform has no keymap to ask, as a platform other than X11 might not.
    struct Case {
        int key;
        unsigned scanCode; // Linux code + 8
        int code;
    };
    const Case cases[] = {
        {0x041c, 55, 86},               // М on the key of V
        {0x0442, 57, 78},               // т on the key of N
        {0x0439, 24, 81},               // й on the key of Q
        {0x03b2, 56, 66},               // β on the key of B
        {0x0416, 47, 0x10000 + 0x0416}, // Ж: no letter's place
        {0x00c9, 55, 0x10000 + 0x00c9}, // É is a Latin letter: it is what it says
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.scanCode, 0, 0);
        EXPECT_EQ(VirtualKey(event), c.code) << "Qt key 0x" << std::hex << c.key;
    }
}
