/*
 * Lets a test press buttons, move axes and unplug a joystick that SDL itself simulates, and step a
 * clock through due key repeats. The constructor attaches the device and opens it; if either
 * fails, the handle stays null and later calls on the pad do nothing.
 */
#include "support/VirtualPad.h"

#include <algorithm>

VirtualPad::VirtualPad(const char* name, Kind kind) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.name = name;
    if (kind == Kind::GameController) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    } else {
        desc.type = SDL_JOYSTICK_TYPE_WHEEL;
        desc.naxes = 1;
        desc.nbuttons = 2;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x5678;
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0)
        m_joystick = SDL_JoystickOpen(index);
}

VirtualPad::~VirtualPad() {
    Unplug();
}

void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
    if (m_joystick)
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::Axis(SDL_GameControllerAxis axis, int value) {
    if (m_joystick)
        SDL_JoystickSetVirtualAxis(m_joystick, axis, static_cast<Sint16>(value));
}

void VirtualPad::Unplug() {
    if (!m_joystick)
        return;
    // Read before the close, which ends the use of the handle. Detaching needs a device index, and
    // indexes shift as joysticks come and go, so the device is found again by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            SDL_JoystickDetachVirtual(index);
}

void AdvanceRepeats(PadKeys& keys, std::chrono::milliseconds& now,
                    std::chrono::milliseconds length) {
    const std::chrono::milliseconds end = now + length;
    while (const auto next = keys.NextRepeat()) {
        if (*next > end)
            break;
        // A repeat already overdue leaves the clock where it is instead of turning it back.
        now = std::max(now, *next);
        keys.Repeat();
    }
    now = end;
}
