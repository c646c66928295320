#pragma once

#include <cstdint>
#include <vector>

class QKeyEvent;
struct xkb_keymap;

// The game compares letter keys by their Latin letter, as the window system's key codes do
// on Windows: a key means the letter it carries in the active layout when that layout has
// Latin letters (us, de, fr: the letters on the labels), and otherwise the letter it carries
// in the first layout that has them (us beside ru: the key that carries V there). When no
// layout has Latin letters (ru alone, el alone), a key means the letter at its place on a US
// keyboard.

// The upper-case letter ('A' to 'Z') a key event stands for when the active layout has no
// Latin letters, or 0: for a key of a layout with Latin letters, whose event already says
// which letter it is, and for a key that carries no letter.
//
// On X11 the keymap comes from the X server through xkbcommon (the library Qt itself reads
// keys with): Qt tells the key's code and the active layout of each event, but not what the
// key carries in the other layouts. The keymap is read once and read again only when the
// X server announces a new one. Elsewhere a key of a non-Latin letter goes by its place.
int LatinLetterOfKey(const QKeyEvent& event);

// The rule above on one keymap: the letter of the key with this XKB keycode while the
// layout (group) activeLayout is active, or 0.
class KeymapLetters {
public:
    explicit KeymapLetters(xkb_keymap* keymap);
    int LetterOf(std::uint32_t keycode, std::uint32_t activeLayout) const;

private:
    int LetterInLayout(std::uint32_t keycode, std::uint32_t layout) const;
    int LetterByPlace(std::uint32_t keycode) const;

    xkb_keymap* m_keymap;
    std::vector<bool> m_hasLatin; // per layout
};

// The letter at a key's place on a US keyboard, by the XKB name of the place ("AB04": V), or 0.
int LetterAtPlace(const char* keyName);
