/*
 * Exchanges window state, frame sizes, pointer position and window geometry with the X server and
 * the window manager, over the connection Qt already holds. Without a working xcb connection, or
 * in a build without XCB, the queries return nullopt and the requests do nothing. Property reads
 * share one path: a name becomes an atom, the property is fetched by a blocking round trip, and
 * its format and byte length are checked before the value is used. A window's frame is learned
 * either by asking and polling before it is mapped, or later through an event filter that calls
 * back when the property is set. Positions and sizes are in the X server's pixels, so callers on
 * scaled screens must convert them.
 */
#include "windowing/X11WindowManager.h"

#include <QWidget>

#ifdef PELMORA_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#endif

#ifdef PELMORA_HAVE_XCB
namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete. A failed
// request gives a null reply, for which unique_ptr skips the deleter.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The connection belongs to Qt and must not be closed here. One that xcb has marked as broken
// counts as none.
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE means that the
// request failed. That an atom exists therefore says nothing about whether the window manager
// supports it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The length counts 32-bit units, not bytes: 4 fetches up to 16 bytes. A property that is not set
// still yields a reply, with format 0 and no value, so callers must check more than the pointer.
ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type,
                                            std::uint32_t length) {
    return ReplyPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, length), nullptr));
}

xcb_window_t RootOf(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

// A window manager runs when the root names a check window that names itself, and it
// knows a request when the root's list of supported atoms holds it. A list left behind by
// a window manager that has gone counts for nothing.
bool WindowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    auto checkWindow = [&](xcb_window_t on) -> xcb_window_t {
        const auto reply = Property(connection, on, check, XCB_ATOM_WINDOW, 1);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t wm = checkWindow(root);
    // An id left by a window manager that has gone fails here: its window no longer exists, or the
    // id now belongs to a window that does not name itself.
    if (wm == XCB_WINDOW_NONE || checkWindow(wm) != wm)
        return false;
    const auto supported =
        Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == request)
            return true;
    return false;
}

// Sees the window manager set one window's property, among the events Qt reads from the X
// server; Qt itself gives a window no event for it.
class PropertyWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // As a child of the owner, the watch is deleted with it, and the filter base class then takes
    // it off the application. Until then the callback can come any number of times.
    PropertyWatch(QObject& owner, xcb_window_t window, xcb_atom_t property,
                  std::function<void()> set)
        : QObject(&owner), m_window(window), m_property(property), m_set(std::move(set)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        // Deleting a property is announced by the same event, and there would be no value to read
        // then.
        if (change->window == m_window && change->atom == m_property &&
            change->state == XCB_PROPERTY_NEW_VALUE)
            m_set();
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    std::function<void()> m_set;
};

} // namespace
#endif

// Replaces the window's whole state list with this one atom, so a second call with another state
// drops the first.
void SetWindowState([[maybe_unused]] QWidget& window, [[maybe_unused]] const char* state) {
#ifdef PELMORA_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    // winId() creates the native window if there is none yet, which gives the property something
    // to be set on before the window is shown.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t value = Atom(connection, state);
    if (id == 0 || property == XCB_ATOM_NONE || value == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, 1,
                        &value);
    // No reply is awaited, so without the flush the request could sit in xcb's output buffer.
    xcb_flush(connection);
#endif
}

// Blocks the calling thread while it waits, for about 200 ms at worst. Checking for support first
// spares that wait when no window manager could answer.
std::optional<QMargins> FrameExtentsBeforeMapping([[maybe_unused]] QWidget& window) {
#ifdef PELMORA_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = RootOf(connection);
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (id == 0 || root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE ||
        extents == XCB_ATOM_NONE || !WindowManagerSupports(connection, root, request))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // The event goes to the root, where the window manager listens with these masks; the window in
    // question is named inside the message. xcb_send_event copies 32 bytes, the size of this
    // struct.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The window manager answers by setting the property, at once in practice; a short wait
    // bounds the cost of one that never does.
    QElapsedTimer waited;
    waited.start();
    // Polls by round trips, as Qt's event loop does not run during the wait. The time is checked
    // after the read, so the property is read at least once.
    do {
        if (const std::optional<QMargins> frame = FrameExtents(window))
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (waited.elapsed() < 200);
#endif
    return std::nullopt;
}

std::optional<QMargins> FrameExtents([[maybe_unused]] QWidget& window) {
#ifdef PELMORA_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection)
        return std::nullopt;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (id == 0 || extents == XCB_ATOM_NONE)
        return std::nullopt;
    const auto reply = Property(connection, id, extents, XCB_ATOM_CARDINAL, 4);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: 1, 2, 30, 4 becomes QMargins(1, 30, 2, 4).
        return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3]));
    }
#endif
    return std::nullopt;
}

// Reports only settings made from now on, and passes no value: the callback reads it with
// FrameExtents. It runs inside the event filter, before Qt handles the event.
void WatchFrameExtents([[maybe_unused]] QWidget& window, [[maybe_unused]] QObject& owner,
                       [[maybe_unused]] std::function<void()> told) {
#ifdef PELMORA_HAVE_XCB
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (id != 0 && extents != XCB_ATOM_NONE)
        new PropertyWatch(owner, id, extents, std::move(told));
#endif
}

std::optional<QPoint> PointerPosition() {
#ifdef PELMORA_HAVE_XCB
    if (xcb_connection_t* connection = Connection()) {
        const ReplyPtr<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, RootOf(connection)), nullptr));
        if (reply)
            return QPoint(reply->root_x, reply->root_y);
    }
#endif
    return std::nullopt;
}

// The client area without the frame, relative to the root.
std::optional<QRect> WindowArea([[maybe_unused]] const QWidget& window) {
#ifdef PELMORA_HAVE_XCB
    xcb_connection_t* connection = Connection();
    // Unlike winId(), internalWinId() creates no native window; it gives 0 when there is none.
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!connection || id == 0)
        return std::nullopt;
    const ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    // The geometry's own position is relative to the parent, which may be the window manager's
    // frame, so the client's corner is translated to the root instead. A client at 4, 28 in a
    // borderless frame at 100, 50 gives 104, 78.
    const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, RootOf(connection), 0, 0), nullptr));
    if (size && place)
        return QRect(place->dst_x, place->dst_y, size->width, size->height);
#endif
    return std::nullopt;
}

void KeepOffTaskbar(QWidget& window) {
    // Only X11 lets a normal window ask for this; the request is made on the unmapped
    // window, where the window manager reads it when the window is mapped.
    SetWindowState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}
