/*
 * Works out the delay and interval at which a held key repeats, asking the X server first where
 * build and platform allow it, and otherwise taking only the interval from Qt's style hints.
 */
#include "windowing/KeyRepeat.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <chrono>

#ifdef PELMORA_HAVE_XCB
#include <xcb/xcb.h>
// The XKB header names a member "explicit", a word C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#endif

namespace {

#ifdef PELMORA_HAVE_XCB
// The X server's repeat of the core keyboard, or false where it does not say.
bool X11KeyRepeat(KeyRepeat& times) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // This reply belongs to xcb's own cache and must not be freed, unlike the two below.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return false;
    // XKB wants the version exchange before other requests; its reply is freed unread, and free
    // accepts null.
    std::free(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    xcb_xkb_get_controls_reply_t* controls = xcb_xkb_get_controls_reply(
        connection, xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!controls)
        return false;
    // Both values must be positive, so times is filled whole or left untouched for the fallback.
    const bool known = controls->repeatDelay > 0 && controls->repeatInterval > 0;
    if (known) {
        times.Delay = std::chrono::milliseconds(controls->repeatDelay);
        times.Interval = std::chrono::milliseconds(controls->repeatInterval);
    }
    std::free(controls);
    return known;
}
#endif

} // namespace

KeyRepeat DesktopKeyRepeat() {
    KeyRepeat times;
#ifdef PELMORA_HAVE_XCB
    if (X11KeyRepeat(times))
        return times;
#endif
    // The rate is in repeats per second: 30 gives 33 ms, and above 1000 the division yields 0,
    // which is raised to 1.
    if (const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate(); rate > 0)
        times.Interval = std::chrono::milliseconds(std::max(1, 1000 / rate));
    return times;
}
