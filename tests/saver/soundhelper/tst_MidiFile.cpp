/*
 * Checks midiDurationMs, which turns Standard MIDI File bytes into a play time in milliseconds,
 * and midiFileDurationMs, which does the same for a path. Files are built with the byte helpers
 * from SoundFixtures, so each row gives its ticks, division and tempo and the time they must
 * yield. Rows cover well-formed timing, damaged tracks that still yield a time, data rejected as
 * not MIDI, and fuzzed or huge input that must end with a non-negative time or none.
 */
#include "SoundFixtures.h"
#include "soundhelper/MidiFile.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

QByteArray noteOn(quint32 delta) {
    return midiEvent(delta, bytes({0x90, 60, 100}));
}
QByteArray noteOff(quint32 delta) {
    return midiEvent(delta, bytes({0x80, 60, 0}));
}

// A format 0 file with one track, at 480 ticks a quarter note unless another division is given.
QByteArray oneTrack(const QByteArray& events, int division = 480) {
    return midiHeader(0, 1, division) + chunk("MTrk", events);
}

} // namespace

class TestMidiFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At the default 500,000 µs a quarter, 960 ticks at 480 a quarter are two quarters, 1000 ms.
    // In the row with the tempo change halfway, 480 ticks at 500,000 and then 480 at 1,000,000
    // give 500 + 1000 ms. In the two-track row, at 96 a quarter, 96 ticks at 400,000 and 192 at
    // 800,000 give 400 + 1600 ms, so the tempo map in one track times the notes of another.
    void duration_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("ms");

        QTest::newRow("default tempo, two beats")
            << oneTrack(noteOn(0) + noteOff(960) + endOfTrack(0)) << qint64(1000);
        QTest::newRow("set tempo, twice as fast")
            << oneTrack(tempoEvent(0, 250000) + noteOn(0) + noteOff(960) + endOfTrack(0))
            << qint64(500);
        QTest::newRow("tempo change halfway")
            << oneTrack(noteOn(0) + tempoEvent(480, 1000000) + noteOff(480) + endOfTrack(0))
            << qint64(1500);
        QTest::newRow("tempo map in the first track, notes in a longer second one")
            << midiHeader(1, 2, 96) +
                   chunk("MTrk", tempoEvent(0, 400000) + tempoEvent(96, 800000) + endOfTrack(0)) +
                   chunk("MTrk", noteOn(0) + noteOff(288) + endOfTrack(0))
            << qint64(400 + 1600);
        QTest::newRow("end of track after the last note counts")
            << oneTrack(noteOn(0) + noteOff(480) + endOfTrack(480)) << qint64(1000);
        // Running status lets the data bytes 62, 90 follow without a status byte; deltas of 240 +
        // 240 ticks give 500 ms.
        QTest::newRow("running status, program change, system exclusive")
            << oneTrack(midiEvent(0, bytes({0xC0, 5})) + noteOn(0) +
                        midiEvent(240, bytes({62, 90})) +
                        midiEvent(0, bytes({0xF0, 0x03, 0x7E, 0x7F, 0xF7})) + noteOff(240) +
                        endOfTrack(0))
            << qint64(500);
        // A division with its top bit set counts frames and ticks a frame: 25 × 40 = 1000 ticks a
        // second gives 2500 ms for 2500 ticks, and 29.97 × 100 = 2997 ticks a second gives 1000
        // ms.
        QTest::newRow("SMPTE, 25 frames of 40 ticks")
            << oneTrack(noteOn(0) + noteOff(2500) + endOfTrack(0), 0xE728) << qint64(2500);
        QTest::newRow("SMPTE, 29.97 frames of 100 ticks")
            << oneTrack(noteOn(0) + noteOff(2997) + endOfTrack(0), 0xE364) << qint64(1000);
        QTest::newRow("longer header, unknown chunk passed over")
            << chunk("MThd", bytes({0, 0, 0, 1, 0x01, 0xE0, 0x55, 0x55})) +
                   chunk("XFIH", QByteArray(10, 'x')) +
                   chunk("MTrk", noteOn(0) + noteOff(480) + endOfTrack(0))
            << qint64(500);
        QTest::newRow("no tracks") << midiHeader(0, 0, 480) << qint64(0);
        // At two quarters a second, this gives 2400 s, which in microseconds is past the signed
        // 32-bit range.
        QTest::newRow("forty minutes")
            << oneTrack(noteOn(0) + noteOff(480 * 2 * 60 * 40) + endOfTrack(0))
            << qint64(40 * 60 * 1000);
    }

    void duration() {
        QFETCH(QByteArray, file);
        QFETCH(qint64, ms);
        QCOMPARE(midiDurationMs(file), std::optional<qint64>(ms));
    }

    // The first two events give 1000 ms and whatever follows is broken, so reading a track stops
    // at a bad event without losing what came before. When the very first event has no status
    // byte, nothing counts.
    void damagedTrackCountsUpToItsLastWholeEvent_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("ms");
        const QByteArray whole = noteOn(0) + noteOff(960);
        QTest::newRow("cut in the middle of an event")
            << oneTrack(whole + noteOn(480).left(2)) << qint64(1000);
        QTest::newRow("chunk longer than the file")
            << midiHeader(0, 1, 480) + QByteArray("MTrk") + bigEndian(100000, 4) + whole
            << qint64(1000);
        QTest::newRow("data byte with no status before it")
            << oneTrack(midiEvent(0, bytes({60, 100})) + noteOff(960)) << qint64(0);
        // A delta may take at most four bytes, and a fifth continuation byte stops the track.
        QTest::newRow("delta time of five bytes")
            << oneTrack(whole + bytes({0x81, 0x81, 0x81, 0x81, 0x01}) + noteOn(0)) << qint64(1000);
        QTest::newRow("system message not allowed in a file")
            << oneTrack(whole + midiEvent(480, bytes({0xF2, 0, 0}))) << qint64(1000);
        QTest::newRow("meta event longer than the track")
            << oneTrack(whole + midiEvent(480, bytes({0xFF, 0x01, 0x7F, 'a'}))) << qint64(1000);
        QTest::newRow("more tracks announced than present")
            << midiHeader(1, 9, 480) + chunk("MTrk", whole) << qint64(1000);
    }

    void damagedTrackCountsUpToItsLastWholeEvent() {
        QFETCH(QByteArray, file);
        QFETCH(qint64, ms);
        QCOMPARE(midiDurationMs(file), std::optional<qint64>(ms));
    }

    // Unlike a damaged track, these give no time at all: the header is unreadable, or the division
    // of 0 ticks leaves nothing to compute a time from.
    void notAMidiFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("header cut short") << QByteArray("MThd\0\0\0\x06\0", 9);
        QTest::newRow("header length below 6") << chunk("MThd", bytes({0, 0, 0, 1}));
        QTest::newRow("garbage") << QByteArray("RIFF....WAVEfmt garbage, not music");
        QTest::newRow("division 0") << midiHeader(0, 1, 0) + chunk("MTrk", noteOff(10));
        QTest::newRow("SMPTE with 0 ticks a frame") << midiHeader(0, 1, 0xE700);
    }

    void notAMidiFile() {
        QFETCH(QByteArray, file);
        QCOMPARE(midiDurationMs(file), std::nullopt);
    }

    // Whatever a damaged file holds, timing it ends and stays within the data (the sanitizer
    // build checks the reads).
    void anyPrefixOrDamageIsSafe() {
        // Every prefix from zero bytes to the whole file, and 2000 copies with four bytes replaced
        // past the first 14 (the standard header chunk), must give no time or a non-negative one.
        // The fixed seed repeats the same damage on every run.
        const QByteArray file =
            midiHeader(1, 2, 480) + chunk("MTrk", tempoEvent(0, 600000) + endOfTrack(0)) +
            chunk("MTrk",
                  noteOn(0) + midiEvent(100, bytes({64, 80})) + noteOff(800) + endOfTrack(5));
        for (qsizetype n = 0; n <= file.size(); ++n) {
            const auto ms = midiDurationMs(QByteArrayView(file).first(n));
            QVERIFY(!ms || *ms >= 0);
        }
        QRandomGenerator random(20261213);
        for (int round = 0; round < 2000; ++round) {
            QByteArray damaged = file;
            for (int flips = 0; flips < 4; ++flips) {
                damaged[random.bounded(qsizetype(14), damaged.size())] = char(random.bounded(256));
            }
            const auto ms = midiDurationMs(damaged);
            QVERIFY(!ms || *ms >= 0);
        }
    }

    // Each event has the largest four-byte delta and the largest three-byte tempo at division 1,
    // about 4.5 × 10^15 µs each. A thousand of them make about 4.5 × 10^18, roughly half the
    // qint64 range.
    void hugeDeltasDoNotOverflow() {
        QByteArray events;
        for (int i = 0; i < 1000; ++i) {
            events += tempoEvent(0x0FFFFFFF, 0xFFFFFF);
        }
        const auto ms = midiDurationMs(oneTrack(events + endOfTrack(0x0FFFFFFF), 1));
        QVERIFY(ms && *ms > 0);
    }

    // A path that cannot be read gives no time, as bytes that are not MIDI do.
    void readsFromDisk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.mid"));
        QVERIFY(writeFile(path, noteMidi(3)));
        QCOMPARE(midiFileDurationMs(path), std::optional<qint64>(1500));
        QCOMPARE(midiFileDurationMs(dir.filePath(QStringLiteral("missing.mid"))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMidiFile)
#include "tst_MidiFile.moc"
