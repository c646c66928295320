#include "windowing/LatinLetters.h"

#include <QKeyEvent>

#include <cstring>
#include <string_view>

#ifdef PELMORA_HAVE_XKB
#include <xkbcommon/xkbcommon.h>
#endif
#ifdef PELMORA_HAVE_XKB_X11
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <optional>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#endif

namespace {

// The letter keys of a US keyboard, row by row: XKB names the places of the rows AD, AC and
// AB from the left (AD01 is Q), and Linux numbers the same keys from 16, 30 and 44.
struct LetterRow {
    char row[3];
    int firstEvdevCode;
    std::string_view letters;
};
constexpr LetterRow LetterRows[] = {
    {"AD", 16, "QWERTYUIOP"},
    {"AC", 30, "ASDFGHJKL"},
    {"AB", 44, "ZXCVBNM"},
};

// X11 and Wayland give a key's code as its Linux code plus 8.
constexpr int XkbCodeOffset = 8;

int LetterAtEvdevCode(int code) {
    for (const LetterRow& row : LetterRows) {
        const int index = code - row.firstEvdevCode;
        if (index >= 0 && index < static_cast<int>(row.letters.size()))
            return row.letters[index];
    }
    return 0;
}

// Without a keymap: a non-Latin letter goes by its key's place.
int LetterByPlaceOfEvent(const QKeyEvent& event) {
    const int key = event.key();
    if (key <= 0 || key > 0x10ffff)
        return 0;
    const char32_t character = static_cast<char32_t>(key);
    if (!QChar::isLetter(character) || QChar::script(character) == QChar::Script_Latin)
        return 0;
    return LetterAtEvdevCode(static_cast<int>(event.nativeScanCode()) - XkbCodeOffset);
}

} // namespace

int LetterAtPlace(const char* keyName) {
    if (!keyName || std::strlen(keyName) != 4)
        return 0;
    const std::string_view name(keyName);
    for (const LetterRow& row : LetterRows) {
        if (name.substr(0, 2) != row.row || name[2] < '0' || name[2] > '9' || name[3] < '0' ||
            name[3] > '9')
            continue;
        const int index = (name[2] - '0') * 10 + (name[3] - '0') - 1;
        if (index >= 0 && index < static_cast<int>(row.letters.size()))
            return row.letters[index];
    }
    return 0;
}

#ifdef PELMORA_HAVE_XKB

namespace {

int LatinLetterOfSymbol(xkb_keysym_t symbol) {
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z)
        return 'A' + static_cast<int>(symbol - XKB_KEY_a);
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z)
        return 'A' + static_cast<int>(symbol - XKB_KEY_A);
    return 0;
}

} // namespace

KeymapLetters::KeymapLetters(xkb_keymap* keymap) : m_keymap(keymap) {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
    m_hasLatin.assign(layouts, false);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key)
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout)
            if (!m_hasLatin[layout] && LetterInLayout(key, layout) != 0)
                m_hasLatin[layout] = true;
}

int KeymapLetters::LetterInLayout(std::uint32_t keycode, std::uint32_t layout) const {
    // The key's first level, what it gives without Shift: the game ignores Shift.
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, layout, 0, &symbols) != 1)
        return 0;
    return LatinLetterOfSymbol(symbols[0]);
}

int KeymapLetters::LetterByPlace(std::uint32_t keycode) const {
    return LetterAtPlace(xkb_keymap_key_get_name(m_keymap, keycode));
}

int KeymapLetters::LetterOf(std::uint32_t keycode, std::uint32_t activeLayout) const {
    if (m_hasLatin.empty())
        return 0;
    // The X server wraps a group number beyond the last layout around to the first.
    if (m_hasLatin[activeLayout % m_hasLatin.size()])
        return 0;
    for (std::uint32_t layout = 0; layout < m_hasLatin.size(); ++layout)
        if (m_hasLatin[layout])
            return LetterInLayout(keycode, layout);
    return LetterByPlace(keycode);
}

#endif

#ifdef PELMORA_HAVE_XKB_X11

namespace {

// The kinds of XKB event (the byte after the event code) that bring a new keymap.
constexpr std::uint8_t XkbNewKeyboardNotify = 0;
constexpr std::uint8_t XkbMapNotify = 1;

// The X server's keymap, read through Qt's own connection when a key first needs it, and
// dropped when the server announces another (setxkbmap, a new keyboard): Qt has asked for
// those announcements, and every event of its connection passes this filter first.
class X11Keymap : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11Keymap(xcb_connection_t* connection)
        : QObject(qApp), m_connection(connection),
          m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
        if (m_context && xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                     XKB_X11_MIN_MINOR_XKB_VERSION,
                                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                                     nullptr, &m_eventBase, nullptr))
            m_device = xkb_x11_get_core_keyboard_device_id(connection);
        qApp->installNativeEventFilter(this);
    }
    ~X11Keymap() override {
        Drop();
        xkb_context_unref(m_context);
    }
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    const KeymapLetters* Letters() {
        if (!m_letters && m_device >= 0) {
            m_keymap = xkb_x11_keymap_new_from_device(m_context, m_connection, m_device,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
            if (m_keymap)
                m_letters.emplace(m_keymap);
        }
        return m_letters ? &*m_letters : nullptr;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (m_keymap && eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == m_eventBase &&
                (event->pad0 == XkbNewKeyboardNotify || event->pad0 == XkbMapNotify))
                Drop();
        }
        return false;
    }

private:
    void Drop() {
        m_letters.reset();
        xkb_keymap_unref(m_keymap);
        m_keymap = nullptr;
    }

    xcb_connection_t* m_connection;
    xkb_context* m_context;
    std::uint8_t m_eventBase = 0;
    std::int32_t m_device = -1;
    xkb_keymap* m_keymap = nullptr;
    std::optional<KeymapLetters> m_letters;
};

X11Keymap* KeymapOfDisplay() {
    // Only the xcb platform reads keys from the X server; the offscreen one may hold an X
    // connection of its own too, for drawing.
    static QPointer<X11Keymap> keymap;
    if (!keymap && qApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
            x11 && x11->connection())
            keymap = new X11Keymap(x11->connection());
    }
    return keymap;
}

} // namespace

int LatinLetterOfKey(const QKeyEvent& event) {
    if (X11Keymap* keymap = KeymapOfDisplay()) {
        // The event's modifier state holds the active layout (the XKB group) in bits 13 and 14.
        const KeymapLetters* letters = keymap->Letters();
        if (letters)
            return letters->LetterOf(event.nativeScanCode(), (event.nativeModifiers() >> 13) & 3);
    }
    return LetterByPlaceOfEvent(event);
}

#else

int LatinLetterOfKey(const QKeyEvent& event) {
    return LetterByPlaceOfEvent(event);
}

#endif
