/*
 * Implements a one-writer, one-reader ring of 16-bit stereo frames in shared memory, behind a
 * 64-byte header of three atomic counters. The counters grow without wrapping, and ring positions
 * are their remainder modulo the capacity. The reader keeps its own count and publishes it in
 * `read`, so that the writer's room() sees freed space. begin must run before either side uses the
 * stream.
 */
#include "sound/SoundStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantrel {

/// In front of the frames. Each counter is written by one side only; both processes map the
/// memory, so the atomics must work without a lock.
struct SoundStream::Counters {
    std::atomic<quint64> written;
    std::atomic<quint64> read;
    std::atomic<quint64> end; ///< kOpenEnd while more may come
};

namespace {

// finish replaces this marker with the written count, which is how finished() tells a closed end
// from an open one.
constexpr quint64 kOpenEnd = std::numeric_limits<quint64>::max();
constexpr qsizetype kFrameBytes = sizeof(qint16) * kStreamChannels;
constexpr qsizetype kHeaderBytes = 64; // the counters, on a cache line of their own

static_assert(std::atomic<quint64>::is_always_lock_free);

} // namespace

qsizetype SoundStream::bytesFor(qint64 frames) {
    return kHeaderBytes + frames * kFrameBytes;
}

SoundStream::SoundStream(uchar* memory, qsizetype bytes)
    : m_memory(memory), m_capacity(std::max<qint64>(0, (bytes - kHeaderBytes) / kFrameBytes)) {
    static_assert(sizeof(Counters) <= kHeaderBytes);
}

SoundStream::Counters* SoundStream::counters() const {
    return reinterpret_cast<Counters*>(m_memory);
}

qint16* SoundStream::frames() const {
    return reinterpret_cast<qint16*>(m_memory + kHeaderBytes);
}

void SoundStream::begin() {
    counters()->written.store(0);
    counters()->read.store(0);
    counters()->end.store(kOpenEnd);
}

qint64 SoundStream::room() const {
    const quint64 written = counters()->written.load(std::memory_order_relaxed);
    const quint64 read = counters()->read.load(std::memory_order_acquire);
    const quint64 held = written - read;
    // A held count above capacity is impossible from a well-behaved reader; room reports 0 then,
    // rather than a negative number.
    return held > quint64(m_capacity) ? 0 : m_capacity - qint64(held);
}

void SoundStream::write(const qint16* samples, qint64 count) {
    quint64 written = counters()->written.load(std::memory_order_relaxed);
    for (qint64 done = 0; done < count;) {
        // Example: with capacity 100, written at 290 and 30 frames to write, 10 frames go at
        // position 90, then 20 at position 0.
        const qint64 at = qint64(written % quint64(m_capacity));
        const qint64 part = std::min(count - done, m_capacity - at);
        std::memcpy(frames() + at * kStreamChannels, samples + done * kStreamChannels,
                    size_t(part * kFrameBytes));
        done += part;
        written += quint64(part);
    }
    // Stored with release after the copies, so a reader that acquires this count also sees the
    // frames it covers.
    counters()->written.store(written, std::memory_order_release);
}

void SoundStream::finish() {
    counters()->end.store(counters()->written.load(std::memory_order_relaxed),
                          std::memory_order_release);
}

bool SoundStream::finished() const {
    return counters()->end.load(std::memory_order_acquire) != kOpenEnd;
}

qint64 SoundStream::take(qint16* samples, qint64 wanted) {
    if (m_ended || m_broken || m_capacity == 0) {
        return 0;
    }
    const quint64 end = counters()->end.load(std::memory_order_acquire);
    const quint64 written = counters()->written.load(std::memory_order_acquire);
    const quint64 read = quint64(m_read);
    if (written < read || written - read > quint64(m_capacity) || end < read ||
        (end != kOpenEnd && end > written)) {
        m_broken = true;
        return 0;
    }
    const qint64 count = std::min<qint64>(wanted, qint64(written - read));
    for (qint64 done = 0; done < count;) {
        const qint64 at = (m_read + done) % m_capacity;
        const qint64 part = std::min(count - done, m_capacity - at);
        std::memcpy(samples + done * kStreamChannels, frames() + at * kStreamChannels,
                    size_t(part * kFrameBytes));
        done += part;
    }
    m_read += count;
    counters()->read.store(quint64(m_read), std::memory_order_release);
    // An open end never ends the stream; a set end ends it once every frame up to it has been
    // taken.
    m_ended = end != kOpenEnd && quint64(m_read) >= end;
    return count;
}

} // namespace vantrel
