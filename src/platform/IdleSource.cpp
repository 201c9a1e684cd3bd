/*
 * Picks an idle source for this session. GNOME's idle monitor on the session bus is tried first,
 * then the Wayland or X11 source that matches Qt's platform. On failure it returns nothing and
 * puts the reason in `why`.
 */
#include "platform/IdleSource.h"

#include "platform/ProgramOptions.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QGuiApplication>

namespace vantrel::platform {

#ifndef VANTREL_HAVE_WAYLAND
// Builds without a backend still link, and createIdleSource then gives that backend's reason.
std::unique_ptr<IdleSource> waylandIdleSource() {
    return nullptr;
}
#endif
#ifndef VANTREL_HAVE_X11
std::unique_ptr<IdleSource> x11IdleSource() {
    return nullptr;
}
#endif

std::unique_ptr<IdleSource> createIdleSource(QString& why) {
    // A missing bus is only reported, not fatal: gnomeIdleSource then returns nothing and the
    // platform's own source is tried.
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !bus.isConnected()) {
        sayMissing(Missing::SessionBus, bus.lastError().message());
    }
    if (auto gnome = gnomeIdleSource()) {
        return gnome;
    }
    const QString session = QGuiApplication::platformName();
    if (session == QLatin1String("wayland")) {
        if (auto wayland = waylandIdleSource()) {
            return wayland;
        }
        why = QStringLiteral("the Wayland compositor offers neither ext_idle_notifier_v1 nor "
                             "org_kde_kwin_idle, and org.gnome.Mutter.IdleMonitor is not on the "
                             "session bus");
        return nullptr;
    }
    if (session == QLatin1String("xcb")) {
        if (auto x11 = x11IdleSource()) {
            return x11;
        }
        why = QStringLiteral("the X server has no MIT-SCREEN-SAVER extension, and "
                             "org.gnome.Mutter.IdleMonitor is not on the session bus");
        return nullptr;
    }
    why = QStringLiteral("neither an X11 nor a Wayland session (Qt platform \"%1\")").arg(session);
    return nullptr;
}

} // namespace vantrel::platform
