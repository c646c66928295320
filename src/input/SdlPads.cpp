/*
 * Turns SDL's controller events into controls pressed and let go, told to a PadListener. After
 * Start succeeds, Pump empties SDL's event queue, and each event it handles adds or removes a pad
 * or changes one pad's state. Buttons and stick are stored apart; Report joins them and passes on
 * only what differs from its last report. Pads are found by SDL's instance id, which stays with a
 * device while it is connected.
 */
#include "input/SdlPads.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The buttons the game reads, and what each is.
constexpr std::array<std::pair<SDL_GameControllerButton, PadControl>, PadControlCount> Buttons{{
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::Right},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadControl::Down},
    {SDL_CONTROLLER_BUTTON_A, PadControl::South},
    {SDL_CONTROLLER_BUTTON_B, PadControl::East},
    {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadControl::Back},
}};

// A button outside the table gives nullopt, and Pump then leaves the pad as it was.
std::optional<PadControl> ControlOfButton(int button) {
    for (const auto& [each, control] : Buttons)
        if (each == button)
            return control;
    return std::nullopt;
}

int Index(PadControl control) {
    return static_cast<int>(control);
}

} // namespace

std::string IgnoredPadLine(const std::string& name, const std::string& guid) {
    return "pelmora: the gamepad \"" + name + "\" (" + guid +
           ") has no known button mapping and is not used; give it one in "
           "SDL_GAMECONTROLLERCONFIG to play with it\n";
}

SdlPads::~SdlPads() {
    // Controllers are closed while their subsystem still runs, and the quit below answers only an
    // init that succeeded.
    for (const Pad& pad : m_pads)
        m_sdl.GameControllerClose(pad.controller);
    if (m_started)
        m_sdl.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPads::Start() {
    if (m_started)
        return true;
    // Ctrl+C and the session's end stay the game's to handle.
    m_sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game has no SDL window; its own windows decide when a pad acts.
    m_sdl.SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL's raw-HID drivers read some pads as a stream of reports hundreds of times a second,
    // held or not; the kernel's drivers report only what changes, so an idle pad wakes nobody.
    // A player can still ask for them with SDL_JOYSTICK_HIDAPI=1.
    m_sdl.SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // The hints come before this call because SDL reads them as it starts up. After a failure
    // m_started stays false, so Pump does nothing and Start may be called again.
    m_started = m_sdl.InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return m_started;
}

void SdlPads::Pump(PadListener& listener) {
    SDL_Event event;
    while (m_started && m_sdl.PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            // Here "which" is a device index, while in a removal it is the instance id.
            Add(event.jdevice.which, listener);
            break;
        case SDL_JOYDEVICEREMOVED:
            Remove(event.jdevice.which, listener);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = Find(event.cbutton.which)) {
                if (const auto control = ControlOfButton(event.cbutton.button)) {
                    // Despite its name, dpad holds the buttons of the table too, A and Start
                    // included.
                    pad->dpad[Index(*control)] = event.cbutton.state == SDL_PRESSED;
                    Report(*pad, listener);
                }
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = Find(event.caxis.which)) {
                SetStick(*pad, event.caxis.axis, event.caxis.value);
                Report(*pad, listener);
            }
            break;
        default:
            break;
        }
    }
}

void SdlPads::Add(int index, PadListener& listener) {
    // Indexes shift as devices come and go, so the id is what gets stored. It is negative when the
    // index no longer fits a device; an id already known is a repeated announcement.
    const int id = m_sdl.JoystickGetDeviceInstanceID(index);
    if (id < 0 || Find(id))
        return;
    if (m_sdl.IsGameController(index) == SDL_FALSE) {
        const char* name = m_sdl.JoystickNameForIndex(index);
        // Room for 32 hex digits and the closing zero.
        std::array<char, 33> guid{};
        m_sdl.JoystickGetGUIDString(m_sdl.JoystickGetDeviceGUID(index), guid.data(),
                                    static_cast<int>(guid.size()));
        listener.PadIgnored(name ? name : "?", guid.data());
        return;
    }
    SDL_GameController* controller = m_sdl.GameControllerOpen(index);
    if (!controller)
        return;
    Pad pad;
    pad.id = id;
    pad.controller = controller;
    if (const char* path = m_sdl.GameControllerPath(controller))
        pad.path = path;
    // What is held as the pad comes counts as pressed then, whether or not SDL reported it
    // before the pad was opened.
    for (const auto& [button, control] : Buttons)
        pad.dpad[Index(control)] = m_sdl.GameControllerGetButton(controller, button) != 0;
    // A stick already pushed over counts too, as motion events tell only of changes.
    for (SDL_GameControllerAxis axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
        SetStick(pad, axis, m_sdl.GameControllerGetAxis(controller, axis));
    m_pads.push_back(pad);
    // The pad is announced before its controls, since PadKeys drops moves of a pad that has no
    // player yet.
    listener.PadAdded(id);
    Report(m_pads.back(), listener);
}

void SdlPads::SetStick(Pad& pad, int axis, int value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // Both sides are set from each value, so a stick thrown from left to right in one event
        // lets go of Left and presses Right. A value exactly at the dead zone counts as released.
        pad.stick[Index(PadControl::Left)] = value < -StickDeadZone;
        pad.stick[Index(PadControl::Right)] = value > StickDeadZone;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // The stick's y grows downwards.
        pad.stick[Index(PadControl::Down)] = value > StickDeadZone;
    }
}

void SdlPads::Remove(int id, PadListener& listener) {
    const auto pad =
        std::find_if(m_pads.begin(), m_pads.end(), [id](const Pad& each) { return each.id == id; });
    if (pad == m_pads.end())
        return;
    m_sdl.GameControllerClose(pad->controller);
    m_pads.erase(pad);
    // No releases are reported for what the pad still held; PadKeys lets those keys go itself.
    listener.PadRemoved(id);
}

// The pointer leads into m_pads, so it must not be kept once a pad is added or removed.
SdlPads::Pad* SdlPads::Find(int id) {
    for (Pad& pad : m_pads)
        if (pad.id == id)
            return &pad;
    return nullptr;
}

void SdlPads::Report(Pad& pad, PadListener& listener) {
    for (int i = 0; i < PadControlCount; ++i) {
        // With D-pad left and stick left both held, letting go of one keeps this true and reports
        // nothing; only letting go of the second sends the release.
        const bool held = pad.dpad[i] || pad.stick[i];
        if (held != pad.held[i]) {
            pad.held[i] = held;
            listener.PadMoved(pad.id, static_cast<PadControl>(i), held);
        }
    }
}

std::vector<std::string> SdlPads::Paths() const {
    std::vector<std::string> paths;
    for (const Pad& pad : m_pads)
        if (!pad.path.empty())
            paths.push_back(pad.path);
    return paths;
}

// A pad without a path is left out of Paths, so this tells the watcher to read at short intervals
// instead of waiting on a file.
bool SdlPads::SomeUnwatchable() const {
    return std::any_of(m_pads.begin(), m_pads.end(),
                       [](const Pad& pad) { return pad.path.empty(); });
}
