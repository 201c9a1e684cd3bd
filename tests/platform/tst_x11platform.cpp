/*
 * Tests X11 window handling against a real X server, with windows that this process shows itself
 * and then looks for through the platform, as another program would see them. `initTestCase` makes
 * sure Qt runs on xcb and creates the one platform that the tests share. The tests cover exact
 * caption and class matching, one saver claim per display, display names without their screen
 * number, and close requests sent to every window with a caption. The window searches use QTRY
 * because the server may take a moment to map or unmap a window.
 */
#include "platform/Platform.h"
#include "platform/X11Platform.h"

#include <QTest>
#include <QWidget>

using namespace vantrel::platform;

// Real windows on a real X server: what one program sees of another's windows.
class TestX11Platform : public QObject {
    Q_OBJECT

    std::unique_ptr<Platform> m_platform;

    // Returns null when the window is not exposed in time; each caller checks the pointer with
    // QVERIFY.
    static std::unique_ptr<QWidget> shownWindow(const QString& caption) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(caption);
        window->resize(200, 100);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return nullptr;
        }
        return window;
    }

private Q_SLOTS:
    void initTestCase() {
        // Anything but the xcb platform makes the whole test fail here.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_platform = createPlatform();
    }

    void findsWindowsByExactCaption() {
        const auto window = shownWindow(QStringLiteral("Screen saver"));
        QVERIFY(window);
        QTRY_VERIFY(m_platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
        // Only the exact caption matches: a trailing blank, a different case or a mere prefix
        // finds nothing.
        QVERIFY(!m_platform->findTopLevelWindow(QStringLiteral("Screen saver "), {}));
        QVERIFY(!m_platform->findTopLevelWindow(QStringLiteral("screen saver"), {}));
        QVERIFY(!m_platform->findTopLevelWindow(QStringLiteral("Screen"), {}));
    }

    void findsNonAsciiCaptions() {
        const auto window = shownWindow(QStringLiteral("Diashow – Grüße"));
        QVERIFY(window);
        QTRY_VERIFY(m_platform->findTopLevelWindow(QStringLiteral("Diashow – Grüße"), {}));
    }

    void windowClassMustMatchWhenAsked() {
        const auto window = shownWindow(QStringLiteral("Screen saver"));
        QVERIFY(window);
        const QString saverClass = QStringLiteral("Vantrel3Saver");
        QTRY_VERIFY(m_platform->findTopLevelWindow(QStringLiteral("Screen saver"), {}));
        // A class that is asked for must match; the window still has the class Qt gave it.
        QVERIFY(!m_platform->findTopLevelWindow(QStringLiteral("Screen saver"), saverClass));
        m_platform->setWindowClass(window->winId(), saverClass);
        QTRY_VERIFY(m_platform->findTopLevelWindow(QStringLiteral("Screen saver"), saverClass));
        window->close();
        // Once the window is closed, the search finds it no more.
        QTRY_VERIFY(!m_platform->findTopLevelWindow(QStringLiteral("Screen saver"), saverClass));
    }

    // One saver per user and display: the first claim holds until its process ends, a second
    // one (here another connection of this process) is refused; another display has its own.
    void oneSaverClaimPerDisplay() {
        const QString saverClass = QStringLiteral("Vantrel3Saver");
        const auto other = createPlatform();
        QVERIFY(m_platform->claimSaver(saverClass));
        // Claiming again on the connection that already holds the claim still succeeds.
        QVERIFY(m_platform->claimSaver(saverClass)); // its own claim, still
        QVERIFY(!other->claimSaver(saverClass));
        const QByteArray display = qgetenv("DISPLAY");
        // The claim follows the value of DISPLAY at the time of the call, so a different name lets
        // the other connection claim; DISPLAY is restored afterwards.
        qputenv("DISPLAY", display + "9");
        QVERIFY(other->claimSaver(saverClass));
        qputenv("DISPLAY", display);
    }

    void displaysAreNamedWithoutTheirScreen_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::newRow("local") << ":0"
                               << ":0";
        // The screen number after the dot is dropped, and "unix" is treated the same as a local
        // display.
        QTest::newRow("screen") << ":0.1"
                                << ":0";
        QTest::newRow("unix") << "unix:0.0"
                              << ":0";
        QTest::newRow("remote") << "host.example:10.0"
                                << "host.example:10";
        // Slashes in a socket path become underscores, and the display number stays.
        QTest::newRow("socket path") << "/tmp/launch-x/org.x:0"
                                     << "_tmp_launch-x_org.x:0";
    }
    void displaysAreNamedWithoutTheirScreen() {
        QFETCH(QString, display);
        QFETCH(QString, name);
        QCOMPARE(X11Platform::displayName(display), name);
    }

    void closeRequestReachesEveryWindowOfTheCaption() {
        const auto first = shownWindow(QStringLiteral("Configure Vantrel3"));
        const auto second = shownWindow(QStringLiteral("Configure Vantrel3"));
        const auto other = shownWindow(QStringLiteral("Vantrel Settings v3.4"));
        QVERIFY(first && second && other);
        // Both windows with the caption are counted and closed; the one with another caption stays
        // open. A second request then finds none.
        QTRY_COMPARE(m_platform->requestClose(QStringLiteral("Configure Vantrel3")), 2);
        QTRY_VERIFY(!first->isVisible());
        QTRY_VERIFY(!second->isVisible());
        QVERIFY(other->isVisible());
        QCOMPARE(m_platform->requestClose(QStringLiteral("Configure Vantrel3")), 0);
    }
};

QTEST_MAIN(TestX11Platform)
#include "tst_x11platform.moc"
