#include "idle/IdleSource.h"
#include "platform/ProgramOptions.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QGuiApplication>
#include <QStringList>

namespace vantrel {

// Each source is made in a file of its own; adding one is that file and its row below. Each
// gives nothing where the session does not offer it.

/// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) on the session bus, on Wayland and X11.
std::unique_ptr<IdleSource> gnomeIdleSource();
/// The Wayland compositor's idle notifications (ext_idle_notifier_v1, else org_kde_kwin_idle).
std::unique_ptr<IdleSource> waylandIdleSource();
/// The X server's idle time (MIT-SCREEN-SAVER).
std::unique_ptr<IdleSource> x11IdleSource();

namespace {

struct IdleSourceRow {
    /// The Qt platform whose sessions it serves; every session where null.
    const char* session;
    /// The source, or nothing when the session does not offer it.
    std::unique_ptr<IdleSource> (*make)();
    /// What the session lacks when it offers none, for the watcher's message.
    const char* lacking;
};

/// In the order they are tried. GNOME's monitor comes first, in either session: it honours the
/// session's own inhibitors, which a compositor's or the X server's idle time does not.
constexpr IdleSourceRow kIdleSources[] = {
    {nullptr, gnomeIdleSource, "org.gnome.Mutter.IdleMonitor is not on the session bus"},
#ifdef VANTREL_HAVE_WAYLAND
    {"wayland", waylandIdleSource,
     "the Wayland compositor offers neither ext_idle_notifier_v1 nor org_kde_kwin_idle"},
#endif
#ifdef VANTREL_HAVE_X11
    {"xcb", x11IdleSource, "the X server has no MIT-SCREEN-SAVER extension"},
#endif
};

} // namespace

std::unique_ptr<IdleSource> createIdleSource(QString& why) {
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !bus.isConnected()) {
        platform::sayMissing(platform::Missing::SessionBus, bus.lastError().message());
    }
    const QString session = QGuiApplication::platformName();
    QStringList lacking; // the session's own first
    bool sessionKnown = false;
    for (const IdleSourceRow& row : kIdleSources) {
        if (row.session && session != QLatin1String(row.session)) {
            continue;
        }
        if (auto source = row.make()) {
            return source;
        }
        lacking.prepend(QLatin1String(row.lacking));
        sessionKnown = sessionKnown || row.session;
    }
    why = sessionKnown
              ? lacking.join(QStringLiteral(", and "))
              : QStringLiteral("no source of idle time serves the Qt platform \"%1\"").arg(session);
    return nullptr;
}

} // namespace vantrel
