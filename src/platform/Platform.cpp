/*
 * Picks the platform implementation from the name of Qt's platform and reads the session's
 * environment for a few questions about it. createPlatform tries Wayland first, then an X11
 * connection where the build has X11, and falls back to NullPlatform when neither applies or the X
 * server does not answer. The other functions keep no state and read the environment again at each
 * call.
 */
#include "platform/Platform.h"

#include "platform/WaylandPlatform.h"

#include <QGuiApplication>
#include <chrono>

#ifdef VANTREL_HAVE_X11
#include "platform/X11Platform.h"
#endif

namespace vantrel::platform {

std::optional<quintptr> Platform::lockerWindow() const {
    const QString text = qEnvironmentVariable("XSCREENSAVER_WINDOW").trimmed();
    bool ok = false;
    // Base 0 takes a "0x" prefix as hex and plain digits as decimal.
    const qulonglong id = text.toULongLong(&ok, 0); // "0x2a00003" or "44040195"
    // Zero and anything above 32 bits are refused, since an X window id is 32 bits.
    if (!ok || id == 0 || id > 0xffffffffu) {
        return std::nullopt;
    }
    return static_cast<quintptr>(id);
}

std::unique_ptr<Platform> createPlatform() {
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("wayland")) {
        return std::make_unique<WaylandPlatform>();
    }
#ifdef VANTREL_HAVE_X11
    if (name == QLatin1String("xcb")) {
        // connect gives null when DISPLAY is empty or the connection fails, and the code then goes
        // on to NullPlatform.
        if (auto x11 = X11Platform::connect()) {
            return x11;
        }
    }
#endif
    return std::make_unique<NullPlatform>();
}

bool saverBypassesWindowManager(const QString& qtPlatform, const QString& waylandDisplay,
                                const QString& currentDesktop) {
    if (qtPlatform != QLatin1String("xcb") || waylandDisplay.isEmpty()) {
        return false;
    }
    // XDG_CURRENT_DESKTOP is a colon-separated list: "ubuntu:GNOME" becomes ["ubuntu", "gnome"],
    // which contains "gnome", so the answer is false.
    const QStringList desktops = currentDesktop.toLower().split(u':', Qt::SkipEmptyParts);
    return !desktops.contains(QLatin1String("gnome")) && !desktops.contains(QLatin1String("kde"));
}

bool saverBypassesWindowManager() {
    return saverBypassesWindowManager(QGuiApplication::platformName(),
                                      qEnvironmentVariable("WAYLAND_DISPLAY"),
                                      qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QString sessionName() {
    return QGuiApplication::platformName() == QLatin1String("wayland") ? QStringLiteral("Wayland")
                                                                       : QStringLiteral("X11");
}

qint64 monotonicMs() {
    using namespace std::chrono;
    // steady_clock never jumps with the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace vantrel::platform
