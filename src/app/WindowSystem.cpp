/*
 * Decides from a flag and environment variables, one set but empty counting as absent, and tests
 * the player's own choice before looking at the session.
 */
#include "app/WindowSystem.h"

QByteArray PreferredPlatform(bool platformOnCommandLine, const QProcessEnvironment& environment) {
    const auto set = [&environment](const char* name) {
        return !environment.value(QString::fromLatin1(name)).isEmpty();
    };
    if (platformOnCommandLine || set("QT_QPA_PLATFORM"))
        return {};
    const bool wayland =
        set("WAYLAND_DISPLAY") ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    // With WAYLAND_DISPLAY set but no DISPLAY, X11 is not offered.
    if (!wayland || !set("DISPLAY"))
        return {};
    // Should XWayland not answer, Qt goes on to the next name.
    return QByteArrayLiteral("xcb;wayland");
}
