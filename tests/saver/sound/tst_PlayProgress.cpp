#include "sound/PlayProgress.h"

#include <QTest>

using namespace vantrel;

Q_DECLARE_METATYPE(vantrel::PlaySnapshot)
Q_DECLARE_METATYPE(vantrel::PlayProgress)

namespace {

PlaySnapshot snapshot(bool started, bool playing, qint64 elapsed, qint64 mixer,
                      std::optional<qint64> length) {
    return {started, playing, elapsed, mixer, length};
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
            << snapshot(false, false, 0, -1, 3000) << PlayProgress{0, 3000};
        QTest::newRow("mixer position")
            << snapshot(true, true, 900, 1024, 3000) << PlayProgress{1024, 3000};
        QTest::newRow("MIDI by the clock")
            << snapshot(true, true, 1200, -1, 3000) << PlayProgress{1200, 3000};
        QTest::newRow("MIDI past its end, reverb still sounding")
            << snapshot(true, true, 4700, -1, 3000) << PlayProgress{3000, 3000};
        QTest::newRow("mixer stopped early")
            << snapshot(true, false, 200, -1, 3000) << PlayProgress{3000, 3000};
        QTest::newRow("mixer position ahead of the length")
            << snapshot(true, true, 2990, 3100, 3000) << PlayProgress{3000, 3000};
        QTest::newRow("unknown length, playing")
            << snapshot(true, true, 5000, -1, none) << PlayProgress{5000, 5001};
        QTest::newRow("unknown length, stopped")
            << snapshot(true, false, 5000, -1, none) << PlayProgress{5000, 5000};
        QTest::newRow("forty minutes in")
            << snapshot(true, true, 2'000'000, -1, 2'400'000) << PlayProgress{2'000'000, 2'400'000};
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
