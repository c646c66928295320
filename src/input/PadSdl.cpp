#include "input/PadSdl.h"

#include <QLibrary>

const PadSdl* LoadPadSdl() {
    static const PadSdl* const api = []() -> const PadSdl* {
        QLibrary library;
        library.setFileNameAndVersion(QStringLiteral("SDL2-2.0"), 0);
        if (!library.load()) {
            library.setFileName(QStringLiteral("SDL2"));
            if (!library.load())
                return nullptr;
        }
        static PadSdl a;
        bool all = true;
#define PELMORA_PAD_SDL_RESOLVE(name)                                                              \
    a.name = reinterpret_cast<decltype(a.name)>(library.resolve("SDL_" #name));                    \
    all = all && a.name != nullptr;
        PELMORA_PAD_SDL_FUNCTIONS(PELMORA_PAD_SDL_RESOLVE)
#undef PELMORA_PAD_SDL_RESOLVE
        // The library stays loaded for the rest of the run, as it would have if linked.
        return all ? &a : nullptr;
    }();
    return api;
}
