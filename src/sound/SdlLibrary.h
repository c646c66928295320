#pragma once

#include <SDL.h>

// The SDL functions the sound player uses, looked up in the library loaded at run time.
#define PELMORA_SDL_FUNCTIONS(X)                                                                   \
    X(SetHint)                                                                                     \
    X(InitSubSystem)                                                                               \
    X(QuitSubSystem)                                                                               \
    X(OpenAudioDevice)                                                                             \
    X(CloseAudioDevice)                                                                            \
    X(PauseAudioDevice)                                                                            \
    X(GetAudioDeviceStatus)                                                                        \
    X(RWFromFile)                                                                                  \
    X(LoadWAV_RW)                                                                                  \
    X(FreeWAV)                                                                                     \
    X(NewAudioStream)                                                                              \
    X(AudioStreamPut)                                                                              \
    X(AudioStreamFlush)                                                                            \
    X(AudioStreamAvailable)                                                                        \
    X(AudioStreamGet)                                                                              \
    X(FreeAudioStream)                                                                             \
    X(TLSCleanup)

struct SdlApi {
#define PELMORA_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    PELMORA_SDL_FUNCTIONS(PELMORA_SDL_POINTER)
#undef PELMORA_SDL_POINTER
};

// SDL2, loaded on first use, or nullptr when it cannot be had: then nothing sounds. Linked
// in, it and the thirty-odd libraries it brings would cost every start of the game several
// milliseconds before its window shows. Safe to call from any thread.
const SdlApi* LoadSdl();

// Keeps the ALSA library quiet: without a sound card it prints several lines on the
// terminal for every device SDL tries to open.
void QuietenAlsa();
