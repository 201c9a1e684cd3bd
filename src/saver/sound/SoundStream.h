#pragma once

#include <QtGlobal>
#include <atomic>

namespace vantrel {

/// What a sound stream carries: 16-bit stereo frames at CD rate, the sound card's own format.
inline constexpr int kStreamRate = 44100;
inline constexpr int kStreamChannels = 2;
/// The longest any sound plays: a file that would play longer ends here, so the sounds move on.
inline constexpr qint64 kLongestSoundMs = 60LL * 60 * 1000;
inline constexpr qint64 kLongestSoundFrames = kLongestSoundMs * kStreamRate / 1000;
/// MIDI comes this many times quieter than it is heard: the helper renders it with that much
/// headroom, and the player's limiter raises it again.
inline constexpr double kMidiHeadroom = 8.0;

/// Frames of audio passed from a sound helper to the sound card through a memory file both map:
/// a ring the helper writes ahead into and the card's thread reads from, with three counters in
/// front (frames written, frames read, and where the sound ends). Neither side waits on the
/// other: the writer writes what fits, the reader takes what is there.
///
/// The reader trusts nothing the writer may have put in the memory: it keeps its own count of
/// what it read, and counters that cannot be true (more written than the ring holds, less than
/// was read, an end before what was read) break the stream, which then gives nothing more.
class SoundStream {
public:
    /// The bytes of the memory file of a ring of `frames` frames.
    static qsizetype bytesFor(qint64 frames);

    /// Over `bytes` bytes of mapped memory, which must stay mapped while this lives.
    SoundStream(uchar* memory, qsizetype bytes);

    /// Sets the counters of a new stream: nothing written, nothing read, no end yet. The side
    /// that made the memory calls it once, before the other side sees it.
    void begin();

    qint64 capacity() const { return m_capacity; }

    // The writer's side.
    /// How many frames fit now.
    qint64 room() const;
    /// Appends `frames` frames (at most `room()`); the reader can take them at once.
    void write(const qint16* samples, qint64 frames);
    /// No more frames come.
    void finish();
    bool finished() const;

    // The reader's side.
    /// Takes up to `frames` frames into `samples` and returns how many it took: fewer when the
    /// writer is behind, none once the stream ended or broke.
    qint64 take(qint16* samples, qint64 frames);
    /// Whether every frame of the sound has been taken.
    bool ended() const { return m_ended; }
    /// Whether the counters were found impossible.
    bool broken() const { return m_broken; }
    /// Frames taken so far.
    qint64 taken() const { return m_read; }

private:
    struct Counters;

    Counters* counters() const;
    qint16* frames() const;

    uchar* m_memory;
    qint64 m_capacity;
    qint64 m_read = 0; // the reader's own count
    bool m_ended = false;
    bool m_broken = false;
};

} // namespace vantrel
