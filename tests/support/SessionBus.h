#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTest>

namespace vantrel::test {

/// A session bus of the test's own (a dbus-daemon for as long as the object lives), named in
/// DBUS_SESSION_BUS_ADDRESS for the programs the test starts and for `sessionBus()`. Make it
/// before anything of the test asks for the session bus.
class SessionBus {
public:
    SessionBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(10000)) {
            while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
            }
            m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
        }
        if (!m_address.isEmpty()) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
        }
    }
    ~SessionBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool up() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    /// Another connection to the bus, as another program would have.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace vantrel::test
