#pragma once

#include "platform/HelperProcess.h"
#include "sound/PeakLimiter.h"
#include "sound/SoundStream.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace vantrel {

/// One sound from open to close, shared by the three threads that play it: the caller's, which
/// opens, plays, asks and closes; the sound helpers' thread, which has it decoded into its
/// stream; and the card's thread, which takes the stream's frames.
struct SoundPlayback {
    enum class Phase {
        Opening, ///< with the helpers; nothing known yet
        Ready,   ///< the helper plays it; its length and stream are set
        Failed,  ///< it cannot play: unreadable, no sound, or it cost its helper
    };

    explicit SoundPlayback(std::unique_ptr<QFile> opened) : file(std::move(opened)) {}
    ~SoundPlayback() {
        if (mapped != nullptr) {
            platform::unmapMemory(mapped, mappedBytes);
        }
    }
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    std::atomic<Phase> phase{Phase::Opening};

    // The helpers' thread sets these before the phase is Ready, and leaves them alone after.
    std::unique_ptr<QFile> file; ///< until it is handed to a helper
    qint64 lengthMs = -1;        ///< -1 when the sound cannot tell
    bool midi = false;
    platform::Fd memory;
    uchar* mapped = nullptr;
    qsizetype mappedBytes = 0;
    std::optional<SoundStream> stream; ///< read by the card's thread alone once Ready

    // The card's thread's.
    std::atomic<qint64> framesPlayed{0};
    std::atomic<bool> done{false};   ///< every frame played, or the longest a sound plays
    std::atomic<bool> broken{false}; ///< the stream's counters were found impossible
    /// Raises MIDI by its headroom again, held at -0.9 dB (what comes after needs a margin),
    /// coming back over a fifth of a second after a loud passage.
    PeakLimiter limiter{kMidiHeadroom, 29490, kStreamRate / 5};

    // The caller's.
    std::atomic<bool> closed{false};
};

} // namespace vantrel
