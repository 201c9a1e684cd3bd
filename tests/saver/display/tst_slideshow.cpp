/*
 * Tests the slide show's small helpers. These are drawing a random transition effect, stepping to
 * the next picture in order or at random, and the area left for pictures with or without room for
 * the band. They also cover the ticker's scroll step and the order in which sounds play. Tests
 * that need chance use a `Random` from storage and draw many times, so every value can be
 * observed.
 */
#include "display/SlideShow.h"
#include "sound/SoundRotation.h"
#include "storage/Random.h"

#include <QSet>
#include <QtTest>

using namespace vantrel;

class TestSlideShow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void effectsCoverTheRangeButTheSkippedFour() {
        Random random;
        QSet<int> seen;
        for (int i = 0; i < 20000; ++i) {
            // 20000 draws over 0..113, which is 114 numbers. Leaving out the four skipped effects,
            // exactly 110 distinct values must turn up.
            const int effect = slides::drawTransitionEffect(random);
            QVERIFY(effect >= 0 && effect <= 113);
            QVERIFY2(!slides::isSkippedEffect(effect), qPrintable(QString::number(effect)));
            seen.insert(effect);
        }
        QCOMPARE(seen.size(), 110);
    }

    void inOrder_data() {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("next");
        // -1 means no position yet and starts at 0. The last index wraps to 0. An empty list gives
        // -1.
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
            // In 500 picks, every index below count must appear at least once, including the last
            // one when there are two entries. A count of 0 gives -1.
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
        // With the band reserved at 96 dpi, the full screen loses 33 rows, leaving 1047. A preview
        // keeps its own size whether or not room is reserved.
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
        // The line moves left by speed. At exactly minus its extent it still moves on without a
        // new line. One pixel further, the next step restarts it to the right and reports a new
        // line.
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

    void soundsInListOrderWrapAround() {
        Random random;
        // In list order, indices run 0, 1, 2 and wrap back to 0.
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
            // In random order the next index never repeats the current one, except after index 3,
            // where it must be 0. With one sound the only index is 0, and with two sounds, 0 is
            // followed by 1.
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
