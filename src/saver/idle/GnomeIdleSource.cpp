#include "idle/IdleSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace vantrel {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

/// GNOME's monitor counts idle time from the last input and honours the session's inhibitors.
/// An idle watch fires when the idle time reaches its interval, so one armed now asks for the
/// idle time so far plus the time wanted. Input after that starts the count again from nought,
/// and the interval would then be too long by the idle time there was at arming: a user-active
/// watch (which fires once, at the next input) swaps it for a watch of the time alone.
class GnomeIdleSource final : public IdleSource {
    Q_OBJECT

public:
    GnomeIdleSource() : m_monitor(kService, kPath, kInterface, QDBusConnection::sessionBus()) {
        QDBusConnection::sessionBus().connect(kService, kPath, kInterface,
                                              QStringLiteral("WatchFired"), this,
                                              SLOT(watchFired(uint)));
    }
    ~GnomeIdleSource() override { dropWatches(); }

    QString name() const override { return kService; }

    void arm(std::chrono::milliseconds time) override {
        dropWatches();
        m_time = quint64(time.count());
        // The active watch first: input between the two calls below then still swaps the
        // idle watch, and input before them shows in the idle time so far.
        m_activeWatch = addWatch(QStringLiteral("AddUserActiveWatch"), {});
        const QDBusReply<quint64> idleSoFar = m_monitor.call(QStringLiteral("GetIdletime"));
        m_idleWatch = addIdleWatch((idleSoFar.isValid() ? idleSoFar.value() : 0) + m_time);
    }

private Q_SLOTS:
    void watchFired(uint watch) {
        if (watch == 0) {
            return;
        }
        if (watch == m_idleWatch) {
            dropWatches();
            Q_EMIT idle();
        } else if (watch == m_activeWatch) {
            m_activeWatch = 0; // gone with its one firing
            removeWatch(m_idleWatch);
            m_idleWatch = addIdleWatch(m_time);
        }
    }

private:
    uint addWatch(const QString& method, const QVariantList& arguments) {
        const QDBusReply<uint> watch =
            m_monitor.callWithArgumentList(QDBus::Block, method, arguments);
        return watch.isValid() ? watch.value() : 0;
    }

    uint addIdleWatch(quint64 interval) {
        return addWatch(QStringLiteral("AddIdleWatch"), {QVariant::fromValue(interval)});
    }

    void removeWatch(uint& watch) {
        if (watch != 0) {
            m_monitor.call(QDBus::NoBlock, QStringLiteral("RemoveWatch"), watch);
            watch = 0;
        }
    }

    void dropWatches() {
        removeWatch(m_idleWatch);
        removeWatch(m_activeWatch);
    }

    QDBusInterface m_monitor;
    quint64 m_time = 0;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
};

} // namespace

std::unique_ptr<IdleSource> gnomeIdleSource() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kService)) {
        return nullptr;
    }
    return std::make_unique<GnomeIdleSource>();
}

} // namespace vantrel

#include "GnomeIdleSource.moc"
