#include "Platform.h"

#include <QtTest>

using namespace vantrel::platform;

// Without an X server (offscreen, Wayland) the program still runs and finds no window.
class TestPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAnXServerNothingIsFound() {
        qunsetenv("DISPLAY");
        const auto platform = createPlatform();
        QVERIFY(!platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
        QCOMPARE(platform->requestClose(QStringLiteral("Configure Vantrel3")), 0);
        QVERIFY(!platform->changeSaverPassword(4711));
        const VersionInfo v = platform->versionInfo();
        QCOMPARE(v.platformId, 2);
        QCOMPARE(v.major, 5);
    }

    void unreachableDisplayFallsBackToNothing() {
        qputenv("DISPLAY", ":999");
        const auto platform = createPlatform();
        QVERIFY(!platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
