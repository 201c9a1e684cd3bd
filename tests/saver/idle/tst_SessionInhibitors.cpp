// The inhibitors served on the session bus where no desktop serves them, asked for and let go
// by other programs on a bus of the test's own; and Plasma's power management, asked through a
// stand-in of its policy agent.
#include "SessionBus.h"
#include "idle/SessionInhibitors.h"
#include "platform/InstanceLock.h"
#include "platform/UserProcesses.h"

#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::platform;
using vantrel::test::SessionBus;

namespace {

/// A call from another connection of this process, answered by this thread's event loop.
QDBusMessage callScreenSaver(const QDBusConnection& caller, const QString& path,
                             const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), path,
                                       QStringLiteral("org.freedesktop.ScreenSaver"), method);
    call.setArguments(arguments);
    QDBusPendingCall pending = caller.asyncCall(call);
    QDBusPendingCallWatcher answered(pending);
    [[maybe_unused]] const bool done =
        QTest::qWaitFor([&] { return answered.isFinished(); }, 10000);
    return pending.reply();
}

QDBusReply<uint> inhibit(const QDBusConnection& caller, const QString& application) {
    return callScreenSaver(caller, QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("Inhibit"), {application, QStringLiteral("playing")});
}

void unInhibit(const QDBusConnection& caller, uint cookie) {
    callScreenSaver(caller, QStringLiteral("/ScreenSaver"), QStringLiteral("UnInhibit"), {cookie});
}

/// Plasma's policy agent as far as the watcher asks it.
class PolicyAgent : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.PolicyAgent")

public:
    std::atomic<uint> held = 0;

public Q_SLOTS:
    bool HasInhibition(uint types) { return (held & types) != 0; }
};

} // namespace

class TestSessionInhibitors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_bus.up(), "dbus-daemon did not start"); }

    void inhibitorsHoldUntilTheirCallerLetsGoOrLeaves() {
        ScreenSaverInhibitors served(m_bus.connect(QStringLiteral("served")));
        QVERIFY(served.serve());
        ScreenSaverInhibitors second(m_bus.connect(QStringLiteral("second")));
        QVERIFY(!second.serve()); // the name is taken
        QSignalSpy released(&served, &ScreenSaverInhibitors::released);

        QDBusConnection player = m_bus.connect(QStringLiteral("player"));
        QDBusConnection other = m_bus.connect(QStringLiteral("other"));
        const QDBusReply<uint> first = inhibit(player, QStringLiteral("player"));
        QVERIFY2(first.isValid(), qPrintable(first.error().message()));
        const QDBusReply<uint> again = inhibit(player, QStringLiteral("player"));
        QVERIFY(again.value() != first.value());
        QCOMPARE(served.holder(), QStringLiteral("player"));

        unInhibit(other, first.value()); // not the other program's to let go
        unInhibit(player, first.value());
        QCOMPARE(served.holder(), QStringLiteral("player"));
        QCOMPARE(released.count(), 0);
        unInhibit(player, again.value());
        QVERIFY(served.holder().isEmpty());
        QCOMPARE(released.count(), 1);

        // A program that ends without letting go.
        QVERIFY(inhibit(player, QStringLiteral("player")).isValid());
        player = QDBusConnection(QStringLiteral("none")); // the last reference goes
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        QTRY_COMPARE(released.count(), 2);
        QVERIFY(served.holder().isEmpty());
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    // A program that asks and leaves the bus at once, before its call is even read (dbus-send
    // waits for no answer): let go at once, every time.
    void anInhibitorWhoseCallerHasLeftIsLetGo() {
        ScreenSaverInhibitors served(m_bus.connect(QStringLiteral("served-for-leavers")));
        QVERIFY(served.serve());
        QSignalSpy released(&served, &ScreenSaverInhibitors::released);
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(QProcess::execute(QStringLiteral("dbus-send"),
                                       {QStringLiteral("--session"),
                                        QStringLiteral("--dest=org.freedesktop.ScreenSaver"),
                                        QStringLiteral("--type=method_call"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver.Inhibit"),
                                        QStringLiteral("string:leaver"),
                                        QStringLiteral("string:gone already")}),
                     0);
            QTRY_COMPARE(released.count(), i);
            QVERIFY(served.holder().isEmpty());
        }
    }

    void plasmaPowerManagementIsAskedWhereItRuns() {
        QDBusConnection plasma = m_bus.connect(QStringLiteral("plasma"));
        QDBusConnection watcher = m_bus.connect(QStringLiteral("watcher"));
        QVERIFY(!plasmaHoldsScreen(watcher)); // nobody serves it
        // Another program answers it: here another thread, as the watcher's call waits.
        QThread elsewhere;
        elsewhere.start();
        PolicyAgent agent;
        agent.moveToThread(&elsewhere);
        const auto stop = qScopeGuard([&] {
            elsewhere.quit();
            elsewhere.wait();
        });
        QVERIFY(plasma.registerObject(QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent"),
                                      &agent, QDBusConnection::ExportAllSlots));
        QVERIFY(
            plasma.registerService(QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent")));
        QVERIFY(!plasmaHoldsScreen(watcher));
        agent.held = 1; // only sleep is held back: the screen may go
        QVERIFY(!plasmaHoldsScreen(watcher));
        agent.held = 4 | 1;
        QVERIFY(plasmaHoldsScreen(watcher));
        plasma.unregisterService(QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent"));
    }

    // How the watcher tells that xscreensaver runs: a program of this user, by its name.
    void aProgramOfTheUserIsFoundByItsName() {
        QProcess sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(sleeper.waitForStarted());
        QTRY_VERIFY(userRunsProgram(QStringLiteral("sleep")));
        QVERIFY(!userRunsProgram(QStringLiteral("sleeping-beauty")));
        sleeper.kill();
        sleeper.waitForFinished();
    }

    void oneProcessHoldsALockAtATime() {
        const QString name = QStringLiteral("test-lock");
        QVERIFY(!InstanceLock::holder(name));
        {
            InstanceLock first(name);
            QVERIFY(first.acquire());
            QCOMPARE(InstanceLock::holder(name).value_or(-1), qint64(::getpid()));
            QVERIFY(first.held()); // looking did not let go of it
            InstanceLock second(name);
            QVERIFY(!second.acquire());
        }
        QVERIFY(!InstanceLock::holder(name));
    }

    // The runtime folder is the user's own or not used: one another user made first, or that
    // others may enter, or a link, gives way to one of the user's own, the same for every
    // process of the user.
    void theRuntimeFolderIsTheUsersOwn_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("used");
        QTest::newRow("the user's own, 0700") << "own" << true;
        QTest::newRow("open to others, 0755") << "open" << false;
        QTest::newRow("a link to the user's own") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
        QTest::newRow("not set") << "unset" << false;
    }
    void theRuntimeFolderIsTheUsersOwn() {
        QFETCH(QString, kind);
        QFETCH(bool, used);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkdir(own));
        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        QString folder = own;
        if (kind == QLatin1String("open")) {
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0755) == 0);
        } else if (kind == QLatin1String("link")) {
            folder = dir.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(own, folder));
        } else if (kind == QLatin1String("foreign")) {
            if (::geteuid() != 0) {
                QSKIP("only the superuser can give a folder to another user");
            }
            QVERIFY(::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0);
        }
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", before); });
        if (kind == QLatin1String("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        }
        const QString chosen = runtimeFolder();
        QCOMPARE(chosen == folder, used);
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(runtimeFolder(), chosen);
        QFileInfo facts(chosen);
        QVERIFY(facts.isDir() && !facts.isSymLink());
        QCOMPARE(facts.ownerId(), uint(::geteuid()));
        struct stat mode {};
        QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &mode), 0);
        QCOMPARE(mode.st_mode & 07777, 0700u);
        InstanceLock lock(QStringLiteral("runtime-test"));
        QVERIFY(lock.acquire());
        QVERIFY(InstanceLock::filePath(QStringLiteral("runtime-test")).startsWith(chosen + u'/'));
    }

private:
    SessionBus m_bus;
};

QTEST_GUILESS_MAIN(TestSessionInhibitors)
#include "tst_SessionInhibitors.moc"
