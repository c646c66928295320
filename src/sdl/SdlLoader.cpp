#include "sdl/SdlLoader.h"

#include <QLibrary>

void* ResolveSdlFunction(const char* name) {
    static QLibrary* const library = [] {
        // The library stays loaded for the rest of the run, as it would have if linked.
        static QLibrary sdl;
        sdl.setFileNameAndVersion(QStringLiteral("SDL2-2.0"), 0);
        if (sdl.load())
            return &sdl;
        sdl.setFileName(QStringLiteral("SDL2"));
        return sdl.load() ? &sdl : nullptr;
    }();
    return library != nullptr ? reinterpret_cast<void*>(library->resolve(name)) : nullptr;
}
