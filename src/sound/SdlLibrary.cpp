#include "sound/SdlLibrary.h"

#include "sdl/SdlLoader.h"

#include <QLibrary>

namespace {
// The ALSA library's error handler type: file, line, function, error number, printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
} // namespace

const SdlApi* LoadSdl() {
    static const SdlApi* const api = []() -> const SdlApi* {
        static SdlApi a;
        bool all = true;
#define PELMORA_SDL_RESOLVE(name) PELMORA_RESOLVE_SDL_INTO(a, all, name)
        PELMORA_SDL_FUNCTIONS(PELMORA_SDL_RESOLVE)
#undef PELMORA_SDL_RESOLVE
        return all ? &a : nullptr;
    }();
    return api;
}

void QuietenAlsa() {
    static const bool done = [] {
        // The same library SDL's ALSA back end loads, so the handler is the one it reports to.
        QLibrary alsa(QStringLiteral("asound"), 2);
        if (!alsa.load())
            return false;
        const auto set =
            reinterpret_cast<AlsaSetErrorHandler>(alsa.resolve("snd_lib_error_set_handler"));
        return set != nullptr && set(IgnoreAlsaError) == 0;
    }();
    (void)done;
}
