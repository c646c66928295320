#pragma once

#include <SDL.h>

// The SDL functions the gamepads use, looked up in the library loaded at run time.
#define PELMORA_PAD_SDL_FUNCTIONS(X)                                                               \
    X(SetHint)                                                                                     \
    X(InitSubSystem)                                                                               \
    X(QuitSubSystem)                                                                               \
    X(PollEvent)                                                                                   \
    X(IsGameController)                                                                            \
    X(GameControllerOpen)                                                                          \
    X(GameControllerClose)                                                                         \
    X(GameControllerPath)                                                                          \
    X(GameControllerGetButton)                                                                     \
    X(GameControllerGetAxis)                                                                       \
    X(JoystickNameForIndex)                                                                        \
    X(JoystickGetDeviceGUID)                                                                       \
    X(JoystickGetDeviceInstanceID)                                                                 \
    X(JoystickGetGUIDString)                                                                       \
    X(TLSCleanup)

struct PadSdl {
#define PELMORA_PAD_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    PELMORA_PAD_SDL_FUNCTIONS(PELMORA_PAD_SDL_POINTER)
#undef PELMORA_PAD_SDL_POINTER
};

// SDL2, loaded on first use as the sound player loads it (linked in, it would cost every
// start of the game several milliseconds), or nullptr when it cannot be had: then no pad
// plays. Safe to call from any thread.
const PadSdl* LoadPadSdl();
