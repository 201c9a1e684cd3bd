#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vantrel {

/// How long a Standard MIDI File plays, in milliseconds, worked out from its own tempo map
/// (or its SMPTE frame rate): the time of the last event of its longest track. Nothing when
/// `data` has no valid header. A damaged track counts up to the last event that is whole.
std::optional<qint64> midiDurationMs(QByteArrayView data);

/// The same for the file at `path`; nothing when it cannot be read or is too large to be music.
std::optional<qint64> midiFileDurationMs(const QString& path);

} // namespace vantrel
