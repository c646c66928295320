// Presses keys of the X server's keyboard by the names of their places, as a player's fingers
// do, whatever layout is active; xdotool picks keys by the symbol they carry and switches the
// layout group for each key, so it cannot play a layout such as Russian beside US.
// Usage: e2e_xkeys [group N] [tap KEY...] [down KEY] [up KEY] [sleep SECONDS] ...
//   KEY is an XKB key name: AB04 (the V of a US keyboard), AD01 (Q), LEFT, RTRN, SPCE, FK05.
//   group N locks the layout group N (0 is the first layout), as a layout switch key does.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Fail(const char* what, const char* detail = "") {
    std::fprintf(stderr, "e2e_xkeys: %s%s\n", what, detail);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("cannot open the display");
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard || XkbGetNames(display, XkbKeyNamesMask, keyboard) != Success)
        return Fail("no XKB key names");
    const auto keycode = [&](const char* name) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code)
            if (std::strncmp(keyboard->names->keys[code].name, name, XkbKeyNameLength) == 0)
                return code;
        return 0;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        if (i + 1 >= argc)
            return Fail("no argument after ", command.c_str());
        const char* argument = argv[++i];
        if (command == "group") {
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::atoi(argument)));
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argument)));
        } else if (command == "tap" || command == "down" || command == "up") {
            const int code = keycode(argument);
            if (code == 0)
                return Fail("no key named ", argument);
            if (command != "up")
                XTestFakeKeyEvent(display, static_cast<unsigned>(code), True, CurrentTime);
            if (command != "down")
                XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
        } else {
            return Fail("unknown command ", command.c_str());
        }
        XSync(display, False);
    }
    XkbFreeKeyboard(keyboard, 0, True);
    XCloseDisplay(display);
    return 0;
}
