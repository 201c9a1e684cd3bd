#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QDBusServiceWatcher;

namespace vantrel {

/// The screen saver inhibitors that programs ask for through org.freedesktop.ScreenSaver (a
/// video player, say), served here on the session bus where no desktop serves them: a bare X
/// server or a wlroots compositor. A caller's inhibitors go when it leaves the bus.
class ScreenSaverInhibitors : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit ScreenSaverInhibitors(QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreenSaverInhibitors() override;

    /// Takes the name on the bus unless someone has it; true when this object serves it now.
    bool serve();
    /// The application of an inhibitor held now, for what the watcher says; empty when none is.
    QString holder() const;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

Q_SIGNALS:
    /// The last inhibitor went.
    void released();

private:
    struct Inhibitor {
        uint cookie;
        QString caller;
        QString application;
    };

    void callerLeft(const QString& caller);
    void drop(const std::function<bool(const Inhibitor&)>& which);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_callers;
    std::vector<Inhibitor> m_inhibitors;
    uint m_nextCookie = 1;
    bool m_serving = false;
};

/// Whether Plasma's power management holds the screen on now (an inhibition of the screen's
/// settings), which is what org.freedesktop.ScreenSaver.Inhibit comes to on Plasma, where it
/// does not hold back the compositor's idle event. False where no such service runs.
bool plasmaHoldsScreen(const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace vantrel
