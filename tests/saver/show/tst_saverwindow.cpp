/*
 * Drives the saver window frmMainSS through its Environment with hand-run clocks and a recording
 * sound device, checking picture order and failures, input counting, preview and locker modes, the
 * scrolling band, sounds and the opening's error reports. Before each test, init makes a fresh
 * SaverFixture, installs a RecordingSoundDevice as the process sound device and makes a
 * HandSlideTimer; environment() packs these and the two HandClocks into the window's Environment,
 * and open() builds a window and records it in m_saver. tick() runs the slide timer out and waits
 * until the picture it brings is on show, so m_saver must be set, by open() or by hand, before the
 * first tick. Settings are written to the fixture's store before the window is built, since the
 * opening reads them.
 */
#include "HandClocks.h"
#include "RecordingSoundDevice.h"
#include "SaverFixture.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/BackgroundDecoder.h"
#include "decoding/DecodeService.h"
#include "decoding/LoadResult.h"
#include "display/ImageView.h"
#include "show/TickerLabel.h"
#include "show/frmMainSS.h"
#include "sound/SoundRotation.h"

#include <QPaintEvent>
#include <QScopeGuard>
#include <QTest>
#include <condition_variable>
#include <mutex>

using namespace vantrel;
using namespace vantrel::test;
using vantrel::testing::readAll;

/// Records the paint events of the widgets it watches.
class PaintLog : public QObject {
public:
    // For each watched object, the region of each of its paint events, in order.
    QMap<QObject*, QList<QRegion>> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted[watched].append(static_cast<QPaintEvent*>(event)->region());
        }
        // Returning false lets the paint reach the widget; the log only watches.
        return false;
    }
};

class TestSaverWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<SaverFixture> m_fixture;
    // Kept after the device is handed to replaceProcessSoundDevice, so tests can read its recorded
    // commands and open state.
    RecordingSoundDevice* m_sound = nullptr;
    // Counts calls of endProgram; init resets it to 0.
    int m_ended = 0;
    std::unique_ptr<HandSlideTimer> m_timer;
    // The transition clock, moved only by set(); advanceTransition reads it.
    HandClock m_clock;
    // The band's clock: the scroll offset follows its time, not the calls of tmrScrollTick.
    HandClock m_bandClock;
    frmMainSS* m_saver = nullptr; ///< the window that tick() waits for

    frmMainSS::Environment environment(const QString& commandLine) {
        return {.strCmdLine = commandLine,
                .strAppPath = m_fixture->data,
                .store = *m_fixture->store,
                .firstRunPlayList = {},
                .endProgram = [this] { ++m_ended; },
                .hostedByLocker = false,
                .slideTimer = m_timer.get(),
                .transitionClock = &m_clock,
                .bandClock = &m_bandClock};
    }
    std::unique_ptr<frmMainSS> open(const QString& commandLine = QStringLiteral("/s")) {
        auto saver = std::make_unique<frmMainSS>(environment(commandLine));
        // The window is owned by the returned pointer; m_saver only lets tick() wait on it.
        m_saver = saver.get();
        return saver;
    }
    /// The slide timer's interval is up, and the picture it brings is on show.
    void tick() {
        // An unarmed timer means the window is not waiting for a picture, which is a failure here.
        QVERIFY(m_timer->isActive());
        m_timer->runOut();
        // Polls the event loop while the background decode finishes and the window shows the
        // picture.
        QTRY_VERIFY(!m_saver->pictureDue());
    }
    void set(Setting setting, const QString& value) { m_fixture->store->write(setting, value); }
    // Red, green and blue, so a pixel probe tells which picture is shown.
    QStringList threePictures() {
        return {m_fixture->picture(QStringLiteral("a.png"), Qt::red),
                m_fixture->picture(QStringLiteral("b.png"), Qt::green),
                m_fixture->picture(QStringLiteral("c.png"), Qt::blue)};
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<SaverFixture>();
        auto device = std::make_unique<RecordingSoundDevice>();
        m_sound = device.get();
        // Each test starts with an empty command record and a closed device.
        replaceProcessSoundDevice(std::move(device));
        m_ended = 0;
        m_timer = std::make_unique<HandSlideTimer>();
    }

    // With transitions off, four ticks over three pictures show them in list order and wrap back
    // to the first.
    void picturesComeInOrderOntoTheView() {
        const QStringList pictures = threePictures();
        m_fixture->playList(pictures);
        set(Setting::TransEffect, QStringLiteral("1"));
        const auto saver = open();
        QCOMPARE(m_timer->interval(),
                 slides::kFirstTickMs); // the opening arms the timer for the first picture
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            tick();
            shown.append(saver->imgSS()->ImageFile());
            QCOMPARE(saver->imgSS()->LoadResult(), qint16(0));
            QVERIFY(saver->imgSS()->isVisibleTo(saver.get()));
        }
        QCOMPARE(shown, (QStringList{pictures[0], pictures[1], pictures[2], pictures[0]}));
        const int effect = saver->imgSS()->TransitionEffect();
        QVERIFY(effect != 84 && effect != 86 && effect != 92 && effect != 101);
        QCOMPARE(saver->imgSS()->TransitionParam1(), qint16(6));
        // TransEffect "1" leaves the view's transitions off.
        QVERIFY(!saver->imgSS()->TransitionsEnabled());
        QCOMPARE(saver->imgSS()->DisplayMode(), 4);
    }

    void failedPictureLeavesTheListAndTheFile() {
        QStringList pictures = threePictures();
        // "gone.jpg" sits at index 1 and is never written.
        pictures.insert(1, m_fixture->data + QStringLiteral("/gone.jpg"));
        m_fixture->playList(pictures);
        set(Setting::TransEffect, QStringLiteral("1"));
        const auto saver = open();
        tick();
        tick(); // the missing one
        // The missing picture leaves the list in memory and on disk; the rest keep their order.
        const QStringList rest{pictures[0], pictures[2], pictures[3]};
        QCOMPARE(saver->lstPlayOrder().entries, rest);
        QCOMPARE(m_fixture->playListOnDisk(), rest);
    }

    // The view ends the transition even of a picture that failed, and its end arms the timer.
    void onlyBrokenPicturesEndOnTheBackgroundWithoutSpinning() {
        // A file with a picture's name but not a picture's bytes, listed with one that does not
        // exist.
        QFile text(m_fixture->data + QStringLiteral("/text.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        m_fixture->playList({text.fileName(), m_fixture->data + QStringLiteral("/gone.png")});
        set(Setting::Pause, QStringLiteral("3"));
        // TransEffect is not set here, so transitions are on.
        const auto saver = open(); // transitions on
        saver->resize(320, 240);
        saver->show();
        // Three ticks for two entries, so the show keeps turning after the list has emptied.
        for (int i = 0; i < 3; ++i) {
            tick();
            QVERIFY(saver->imgSS()->TransitionsEnabled());
            // While the transition runs, the timer stays off; only the transition's end arms it
            // again.
            QVERIFY(!m_timer->isActive());
            // Moving the clock 1000 ms on and advancing ends the transition of the failed picture.
            m_clock.set(1000);
            saver->imgSS()->advanceTransition();
            QVERIFY(m_timer->isActive());
        }
        // Both failed pictures are gone, the view shows no file, just the background, and the
        // timer waits the full pause.
        QCOMPARE(saver->lstPlayOrder().count(), 0);
        QCOMPARE(m_fixture->playListOnDisk(), QStringList());
        QCOMPARE(saver->imgSS()->ImageFile(), QString());
        QCOMPARE(m_timer->interval(), 3000);
    }

    // The next picture is decoded ahead of its tick; a change of order made meanwhile still
    // counts at that tick.
    void orderChangeCountsAtTheNextPicture() {
        const QStringList pictures = threePictures();
        m_fixture->playList(pictures);
        set(Setting::TransEffect, QStringLiteral("1"));
        set(Setting::Random, QStringLiteral("1"));
        const auto saver = open();
        tick();
        const qsizetype at = pictures.indexOf(saver->imgSS()->ImageFile());
        set(Setting::Random, QStringLiteral("0"));
        tick();
        // The tick follows the new sequential order from the shown picture: at 2, it shows
        // pictures[0].
        QCOMPARE(saver->imgSS()->ImageFile(), pictures[(at + 1) % 3]);
    }

    void preparedPictureServesOnlyItsOwnPath() {
        const QStringList pictures = threePictures();
        ImageView view;
        view.resize(64, 48);
        // The prepared path is not the one shown next, so its picture is not used: the view
        // decodes green "b.png" itself.
        view.prepare(pictures[0]);
        view.setImageFile(pictures[1]);
        QCOMPARE(view.LoadResult(), qint16(0));
        QCOMPARE(view.CurrentPicture().pixelColor(10, 10), QColor(Qt::green));
        // Prepared and shown path match, so the prepared blue picture is the one shown.
        view.prepare(pictures[2]);
        view.setImageFile(pictures[2]);
        QCOMPARE(view.CurrentPicture().pixelColor(10, 10), QColor(Qt::blue));
        // A prepared path that does not exist still ends in the failed result -1 when shown.
        view.prepare(m_fixture->data + QStringLiteral("/gone.png"));
        view.setImageFile(m_fixture->data + QStringLiteral("/gone.png"));
        QCOMPARE(view.LoadResult(), qint16(-1));
    }

    void fourthInputAfterAPictureChangeEndsTheSaver() {
        m_fixture->playList(threePictures());
        set(Setting::TransEffect, QStringLiteral("1"));
        const auto saver = open();
        saver->show();
        QVERIFY(QTest::qWaitForWindowExposed(saver.get()));
        tick();
        // Three inputs after a picture change are not yet enough to end the saver.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_A);
        }
        // The count restarts at this tick, so the three spaces that follow do not reach four
        // either.
        tick(); // a picture change starts the count again
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_Space);
        }
        QCOMPARE(m_ended, 0);
        // A mouse press on the view counts as input too: the fourth since the last change ends the
        // saver exactly once.
        QTest::mousePress(saver->imgSS(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_ended, 1);
    }

    // With the show's keys on, Left, Right and Space step and pause the show and are no input;
    // any other key still is.
    void showKeysStepThePicturesAndEndNothing() {
        const QStringList pictures = threePictures();
        m_fixture->playList(pictures);
        set(Setting::TransEffect, QStringLiteral("1"));
        // SHOW_KEYS is written straight to the store, under its own section and key.
        m_fixture->store->WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                                       QStringLiteral("SHOW_KEYS"), QStringLiteral("1"));
        const auto saver = open();
        saver->show();
        QVERIFY(QTest::qWaitForWindowExposed(saver.get()));
        tick();
        // Each Right steps on a picture; waiting until none is due lets every step land before the
        // next key.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_Right);
            QTRY_VERIFY(!saver->pictureDue());
        }
        // After the first tick the position is 0; five steps over three pictures go 1, 2, 0, 1, 2.
        QCOMPARE(saver->slideShow().playList().position, qsizetype(2)); // 0, then five on
        QTest::keyClick(saver.get(), Qt::Key_Left);
        QTRY_VERIFY(!saver->pictureDue());
        QCOMPARE(saver->slideShow().playList().position, qsizetype(1));
        QTest::keyClick(saver.get(), Qt::Key_Space);
        // Space pauses the show and stops the timer; the second Space starts it again.
        QVERIFY(saver->slideShow().paused());
        QVERIFY(!m_timer->isActive());
        QTest::keyClick(saver.get(), Qt::Key_Space);
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_ended, 0);
        // Left, Right and Space counted as no input, so four presses of A are what end the saver.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_A);
        }
        QCOMPARE(m_ended, 1);
    }

    // A decoder that crashes, hangs or takes all memory in the helper, and a helper that cannot
    // start or never gets ready, cost no picture: the play list's file stays byte for byte as it
    // was, the next picture that can be read shows, where none can the screen says why, and
    // input still ends the saver at once.
    void aHelperOutageCostsNoPicture_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("nextShows");
        // The real helper program, run with its test fault switch.
        const QString helper = DecodeService::helperProgram();
        const QStringList faults{QStringLiteral("--test-faults")};
        // The crash, hang and hog rows share program and arguments; only the data tag, put into
        // the first picture's file name below, tells them apart.
        QTest::newRow("crash") << helper << faults << true;
        QTest::newRow("hang") << helper << faults << true;
        QTest::newRow("hog") << helper << faults << true;
        // A program that cannot start, and one that starts but never answers within the 30 seconds
        // it sleeps.
        QTest::newRow("helper missing")
            << QStringLiteral("/nonexistent/vantrel-decode") << QStringList() << false;
        QTest::newRow("helper never ready")
            << QStringLiteral("/bin/sleep") << QStringList{QStringLiteral("30")} << false;
    }
    void aHelperOutageCostsNoPicture() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, nextShows);
        const QString broken = m_fixture->picture(
            QStringLiteral("the-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())),
            Qt::red);
        const QString next = m_fixture->picture(QStringLiteral("next.png"), Qt::green);
        m_fixture->playList({broken, next});
        // The list file's bytes, compared after both ticks.
        const QByteArray listBefore = readAll(m_fixture->data + QStringLiteral("/playlist.txt"));
        set(Setting::TransEffect, QStringLiteral("1")); // no transitions
        // Shared so the decode function the window holds keeps the service alive; each decode may
        // use 1500 ms of CPU and wait 1500 ms.
        auto service = std::make_shared<DecodeService>(DecodeService::Options{
            .program = program, .arguments = arguments, .cpuLimitMs = 1500, .waitLimitMs = 1500});
        frmMainSS::Environment env = environment(QStringLiteral("/s"));
        // Every picture decode of this window goes through the service.
        env.decode = [service](const QString& path, QSize bound) {
            return service->decode(path, bound);
        };
        // Built on the stack without open(), so m_saver is set by hand for tick().
        frmMainSS saver(env);
        m_saver = &saver;
        saver.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saver));
        tick();
        // The first picture fails as Cancelled rather than as a missing file.
        QCOMPARE(saver.imgSS()->LoadResult(), loadresult::Cancelled);
        tick();
        QCOMPARE(saver.imgSS()->ImageFile(), next);
        // Where the fault hits only the first picture the next one shows; where no helper works,
        // it is cancelled too.
        if (nextShows) {
            QCOMPARE(saver.imgSS()->LoadResult(), qint16(0));
            QCOMPARE(saver.imgSS()->CurrentPicture().pixelColor(2, 2), QColor(Qt::green));
        } else {
            QCOMPARE(saver.imgSS()->LoadResult(), loadresult::Cancelled);
            // The words on their plate, white over the background, where the picture would be.
            const QImage screen = saver.imgSS()->grab().toImage();
            int white = 0;
            // Counts light pixels, gray above 200, across the middle third of the view's height.
            for (int y = screen.height() / 3; y < screen.height() * 2 / 3; ++y) {
                for (int x = 0; x < screen.width(); ++x) {
                    white += qGray(screen.pixel(x, y)) > 200 ? 1 : 0;
                }
            }
            QVERIFY2(white > 20, "no words where the picture would be");
        }
        // Cancelled pictures stay in the list, unlike a missing file, which is dropped.
        QCOMPARE(readAll(m_fixture->data + QStringLiteral("/playlist.txt")), listBefore);
        // Input still ends the saver after an outage.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&saver, Qt::Key_A);
        }
        QCOMPARE(m_ended, 1);
    }

    // The picture of a tick decodes on a worker: the one before stays meanwhile, and input ends
    // the saver at once. The decode is left to run out, and its picture never comes.
    void inputEndsTheSaverWhileAPictureDecodes() {
        const QStringList pictures = threePictures();
        m_fixture->playList(pictures);
        set(Setting::TransEffect, QStringLiteral("1"));
        std::mutex mutex;
        std::condition_variable changed;
        // Starts false, so decodes pass until the test holds them.
        bool hold = false;
        // Whatever happens below, the worker is let go before the locals it waits on are gone.
        const auto letGo = qScopeGuard([&] {
            {
                const std::lock_guard lock(mutex);
                hold = false;
            }
            changed.notify_all();
            QTRY_COMPARE(BackgroundDecoder::decodesRunning(), 0);
        });
        frmMainSS::Environment slow = environment(QStringLiteral("/s"));
        // Each decode waits while hold is set, then decodes for real.
        slow.decode = [&](const QString& path, QSize bound) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !hold; });
            return decodePicture(path, bound);
        };
        auto saver = std::make_unique<frmMainSS>(slow);
        m_saver = saver.get();
        saver->show();
        QVERIFY(QTest::qWaitForWindowExposed(saver.get()));
        tick();
        QCOMPARE(saver->imgSS()->ImageFile(), pictures[0]);
        // The ahead-decode of pictures[1] must end before the hold, or it would be held too.
        QTRY_COMPARE(BackgroundDecoder::decodesRunning(), 0); // the next one, decoded ahead
        {
            const std::lock_guard lock(mutex);
            hold = true;
        }
        // Shows pictures[1] at once, and starts decoding pictures[2] ahead, which now blocks.
        m_timer->runOut();
        QVERIFY(!saver->pictureDue()); // it was ready
        QCOMPARE(saver->imgSS()->ImageFile(), pictures[1]);
        m_timer->runOut();
        // The held picture stays due, the timer stays off and the old picture stays on show.
        QVERIFY(saver->pictureDue()); // this one is held
        QVERIFY(!m_timer->isActive());
        QCOMPARE(saver->imgSS()->ImageFile(), pictures[1]);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_A);
        }
        // Four inputs end the saver while the decode is still held.
        QCOMPARE(m_ended, 1);
        {
            const std::lock_guard lock(mutex);
            hold = false;
        }
        changed.notify_all();
        QTRY_COMPARE(BackgroundDecoder::decodesRunning(), 0);
        // Delivers any late result of the released decode; the ended saver still shows
        // pictures[1].
        QCoreApplication::processEvents();
        QCOMPARE(saver->imgSS()->ImageFile(), pictures[1]);
    }

    void mouseOverTheBandDoesNotCount() {
        m_fixture->playList(threePictures());
        // A trivia line makes the band show, so there is a band to move over.
        m_fixture->trivia("A fact.\r\n");
        set(Setting::TransEffect, QStringLiteral("1"));
        const auto saver = open();
        saver->resize(400, 300);
        saver->show();
        tick();
        QVERIFY(saver->frame()->isVisible());
        // Moves and clicks on the band frame do not count as input.
        for (int i = 0; i < 10; ++i) {
            QTest::mouseMove(saver->frame(), QPoint(10 + i, 5));
            QTest::mouseClick(saver->frame(), Qt::LeftButton);
        }
        QCOMPARE(m_ended, 0);
    }

    void previewShowsOneRandomPictureAndNeverEnds() {
        const QStringList pictures = threePictures();
        m_fixture->playList(pictures);
        // "/p" with a number opens the window as a preview.
        const auto saver = open(QStringLiteral("/p 4711"));
        QVERIFY(saver->blnPreview());
        QCOMPARE(saver->windowTitle(), QStringLiteral("Preview"));
        tick();
        QVERIFY(pictures.contains(saver->imgSS()->ImageFile()));
        QVERIFY(!saver->imgSS()->TransitionsEnabled());
        // A preview shows one picture, then its timer is not armed again.
        QVERIFY(!m_timer->isActive()); // one picture, and the show stops
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(saver.get(), Qt::Key_A);
        }
        QCOMPARE(m_ended, 0);
        // A preview sends no command to the sound device at all.
        QVERIFY(m_sound->commands.isEmpty()); // no sound in a preview
    }

    // Inside a screen locker's window the locker owns input and the cursor; the show and the
    // sounds run as in the full saver.
    void insideALockerInputIsTheLockersAffair() {
        m_fixture->playList(threePictures());
        SavePlayList(m_fixture->data, TextList{{QStringLiteral("/music/a.wav")}, -1}, kSoundsFile);
        m_fixture->trivia("A line for the band.\r\n");
        set(Setting::TransEffect, QStringLiteral("1"));
        frmMainSS::Environment inLocker = environment(QStringLiteral("/s"));
        inLocker.hostedByLocker = true;
        frmMainSS saver(inLocker);
        m_saver = &saver;
        // The locker's window gets its size after the opening and before it first shows.
        saver.resize(300, 200);
        saver.show();
        tick();
        QVERIFY(m_timer->isActive());
        // Inside a locker the window is titled "Screen saver" and the cursor is not hidden.
        QCOMPARE(saver.windowTitle(), QStringLiteral("Screen saver"));
        QVERIFY(saver.cursor().shape() != Qt::BlankCursor);
        // Sounds start as in the full saver.
        QVERIFY(m_sound->commands.contains(QStringLiteral("open /music/a.wav")));
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(&saver, Qt::Key_A);
        }
        // Inputs do not end the saver; the locker handles them.
        QCOMPARE(m_ended, 0);
        // The locker's window is the screen: the picture takes its width, less the band's room.
        QCOMPARE(saver.imgSS()->width(), 300);
        // The picture leaves room under it for the band within the window's 200 pixels.
        QVERIFY(saver.imgSS()->height() < 200 && saver.imgSS()->height() > 150);
        // The band runs along the bottom of the locker's window, from edge to edge.
        const QRect band = saver.frame()->geometry();
        QVERIFY(saver.frame()->isVisible());
        QCOMPARE(band.left(), 0);
        QCOMPARE(band.width(), 300);
        QVERIFY(band.top() >= saver.imgSS()->height() && band.bottom() < 200);
    }

    void bandFollowsTheSettings_data() {
        QTest::addColumn<QString>("fullScreen");
        QTest::addColumn<QByteArray>("trivia");
        QTest::addColumn<bool>("band");
        QTest::addColumn<bool>("roomLeft");
        // FullScreen "1" with lines shows the band; "0" hides it and the picture fills the screen;
        // "2" hides it but leaves the room; no lines hides the band even with "1".
        QTest::newRow("on") << "1" << QByteArray("One.\r\n") << true << true;
        QTest::newRow("off") << "0" << QByteArray("One.\r\n") << false << false;
        QTest::newRow("2: no band, room left") << "2" << QByteArray("One.\r\n") << false << true;
        QTest::newRow("no lines") << "1" << QByteArray() << false << true;
    }
    void bandFollowsTheSettings() {
        QFETCH(QString, fullScreen);
        QFETCH(QByteArray, trivia);
        QFETCH(bool, band);
        QFETCH(bool, roomLeft);
        m_fixture->playList(threePictures());
        m_fixture->trivia(trivia);
        set(Setting::FullScreen, fullScreen);
        const auto saver = open();
        saver->show();
        tick();
        QCOMPARE(saver->frame()->isVisible(), band);
        // The scroll timer runs only while the band shows.
        QCOMPARE(saver->tmrScroll.isActive(), band);
        const int screenHeight = saver->screen()->geometry().height();
        // Room left means the picture is shorter than the screen.
        QCOMPARE(saver->imgSS()->height() < screenHeight, roomLeft);
    }

    void bandScrollsAndTakesItsColours() {
        m_fixture->trivia("The first line of the band.\r\n");
        set(Setting::ScrollSpeed, QStringLiteral("7"));
        set(Setting::BackColor, QStringLiteral("255"));
        set(Setting::TriviaBackColor, QStringLiteral("65280"));
        set(Setting::TriviaTextColor, QStringLiteral("16711680"));
        const auto saver = open();
        TickerLabel* label = saver->lblScroll();
        QCOMPARE(saver->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(saver->frame()->palette().color(QPalette::Window), QColor(Qt::green));
        QCOMPARE(label->TextBackColor(), QColor(Qt::green));
        const int extent = label->TextExtent();
        QVERIFY(extent > 0);
        // The line starts off to the right, at twice its extent plus 25.
        QCOMPARE(label->TextOffset(), 2 * extent + 25);
        m_bandClock.set(30);
        saver->tmrScrollTick();
        // 30 ms on the band clock moves it 7 units.
        QCOMPARE(label->TextOffset(), 2 * extent + 25 - 7); // 7 units every 30 ms
        m_bandClock.set(75);
        saver->tmrScrollTick();
        // At 75 ms the total is 17, as 75 × 7 / 30 = 17.5 rounded down.
        QCOMPARE(label->TextOffset(), 2 * extent + 25 - 17);
        label->setTextOffset(-extent - 1); // the line has left on the left
        saver->tmrScrollTick();
        // Once the line has gone past its own extent to the left, the next tick puts it back at
        // the start and takes the next line, here the only one.
        QCOMPARE(label->TextOffset(), 2 * extent + 25);
        QCOMPARE(label->Caption(), QStringLiteral("The first line of the band."));
    }

    void bandStepsRepaintOnlyTheBandsLabel() {
        m_fixture->playList(threePictures());
        m_fixture->trivia("A line that moves along the bottom of the screen.\r\n");
        set(Setting::TransEffect, QStringLiteral("1"));
        const auto saver = open();
        saver->resize(640, 480);
        saver->show();
        QVERIFY(QTest::qWaitForWindowExposed(saver.get()));
        tick();
        TickerLabel* label = saver->lblScroll();
        // Puts the line on show so each move needs a repaint.
        label->setTextOffset(100); // the line on show from here on
        saver->tmrScrollTick();
        // Flushes pending paints before the log starts watching.
        QCoreApplication::processEvents();
        PaintLog log;
        for (QWidget* watched :
             {static_cast<QWidget*>(saver.get()), static_cast<QWidget*>(saver->imgSS()),
              saver->frame(), static_cast<QWidget*>(label)}) {
            watched->installEventFilter(&log);
        }
        int moves = 0;
        // 21 steps from 0 to 340 ms.
        for (qint64 ms = 0; ms <= 340; ms += 17) { // a frame at 60 Hz each
            const int before = label->TextOffset();
            m_bandClock.set(ms);
            saver->tmrScrollTick();
            moves += label->TextOffset() != before ? 1 : 0;
            QCoreApplication::processEvents();
        }
        QVERIFY(moves > 0);
        QCOMPARE(log.painted.value(saver.get()).size(), 0);
        QCOMPARE(log.painted.value(saver->imgSS()).size(), 0);
        QCOMPARE(log.painted.value(saver->frame()).size(), 0);
        const QList<QRegion> labelPaints = log.painted.value(label);
        // At most one paint per move, each inside the label's own rect.
        QVERIFY(labelPaints.size() <= moves);
        for (const QRegion& region : labelPaints) {
            QVERIFY(label->rect().contains(region.boundingRect()));
        }
        // The clock stands: the line does not move, and nothing is drawn.
        log.painted.clear();
        // The band clock was not moved, so this tick changes nothing.
        saver->tmrScrollTick();
        QCoreApplication::processEvents();
        QVERIFY(log.painted.isEmpty());
    }

    void oddQuoteListsScrollWithoutHarm_data() {
        QTest::addColumn<QByteArray>("trivia");
        // An overlong line and lines with no text.
        QTest::newRow("one line of 10,000 letters") << QByteArray(10000, 'w') + "\r\n";
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\r\n");
    }
    void oddQuoteListsScrollWithoutHarm() {
        QFETCH(QByteArray, trivia);
        m_fixture->trivia(trivia);
        const auto saver = open();
        saver->resize(320, 240);
        saver->show();
        TickerLabel* label = saver->lblScroll();
        const int extent = label->TextExtent();
        for (int i = 0; i < 50; ++i) {
            saver->tmrScrollTick();
            QCoreApplication::processEvents();
        }
        // Whatever the text, the offset stays between just past the left exit and the start
        // position.
        QVERIFY(label->TextOffset() >= -extent - 5);
        QVERIFY(label->TextOffset() <= 2 * extent + 25);
    }

    void soundsStartUnlessMuted_data() {
        QTest::addColumn<QString>("mute");
        QTest::addColumn<bool>("plays");
        QTest::newRow("0 plays") << "0" << true;
        QTest::newRow("1 is quiet") << "1" << false;
        // Only "0" plays; "1" and any unreadable value stay quiet.
        QTest::newRow("anything else is quiet") << "no" << false;
    }
    void soundsStartUnlessMuted() {
        QFETCH(QString, mute);
        QFETCH(bool, plays);
        // A list with one sound and one empty entry.
        SavePlayList(m_fixture->data, TextList{{QStringLiteral("/music/a.mid"), {}}, -1},
                     kSoundsFile);
        set(Setting::Mute, mute);
        const auto saver = open();
        // The sound starts during the opening, before the window shows.
        QCOMPARE(m_sound->commands.contains(QStringLiteral("open /music/a.mid")), plays);
        QCOMPARE(saver->soundRotation().running(), plays);
    }

    void closingStopsTheSoundAndEndsTheProgram() {
        SavePlayList(m_fixture->data, TextList{{QStringLiteral("/music/a.wav")}, -1}, kSoundsFile);
        const auto saver = open();
        // The device is opened by the opening itself.
        QVERIFY(m_sound->isOpen);
        saver->close();
        // Closing the window closes the device and ends the program once.
        QVERIFY(!m_sound->isOpen);
        QCOMPARE(m_ended, 1);
    }

    void emptyPlayListRunsTheFirstRunBuilder() {
        const QString only = m_fixture->picture(QStringLiteral("x.png"), Qt::yellow);
        bool built = false;
        frmMainSS::Environment firstRun = environment(QStringLiteral("/s"));
        // With no play list on disk the opening calls this builder, which writes a one-picture
        // list and returns true; the window then plays that list.
        firstRun.firstRunPlayList = [&] {
            built = true;
            m_fixture->playList({only});
            return true;
        };
        frmMainSS saver(firstRun);
        QVERIFY(built);
        QCOMPARE(saver.lstPlayOrder().entries, QStringList{only});
    }

    void missingDataFolderEndsInTheOpeningReport() {
        // With the data folder gone the opening fails, and nothing creates the folder again.
        QDir(m_fixture->data).removeRecursively();
        RecordingMessages messages;
        // reportOf collects the message the failed opening shows.
        const QString report = reportOf(messages, [&] { open(); });
        QCOMPARE(report, QStringLiteral("Error occured in module: SS Load\r\n"
                                        "Error Description: Path not found\r\nError Number: 76"));
        QVERIFY(!QFileInfo::exists(m_fixture->data));
    }

    // Each setting is read at its own step of the opening: a bad one ends the opening there, with
    // the lists read, the first run done and the sound started only when they come before it.
    void aBadSettingEndsTheOpeningAtItsOwnStep_data() {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("listsRead");
        QTest::addColumn<bool>("soundStarted");
        // A colour is read before the lists, the sound order after the lists but before the sound
        // starts, and the transitions and scroll speed after it.
        QTest::newRow("colour first") << Setting::TriviaTextColor << "white" << false << false;
        QTest::newRow("sound order as sounds start")
            << Setting::RandomSounds << "shuffle" << true << false;
        QTest::newRow("transitions after the sounds")
            << Setting::TransEffect << "yes" << true << true;
        QTest::newRow("scroll speed last") << Setting::ScrollSpeed << "fast" << true << true;
    }
    void aBadSettingEndsTheOpeningAtItsOwnStep() {
        QFETCH(Setting, setting);
        QFETCH(QString, stored);
        QFETCH(bool, listsRead);
        QFETCH(bool, soundStarted);
        SavePlayList(m_fixture->data, TextList{{QStringLiteral("/music/a.mid")}, -1}, kSoundsFile);
        set(setting, stored);
        bool firstRun = false;
        frmMainSS::Environment env = environment(QStringLiteral("/s"));
        // Returns false, and records that the opening reached the lists' step, where an empty play
        // list calls it.
        env.firstRunPlayList = [&] {
            firstRun = true;
            return false;
        };
        RecordingMessages messages;
        // The window is built and destroyed inside the call, so only its opening runs.
        const QString report = reportOf(messages, [&] { frmMainSS saver(env); });
        QVERIFY2(report.startsWith(QStringLiteral("Error occured in module: SS Load\r\n")),
                 qPrintable(report));
        QCOMPARE(firstRun, listsRead);
        // The play list and trivia files exist only when the opening got as far as reading the
        // lists.
        QCOMPARE(QFileInfo::exists(m_fixture->data + u'/' + kPlayListFile), listsRead);
        QCOMPARE(QFileInfo::exists(m_fixture->data + u'/' + kTriviaFile), listsRead);
        // The sound device was opened only when the opening reached the sound's step.
        QCOMPARE(m_sound->commands.contains(QStringLiteral("open /music/a.mid")), soundStarted);
    }

    void garbageInTheStoreEndsInTheOpeningReport() {
        set(Setting::TriviaTextColor, QStringLiteral("white"));
        RecordingMessages messages;
        const QString report = reportOf(messages, [&] { open(); });
        QVERIFY2(report.startsWith(QStringLiteral("Error occured in module: SS Load\r\n")),
                 qPrintable(report));
    }
};

QTEST_MAIN(TestSaverWindow)
#include "tst_saverwindow.moc"
