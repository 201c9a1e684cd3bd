// The saver as a user meets it on a real X server: what is on the screen, in a host window,
// and the real program ended by the keyboard.
#include "ProgramFixture.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"
#include "show/ScreenMirrors.h"
#include "show/frmMainSS.h"
#include "startup/ProgramWindows.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace vantrel;
using namespace vantrel::test;

namespace {

QColor screenPixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

QColor windowPixel(const QWidget& window, const QPoint& at) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(window.winId(), at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

} // namespace

class TestSaverOnX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    StartupState state(const QString& commandLine) {
        StartupState s;
        s.strCmdLine = commandLine;
        s.strAppPath = m_program->saver.data;
        return s;
    }
    void set(Setting setting, const QString& value) { m_program->set(setting, value); }

    /// The settings file the real program reads, pointing at the fixture's data folder.
    QString programStore() const {
        return m_program->saver.dir.filePath(QStringLiteral("config/vantrel/vantrel3.ini"));
    }
    /// What the real program runs with: its own store, quiet.
    QProcessEnvironment programEnvironment() const {
        SettingsStore store(programStore());
        store.WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("SETTINGS"),
                           QStringLiteral("PATH"), m_program->saver.data);
        store.write(Setting::Mute, QStringLiteral("1"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   m_program->saver.dir.filePath(QStringLiteral("config")));
        return env;
    }

    /// The saver window on the screen, the picture band's room kept, with the show's options
    /// named on.
    frmMainSS* openSaverWith(std::initializer_list<const char*> options) {
        set(Setting::FullScreen, QStringLiteral("0"));
        for (const char* key : options) {
            m_program->saver.store->WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                                                 QString::fromLatin1(key), QStringLiteral("1"));
        }
        m_program->windows->createSaverWindow(state(QStringLiteral("/s")));
        m_program->windows->showSaverWindow();
        frmMainSS* saver = m_program->windows->saverWindow();
        return QTest::qWaitForWindowExposed(saver) ? saver : nullptr;
    }

private Q_SLOTS:
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_program.reset(); }

    void picturesAppearOnTheScreenInOrder() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red),
                                   m_program->saver.picture(QStringLiteral("b.png"), Qt::green)});
        set(Setting::FullScreen, QStringLiteral("0"));
        m_program->windows->createSaverWindow(state(QStringLiteral("/s")));
        m_program->windows->showSaverWindow();
        frmMainSS* saver = m_program->windows->saverWindow();
        QVERIFY(QTest::qWaitForWindowExposed(saver));
        QVERIFY(m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                        QStringLiteral("Vantrel3Saver")));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(saver->geometry(), screen);
        saver->slideShow().tick();
        QTRY_COMPARE(screenPixel(screen.center()), QColor(Qt::red));
        saver->slideShow().tick();
        QTRY_COMPARE(screenPixel(screen.center()), QColor(Qt::green));
    }

    // With the show's keys, Right and Left change the picture on the screen and end nothing; in
    // random order without repeats, three ticks show the three pictures.
    void showKeysAndNoRepeatsOnTheScreen() {
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        QStringList paths;
        for (const QColor& colour : colours) {
            paths.append(
                m_program->saver.picture(colour.name().mid(1) + QStringLiteral(".png"), colour));
        }
        m_program->saver.playList(paths);
        set(Setting::Random, QStringLiteral("1"));
        frmMainSS* saver = openSaverWith({"SHOW_KEYS", "NO_REPEATS"});
        QVERIFY(saver);
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        QList<QColor> seen;
        for (int i = 0; i < 3; ++i) {
            saver->slideShow().tick();
            QTRY_VERIFY(!saver->pictureDue());
            QTRY_VERIFY(colours.contains(screenPixel(centre)) &&
                        !seen.contains(screenPixel(centre)));
            seen.append(screenPixel(centre));
        }
        QTest::keyClick(saver, Qt::Key_Left);
        QTRY_COMPARE(screenPixel(centre), seen[1]);
        QTest::keyClick(saver, Qt::Key_Right);
        QTRY_VERIFY(screenPixel(centre) != seen[1]);
        QVERIFY(saver->isVisible());
    }

    // With the blurred fill, a tall picture on the wide screen stands between darkened copies
    // of its own colour, not between bars of the background colour.
    void blurFillShowsBesideATallPicture() {
        m_program->saver.playList(
            {m_program->saver.picture(QStringLiteral("tall.png"), QColor(250, 30, 30), {30, 90})});
        frmMainSS* saver = openSaverWith({"BLUR_FILL"});
        QVERIFY(saver);
        saver->slideShow().tick();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_COMPARE(screenPixel(screen.center()), QColor(250, 30, 30));
        const QColor beside = screenPixel(QPoint(screen.left() + 10, screen.center().y()));
        QVERIFY2(beside.red() > 60 && beside.red() < 200 && beside.green() < 40,
                 qPrintable(beside.name()));
    }

    // With portrait pairs, two tall pictures share the wide screen: the first on the left, the
    // one after it on the right.
    void portraitPairsShareTheScreen() {
        m_program->saver.playList(
            {m_program->saver.picture(QStringLiteral("tall1.png"), QColor(250, 30, 30), {30, 90}),
             m_program->saver.picture(QStringLiteral("tall2.png"), QColor(30, 30, 250), {30, 90})});
        frmMainSS* saver = openSaverWith({"PORTRAIT_PAIRS"});
        QVERIFY(saver);
        saver->slideShow().tick();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int apart = screen.height() / 6; // a sixth of the height: inside each picture
        QTRY_COMPARE(screenPixel(screen.center() - QPoint(apart, 0)), QColor(250, 30, 30));
        QTRY_COMPARE(screenPixel(screen.center() + QPoint(apart, 0)), QColor(30, 30, 250));
    }

    // With the caption, a dark plate with the album's name and the date stands in the picture's
    // top right corner; the rest of the picture is as it was.
    void captionStandsInThePicturesCorner() {
        QDir().mkpath(m_program->saver.data + QStringLiteral("/albums/Summer"));
        m_program->saver.playList({m_program->saver.picture(
            QStringLiteral("albums/Summer/wide.png"), QColor(40, 200, 40), {160, 90})});
        frmMainSS* saver = openSaverWith({"CAPTION"});
        QVERIFY(saver);
        saver->slideShow().tick();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_COMPARE(screenPixel(screen.center()), QColor(40, 200, 40));
        const QRect area = saver->findChild<ImageView*>()->geometry();
        const QRect picture = fitRect(QSize(160, 90), area.size()).translated(area.topLeft());
        const int inset = picture.height() / 40 + 4;
        const QColor plate = screenPixel(picture.topRight() + QPoint(-inset, inset));
        QVERIFY2(plate.green() < 130, qPrintable(plate.name()));
        QCOMPARE(screenPixel(picture.topLeft() + QPoint(inset, inset)), QColor(40, 200, 40));
    }

    // With pan and zoom, the standing picture moves: the screen changes while nothing else does,
    // and the picture's place never shows the background.
    void panZoomMovesTheStandingPicture() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QImage stripes(screen.size() / 4, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x) {
            for (int y = 0; y < stripes.height(); ++y) {
                stripes.setPixel(x, y, qRgb(60 + x % 190, 80 + y % 170, 120));
            }
        }
        const QString path = m_program->saver.data + QStringLiteral("/stripes.png");
        QVERIFY(stripes.save(path));
        m_program->saver.playList({path});
        set(Setting::Pause, QStringLiteral("10"));
        frmMainSS* saver = openSaverWith({"PAN_ZOOM"});
        QVERIFY(saver);
        saver->slideShow().tick();
        auto* view = saver->findChild<ImageView*>();
        QTRY_VERIFY(view->moving());
        const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
        const auto shot = [area] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                .toImage();
        };
        const QImage first = shot();
        QTRY_VERIFY(shot() != first);
        const QImage later = shot();
        const QRect place = fitRect(stripes.size(), later.size());
        for (const QPoint corner :
             {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()}) {
            QVERIFY(later.pixelColor(corner) != QColor(Qt::black));
        }
    }

    // The full-screen saver asks the desktop for no task bar or pager entry, as a normal window
    // in the full-screen state; Qt's own states on showing it do not wipe that out.
    void theSaverWindowStaysOutOfTheTaskBar() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        m_program->windows->createSaverWindow(state(QStringLiteral("/s")));
        m_program->windows->showSaverWindow();
        frmMainSS* saver = m_program->windows->saverWindow();
        QVERIFY(QTest::qWaitForWindowExposed(saver));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(saver->winId()),
                     QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_WINDOW_TYPE")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString said = QString::fromLatin1(xprop.readAllStandardOutput());
        for (const char* mark : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                 "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE_NORMAL"}) {
            QVERIFY2(said.contains(QLatin1String(mark)), qPrintable(said));
        }
    }

    void bandShowsTheQuotesColoursAlongTheBottom() {
        m_program->saver.playList(
            {m_program->saver.picture(QStringLiteral("a.png"), Qt::red, {300, 1000})});
        m_program->saver.trivia("Light from the Sun takes about eight minutes to reach us.\r\n");
        set(Setting::TriviaBackColor, QStringLiteral("65280")); // green
        set(Setting::BackColor, QStringLiteral("16711680"));    // blue
        m_program->windows->createSaverWindow(state(QStringLiteral("/s")));
        m_program->windows->showSaverWindow();
        frmMainSS* saver = m_program->windows->saverWindow();
        QVERIFY(QTest::qWaitForWindowExposed(saver));
        saver->slideShow().tick();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int bandTop = saver->frame()->geometry().top();
        QVERIFY(bandTop > screen.height() * 9 / 10);
        QTRY_COMPARE(screenPixel({2, bandTop + 2}), QColor(Qt::green));
        QTRY_COMPARE(screenPixel({2, bandTop - 2}), QColor(Qt::blue)); // beside the picture
        QTRY_COMPARE(screenPixel({screen.center().x(), bandTop - 2}), QColor(Qt::red));
        QCOMPARE(screenPixel({2, screen.height() - 1}), QColor(Qt::blue)); // the strip below
    }

    void previewDrawsInsideItsHostAndFollowsIt() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        QWidget host;
        host.setWindowTitle(QStringLiteral("Display settings"));
        host.resize(320, 240);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        m_program->windows->createSaverWindow(state(QStringLiteral("/p %1").arg(host.winId())));
        QVERIFY(m_program->windows->embedSaverWindow(static_cast<qint32>(host.winId())));
        m_program->windows->showSaverWindow();
        m_program->windows->enableSlideTimer();
        frmMainSS* saver = m_program->windows->saverWindow();
        QCOMPARE(saver->size(), QSize(320, 240));
        QTRY_COMPARE(windowPixel(host, {160, 120}), QColor(Qt::red));
        host.resize(400, 300);
        QTRY_COMPARE(saver->size(), QSize(400, 300));
        QTRY_COMPARE(windowPixel(host, {390, 290}), QColor(Qt::red));
    }

    void previewEndsSoonAfterItsHostGoes() {
        auto host = std::make_unique<QWidget>();
        host->resize(200, 150);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        m_program->windows->createSaverWindow(state(QStringLiteral("/p 1")));
        QVERIFY(m_program->windows->embedSaverWindow(static_cast<qint32>(host->winId())));
        m_program->windows->showSaverWindow();
        host.reset();
        QEventLoop program;
        QTimer::singleShot(10000, &program, [&] { program.exit(1); });
        QCOMPARE(program.exec(), 0);
    }

    void previewOfAWindowThatIsNotThereIsRefused() {
        m_program->windows->createSaverWindow(state(QStringLiteral("/p 123456")));
        QVERIFY(!m_program->windows->embedSaverWindow(0x1fffff0));
        QVERIFY(!m_program->windows->embedSaverWindow(0));
    }

    // A first start with albums and no play list: the list is built from the albums and the
    // first "0001" picture becomes the background of the bare X server, once.
    void theFirstRunBuildsTheListAndSetsTheBackground() {
        QDir().mkpath(m_program->saver.data + QStringLiteral("/albums/Sea"));
        const QString first =
            m_program->saver.picture(QStringLiteral("albums/Sea/a 0001.png"), Qt::red);
        const QString second =
            m_program->saver.picture(QStringLiteral("albums/Sea/b.png"), Qt::green);
        SettingsStore store(programStore());
        const QProcessEnvironment env = programEnvironment();

        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/s")});
        QTRY_VERIFY_WITH_TIMEOUT(
            m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                    QStringLiteral("Vantrel3Saver")),
            20000);
        QCOMPARE(m_program->saver.playListOnDisk(), (QStringList{first, second}));
        QCOMPARE(store.readForSaver(Setting::FirstRun), QStringLiteral("Y"));
        saver.kill();
        QVERIFY(saver.waitForFinished(10000));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_COMPARE(screenPixel(screen.center()), QColor(Qt::red));
    }

    // The real program inside another program's window: it draws there, and ends soon after
    // that window goes.
    void theRealPreviewDrawsInItsHostAndEndsWithIt() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        const QProcessEnvironment env = programEnvironment();
        auto host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("Display settings"));
        host->resize(240, 180);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));

        QProcess preview;
        preview.setProcessEnvironment(env);
        preview.start(QStringLiteral(VANTREL_PROGRAM_PATH),
                      {QStringLiteral("/p"), QString::number(host->winId())});
        QTRY_COMPARE_WITH_TIMEOUT(windowPixel(*host, {120, 90}), QColor(Qt::red), 20000);
        QCOMPARE(preview.state(), QProcess::Running);
        host.reset();
        QVERIFY(preview.waitForFinished(10000));
        QCOMPARE(preview.exitCode(), 0);
    }

    // A locker starts one saver per monitor at once: none of them may pass for the one running
    // saver that a second "/s" ends on, not even before it is inside the locker's window.
    void aLockersSaverIsNotTakenForTheRunningSaver() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        QWidget locker;
        locker.resize(200, 150);
        locker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&locker));
        StartupState guest = state(QStringLiteral("/s"));
        guest.lockerWindow = locker.winId();
        m_program->windows->createSaverWindow(guest);
        QVERIFY(!m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                         QStringLiteral("Vantrel3Saver")));
        QVERIFY(m_program->windows->embedSaverWindow(static_cast<qint32>(locker.winId())));
        QVERIFY(!m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                         QStringLiteral("Vantrel3Saver")));
        QVERIFY(!m_program->windows->mirrors()); // the locker covers the other monitors itself
    }

    // A locker that hands over a window which is already gone: the saver ends quietly.
    void lockerWindowThatIsGoneEndsTheSaver() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        QProcessEnvironment env = programEnvironment();
        env.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x1fffff0"));
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/s")});
        QVERIFY(saver.waitForFinished(10000));
        QCOMPARE(saver.exitCode(), 0);
        QVERIFY(!m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                         QStringLiteral("Vantrel3Saver")));
    }

    // Two savers started at the same moment (a watcher and a user, say), long before either
    // has a window: one stays, the other ends at once. Three times over.
    void twoSaversStartedTogetherLeaveOne() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        const QProcessEnvironment env = programEnvironment();
        for (int round = 0; round < 3; ++round) {
            QProcess first;
            QProcess second;
            for (QProcess* saver : {&first, &second}) {
                saver->setProcessEnvironment(env);
                saver->start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/s")});
            }
            QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning ||
                                         second.state() == QProcess::NotRunning,
                                     20000);
            QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
            QProcess& staying = &ended == &first ? second : first;
            QCOMPARE(ended.exitCode(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                        QStringLiteral("Vantrel3Saver")),
                20000);
            QCOMPARE(staying.state(), QProcess::Running);
            staying.kill();
            QVERIFY(staying.waitForFinished(10000));
            QTRY_VERIFY(!m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                                 QStringLiteral("Vantrel3Saver")));
        }
    }

    void theRealSaverEndsOnTheFourthKeyAndRunsOnlyOnce() {
        m_program->saver.playList({m_program->saver.picture(QStringLiteral("a.png"), Qt::red)});
        const QProcessEnvironment env = programEnvironment();

        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/s")});
        QVERIFY(saver.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_program->platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                    QStringLiteral("Vantrel3Saver")),
            20000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/S")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(saver.state(), QProcess::Running);

        // The window is known before it is on the screen: keys go on until the saver counts four.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("200"),
                                QStringLiteral("200"), QStringLiteral("key"), QStringLiteral("a")}),
             saver.state() == QProcess::NotRunning),
            20000);
        QCOMPARE(saver.exitCode(), 0);
    }
};

QTEST_MAIN(TestSaverOnX11)
#include "tst_saver_x11.moc"
