/*
 * Serves org.freedesktop.ScreenSaver's Inhibit and UnInhibit on one bus connection and keeps a
 * list of the inhibitors granted, each tagged with the sender's bus name. serve() exports the
 * object at two paths and then takes the name; calls can only arrive after that. Inhibit appends
 * an entry and watches its caller. UnInhibit and the watcher's unregistration signal both remove
 * entries through drop, which emits released only when the list goes from non-empty to empty.
 * plasmaHoldsScreen stands apart: it asks Plasma's policy agent whether a screen-settings
 * inhibition is held.
 */
#include "idle/SessionInhibitors.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace vantrel {

namespace {

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPolicyAgent = QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent");
/// PolicyAgent's inhibition of the screen's settings (dimming, blanking, the screen saver).
constexpr uint kChangeScreenSettings = 4;

} // namespace

// The watcher reports only unregistrations, and only for the names Inhibit adds to it; it uses the
// same connection the service is served on.
ScreenSaverInhibitors::ScreenSaverInhibitors(QDBusConnection bus)
    : m_bus(std::move(bus)), m_callers(new QDBusServiceWatcher(this)) {
    m_callers->setConnection(m_bus);
    m_callers->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_callers, &QDBusServiceWatcher::serviceUnregistered, this,
            &ScreenSaverInhibitors::callerLeft);
}

ScreenSaverInhibitors::~ScreenSaverInhibitors() {
    if (m_serving) {
        m_bus.unregisterService(kScreenSaver);
    }
}

bool ScreenSaverInhibitors::serve() {
    if (m_serving) {
        return true;
    }
    // A program that already owns the name keeps it, and this object then serves nothing.
    if (!m_bus.isConnected() || m_bus.interface()->isServiceRegistered(kScreenSaver)) {
        return false;
    }
    // Programs call it at either path.
    for (const QString& path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
        if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots)) {
            return false;
        }
    }
    // The name is taken last, once both paths are exported, so a caller that sees the name can
    // reach the object.
    m_serving = m_bus.registerService(kScreenSaver);
    return m_serving;
}

QString ScreenSaverInhibitors::holder() const {
    // The front entry is the oldest still held, because Inhibit appends in call order.
    return m_inhibitors.empty() ? QString() : m_inhibitors.front().application;
}

uint ScreenSaverInhibitors::Inhibit(const QString& application, const QString& reason) {
    Q_UNUSED(reason);
    // A direct C++ call has no message and gets an empty caller, which is never watched; such an
    // entry goes only through a direct UnInhibit with the same cookie.
    const QString caller = calledFromDBus() ? message().service() : QString();
    // Cookies start at 1 and count up by one per call, so each inhibitor gets its own until the
    // counter wraps.
    const uint cookie = m_nextCookie++;
    m_inhibitors.push_back({cookie, caller, application});
    if (!caller.isEmpty()) {
        m_callers->addWatchedService(caller);
        // A caller that left the bus before its call was read is told of by no signal any
        // more: asked after the watch was set up, the bus says whether it is still there.
        if (!m_bus.interface()->isServiceRegistered(caller).value()) {
            callerLeft(caller);
        }
    }
    return cookie;
}

void ScreenSaverInhibitors::UnInhibit(uint cookie) {
    const QString caller = calledFromDBus() ? message().service() : QString();
    // Both cookie and caller must match, so one program cannot release another's inhibitor; an
    // unknown cookie removes nothing and emits nothing.
    drop([&](const Inhibitor& i) { return i.cookie == cookie && i.caller == caller; });
}

void ScreenSaverInhibitors::callerLeft(const QString& caller) {
    // Removes every entry that caller made, however many there are.
    m_callers->removeWatchedService(caller);
    drop([&](const Inhibitor& i) { return i.caller == caller; });
}

void ScreenSaverInhibitors::drop(const std::function<bool(const Inhibitor&)>& which) {
    // With two inhibitors held, the first removal emits nothing and the second emits released
    // once; a removal from an empty list emits nothing.
    const bool held = !m_inhibitors.empty();
    std::erase_if(m_inhibitors, which);
    if (held && m_inhibitors.empty()) {
        Q_EMIT released();
    }
}

bool plasmaHoldsScreen(const QDBusConnection& bus) {
    // The service is looked up first so that no call is made where no policy agent runs.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kPolicyAgent)) {
        return false;
    }
    QDBusInterface agent(kPolicyAgent, QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent"),
                         kPolicyAgent, bus);
    const QDBusReply<bool> held =
        agent.call(QStringLiteral("HasInhibition"), kChangeScreenSettings);
    // A failed call or a reply that is not a bool counts as not held.
    return held.isValid() && held.value();
}

} // namespace vantrel
