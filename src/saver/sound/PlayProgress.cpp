/*
 * Maps a snapshot to the reported position and length, with the case of unknown length handled
 * apart.
 */
#include "sound/PlayProgress.h"

#include <algorithm>

namespace vantrel {

namespace {

PlayProgress withUnknownLength(const PlaySnapshot& s) {
    if (!s.started) {
        return {};
    }
    const qint64 position = std::max<qint64>(s.playedMs, 0);
    // With no known length, the length is one past the position while playing, so the two match
    // only once it stops.
    return {position, s.stillPlaying ? position + 1 : position};
}

} // namespace

PlayProgress playProgress(const PlaySnapshot& s) {
    if (!s.lengthMs) {
        return withUnknownLength(s);
    }
    const qint64 length = std::max<qint64>(*s.lengthMs, 0);
    if (!s.started) {
        return {0, length};
    }
    if (!s.stillPlaying) {
        return {length, length};
    }
    return {std::clamp<qint64>(s.playedMs, 0, length), length};
}

} // namespace vantrel
