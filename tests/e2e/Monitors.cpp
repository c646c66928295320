// Splits the X screen into monitors, as `xrandr --setmonitor` does, and keeps them after it
// exits: the X server drops the monitors a client made when that client goes, so a client
// that only sets them, as xrandr does, leaves none behind. The monitors are named monitor1,
// monitor2, ... in the order given; they cover the screen's one output, which then counts
// for nothing.
// Usage: e2e_monitors WIDTHxHEIGHT+X+Y [WIDTHxHEIGHT+X+Y...]
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_monitors WIDTHxHEIGHT+X+Y...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_monitors: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSetCloseDownMode(display, RetainPermanent);
    for (int i = 1; i < argc; ++i) {
        int width = 0, height = 0, x = 0, y = 0;
        if (std::sscanf(argv[i], "%dx%d+%d+%d", &width, &height, &x, &y) != 4) {
            std::fprintf(stderr, "e2e_monitors: %s is no WIDTHxHEIGHT+X+Y\n", argv[i]);
            return 2;
        }
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
        const std::string name = "monitor" + std::to_string(i);
        monitor->name = XInternAtom(display, name.c_str(), False);
        monitor->primary = i == 1;
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        // About 96 dots per inch, as Xvfb's own screen.
        monitor->mwidth = width * 254 / 960;
        monitor->mheight = height * 254 / 960;
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XSync(display, False);
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    XRRFreeMonitors(monitors);
    XCloseDisplay(display);
    return count >= argc - 1 ? 0 : 1;
}
