// The baseline of a bare SDL 2 program: a window that waits for events, and a 200 ms tone on
// the default audio device for each key pressed. The device opens at the first key and
// closes after three quiet seconds, as a program that keeps no idle audio thread would.
// Given a fall interval in milliseconds, F5 also starts repainting one cell at that
// interval, F8 stops and restarts it, and leaving the window stops it, as the game's fall.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
std::vector<std::int16_t> Tone(int rate) {
    std::vector<std::int16_t> samples(size_t(rate) / 5 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 2 / 50) % 2 == 0 ? 8000 : -8000;
    return samples;
}

constexpr Uint32 QuietSpellMs = 3000;
} // namespace

int main(int argc, char* argv[]) {
    const int interval = argc > 1 ? std::atoi(argv[1]) : 0;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels go to the X server as they are, as the game's do, not through
    // OpenGL (on a virtual display, Mesa's software renderer and its thread pool).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("bare SDL", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 356, 453, SDL_WINDOW_SHOWN);
    if (window == nullptr)
        return 1;
    const std::vector<std::int16_t> tone = Tone(44100);
    SDL_AudioDeviceID device = 0;
    Uint32 lastKey = 0;
    bool falling = false;
    Uint32 nextStep = 0;
    int row = 0;
    for (;;) {
        // The next moment anything is due: a fall step, or the device's close.
        Sint64 wait = -1;
        if (falling)
            wait = Sint64(nextStep) - Sint64(SDL_GetTicks());
        if (device != 0) {
            const Sint64 close = Sint64(lastKey + QuietSpellMs) - Sint64(SDL_GetTicks());
            wait = wait < 0 ? close : SDL_min(wait, close);
        }
        SDL_Event event;
        const bool got = wait < 0 && !falling && device == 0
                             ? SDL_WaitEvent(&event) != 0
                             : SDL_WaitEventTimeout(&event, int(SDL_max(wait, Sint64(0)))) != 0;
        const Uint32 now = SDL_GetTicks();
        if (falling && now >= nextStep) {
            nextStep += Uint32(interval);
            row = (row + 1) % 20;
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            SDL_Rect cells{100, 60 + 20 * row - 20, 20, 40};
            SDL_FillRect(surface, &cells, SDL_MapRGB(surface->format, 255, 255, 255));
            SDL_Rect cell{100, 60 + 20 * row, 20, 20};
            SDL_FillRect(surface, &cell, SDL_MapRGB(surface->format, 0, 0, 255));
            SDL_UpdateWindowSurfaceRects(window, &cells, 1);
        }
        if (device != 0 && now - lastKey >= QuietSpellMs) {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            device = 0;
        }
        if (!got)
            continue;
        if (event.type == SDL_QUIT)
            break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            falling = false;
        if (event.type != SDL_KEYDOWN)
            continue;
        const SDL_Keycode key = event.key.keysym.sym;
        if (interval > 0 && (key == SDLK_F5 || (key == SDLK_F8 && !falling))) {
            falling = true;
            nextStep = now + Uint32(interval);
        } else if (key == SDLK_F8) {
            falling = false;
        }
        lastKey = now;
        if (device == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 512;
            device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (device != 0)
                SDL_PauseAudioDevice(device, 0);
        }
        if (device != 0) {
            SDL_ClearQueuedAudio(device);
            SDL_QueueAudio(device, tone.data(), Uint32(tone.size() * sizeof tone[0]));
        }
    }
    if (device != 0)
        SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
