/*
 * Builds an idle source from the compositor's idle-notification protocols when the application
 * runs on Wayland. waylandIdleSource binds a seat, then prefers ext_idle_notifier_v1 and falls
 * back to org_kde_kwin_idle, returning null when there is no seat or neither global is offered.
 * WaylandIdleSource owns the seat and the chosen global. Each arm drops the previous notification
 * object and asks the global for a new one with the given timeout. The two wrappers forward the
 * compositor's idle event to the source's idle signal and tear down their protocol object when
 * freed.
 */
#include "idle/IdleSource.h"
#include "qwayland-ext-idle-notify-v1.h"
#include "qwayland-idle.h"

#include <QGuiApplication>
#include <QtWaylandClient/QWaylandClientExtensionTemplate>
#include <wayland-client.h>

namespace vantrel {

namespace {

/// Binds a compositor global as soon as it is made, when the compositor offers it.
template <class Protocol>
class Global final : public QWaylandClientExtensionTemplate<Global<Protocol>>, public Protocol {
public:
    // Binding happens inside the constructor, so waylandIdleSource can test isActive() straight
    // after construction.
    explicit Global(int version) : QWaylandClientExtensionTemplate<Global<Protocol>>(version) {
        this->initialize();
    }
};

/// The compositor's first seat: the one whose input counts.
class Seat final : public QWaylandClientExtensionTemplate<Seat> {
public:
    // Version 1 is enough here: the seat is only handed to the idle protocols as an argument, and
    // no listener is ever added to it.
    Seat() : QWaylandClientExtensionTemplate<Seat>(1) { initialize(); }
    ~Seat() override {
        if (m_seat) {
            // The raw proxy from wl_registry_bind has no wrapper to free it, so it is destroyed
            // here.
            wl_seat_destroy(m_seat);
        }
    }
    static const wl_interface* interface() { return &wl_seat_interface; }
    void init(wl_registry* registry, int id, int version) {
        m_seat = static_cast<::wl_seat*>(
            wl_registry_bind(registry, uint32_t(id), &wl_seat_interface, uint32_t(version)));
    }
    ::wl_seat* seat() const { return m_seat; }

private:
    ::wl_seat* m_seat = nullptr;
};

class ExtNotification final : public QtWayland::ext_idle_notification_v1 {
public:
    ExtNotification(::ext_idle_notification_v1* object, IdleSource& source)
        : QtWayland::ext_idle_notification_v1(object), m_source(source) {}
    // Destroying the protocol object makes the compositor stop counting for it once arm replaces
    // the wrapper.
    ~ExtNotification() override { destroy(); }

protected:
    // The wrapper holds the source by reference; it is owned by that source's unique_ptr, so it
    // cannot outlive it.
    void ext_idle_notification_v1_idled() override { Q_EMIT m_source.idle(); }

private:
    IdleSource& m_source;
};

class KdeTimeout final : public QtWayland::org_kde_kwin_idle_timeout {
public:
    KdeTimeout(::org_kde_kwin_idle_timeout* object, IdleSource& source)
        : QtWayland::org_kde_kwin_idle_timeout(object), m_source(source) {}
    // Released the same way when arm replaces it or the source goes away.
    ~KdeTimeout() override { release(); }

protected:
    void org_kde_kwin_idle_timeout_idle() override { Q_EMIT m_source.idle(); }

private:
    IdleSource& m_source;
};

/// The compositor's own idle notification: it counts from the notification's making or the
/// last input, and holds back while a surface inhibits idling (zwp_idle_inhibit_manager_v1).
/// Each arming makes a new notification, whose first idle event is the one wanted.
class WaylandIdleSource final : public IdleSource {
public:
    WaylandIdleSource(std::unique_ptr<Seat> seat,
                      std::unique_ptr<Global<QtWayland::ext_idle_notifier_v1>> ext,
                      std::unique_ptr<Global<QtWayland::org_kde_kwin_idle>> kde)
        : m_seat(std::move(seat)), m_ext(std::move(ext)), m_kde(std::move(kde)) {}

    QString name() const override {
        return m_ext ? QStringLiteral("ext_idle_notifier_v1") : QStringLiteral("org_kde_kwin_idle");
    }

    void arm(std::chrono::milliseconds time) override {
        // The old notification is freed first, so an event from the previous arming can no longer
        // reach idle().
        m_extNotification.reset();
        m_kdeTimeout.reset();
        // The protocols take a 32-bit millisecond count, so longer times are clamped:
        // 5,000,000,000 ms becomes 4,294,967,295 ms, about 49.7 days.
        const auto timeout = quint32(std::min<qint64>(time.count(), UINT32_MAX));
        // Exactly one of m_ext and m_kde is set, as waylandIdleSource builds them.
        if (m_ext) {
            m_extNotification = std::make_unique<ExtNotification>(
                m_ext->get_idle_notification(timeout, m_seat->seat()), *this);
        } else {
            m_kdeTimeout = std::make_unique<KdeTimeout>(
                m_kde->get_idle_timeout(m_seat->seat(), timeout), *this);
        }
    }

private:
    std::unique_ptr<Seat> m_seat;
    std::unique_ptr<Global<QtWayland::ext_idle_notifier_v1>> m_ext;
    std::unique_ptr<Global<QtWayland::org_kde_kwin_idle>> m_kde;
    std::unique_ptr<ExtNotification> m_extNotification;
    std::unique_ptr<KdeTimeout> m_kdeTimeout;
};

} // namespace

std::unique_ptr<IdleSource> waylandIdleSource() {
    // On any other platform there is no Wayland display to bind to.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        return nullptr;
    }
    auto seat = std::make_unique<Seat>();
    // Without a seat neither protocol can be asked for a notification.
    if (!seat->seat()) {
        return nullptr;
    }
    // ext_idle_notifier_v1 is tried first; the KDE global is bound only when it is absent.
    auto ext = std::make_unique<Global<QtWayland::ext_idle_notifier_v1>>(1);
    if (ext->isActive()) {
        return std::make_unique<WaylandIdleSource>(std::move(seat), std::move(ext), nullptr);
    }
    auto kde = std::make_unique<Global<QtWayland::org_kde_kwin_idle>>(1);
    if (kde->isActive()) {
        return std::make_unique<WaylandIdleSource>(std::move(seat), nullptr, std::move(kde));
    }
    // Null tells the caller that no Wayland idle protocol is available.
    return nullptr;
}

} // namespace vantrel
