/*
 * Tests the platform layer when no X server can be used: a platform made without DISPLAY, or with
 * a display that cannot be reached, still answers and finds no windows. The tests also check how
 * the locker's window is read from XSCREENSAVER_WINDOW, and which mixes of Qt platform, Wayland
 * display and desktop make the saver place its windows itself. `createPlatform` reads the
 * environment when it is called, so each test sets the variables first.
 */
#include "platform/Platform.h"

#include <QTest>

using namespace vantrel::platform;

// Without an X server (offscreen, Wayland) the program still runs and finds no window.
class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAnXServerNothingIsFound() {
        qunsetenv("DISPLAY");
        const auto platform = createPlatform();
        QVERIFY(!platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
        // The close request reaches no window and reports 0; the password change is refused.
        QCOMPARE(platform->requestClose(QStringLiteral("Configure Vantrel3")), 0);
        QVERIFY(!platform->changeSaverPassword(4711));
        const VersionInfo v = platform->versionInfo();
        // Even without an X server, `versionInfo` answers with these numbers.
        QCOMPARE(v.platformId, 2);
        QCOMPARE(v.major, 5);
    }

    void lockerWindowComesFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("value");
        // 0 stands for no window, as `value_or(0)` turns an empty answer into it.
        QTest::addColumn<qulonglong>("window"); // 0: none
        QTest::newRow("hex") << QByteArray("0x2a00003") << qulonglong(0x2a00003);
        QTest::newRow("decimal") << QByteArray("44040195") << qulonglong(44040195);
        // Blanks around the number are allowed, and a "0x" prefix reads as hexadecimal; without it
        // the number reads as decimal.
        QTest::newRow("blanks") << QByteArray(" 0x10 ") << qulonglong(16);
        QTest::newRow("unset") << QByteArray() << qulonglong(0);
        QTest::newRow("garbage") << QByteArray("window") << qulonglong(0);
        // A zero reads as no window, the same as an unset variable.
        QTest::newRow("zero") << QByteArray("0") << qulonglong(0);
        // A value that does not fit in 32 bits is refused, not cut down.
        QTest::newRow("beyond 32 bits") << QByteArray("0x100000000") << qulonglong(0);
    }
    void lockerWindowComesFromTheEnvironment() {
        QFETCH(QByteArray, value);
        QFETCH(qulonglong, window);
        qputenv("XSCREENSAVER_WINDOW", value);
        const auto platform = createPlatform();
        QCOMPARE(qulonglong(platform->lockerWindow().value_or(0)), window);
        // Unset again so that later tests do not see it.
        qunsetenv("XSCREENSAVER_WINDOW");
    }

    // Only a tiling compositor's Xwayland needs the saver to place its windows itself.
    void saverWindowsBypassTheWindowManagerOnlyUnderXwayland_data() {
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("bypass");
        // On a plain X server, with no Wayland display, the saver leaves its windows to the window
        // manager.
        QTest::newRow("X server") << "xcb"
                                  << ""
                                  << "" << false;
        QTest::newRow("sway's Xwayland") << "xcb"
                                         << "wayland-1"
                                         << "sway" << true;
        // An Xwayland whose desktop is unknown is treated like a tiling one and bypasses.
        QTest::newRow("unknown compositor") << "xcb"
                                            << "wayland-0"
                                            << "" << true;
        QTest::newRow("GNOME's Xwayland") << "xcb"
                                          << "wayland-0"
                                          << "ubuntu:GNOME" << false;
        QTest::newRow("Plasma's Xwayland") << "xcb"
                                           << "wayland-0"
                                           << "KDE" << false;
        // Only the xcb platform bypasses; native Wayland and offscreen never do, whatever the
        // compositor.
        QTest::newRow("native Wayland") << "wayland"
                                        << "wayland-1"
                                        << "sway" << false;
        QTest::newRow("offscreen") << "offscreen"
                                   << "wayland-1"
                                   << "" << false;
    }
    void saverWindowsBypassTheWindowManagerOnlyUnderXwayland() {
        QFETCH(QString, qtPlatform);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, desktop);
        QFETCH(bool, bypass);
        QCOMPARE(saverBypassesWindowManager(qtPlatform, waylandDisplay, desktop), bypass);
    }

    void unreachableDisplayFallsBackToNothing() {
        // Nothing answers at this display: creating the platform must not fail, and nothing is
        // found.
        qputenv("DISPLAY", ":999");
        const auto platform = createPlatform();
        QVERIFY(!platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
