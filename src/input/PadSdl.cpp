/*
 * The first call fills one static table of SDL functions; later calls return the same pointer,
 * null if a lookup failed.
 */
#include "input/PadSdl.h"

#include "sdl/SdlLoader.h"

const PadSdl* LoadPadSdl() {
    static const PadSdl* const api = []() -> const PadSdl* {
        static PadSdl a;
        bool all = true;
#define PELMORA_PAD_SDL_RESOLVE(name) PELMORA_RESOLVE_SDL_INTO(a, all, name)
        PELMORA_PAD_SDL_FUNCTIONS(PELMORA_PAD_SDL_RESOLVE)
#undef PELMORA_PAD_SDL_RESOLVE
        return all ? &a : nullptr;
    }();
    return api;
}
