#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace vantrel {

/// Tells when the user has gone idle: no key, pointer or touch input for a given time. One
/// kind per session: GNOME's idle monitor, a Wayland compositor's idle protocol, the X server's
/// idle time. Where the session has inhibitors of its own (a video playing, say), the source
/// honours them.
class IdleSource : public QObject {
    Q_OBJECT

public:
    /// How this source learns of idleness, for what the watcher says.
    virtual QString name() const = 0;
    /// Watches anew: `idle` comes once, when the user has been idle for `time` counted from now
    /// or from the last input, whichever came later. A later `arm` replaces this one.
    virtual void arm(std::chrono::milliseconds time) = 0;

Q_SIGNALS:
    void idle();
};

/// The source for this session, from the table of sources (IdleSources.cpp): GNOME's idle
/// monitor on the session bus, a Wayland compositor's idle notifications (ext_idle_notifier_v1,
/// else org_kde_kwin_idle), the X server's idle time (MIT-SCREEN-SAVER). Nothing, with `why`
/// saying what was looked for, where none answers. Says in one line when the session has no bus,
/// which the watcher's other services (the inhibitors) need as well.
std::unique_ptr<IdleSource> createIdleSource(QString& why);

} // namespace vantrel
