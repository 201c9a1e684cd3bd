/*
 * Checks that BackgroundDecoder decodes on worker threads and delivers each answer on the thread
 * that called load. It also checks that a picture prepared ahead is reused only for the same path
 * and size, and that a replaced, dropped or cancelled load is never answered. HeldDecoder supplies
 * the decode function and blocks each path until the test releases it, so the test decides when a
 * worker finishes. note() records every answer. cleanup releases every hold and waits for
 * decodesRunning to reach zero, so no worker outlives the HeldDecoder it calls into.
 */
#include "decoding/BackgroundDecoder.h"
#include "decoding/LoadResult.h"

#include <QTest>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace vantrel;

namespace {

/// A decoder that the test holds back: a path in `held` decodes only once released. Every
/// decode answers a picture as wide as its path is long, and notes the thread it ran on.
class HeldDecoder {
public:
    // Workers read this under m_mutex, so change it only through hold, release or releaseAll.
    std::set<QString> held;

    BackgroundDecoder::Decode decode() {
        // The lambda captures this, so the HeldDecoder must outlive every worker using it. The
        // width equals the path length: "/a.jpg" gives 6 and "/ahead.jpg" gives 10, which is how
        // the tests tell whose picture came back.
        return [this](const QString& path, QSize) {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_threads.insert(QThread::currentThread());
            // The predicate is checked under the lock before any waiting, so a release that comes
            // before the wait starts is not missed.
            m_changed.wait(lock, [&] { return !held.contains(path); });
            DecodedPicture picture;
            picture.image = QImage(static_cast<int>(path.size()), 1, QImage::Format_RGB32);
            return picture;
        };
    }
    void hold(const QString& path) {
        const std::lock_guard lock(m_mutex);
        held.insert(path);
    }
    void release(const QString& path) {
        {
            const std::lock_guard lock(m_mutex);
            held.erase(path);
        }
        // Several workers can wait on different paths, so all of them are woken and each checks
        // its own path again.
        m_changed.notify_all();
    }
    void releaseAll() {
        {
            const std::lock_guard lock(m_mutex);
            held.clear();
        }
        m_changed.notify_all();
    }
    // Counts decodes that have begun, including ones still held, so it shows how many decodes were
    // started, not how many finished.
    int started() {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    bool ranOn(QThread* thread) {
        const std::lock_guard lock(m_mutex);
        return m_threads.contains(thread);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    std::set<QThread*> m_threads;
};

struct Answer {
    QString path;
    int width = -1;
    QThread* thread = nullptr;
};

const QSize kBound(640, 480);

} // namespace

class TestBackgroundDecoder : public QObject {
    Q_OBJECT

    std::unique_ptr<HeldDecoder> m_decoder;
    QList<Answer> m_answers;

    BackgroundDecoder::Done note() {
        return [this](const QString& path, DecodedPicture picture) {
            m_answers.append({path, picture.image.width(), QThread::currentThread()});
        };
    }
    // QTRY_COMPARE processes events while it polls, so queued answers can arrive during the wait.
    static void noDecodesLeft() { QTRY_COMPARE(BackgroundDecoder::decodesRunning(), 0); }

private Q_SLOTS:
    void init() {
        m_answers.clear();
        m_decoder = std::make_unique<HeldDecoder>();
    }
    void cleanup() {
        m_decoder->releaseAll(); // also after a failure, so no worker is left waiting
        noDecodesLeft();
    }

    void answersOnItsOwnThreadOnceDecodedOnAWorker() {
        BackgroundDecoder loader(m_decoder->decode());
        m_decoder->hold(QStringLiteral("/a.jpg"));
        loader.load(QStringLiteral("/a.jpg"), kBound, note());
        // The load stays waiting while its answer is still due.
        QVERIFY(loader.waiting());
        m_decoder->release(QStringLiteral("/a.jpg"));
        QTRY_COMPARE(m_answers.size(), 1);
        QCOMPARE(m_answers[0].path, QStringLiteral("/a.jpg"));
        QCOMPARE(m_answers[0].width, 6);
        QCOMPARE(m_answers[0].thread, QThread::currentThread());
        // No decode ran on the test thread; only the answer did.
        QVERIFY(!m_decoder->ranOn(QThread::currentThread()));
        QVERIFY(!loader.waiting());
    }

    void aPictureDecodedAheadIsAnsweredAtOnce() {
        BackgroundDecoder loader(m_decoder->decode());
        loader.prepare(QStringLiteral("/b.jpg"), kBound);
        // The second prepare for the same path and size must not start another decode, so started
        // stays 1.
        loader.prepare(QStringLiteral("/b.jpg"), kBound); // already on its way
        noDecodesLeft();
        loader.load(QStringLiteral("/b.jpg"), kBound, note());
        // A picture that is ready is answered inside load itself, before any event processing.
        QCOMPARE(m_answers.size(), 1); // during the call
        QCOMPARE(m_decoder->started(), 1);
    }

    void anotherSizeDecodesAfresh() {
        BackgroundDecoder loader(m_decoder->decode());
        loader.prepare(QStringLiteral("/b.jpg"), kBound);
        noDecodesLeft();
        m_decoder->hold(QStringLiteral("/b.jpg"));
        loader.load(QStringLiteral("/b.jpg"), QSize(320, 200), note());
        QVERIFY(loader.waiting());
        m_decoder->release(QStringLiteral("/b.jpg"));
        QTRY_COMPARE(m_answers.size(), 1);
        // One decode for kBound and one for 320x200 make 2.
        QCOMPARE(m_decoder->started(), 2);
    }

    // Nobody waits for a decode that is no longer wanted, and its picture never arrives.
    void anUnwantedDecodeIsNotWaitedFor() {
        BackgroundDecoder loader(m_decoder->decode());
        m_decoder->hold(QStringLiteral("/slow.jpg"));
        m_decoder->hold(QStringLiteral("/first.jpg"));
        loader.prepare(QStringLiteral("/slow.jpg"), kBound);
        loader.load(QStringLiteral("/first.jpg"), kBound, note());
        loader.load(QStringLiteral("/second.jpg"), kBound, note()); // replaces the first
        m_decoder->release(QStringLiteral("/first.jpg"));
        QTRY_COMPARE(m_answers.size(), 1);
        QCOMPARE(m_answers[0].path, QStringLiteral("/second.jpg"));
        // Preparing another path drops the held slow one, so its picture, once released, is never
        // answered.
        loader.prepare(QStringLiteral("/other.jpg"), kBound); // the slow one is dropped
        m_decoder->release(QStringLiteral("/slow.jpg"));
        noDecodesLeft();
        // Delivers any queued answer, so a stray one would show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(m_answers.size(), 1);
    }

    void cancelledOrGoneLoadersAreNeverAnswered() {
        m_decoder->hold(QStringLiteral("/slow.jpg"));
        {
            BackgroundDecoder loader(m_decoder->decode());
            loader.load(QStringLiteral("/slow.jpg"), kBound, note());
            loader.cancel();
            QVERIFY(!loader.waiting());
            auto gone = std::make_unique<BackgroundDecoder>(m_decoder->decode());
            gone->load(QStringLiteral("/slow.jpg"), kBound, note());
            gone.reset(); // does not wait for its worker
            // Both workers are still blocked on "/slow.jpg" even though one loader was cancelled
            // and the other destroyed.
            QCOMPARE(BackgroundDecoder::decodesRunning(), 2);
            m_decoder->release(QStringLiteral("/slow.jpg"));
            noDecodesLeft();
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_answers.size(), 0);
    }

    // A caller that cannot go on without the picture takes the one decoded ahead, else decodes
    // it itself.
    void takeUsesThePictureDecodedAheadOnlyForItsOwnPath() {
        BackgroundDecoder loader(m_decoder->decode());
        loader.prepare(QStringLiteral("/ahead.jpg"), kBound);
        // Width 10 is "/ahead.jpg", and started stays 1, so take used the prepared picture.
        QCOMPARE(loader.take(QStringLiteral("/ahead.jpg"), kBound).image.width(), 10);
        QCOMPARE(m_decoder->started(), 1);
        loader.prepare(QStringLiteral("/ahead.jpg"), kBound);
        // A different path ignores the prepared one and decodes on the calling thread: "/x.jpg"
        // gives width 6.
        QCOMPARE(loader.take(QStringLiteral("/x.jpg"), kBound).image.width(), 6);
        QVERIFY(m_decoder->ranOn(QThread::currentThread()));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundDecoder)
#include "tst_BackgroundDecoder.moc"
