#pragma once

#include <QtGlobal>
#include <optional>

namespace vantrel {

/// What the device knows of the open sound at one moment.
struct PlaySnapshot {
    bool started = false;           ///< play was sent since the sound was opened
    bool stillPlaying = false;      ///< more of it is to come (or its helper has not answered)
    qint64 playedMs = 0;            ///< what the card has played of it
    std::optional<qint64> lengthMs; ///< its length as its decoder tells it; nothing if unknown
};

/// Position and length in milliseconds, as the status command reports them.
struct PlayProgress {
    qint64 position = 0;
    qint64 length = 0;

    friend bool operator==(const PlayProgress&, const PlayProgress&) = default;
};

/// Where the sound stands: position equals length exactly when it has played to its end, so
/// the players' test for a free device holds whichever way the figures were found. A sound of
/// unknown length reads one millisecond short of its end while it still plays.
PlayProgress playProgress(const PlaySnapshot& snapshot);

} // namespace vantrel
