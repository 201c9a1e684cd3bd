/*
 * Checks playProgress(), which turns a player snapshot (started, playing, frames played, optional
 * length) into a position and a length. Once the position passes a known length, it is held at
 * that length, and stopping early jumps it to the length. With no known length, a playing sound
 * reports a length one past its position and a stopped one reports the two as equal.
 */
#include "sound/PlayProgress.h"

#include <QTest>

using namespace vantrel;

// Both types are declared as metatypes so that they can serve as QTest data columns.
Q_DECLARE_METATYPE(vantrel::PlaySnapshot)
Q_DECLARE_METATYPE(vantrel::PlayProgress)

namespace {

PlaySnapshot snapshot(bool started, bool playing, qint64 played, std::optional<qint64> length) {
    return {started, playing, played, length};
}

} // namespace

class TestPlayProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progress_data() {
        QTest::addColumn<PlaySnapshot>("snapshot");
        QTest::addColumn<PlayProgress>("expected");
        const std::optional<qint64> none;
        QTest::newRow("opened, not started")
            << snapshot(false, false, 0, 3000) << PlayProgress{0, 3000};
        QTest::newRow("playing") << snapshot(true, true, 1024, 3000) << PlayProgress{1024, 3000};
        // A MIDI piece's tail may sound past the length its tempo map gives.
        QTest::newRow("past its length, still sounding")
            << snapshot(true, true, 4700, 3000) << PlayProgress{3000, 3000};
        QTest::newRow("stopped early")
            << snapshot(true, false, 200, 3000) << PlayProgress{3000, 3000};
        QTest::newRow("unknown length, playing")
            << snapshot(true, true, 5000, none) << PlayProgress{5000, 5001};
        QTest::newRow("unknown length, stopped")
            << snapshot(true, false, 5000, none) << PlayProgress{5000, 5000};
        // Before the helper answers, nothing is played and no length is known, which gives
        // position 0 and length 1.
        QTest::newRow("unknown length, its helper still to answer")
            << snapshot(true, true, 0, none) << PlayProgress{0, 1};
        QTest::newRow("forty minutes in")
            << snapshot(true, true, 2'000'000, 2'400'000) << PlayProgress{2'000'000, 2'400'000};
    }

    void progress() {
        QFETCH(PlaySnapshot, snapshot);
        QFETCH(PlayProgress, expected);
        const PlayProgress actual = playProgress(snapshot);
        QCOMPARE(actual.position, expected.position);
        QCOMPARE(actual.length, expected.length);
    }
};

QTEST_GUILESS_MAIN(TestPlayProgress)
#include "tst_PlayProgress.moc"
