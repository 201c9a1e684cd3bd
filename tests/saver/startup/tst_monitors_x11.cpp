// The full-screen saver on an X server split into several monitors: every monitor shows the
// show, input on any of them counts, and the windows follow monitors as they come and go.
#include "ProgramFixture.h"
#include "display/ImageView.h"
#include "show/ScreenMirrors.h"
#include "show/frmMainSS.h"
#include "startup/ProgramWindows.h"

#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The test server's one screen split in two: a tall primary monitor and a smaller one beside it,
// of another shape, so a picture fitted to the wrong one shows.
const QRect kLeft(0, 0, 800, 1024);
const QRect kRight(800, 0, 480, 600);

QString monitorGeometry(const QRect& r) {
    // RandR wants a size in millimetres too; about 96 dots per inch.
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(r.width())
        .arg(r.width() * 254 / 960)
        .arg(r.height())
        .arg(r.height() * 254 / 960)
        .arg(r.x())
        .arg(r.y());
}

bool xrandr(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xrandr"), arguments) == 0;
}

bool setMonitor(const QString& name, const QRect& geometry, const QString& output) {
    return xrandr({QStringLiteral("--setmonitor"), name, monitorGeometry(geometry), output});
}

/// A pixel of the whole X screen: a grab of the root window counts from the screen's corner.
QColor screenPixel(const QPoint& at) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint from = at - screen->geometry().topLeft();
    return screen->grabWindow(0, from.x(), from.y(), 1, 1).toImage().pixelColor(0, 0);
}

QList<QRect> screenGeometries() {
    QList<QRect> all;
    for (const QScreen* screen : QGuiApplication::screens()) {
        all.append(screen->geometry());
    }
    std::sort(all.begin(), all.end(),
              [](const QRect& a, const QRect& b) { return a.x() < b.x() || a.y() < b.y(); });
    return all;
}

} // namespace

class TestMonitors : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    void set(Setting setting, const QString& value) { m_program->set(setting, value); }

    /// The saver as "/s" opens it, on a red picture; returns its window once the picture is up.
    frmMainSS* openSaver() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        StartupState state;
        state.strCmdLine = QStringLiteral("/s");
        state.strAppPath = m_program->saver.data;
        m_program->windows->createSaverWindow(state);
        m_program->windows->showSaverWindow();
        frmMainSS* saver = m_program->windows->saverWindow();
        if (!QTest::qWaitForWindowExposed(saver)) {
            return nullptr;
        }
        return saver;
    }

    std::vector<MirrorWindow*> mirrors() const { return m_program->windows->mirrors()->windows(); }

    /// The saver window on the primary monitor and one window on each other one, each showing
    /// the red picture in its middle.
    bool coversEveryMonitor() const {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (m_program->windows->saverWindow()->geometry() != primary->geometry() ||
            mirrors().size() + 1 != std::size_t(QGuiApplication::screens().size())) {
            return false;
        }
        QList<QRect> covered{m_program->windows->saverWindow()->geometry()};
        for (const MirrorWindow* mirror : mirrors()) {
            if (mirror->geometry() != mirror->target()->geometry() ||
                screenPixel(mirror->geometry().center()) != QColor(Qt::red)) {
                return false;
            }
            covered.append(mirror->geometry());
        }
        std::sort(covered.begin(), covered.end(),
                  [](const QRect& a, const QRect& b) { return a.x() < b.x() || a.y() < b.y(); });
        return covered == screenGeometries() &&
               screenPixel(primary->geometry().center()) == Qt::red;
    }

    /// The left monitor, primary, on the screen's output, and the right one beside it.
    void splitScreen() {
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("R")});
        // "*": the primary monitor.
        QVERIFY(setMonitor(QStringLiteral("*L"), kLeft, QStringLiteral("screen")));
        QVERIFY(setMonitor(QStringLiteral("R"), kRight, QStringLiteral("none")));
        QTRY_COMPARE(screenGeometries(), (QList<QRect>{kLeft, kRight}));
        QTRY_COMPARE(QGuiApplication::primaryScreen()->geometry(), kLeft);
    }

private Q_SLOTS:
    void initTestCase() { splitScreen(); }

    void init() {
        m_program = std::make_unique<ProgramFixture>();
        // No second picture change while a test counts its input.
        set(Setting::Pause, QStringLiteral("60"));
    }
    void cleanup() { m_program.reset(); }

    void theOtherMonitorShowsThePictureFittedAndNoBand() {
        m_program->saver.trivia("Light from the Sun takes about eight minutes to reach us.\r\n");
        set(Setting::BackColor, QStringLiteral("16711680"));    // blue
        set(Setting::TriviaBackColor, QStringLiteral("65280")); // green
        frmMainSS* saver = openSaver();
        QVERIFY(saver);
        QTRY_VERIFY(coversEveryMonitor());
        QVERIFY(m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                        QStringLiteral("Vantrel3Saver")));
        QVERIFY(saver->frame()->isVisible());
        QCOMPARE(mirrors().size(), std::size_t(1));
        const QRect right = mirrors().front()->geometry();
        QCOMPARE(right, kRight);
        // A 4:3 picture fills the narrow monitor's width, above and below it the background.
        QTRY_COMPARE(screenPixel({right.left() + 1, right.center().y()}), QColor(Qt::red));
        QCOMPARE(screenPixel({right.right() - 1, right.center().y()}), QColor(Qt::red));
        QCOMPARE(screenPixel({right.left() + 1, right.bottom() - 1}), QColor(Qt::blue));
        // The band runs along the primary monitor alone.
        const int bandTop = saver->frame()->geometry().top();
        QTRY_COMPARE(screenPixel({2, bandTop + 2}), QColor(Qt::green));
        QCOMPARE(saver->frame()->geometry().width(), kLeft.width());
    }

    void theOtherMonitorHasTheSameTransition() {
        set(Setting::TransEffect, QStringLiteral("0"));
        frmMainSS* saver = openSaver();
        QVERIFY(saver);
        QTRY_VERIFY(coversEveryMonitor());
        const ImageView* own = saver->imgSS();
        const ImageView* other = mirrors().front()->view();
        QCOMPARE(other->ImageFile(), own->ImageFile());
        QVERIFY(other->TransitionsEnabled());
        QCOMPARE(other->TransitionEffect(), own->TransitionEffect());
        QCOMPARE(other->TransitionParam1(), own->TransitionParam1());
    }

    void inputOnAnyMonitorCounts_data() {
        QTest::addColumn<QString>("inputs"); // k: key, m: mouse; capital: on the other monitor
        QTest::newRow("keys on the other monitor") << QStringLiteral("KKKK");
        QTest::newRow("mouse on the other monitor") << QStringLiteral("MMMM");
        QTest::newRow("both monitors together") << QStringLiteral("kMkK");
    }
    void inputOnAnyMonitorCounts() {
        QFETCH(QString, inputs);
        frmMainSS* saver = openSaver();
        QVERIFY(saver);
        QTRY_VERIFY(coversEveryMonitor());
        MirrorWindow* other = mirrors().front();
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            QVERIFY2(saver->isVisible(), "ended before the fourth input");
            const QChar input = inputs.at(i);
            QWidget* target = input.isUpper() ? static_cast<QWidget*>(other) : saver;
            if (input.toLower() == u'k') {
                QTest::keyClick(target, Qt::Key_A);
            } else {
                QWidget* view = input.isUpper() ? static_cast<QWidget*>(other->view())
                                                : static_cast<QWidget*>(saver->imgSS());
                // Sent straight to the view: the server would merge moves that come close.
                const QPointF at(10 + double(i), 20);
                QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view, &move);
            }
        }
        QTRY_VERIFY(!saver->isVisible());
    }

    void closingTheOtherWindowEndsTheSaver() {
        frmMainSS* saver = openSaver();
        QVERIFY(saver);
        QTRY_VERIFY(coversEveryMonitor());
        mirrors().front()->close();
        QTRY_VERIFY(!saver->isVisible());
    }

    void windowsFollowMonitorsThatComeAndGo() {
        frmMainSS* saver = openSaver();
        QVERIFY(saver);
        QTRY_VERIFY(coversEveryMonitor());
        // A third monitor below the small one comes and goes.
        QVERIFY(setMonitor(QStringLiteral("B"), QRect(800, 600, 480, 424), QStringLiteral("none")));
        QTRY_COMPARE(QGuiApplication::screens().size(), 3);
        QTRY_VERIFY(coversEveryMonitor());
        QVERIFY(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")}));
        QTRY_COMPARE(QGuiApplication::screens().size(), 2);
        QTRY_VERIFY(coversEveryMonitor());
        // The primary monitor goes: the saver window moves to the one that is primary now.
        QVERIFY(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("L")}));
        QTRY_VERIFY(!screenGeometries().contains(kLeft));
        QTRY_VERIFY(coversEveryMonitor());
        QVERIFY(saver->isVisible());
        // Both monitors as they were at first: the saver window goes back to the left one.
        splitScreen();
        QTRY_VERIFY(coversEveryMonitor());
        QCOMPARE(saver->geometry(), kLeft);
    }
};

QTEST_MAIN(TestMonitors)
#include "tst_monitors_x11.moc"
