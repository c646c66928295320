// A window manager that tells a window's frame only a moment after it has mapped the window,
// and then never configures the window again: it sets _NET_FRAME_EXTENTS half a second after
// mapping and does nothing else with it, as KWin does (which also leaves
// _NET_REQUEST_FRAME_EXTENTS unanswered). A program that looks for its frame when its window
// is mapped finds none, and is never told of it by a configure event.
// It draws no frame; the test measures the outer box by the extents it told. Requests to
// move or resize a window are granted as asked, the position being the client's.
// Usage: e2e_late_frame_wm LEFT RIGHT TOP BOTTOM   (runs until killed)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace {

bool otherManager = false;

int NoteOtherManager(Display* /*display*/, XErrorEvent* /*error*/) {
    otherManager = true;
    return 0;
}

// The root names a check window that names itself, and lists what the manager knows.
void Announce(Display* display, Window root) {
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window on : {root, check})
        XChangeProperty(display, on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    const char name[] = "late-frame";
    XChangeProperty(display, check, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    const Atom supported[] = {checkAtom, XInternAtom(display, "_NET_FRAME_EXTENTS", False)};
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: e2e_late_frame_wm LEFT RIGHT TOP BOTTOM\n");
        return 2;
    }
    long extents[4];
    for (int i = 0; i < 4; ++i)
        extents[i] = std::atol(argv[i + 1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_late_frame_wm: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSetErrorHandler(NoteOtherManager);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (otherManager) {
        std::fprintf(stderr, "e2e_late_frame_wm: another window manager runs\n");
        return 2;
    }
    Announce(display, root);
    const Atom frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XSync(display, False);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                             &changes);
        } else if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            XChangeProperty(display, event.xmaprequest.window, frameExtents, XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
        }
        XFlush(display);
    }
}
