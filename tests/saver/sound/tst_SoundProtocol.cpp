#include "sound/SoundMessages.h"
#include "sound/SoundStream.h"

#include <QTest>
#include <numeric>
#include <vector>

using namespace vantrel;

namespace {

/// Frames numbered from `first`: both samples of frame n hold n, so order shows.
std::vector<qint16> numbered(qint64 first, qint64 count) {
    std::vector<qint16> samples(size_t(count * kStreamChannels));
    for (qint64 i = 0; i < count; ++i) {
        samples[size_t(i * 2)] = samples[size_t(i * 2 + 1)] = qint16(first + i);
    }
    return samples;
}

/// A stream's memory, written by a helper and read here, in one process.
struct Ring {
    explicit Ring(qint64 frames) : memory(size_t(SoundStream::bytesFor(frames)), 0xAB) {
        SoundStream(memory.data(), qsizetype(memory.size())).begin();
    }
    SoundStream writer() { return SoundStream(memory.data(), qsizetype(memory.size())); }
    /// The counters in front, as a helper could write anything there: written, read, end.
    quint64* counters() { return reinterpret_cast<quint64*>(memory.data()); }

    std::vector<uchar> memory;
};

} // namespace

// The two processes' protocol: the stream of frames in their shared memory, and the messages.
class TestSoundProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ring wraps around many times; the reader gets every frame once, in order, however the
    // two sides' steps fall, and the writer never writes over what is still to be read.
    void framesArriveInOrderAcrossTheRing() {
        Ring ring(100);
        SoundStream writer = ring.writer();
        SoundStream reader = ring.writer();
        QCOMPARE(writer.capacity(), qint64(100));
        qint64 written = 0;
        qint64 read = 0;
        std::vector<qint16> out(2 * 100);
        const qint64 writes[] = {37, 63, 1, 99, 50};
        const qint64 takes[] = {10, 100, 3, 64, 41};
        for (int round = 0; round < 40; ++round) {
            const qint64 count = std::min(writes[round % 5], writer.room());
            writer.write(numbered(written, count).data(), count);
            written += count;
            QCOMPARE(writer.room(), 100 - (written - read));
            const qint64 got = reader.take(out.data(), takes[round % 5]);
            QCOMPARE(got, std::min(takes[round % 5], written - read));
            for (qint64 i = 0; i < got; ++i) {
                QCOMPARE(out[size_t(i * 2)], qint16(read + i));
            }
            read += got;
        }
        QVERIFY(read > 500);
        QVERIFY(!reader.ended() && !reader.broken());
    }

    void endsOnlyOnceEveryFrameIsTaken() {
        Ring ring(64);
        SoundStream writer = ring.writer();
        SoundStream reader = ring.writer();
        writer.write(numbered(0, 50).data(), 50);
        writer.finish();
        QVERIFY(writer.finished());
        std::vector<qint16> out(2 * 64);
        QCOMPARE(reader.take(out.data(), 30), qint64(30));
        QVERIFY(!reader.ended());
        QCOMPARE(reader.take(out.data(), 64), qint64(20));
        QVERIFY(reader.ended());
        QCOMPARE(reader.take(out.data(), 64), qint64(0));
        QCOMPARE(reader.taken(), qint64(50));
    }

    // Whatever the helper writes into the counters, the reader takes nothing it cannot vouch
    // for: counters that cannot be true break the stream for good.
    void impossibleCountersBreakTheStream_data() {
        QTest::addColumn<quint64>("written");
        QTest::addColumn<quint64>("end");
        constexpr quint64 open = ~quint64(0);
        QTest::newRow("more written than the ring holds") << quint64(10 + 65) << open;
        QTest::newRow("less written than was read") << quint64(5) << open;
        QTest::newRow("an end before what was read") << quint64(20) << quint64(9);
        QTest::newRow("an end past what was written") << quint64(20) << quint64(30);
    }
    void impossibleCountersBreakTheStream() {
        QFETCH(quint64, written);
        QFETCH(quint64, end);
        Ring ring(64);
        SoundStream writer = ring.writer();
        SoundStream reader = ring.writer();
        writer.write(numbered(0, 10).data(), 10);
        std::vector<qint16> out(2 * 64);
        QCOMPARE(reader.take(out.data(), 64), qint64(10));
        ring.counters()[0] = written;
        ring.counters()[2] = end;
        QCOMPARE(reader.take(out.data(), 64), qint64(0));
        QVERIFY(reader.broken());
        ring.counters()[0] = 20;
        ring.counters()[2] = ~quint64(0);
        QCOMPARE(reader.take(out.data(), 64), qint64(0)); // broken for good
    }

    // The reader's own count decides the writer's room, not what the memory says it read.
    void aReaderThatLagsHoldsTheWriterBack() {
        Ring ring(32);
        SoundStream writer = ring.writer();
        writer.write(numbered(0, 32).data(), 32);
        QCOMPARE(writer.room(), qint64(0));
        ring.counters()[1] = 1000; // nonsense: more read than written
        QCOMPARE(writer.room(), qint64(0));
    }

    void repliesAreCheckedAgainstTheirRequest_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        const SoundReply good{7, true, 1500, false};
        QTest::newRow("its reply") << encodeSoundReply(good) << true;
        QTest::newRow("unknown length") << encodeSoundReply({7, true, -1, true}) << true;
        QTest::newRow("not playable") << encodeSoundReply({7, false, -1, false}) << true;
        QTest::newRow("another request's") << encodeSoundReply({8, true, 1500, false}) << false;
        QTest::newRow("a length below -1") << encodeSoundReply({7, true, -2, false}) << false;
        QTest::newRow("cut short") << encodeSoundReply(good).chopped(1) << false;
        QTest::newRow("bytes after it") << encodeSoundReply(good) + "x" << false;
        QTest::newRow("a request") << encodeSoundRequest({7}) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void repliesAreCheckedAgainstTheirRequest() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        const std::optional<SoundReply> reply = decodeSoundReply(bytes, SoundRequest{7});
        QCOMPARE(reply.has_value(), taken);
        if (taken) {
            QCOMPARE(reply->id, quint64(7));
        }
    }

    void readyIsTheReplyWithoutARequest() {
        QVERIFY(isSoundHelperReady(encodeSoundReply({})));
        QVERIFY(!isSoundHelperReady(encodeSoundReply({1, true, 10, false})));
        QVERIFY(!isSoundHelperReady(encodeSoundRequest({0})));
        QCOMPARE(decodeSoundRequest(encodeSoundRequest({42}))->id, quint64(42));
        QVERIFY(!decodeSoundRequest(encodeSoundReply({})));
    }
};

QTEST_GUILESS_MAIN(TestSoundProtocol)
#include "tst_SoundProtocol.moc"
