#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace vantrel {

/// What the saver asks a sound helper: to play one sound into a stream. The sound's file comes
/// with it already open, and the stream's memory file after it.
struct SoundRequest {
    quint64 id = 0; ///< counts up from 1; the reply names it
};

/// The helper's answer, sent once it has read the sound's header and before the first frame:
/// whether it plays, and how long it is. The frames follow in the stream. A reply with id 0 is
/// the helper's word that it is ready.
struct SoundReply {
    quint64 id = 0;
    bool playable = false;
    qint64 lengthMs = -1; ///< -1 when the sound cannot tell
    bool midi = false;    ///< rendered with headroom, to be raised by the limiter
};

QByteArray encodeSoundRequest(const SoundRequest& request);
/// Nothing for bytes that are not a request.
std::optional<SoundRequest> decodeSoundRequest(const QByteArray& bytes);

QByteArray encodeSoundReply(const SoundReply& reply);
/// The reply to `request` in `bytes`; nothing for bytes that are not one: another request's, or
/// a length that is neither known nor -1.
std::optional<SoundReply> decodeSoundReply(const QByteArray& bytes, const SoundRequest& request);
/// The helper's word that it is ready.
bool isSoundHelperReady(const QByteArray& bytes);

} // namespace vantrel
