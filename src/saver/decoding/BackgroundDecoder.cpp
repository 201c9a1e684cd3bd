/*
 * Decodes pictures on detached threads. start launches one thread per Job, which runs the decode
 * function, stores the result under the job's mutex, wakes any waiting take, and posts finished to
 * the loader's thread through the shared Inbox. The loader keeps at most two jobs: m_ahead,
 * started by prepare, and m_wanted, the one load waits on. load promotes a matching ahead job, and
 * answer hands the wanted job's picture to the Done callback once. A job that is replaced or
 * cancelled keeps running, and its result is dropped.
 */
#include "decoding/BackgroundDecoder.h"

#include "decoding/LoadResult.h"

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace vantrel {

namespace {

// Worker threads not yet ended, across all decoders: raised in start before launch, lowered as a
// thread's last step.
std::atomic<int> g_decodesRunning{0};

} // namespace

/// One picture to decode. The worker fills it in; only then does the loader read it.
struct BackgroundDecoder::Job {
    QString path;
    QSize bound;
    std::mutex mutex;
    std::condition_variable ready;
    // Guarded by mutex, with picture; once set, ready is notified.
    bool done = false;
    DecodedPicture picture;

    // A job matches only the same path at the same bound.
    bool is(const QString& p, QSize b) const { return path == p && bound == b; }
    bool isDone() {
        const std::lock_guard lock(mutex);
        return done;
    }
};

/// Where workers hand their pictures in; emptied when the loader goes, so that a worker that
/// ends later posts to no one.
struct BackgroundDecoder::Inbox {
    // Held by a worker while it posts and by the destructor while it clears loader, so a worker
    // either posts before the loader goes or finds null.
    std::mutex mutex;
    BackgroundDecoder* loader = nullptr;
};

// The inbox is shared with every worker, so it outlives the decoder.
BackgroundDecoder::BackgroundDecoder(Decode decode, QObject* parent)
    : QObject(parent), m_decode(std::move(decode)), m_inbox(std::make_shared<Inbox>()) {
    m_inbox->loader = this;
}

BackgroundDecoder::~BackgroundDecoder() {
    const std::lock_guard lock(m_inbox->mutex);
    m_inbox->loader = nullptr;
}

BackgroundDecoder::Decode BackgroundDecoder::inHelper(WithDate date) {
    return [date](const QString& path, QSize bound) {
        return decodeInHelper(path, bound, date);
    };
}

int BackgroundDecoder::decodesRunning() {
    return g_decodesRunning.load();
}

// Does nothing when the same request is already ahead or wanted; otherwise replaces the ahead job,
// whose thread runs on unread.
void BackgroundDecoder::prepare(const QString& path, QSize bound) {
    if ((m_ahead && m_ahead->is(path, bound)) || (m_wanted && m_wanted->is(path, bound))) {
        return;
    }
    m_ahead = start(path, bound);
}

// Replacing m_done first means an earlier pending callback is never called. A finished job answers
// at once; otherwise finished answers later.
void BackgroundDecoder::load(const QString& path, QSize bound, Done done) {
    m_done = std::move(done);
    if (m_ahead && m_ahead->is(path, bound)) {
        m_wanted = std::exchange(m_ahead, {});
    } else if (!m_wanted || !m_wanted->is(path, bound)) {
        m_wanted = start(path, bound);
    }
    if (m_wanted->isDone()) {
        answer();
    }
}

// The ahead slot is emptied either way. A mismatch decodes on the calling thread, where exceptions
// reach the caller.
DecodedPicture BackgroundDecoder::take(const QString& path, QSize bound) {
    const std::shared_ptr<Job> job = std::exchange(m_ahead, {});
    if (!job || !job->is(path, bound)) {
        return m_decode(path, bound);
    }
    std::unique_lock lock(job->mutex);
    // The predicate covers a job that finished before the wait began.
    job->ready.wait(lock, [&job] { return job->done; });
    return std::move(job->picture);
}

void BackgroundDecoder::cancel() {
    m_ahead.reset();
    m_wanted.reset();
    m_done = {};
}

bool BackgroundDecoder::waiting() const {
    return m_wanted != nullptr;
}

// The thread captures copies of decode, job and inbox and never touches the decoder itself.
// bad_alloc becomes OutOfMemory and anything else ReadError.
std::shared_ptr<BackgroundDecoder::Job> BackgroundDecoder::start(const QString& path, QSize bound) {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->bound = bound;
    ++g_decodesRunning;
    std::thread([decode = m_decode, job, inbox = m_inbox] {
        DecodedPicture picture;
        try {
            picture = decode(job->path, job->bound);
        } catch (const std::bad_alloc&) {
            picture.loadResult = loadresult::OutOfMemory;
        } catch (...) {
            picture.loadResult = loadresult::ReadError;
        }
        {
            const std::lock_guard lock(job->mutex);
            job->picture = std::move(picture);
            job->done = true;
        }
        job->ready.notify_all();
        {
            const std::lock_guard lock(inbox->mutex);
            if (BackgroundDecoder* loader = inbox->loader) {
                // Queued, so finished runs on the loader's thread.
                QMetaObject::invokeMethod(
                    loader, [loader, job] { loader->finished(job); }, Qt::QueuedConnection);
            }
        }
        --g_decodesRunning;
    }).detach();
    return job;
}

// Results of ahead, replaced or cancelled jobs are ignored here; an ahead job that later becomes
// wanted is answered by load.
void BackgroundDecoder::finished(const std::shared_ptr<Job>& job) {
    if (job == m_wanted) {
        answer();
    }
}

// m_wanted and m_done are emptied before done is called, so done may call load again with a clean
// state.
void BackgroundDecoder::answer() {
    const std::shared_ptr<Job> job = std::exchange(m_wanted, {});
    DecodedPicture picture;
    {
        const std::lock_guard lock(job->mutex);
        picture = std::move(job->picture);
    }
    if (const Done done = std::exchange(m_done, {})) {
        done(job->path, std::move(picture));
    }
}

} // namespace vantrel
