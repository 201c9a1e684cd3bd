#pragma once

#include <QtGlobal>
#include <optional>

namespace vantrel {

/// What the device knows of the open sound at one moment.
struct PlaySnapshot {
    bool started = false;           ///< play was sent since the sound was opened
    bool stillPlaying = false;      ///< the mixer still plays it (MIDI: its reverb tail included)
    qint64 elapsedMs = 0;           ///< time since play, by a monotonic clock
    qint64 mixerPositionMs = -1;    ///< the mixer's own position; negative when it cannot tell
    std::optional<qint64> lengthMs; ///< the mixer's or the file's own length; nothing if unknown
};

/// Position and length in milliseconds, as the status command reports them.
struct PlayProgress {
    qint64 position = 0;
    qint64 length = 0;

    friend bool operator==(const PlayProgress&, const PlayProgress&) = default;
};

/// Where the sound stands: position equals length exactly when it has played to its end, so
/// the players' test for a free device holds whichever way the figures were found. A sound of
/// unknown length reads one millisecond short of its end while the mixer still plays it.
PlayProgress playProgress(const PlaySnapshot& snapshot);

} // namespace vantrel
