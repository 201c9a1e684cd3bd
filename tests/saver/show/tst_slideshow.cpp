#include "HandClocks.h"
#include "SaverFixture.h"
#include "base/Random.h"
#include "decoding/LoadResult.h"
#include "display/TransitionCatalogue.h"
#include "show/SlideShow.h"
#include "show/TickerBand.h"
#include "sound/SoundRotation.h"
#include "storage/SaverSettings.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

/// The picture view as the list of what the show asked of it. A path that holds "broken", and
/// the empty path, do not load; one that holds "outage" finds no decoder to read it; a picture
/// whose path holds "tall" stands upright, and pairs with an upright partner.
class RecordingView final : public SlideView {
public:
    void showSlide(const Slide& slide, Shown shown) override {
        slides.append(slide);
        const bool loads = !slide.path.isEmpty() && !slide.path.contains(u"broken") &&
                           !slide.path.contains(u"outage");
        const bool paired =
            loads && slide.path.contains(u"tall") && slide.partner.contains(u"tall");
        pairs.append(paired);
        const qint16 result = loads                            ? loadresult::Ok
                              : slide.path.contains(u"outage") ? loadresult::Cancelled
                                                               : loadresult::FileNotFound;
        if (holdBack) {
            due = [shown, result, paired] {
                shown(result, paired);
            };
            return;
        }
        shown(result, paired);
    }
    void prepare(const QString& path, const QString& partner) override {
        prepared.append(path);
        preparedPartners.append(partner);
    }

    QString lastShown() const { return slides.isEmpty() ? QString() : slides.last().path; }

    QList<Slide> slides;
    QList<bool> pairs; ///< whether each slide showed with its partner
    QStringList prepared;
    QStringList preparedPartners;
    bool holdBack = false; ///< the picture decodes until `due` is called
    std::function<void()> due;
};

const QStringList kThree{QStringLiteral("/p/a.png"), QStringLiteral("/p/b.png"),
                         QStringLiteral("/p/c.png")};

/// An effect as the viewer knows it: its family's name and the variant.
QString effectName(int effect) {
    const EffectChoice choice = effectFor(effect);
    return QStringLiteral("%1/%2").arg(QLatin1String(choice.family->name)).arg(choice.variant);
}

/// The effects of a show's first 300 pictures, from a generator in its first state.
const char* const kRecordedEffects =
    "curtain/0 push/2 iris/1 zoom-out/1 clock/1 random-blocks/2 random-bars/3 "
    "fade-through-colour/2 blinds-horizontal/2 push/1 clock/5 blinds-vertical/3 zoom-out/2 "
    "checkerboard/2 curtain/3 random-bars/2 push/3 push/1 comb/2 random-blocks/2 cross/1 "
    "dissolve/1 clock/4 push/7 blinds-vertical/2 comb/0 wipe/5 zoom-out/2 wipe/2 comb/1 "
    "diagonal-blocks/3 push/1 zoom-out/0 interlace/1 diagonal-blocks/1 zoom-in/2 slide/0 "
    "push/5 iris/2 diagonal-blocks/1 diagonal-blocks/3 fade-through-colour/2 venetian/3 "
    "blinds-horizontal/3 zoom-out/1 mosaic/1 slide/4 cross/0 diamond/1 clock/0 "
    "diagonal-blocks/1 comb/2 curtain/2 wipe/6 spiral/0 slide/4 wipe/2 zoom-out/0 "
    "blinds-horizontal/0 clock/3 clock/5 push/1 random-blocks/2 zoom-in/0 wipe/4 slide/6 "
    "zoom-in/4 diagonal-blocks/1 random-bars/2 curtain/1 fade-through-colour/0 snake/2 "
    "clock/5 random-bars/1 checkerboard/1 iris/1 spiral/3 box/1 push/6 checkerboard/2 "
    "checkerboard/2 clock/5 snake/1 push/7 diamond/0 iris/1 clock/1 mosaic/1 interlace/1 "
    "zoom-in/1 box/0 dissolve/1 diamond/0 diamond/1 diagonal-blocks/1 wipe/5 "
    "fade-through-colour/0 spiral/2 box/2 fan/0 fan/0 dissolve/2 blinds-horizontal/3 "
    "slide/2 curtain/1 blinds-vertical/0 curtain/3 random-blocks/3 clock/0 dissolve/1 "
    "spiral/2 blinds-horizontal/2 fade-through-colour/1 barn-doors/1 wipe/6 clock/1 "
    "zoom-in/0 barn-doors/3 blinds-vertical/0 iris/1 wipe/4 clock/4 diamond/1 diamond/0 "
    "push/5 slide/1 curtain/1 fade-through-colour/0 zoom-out/2 random-bars/3 venetian/2 "
    "barn-doors/2 fade-through-colour/0 slide/0 zoom-in/0 diagonal-blocks/1 venetian/0 "
    "slide/1 push/0 random-bars/0 checkerboard/0 zoom-out/0 diamond/1 blinds-vertical/0 "
    "diagonal-blocks/0 fan/1 zoom-in/1 diamond/0 fade-through-colour/2 clock/1 barn-doors/0 "
    "zoom-in/0 diagonal-blocks/0 clock/1 fan/2 fade-through-colour/2 push/3 iris/2 "
    "random-bars/0 comb/0 slide/4 fade-through-colour/1 clock/0 mosaic/2 dissolve/0 fade/0 "
    "venetian/0 clock/5 venetian/0 spiral/2 random-blocks/3 fan/2 blinds-horizontal/1 "
    "dissolve/1 slide/7 zoom-in/2 fan/2 clock/4 blinds-vertical/3 barn-doors/0 barn-doors/0 "
    "spiral/0 zoom-in/1 blinds-horizontal/2 push/1 blinds-vertical/0 spiral/1 snake/0 fan/3 "
    "fade-through-colour/0 push/1 fan/2 random-blocks/1 wipe/3 wipe/4 fade/0 "
    "blinds-vertical/3 random-bars/2 slide/7 clock/3 snake/2 curtain/0 slide/0 "
    "fade-through-colour/1 slide/6 dissolve/2 box/1 comb/1 cross/1 comb/0 slide/6 "
    "dissolve/1 random-blocks/3 random-bars/3 clock/4 random-bars/1 zoom-in/1 "
    "blinds-vertical/2 curtain/0 diagonal-blocks/2 blinds-horizontal/1 spiral/2 interlace/0 "
    "iris/1 fade/0 zoom-out/0 iris/1 iris/0 curtain/0 fan/1 wipe/7 comb/0 curtain/3 "
    "fade-through-colour/1 zoom-out/2 random-bars/0 fade-through-colour/1 iris/0 iris/0 "
    "venetian/1 box/1 random-blocks/1 blinds-horizontal/2 blinds-horizontal/0 barn-doors/0 "
    "comb/2 diamond/1 slide/6 wipe/6 interlace/1 random-blocks/0 clock/3 snake/0 curtain/2 "
    "diamond/0 diagonal-blocks/1 random-blocks/3 comb/3 spiral/3 random-blocks/3 slide/3 "
    "wipe/4 mosaic/1 clock/2 diagonal-blocks/2 spiral/1 box/0 snake/0 fan/3 spiral/3 "
    "venetian/3 fade/0 fade-through-colour/2 slide/4 wipe/3 fade/0 cross/0 mosaic/2 box/3 "
    "snake/1 blinds-horizontal/3 slide/1 interlace/1 random-blocks/0 venetian/3 zoom-out/1 "
    "barn-doors/2 snake/0 iris/0 random-bars/2 zoom-in/0 fan/0 diamond/1 barn-doors/3 "
    "fade-through-colour/1 checkerboard/2 comb/1 push/1 clock/0 fade-through-colour/0";

} // namespace

class TestSlideShow : public QObject {
    Q_OBJECT

    std::unique_ptr<SaverFixture> m_fixture;
    std::unique_ptr<HandSlideTimer> m_timer;
    std::unique_ptr<RecordingView> m_view;
    std::unique_ptr<SlideShow> m_show;
    Random m_random;

    /// A show over `paths`, started as the saver window's opening starts it.
    SlideShow& started(const QStringList& paths, bool transitions, bool preview = false,
                       const QString& deckFile = {}, bool portraitPairs = false) {
        m_fixture->playList(paths);
        m_show = std::make_unique<SlideShow>(
            TextList{paths, -1},
            SlideShow::Options{m_fixture->data, preview, transitions, deckFile, portraitPairs},
            *m_fixture->store, m_random, *m_timer, *m_view);
        m_show->start();
        return *m_show;
    }
    void set(Setting setting, const QString& value) { m_fixture->store->write(setting, value); }
    /// A data table of one column, "transitions": on, then off.
    static void withAndWithoutTransitions() {
        QTest::addColumn<bool>("transitions");
        QTest::newRow("transitions") << true;
        QTest::newRow("no transitions") << false;
    }
    /// The next tick comes.
    void tick() {
        QVERIFY(m_timer->isActive());
        m_timer->runOut();
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<SaverFixture>();
        m_timer = std::make_unique<HandSlideTimer>();
        m_view = std::make_unique<RecordingView>();
    }
    void cleanup() { m_show.reset(); }

    // Without repeats, a random show gives every picture once a round, drawn ahead as usual,
    // and a new run goes on with the round where the last one left it.
    void withoutRepeatsEveryPictureShowsOnceARound() {
        set(Setting::Random, QStringLiteral("1"));
        const QString deck = m_fixture->dir.filePath(QStringLiteral("deck.txt"));
        const QStringList five{QStringLiteral("/p/1.png"), QStringLiteral("/p/2.png"),
                               QStringLiteral("/p/3.png"), QStringLiteral("/p/4.png"),
                               QStringLiteral("/p/5.png")};
        started(five, false, false, deck);
        QStringList shown;
        for (int i = 0; i < 12; ++i) {
            tick();
            shown.append(m_view->lastShown());
        }
        for (int round = 0; round < 2; ++round) {
            const QStringList part = shown.mid(round * 5, 5);
            QCOMPARE(QSet<QString>(part.begin(), part.end()).size(), 5);
        }
        QCOMPARE(m_view->prepared.mid(0, 11), shown.mid(1, 11)); // decoded ahead as drawn

        // The third round has shown two; the next run shows the other three first.
        m_show.reset();
        m_view = std::make_unique<RecordingView>();
        started(five, false, false, deck);
        QStringList next;
        for (int i = 0; i < 3; ++i) {
            tick();
            next.append(m_view->lastShown());
        }
        const QStringList third = shown.mid(10, 2) + next;
        QCOMPARE(QSet<QString>(third.begin(), third.end()).size(), 5);
    }

    // With portrait pairs, each slide names the picture after it in the list as its partner (none
    // after the last one); one that pairs has shown too, one that does not comes next.
    void portraitPairsInOrder() {
        const QStringList six{QStringLiteral("/p/tall1.png"), QStringLiteral("/p/tall2.png"),
                              QStringLiteral("/p/wide3.png"), QStringLiteral("/p/tall4.png"),
                              QStringLiteral("/p/wide5.png"), QStringLiteral("/p/tall6.png")};
        started(six, false, false, {}, true);
        QStringList seen;
        for (int i = 0; i < 6; ++i) {
            tick();
            const Slide& slide = m_view->slides.last();
            seen << QFileInfo(slide.path).baseName() + u'+' + QFileInfo(slide.partner).baseName();
        }
        QCOMPARE(seen, QStringList({"tall1+tall2", "wide3+tall4", "tall4+wide5", "wide5+tall6",
                                    "tall6+", "tall1+tall2"}));
        QCOMPARE(m_view->pairs, QList<bool>({true, false, false, false, false, true}));
        // Decoded ahead with its partner, as it is then asked for.
        QCOMPARE(m_view->prepared.mid(0, 5), QStringList({six[2], six[3], six[4], six[5], six[0]}));
        QCOMPARE(m_view->preparedPartners.mid(0, 5),
                 QStringList({six[3], six[4], six[5], QString(), six[1]}));
    }

    // In random order a partner that did not pair comes next, even after a step back to the
    // picture before, taken during the transition; also when the step back's picture is still
    // decoding as the next tick comes.
    void aStepBackKeepsThePartnerThatComesNext_data() {
        QTest::addColumn<bool>("stepBackDecodesSlowly");
        QTest::newRow("step back shown at once") << false;
        QTest::newRow("next tick while the step back decodes") << true;
    }
    void aStepBackKeepsThePartnerThatComesNext() {
        QFETCH(bool, stepBackDecodesSlowly);
        set(Setting::Random, QStringLiteral("1"));
        QStringList wide;
        for (int i = 0; i < 8; ++i) {
            wide << QStringLiteral("/p/wide%1.png").arg(i);
        }
        started(wide, true, false, {}, true);
        tick();
        m_show->transitionEnded();
        // A partner is drawn for nearly every slide; none when the draw lands on the slide itself.
        do {
            tick();
            if (m_view->slides.last().partner.isEmpty()) {
                m_show->transitionEnded();
            }
        } while (m_view->slides.last().partner.isEmpty());
        const QString partner = m_view->slides.last().partner;
        const QString before = m_view->slides[m_view->slides.size() - 2].path;
        m_view->holdBack = stepBackDecodesSlowly;
        m_show->showPrevious();
        QCOMPARE(m_view->lastShown(), before);
        m_show->transitionEnded(); // the transition the step back came in
        tick();
        QCOMPARE(m_view->lastShown(), partner);
    }

    // In random order a partner is the next picture drawn: when it does not pair it is the next
    // slide, and without repeats a pair counts both pictures as shown.
    void portraitPairsInRandomOrder() {
        set(Setting::Random, QStringLiteral("1"));
        QStringList wide;
        for (int i = 0; i < 8; ++i) {
            wide << QStringLiteral("/p/wide%1.png").arg(i);
        }
        started(wide, false, false, {}, true);
        for (int i = 0; i < 10; ++i) {
            tick();
        }
        int partners = 0;
        for (qsizetype i = 1; i < m_view->slides.size(); ++i) {
            if (!m_view->slides[i - 1].partner.isEmpty()) {
                QCOMPARE(m_view->slides[i].path, m_view->slides[i - 1].partner);
                ++partners;
            }
        }
        QVERIFY(partners > 0);

        m_show.reset();
        m_view = std::make_unique<RecordingView>();
        QStringList tall;
        for (int i = 0; i < 9; ++i) {
            tall << QStringLiteral("/p/tall%1.png").arg(i);
        }
        started(tall, false, false, m_fixture->dir.filePath(QStringLiteral("deck.txt")), true);
        QStringList round;
        while (round.size() < tall.size()) {
            tick();
            const Slide& slide = m_view->slides.last();
            round << slide.path;
            if (m_view->pairs.last()) {
                round << slide.partner;
            }
        }
        QCOMPARE(QSet<QString>(round.begin(), round.end()),
                 QSet<QString>(tall.begin(), tall.end()));
        QCOMPARE(round.size(), tall.size()); // nothing twice in the round
        QVERIFY(m_view->pairs.contains(true));
    }

    // The show's keys: the next picture at once, back through what was shown, and a pause that
    // holds the picture until it is lifted.
    void keysStepAndPauseTheShow() {
        started(kThree, false);
        tick();
        tick();
        QCOMPARE(m_view->lastShown(), kThree[1]);
        m_show->showNext();
        QCOMPARE(m_view->lastShown(), kThree[2]);
        QVERIFY(m_timer->isActive()); // the pause counts afresh
        m_show->showPrevious();
        QCOMPARE(m_view->lastShown(), kThree[1]);
        m_show->showPrevious();
        QCOMPARE(m_view->lastShown(), kThree[0]);
        const qsizetype asked = m_view->slides.size();
        m_show->showPrevious(); // nothing before the first
        QCOMPARE(m_view->slides.size(), asked);

        m_show->togglePause();
        QVERIFY(m_show->paused());
        QVERIFY(!m_timer->isActive());
        m_show->showNext(); // a step while paused stays paused
        QCOMPARE(m_view->lastShown(), kThree[1]);
        QVERIFY(!m_timer->isActive());
        m_show->togglePause();
        QVERIFY(m_timer->isActive());
        tick();
        QCOMPARE(m_view->lastShown(), kThree[2]);
    }

    void aStepWaitsForThePictureStillDecoding() {
        started(kThree, false);
        tick();
        m_view->holdBack = true;
        tick();
        const qsizetype asked = m_view->slides.size();
        m_show->showNext();
        m_show->showPrevious();
        QCOMPARE(m_view->slides.size(), asked);
        m_view->due();
    }

    void picturesComeInOrderEachAPauseAfterTheLast() {
        started(kThree, false);
        QCOMPARE(m_timer->interval(), slides::kFirstTickMs);
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            tick();
            shown.append(m_view->lastShown());
            QVERIFY(m_timer->isActive()); // no transition to wait for
            QCOMPARE(m_timer->interval(), 2000);
            const Slide& slide = m_view->slides.last();
            QVERIFY(!slide.transition);
            QVERIFY(slide.effect >= 0 && slide.effect < effectCount());
            QVERIFY(!slides::isSkippedEffect(slide.effect));
        }
        QCOMPARE(shown, (QStringList{kThree[0], kThree[1], kThree[2], kThree[0]}));
    }

    void withTransitionsThePauseCountsFromTheirEnd() {
        started(kThree, true);
        set(Setting::Pause, QStringLiteral("5"));
        tick();
        QVERIFY(m_view->slides.last().transition);
        QVERIFY(!m_timer->isActive());
        m_show->transitionEnded();
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_timer->interval(), 5000);
    }

    void pauseIsReadAtEveryTick_data() {
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("interval");
        QTest::newRow("five") << "5" << 5000;
        QTest::newRow("2.9") << "2.9" << 2000;
        QTest::newRow("words") << "soon" << 2000;
    }
    void pauseIsReadAtEveryTick() {
        QFETCH(QString, pause);
        QFETCH(int, interval);
        started(kThree, false);
        tick();
        set(Setting::Pause, pause);
        tick();
        QCOMPARE(m_timer->interval(), interval);
    }

    void bandRoomIsReadBeforeEachPicture_data() {
        QTest::addColumn<QString>("fullScreen");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0: the whole screen") << "0" << false;
        QTest::newRow("2") << "2" << true;
    }
    void bandRoomIsReadBeforeEachPicture() {
        QFETCH(QString, fullScreen);
        QFETCH(bool, reserved);
        started(kThree, false);
        tick();
        QVERIFY(m_view->slides.last().bandAreaReserved);
        set(Setting::FullScreen, fullScreen);
        tick();
        QCOMPARE(m_view->slides.last().bandAreaReserved, reserved);
    }

    void failedPictureLeavesTheListAndTheFile() {
        const QStringList pictures{kThree[0], QStringLiteral("/p/broken.png"), kThree[1],
                                   kThree[2]};
        started(pictures, false);
        tick();
        tick(); // the broken one
        QCOMPARE(m_show->playList().entries, kThree);
        QCOMPARE(m_fixture->playListOnDisk(), kThree);
        tick();
        QCOMPARE(m_view->lastShown(), kThree[0]); // in order: from the top again
    }

    // A picture no decoder was there to read is skipped, never dropped: the list and its file
    // stay as they were, the show goes on with the next picture a pause later, and the skipped
    // one comes again in its turn (and in the next run, from the file).
    void aPictureNoDecoderReadIsSkipped_data() { withAndWithoutTransitions(); }
    void aPictureNoDecoderReadIsSkipped() {
        QFETCH(bool, transitions);
        const QStringList pictures{kThree[0], QStringLiteral("/p/outage.png"), kThree[1]};
        started(pictures, transitions);
        QStringList shown;
        for (int i = 0; i < 6; ++i) {
            tick();
            if (transitions) {
                m_show->transitionEnded();
            }
            QVERIFY(m_timer->isActive());
            QCOMPARE(m_timer->interval(), 2000);
            shown << m_view->lastShown();
        }
        QCOMPARE(shown, pictures + pictures);
        QCOMPARE(m_show->playList().entries, pictures);
        QCOMPARE(m_fixture->playListOnDisk(), pictures);
    }

    void previewTriesAgainAfterASkippedPicture() {
        started({QStringLiteral("/p/outage.png")}, true, true);
        tick();
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_show->playList().count(), 1);
    }

    // Each broken picture goes; then the background stays, a picture change every pause and
    // never sooner.
    void onlyBrokenPicturesEndOnTheBackgroundWithoutSpinning_data() { withAndWithoutTransitions(); }
    void onlyBrokenPicturesEndOnTheBackgroundWithoutSpinning() {
        QFETCH(bool, transitions);
        started({QStringLiteral("/p/broken.jpg"), QStringLiteral("/p/broken.png")}, transitions);
        for (int i = 0; i < 4; ++i) {
            tick();
            QCOMPARE(m_timer->isActive(), !transitions);
            if (transitions) {
                m_show->transitionEnded(); // the view ends even a failed picture's transition
            }
            QCOMPARE(m_view->slides.size(), i + 1);
            QCOMPARE(m_timer->interval(), 2000);
        }
        QCOMPARE(m_show->playList().count(), 0);
        QCOMPARE(m_fixture->playListOnDisk(), QStringList());
        QCOMPARE(m_view->lastShown(), QString());
    }

    void randomOrderReachesEveryPicture() {
        set(Setting::Random, QStringLiteral("1"));
        started(kThree.mid(0, 2), false);
        QSet<QString> shown;
        for (int i = 0; i < 60; ++i) {
            tick();
            shown.insert(m_view->lastShown());
        }
        QCOMPARE(shown.size(), 2);
    }

    // While one picture is on show, the next one is decoding: in random order the one drawn
    // for it ahead of its turn. With transitions it starts once the transition has ended, so
    // that a decode never runs beside the two frames of one.
    void theNextPictureIsPreparedWhileThisOneIsOnShow_data() {
        QTest::addColumn<QString>("random");
        QTest::addColumn<bool>("transitions");
        QTest::newRow("in order") << "0" << false;
        QTest::newRow("random") << "1" << false;
        QTest::newRow("in order, with transitions") << "0" << true;
        QTest::newRow("random, with transitions") << "1" << true;
    }
    void theNextPictureIsPreparedWhileThisOneIsOnShow() {
        QFETCH(QString, random);
        QFETCH(bool, transitions);
        set(Setting::Random, random);
        started(kThree, transitions);
        const auto shownAndEnded = [&] {
            tick();
            if (transitions) {
                QCOMPARE(m_view->prepared.size(), m_view->slides.size() - 1);
                m_show->transitionEnded();
            }
        };
        shownAndEnded();
        for (int i = 0; i < 20; ++i) {
            const QString prepared = m_view->prepared.last();
            shownAndEnded();
            QCOMPARE(m_view->lastShown(), prepared);
        }
        QCOMPARE(m_view->prepared.size(), 21);
    }

    // A transition that ends while the next picture is still decoding starts no decode beside
    // it: the next picture's own transition prepares the one after it.
    void aTransitionEndingBeforeItsNextPictureIsInPreparesNothing() {
        started(kThree, true);
        tick();
        m_show->transitionEnded();
        QCOMPARE(m_view->prepared, QStringList{kThree[1]});
        m_view->holdBack = true;
        tick();
        m_show->transitionEnded(); // a late end, while the next picture decodes
        QCOMPARE(m_view->prepared.size(), 1);
        m_view->due();
        QCOMPARE(m_view->lastShown(), kThree[1]);
        QCOMPARE(m_view->prepared.size(), 1);
        m_show->transitionEnded();
        QCOMPARE(m_view->prepared, (QStringList{kThree[1], kThree[2]}));
    }

    void orderChangeCountsAtTheNextPicture() {
        set(Setting::Random, QStringLiteral("1"));
        started(kThree, false);
        tick();
        const qsizetype at = kThree.indexOf(m_view->lastShown());
        set(Setting::Random, QStringLiteral("0"));
        tick();
        QCOMPARE(m_view->lastShown(), kThree[(at + 1) % 3]);
    }

    void fourthInputAfterAPictureChangeEndsTheSaver() {
        started(kThree, false);
        tick();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!m_show->input());
        }
        tick(); // a picture change starts the count again
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!m_show->input());
        }
        QVERIFY(m_show->input());
        QVERIFY(m_show->input()); // until the next picture, each one more ends it again
    }

    // The next picture decodes away from the window: until it is on show no pause counts, and
    // input counts toward the picture still on show.
    void theShowWaitsForThePictureWithoutHoldingUpInput() {
        started(kThree, false);
        tick();
        m_view->holdBack = true;
        tick();
        QVERIFY(!m_timer->isActive());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!m_show->input());
        }
        m_view->due();
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_timer->interval(), 2000);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!m_show->input()); // the new picture starts the count again
        }
        QVERIFY(m_show->input());
    }

    void previewShowsOneRandomPictureAndNeverEnds() {
        started(kThree, true, true);
        tick();
        QVERIFY(kThree.contains(m_view->lastShown()));
        QVERIFY(!m_view->slides.last().transition);
        QVERIFY(!m_timer->isActive()); // one picture, and the show stops
        m_show->transitionEnded();
        QVERIFY(!m_timer->isActive());
        QVERIFY(m_view->prepared.isEmpty());
        for (int i = 0; i < 8; ++i) {
            QVERIFY(!m_show->input());
        }
    }

    // Transitions are off in a preview, so nothing else would bring the next try.
    void previewTriesAgainAfterAFailedPicture() {
        started({QStringLiteral("/p/broken.png")}, true, true);
        tick();
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_show->playList().count(), 0);
        tick();
        QCOMPARE(m_view->lastShown(), QString());
        QVERIFY(!m_timer->isActive());
    }

    // Recorded from the show: the same seed brings the same effects in the same order however
    // the catalogue is laid out. A new family deals the numbers afresh and changes the record.
    void theSameSeedDrawsTheSameEffects() {
        m_random = Random();
        started(kThree, false);
        QStringList drawn;
        for (int i = 0; i < 300; ++i) {
            tick();
            drawn.append(effectName(m_view->slides.last().effect));
        }
        const QStringList recorded =
            QString::fromLatin1(kRecordedEffects).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(drawn.size(), recorded.size());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QVERIFY2(drawn[i] == recorded[i],
                     qPrintable(QStringLiteral("picture %1 came with %2, recorded %3")
                                    .arg(i)
                                    .arg(drawn[i], recorded[i])));
        }
    }

    void effectsCoverTheRangeButTheSkippedFour() {
        Random random;
        QSet<int> seen;
        for (int i = 0; i < 20000; ++i) {
            const int effect = slides::drawTransitionEffect(random);
            QVERIFY(effect >= 0 && effect < effectCount());
            QVERIFY2(!slides::isSkippedEffect(effect), qPrintable(QString::number(effect)));
            seen.insert(effect);
        }
        QCOMPARE(seen.size(), effectCount() - qsizetype(slides::kLeftOutEffects.size()));
    }

    void inOrder_data() {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("next");
        QTest::newRow("none starts at the first") << qsizetype(-1) << qsizetype(3) << qsizetype(0);
        QTest::newRow("moves on") << qsizetype(1) << qsizetype(3) << qsizetype(2);
        QTest::newRow("after the last, the first") << qsizetype(2) << qsizetype(3) << qsizetype(0);
        QTest::newRow("single entry") << qsizetype(0) << qsizetype(1) << qsizetype(0);
        QTest::newRow("empty list") << qsizetype(-1) << qsizetype(0) << qsizetype(-1);
    }
    void inOrder() {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, next);
        QCOMPARE(slides::nextInOrder(position, count), next);
    }

    // Every entry comes up in random order, the last one too, even with two entries.
    void randomPicksReachEveryEntry_data() {
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("one") << qsizetype(1);
        QTest::newRow("two") << qsizetype(2);
        QTest::newRow("five") << qsizetype(5);
    }
    void randomPicksReachEveryEntry() {
        QFETCH(qsizetype, count);
        Random random;
        QSet<qsizetype> seen;
        for (int i = 0; i < 500; ++i) {
            const qsizetype pick = slides::PickRandomPicture(count, random);
            QVERIFY(pick >= 0 && pick < count);
            seen.insert(pick);
        }
        QCOMPARE(seen.size(), count);
        QCOMPARE(slides::PickRandomPicture(0, random), qsizetype(-1));
    }

    void pictureArea_data() {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<QSize>("area");
        QTest::newRow("band room left free") << false << true << QSize(1920, 1047);
        QTest::newRow("whole screen") << false << false << QSize(1920, 1080);
        QTest::newRow("preview: its own size") << true << true << QSize(152, 112);
    }
    void pictureArea() {
        QFETCH(bool, preview);
        QFETCH(bool, reserved);
        QFETCH(QSize, area);
        QCOMPARE(slides::pictureArea(preview, QSize(152, 112), QSize(1920, 1080), reserved, 96),
                 area);
    }

    void tickerSteps_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("newLine");
        QTest::newRow("moves left") << 100 << 400 << 5 << 95 << false;
        QTest::newRow("just at the edge") << -400 << 400 << 5 << -405 << false;
        QTest::newRow("gone: starts right by its own width") << -401 << 400 << 5 << 825 << true;
        QTest::newRow("short line") << -11 << 10 << 20 << 45 << true;
    }
    void tickerSteps() {
        QFETCH(int, offset);
        QFETCH(int, extent);
        QFETCH(int, speed);
        QFETCH(int, next);
        QFETCH(bool, newLine);
        const ticker::Step step = ticker::step(offset, extent, speed);
        QCOMPARE(step.offset, next);
        QCOMPARE(step.newLine, newLine);
    }

    void tickerMovesByTheClock_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("offset");
        QTest::newRow("no time yet") << 100 << qint64(0) << 5 << 100;
        QTest::newRow("one tick") << 100 << qint64(30) << 5 << 95;
        QTest::newRow("a frame: whole units only") << 100 << qint64(17) << 5 << 98;
        QTest::newRow("under one unit") << 100 << qint64(29) << 1 << 100;
        QTest::newRow("a minute at 20") << 0 << qint64(60000) << 20 << -40000;
        QTest::newRow("a clock that went back") << 100 << qint64(-50) << 5 << 100;
    }
    void tickerMovesByTheClock() {
        QFETCH(int, from);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, speed);
        QFETCH(int, offset);
        QCOMPARE(ticker::offsetAt(from, elapsedMs, speed), offset);
    }

    void tickerStepsOncePerFrameAtMost_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("refreshHz");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("speed 5 at 60 Hz: every frame") << 5 << 60.0 << 17;
        QTest::newRow("speed 20 at 144 Hz") << 20 << 144.0 << 7;
        QTest::newRow("speed 1: one unit per 30 ms") << 1 << 60.0 << 30;
        QTest::newRow("speed 2 at 60 Hz: a frame is longer") << 2 << 60.0 << 17;
        QTest::newRow("speed 2 at 144 Hz: a unit is longer") << 2 << 144.0 << 15;
        QTest::newRow("a display that does not say") << 5 << 0.0 << 17;
        QTest::newRow("a slow display") << 20 << 30.0 << 34;
    }
    void tickerStepsOncePerFrameAtMost() {
        QFETCH(int, speed);
        QFETCH(double, refreshHz);
        QFETCH(int, intervalMs);
        QCOMPARE(ticker::stepIntervalMs(speed, refreshHz), intervalMs);
    }

    void soundsInListOrderWrapAround() {
        Random random;
        QList<qsizetype> order{sounds::firstIndex(3, false, random)};
        for (int i = 0; i < 5; ++i) {
            order.append(sounds::nextIndex(order.last(), 3, false, random));
        }
        QCOMPARE(order, (QList<qsizetype>{0, 1, 2, 0, 1, 2}));
    }

    void soundsInRandomOrderNeverRepeat() {
        Random random;
        qsizetype index = sounds::firstIndex(4, true, random);
        QVERIFY(index >= 0 && index < 4);
        QSet<qsizetype> seen{index};
        for (int i = 0; i < 300; ++i) {
            const qsizetype next = sounds::nextIndex(index, 4, true, random);
            QVERIFY(next != index || index == 3);
            if (index == 3) {
                QCOMPARE(next, qsizetype(0)); // after the last one, always the first
            }
            seen.insert(next);
            index = next;
        }
        QCOMPARE(seen.size(), 4);
        QCOMPARE(sounds::nextIndex(0, 1, true, random), qsizetype(0));
        QCOMPARE(sounds::nextIndex(0, 2, true, random), qsizetype(1));
    }
};

QTEST_GUILESS_MAIN(TestSlideShow)
#include "tst_slideshow.moc"
