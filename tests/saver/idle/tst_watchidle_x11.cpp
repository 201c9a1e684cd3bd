// The idle watcher on an X server: the real program, told to wait two seconds of inactivity,
// starts the real saver, and again once it has ended on input; while another program holds
// an inhibitor through the org.freedesktop.ScreenSaver that the watcher serves, it does not.
// The session bus is the test's own; without one, the watcher says so and watches all the same.
#include "SessionBus.h"
#include "platform/Platform.h"
#include "show/SaverWindowName.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace vantrel;

class TestWatchIdleX11 : public QObject {
    Q_OBJECT

    bool saverUp() const {
        return m_platform->findTopLevelWindow(kSaverCaption, kSaverWindowClass);
    }

    /// Keys until the saver has ended (it counts a few before it ends).
    bool endSaver() {
        return QTest::qWaitFor(
            [&] {
                QProcess::execute(QStringLiteral("xdotool"),
                                  {QStringLiteral("mousemove"), QStringLiteral("100"),
                                   QStringLiteral("100"), QStringLiteral("key"),
                                   QStringLiteral("a")});
                return !saverUp();
            },
            20000);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_IDLE_SECONDS"), QStringLiteral("2"));
        return env;
    }

    static bool startWatcher(QProcess& watcher, const QProcessEnvironment& env) {
        watcher.setProcessEnvironment(env);
        watcher.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("--watch-idle")});
        return watcher.waitForStarted();
    }
    /// Ends the saver the watcher started, then the watcher.
    void stopWatcher(QProcess& watcher) {
        endSaver();
        watcher.terminate();
        watcher.waitForFinished(5000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_bus.up(), "dbus-daemon did not start");
        m_platform = platform::createPlatform();
    }

    void startsTheSaverWhenIdleAndNeverOverAnInhibitor() {
        QProcess watcher;
        QVERIFY(startWatcher(watcher, environment()));
        const auto stop = qScopeGuard([&] { stopWatcher(watcher); });
        QTRY_VERIFY_WITH_TIMEOUT(saverUp(), 20000);
        const QString said = QString::fromLocal8Bit(watcher.readAllStandardError());
        QVERIFY2(said.contains(QLatin1String("after 2 s of inactivity (the X server's idle time; "
                                             "serving org.freedesktop.ScreenSaver)")),
                 qPrintable(said));

        QProcess second; // one watcher per user
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("--watch-idle")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardError().contains("the idle watcher runs already"));

        QDBusInterface screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"),
                                   QStringLiteral("/org/freedesktop/ScreenSaver"),
                                   QStringLiteral("org.freedesktop.ScreenSaver"),
                                   QDBusConnection::sessionBus());
        const QDBusReply<uint> cookie = screenSaver.call(
            QStringLiteral("Inhibit"), QStringLiteral("a video player"), QStringLiteral("playing"));
        QVERIFY2(cookie.isValid(), qPrintable(cookie.error().message()));

        QVERIFY(endSaver());
        // Twice the idle time and more: held back each time.
        QByteArray told;
        QTRY_VERIFY2_WITH_TIMEOUT((told += watcher.readAllStandardError())
                                      .contains("idle, but a video player inhibits the saver"),
                                  told.constData(), 20000);
        QTest::qWait(2500);
        QVERIFY(!saverUp());

        screenSaver.call(QStringLiteral("UnInhibit"), cookie.value());
        QTRY_VERIFY_WITH_TIMEOUT(saverUp(), 20000);
        QCOMPARE(watcher.state(), QProcess::Running);

        // A watcher told to stop takes its saver with it.
        watcher.terminate();
        QVERIFY(watcher.waitForFinished(10000));
        QCOMPARE(watcher.exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(!saverUp(), 10000);
    }

    void withoutASessionBusItSaysSoInOneLineAndWatches() {
        QProcess watcher;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/vantrel-bus"));
        QVERIFY(startWatcher(watcher, env));
        const auto stop = qScopeGuard([&] { stopWatcher(watcher); });
        QTRY_VERIFY_WITH_TIMEOUT(saverUp(), 20000);
        const QStringList said =
            QString::fromLocal8Bit(watcher.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        const QRegularExpression noBus(QStringLiteral(
            "^vantrel3: no session bus \\(.+\\): GNOME's idle monitor cannot be asked, and no "
            "program can hold the saver back through org\\.freedesktop\\.ScreenSaver$"));
        QCOMPARE(said.filter(noBus).size(), 1);
        QVERIFY2(said.contains(QLatin1String(
                     "vantrel3: starting the saver after 2 s of inactivity (the X server's idle "
                     "time)")),
                 qPrintable(said.join(u'\n')));
    }

private:
    test::SessionBus m_bus;
    std::unique_ptr<platform::Platform> m_platform;
};

QTEST_MAIN(TestWatchIdleX11)
#include "tst_watchidle_x11.moc"
