#include "platform/IdleSource.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace vantrel::platform {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

/// GNOME's monitor counts idle time from the last input and honours the session's inhibitors.
/// A watch fires when the idle time reaches its interval, so one armed now asks for the idle
/// time so far plus the time wanted.
class GnomeIdleSource final : public IdleSource {
    Q_OBJECT

public:
    GnomeIdleSource() : m_monitor(kService, kPath, kInterface, QDBusConnection::sessionBus()) {
        QDBusConnection::sessionBus().connect(kService, kPath, kInterface,
                                              QStringLiteral("WatchFired"), this,
                                              SLOT(watchFired(uint)));
    }
    ~GnomeIdleSource() override { dropWatch(); }

    QString name() const override { return kService; }

    void arm(std::chrono::milliseconds time) override {
        dropWatch();
        const QDBusReply<quint64> idleSoFar = m_monitor.call(QStringLiteral("GetIdletime"));
        const quint64 interval =
            (idleSoFar.isValid() ? idleSoFar.value() : 0) + quint64(time.count());
        const QDBusReply<uint> watch =
            m_monitor.call(QStringLiteral("AddIdleWatch"), QVariant::fromValue(interval));
        m_watch = watch.isValid() ? watch.value() : 0;
    }

private Q_SLOTS:
    void watchFired(uint watch) {
        if (watch != 0 && watch == m_watch) {
            dropWatch();
            Q_EMIT idle();
        }
    }

private:
    void dropWatch() {
        if (m_watch != 0) {
            m_monitor.call(QDBus::NoBlock, QStringLiteral("RemoveWatch"), m_watch);
            m_watch = 0;
        }
    }

    QDBusInterface m_monitor;
    uint m_watch = 0;
};

} // namespace

std::unique_ptr<IdleSource> gnomeIdleSource() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kService)) {
        return nullptr;
    }
    return std::make_unique<GnomeIdleSource>();
}

} // namespace vantrel::platform

#include "GnomeIdleSource.moc"
