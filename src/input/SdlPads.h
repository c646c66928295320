#pragma once

#include "input/PadSdl.h"

#include <array>
#include <string>
#include <vector>

// What a pad can do in the game: the D-pad's or the left stick's three directions, and four
// buttons, A (south), B (east), Start and Back.
enum class PadControl { Left, Right, Down, South, East, Start, Back };
constexpr int PadControlCount = 7;

// What the pads do, as SDL reports it, one pad by its connection's id.
class PadListener {
public:
    virtual ~PadListener() = default;
    virtual void PadAdded(int pad) = 0;
    // Nothing of the pad is reported as released first: the listener lets go of it all.
    virtual void PadRemoved(int pad) = 0;
    virtual void PadMoved(int pad, PadControl control, bool held) = 0;
    // A joystick SDL has no mapping for, which plays no part.
    virtual void PadIgnored(const std::string& name, const std::string& guid) = 0;
};

// The line on standard error for a joystick without a mapping: its name, and how to map it.
std::string IgnoredPadLine(const std::string& name, const std::string& guid);

// The game controllers through SDL's game-controller API, whose mapping database names the
// buttons of the common pads (and SDL_GAMECONTROLLERCONFIG adds more). Every call on one
// thread; nothing here waits.
class SdlPads {
public:
    // How far the stick goes before it counts as a direction, of SDL's 32767.
    static constexpr int StickDeadZone = 16000;

    explicit SdlPads(const PadSdl& sdl) : m_sdl(sdl) {}
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // Starts SDL's game controllers; false when this SDL cannot have them.
    bool Start();
    // Takes what SDL has seen since the last call, pads come and gone included.
    void Pump(PadListener& listener);
    // The device files of the open pads, where the system names one, to watch for input.
    std::vector<std::string> Paths() const;
    // Whether some open pad has no device file to watch (a virtual one, say).
    bool SomeUnwatchable() const;

private:
    struct Pad {
        int id = 0;
        SDL_GameController* controller = nullptr;
        std::string path;
        std::array<bool, PadControlCount> dpad{};  // the D-pad and the buttons, by control
        std::array<bool, PadControlCount> stick{}; // the stick's directions, by control
        std::array<bool, PadControlCount> held{};  // as reported
    };

    void Add(int index, PadListener& listener);
    void Remove(int id, PadListener& listener);
    Pad* Find(int id);
    static void SetStick(Pad& pad, int axis, int value);
    static void Report(Pad& pad, PadListener& listener);

    const PadSdl& m_sdl;
    bool m_started = false;
    std::vector<Pad> m_pads;
};
