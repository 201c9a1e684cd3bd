#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace vantrel {

/// The kinds of sound the player hands to the mixer.
enum class SoundKind { Wave, Midi, OggVorbis, OggOpus, Flac, Mp3 };

/// What the header check found: the kind of sound, or why the file is refused.
struct SoundVerdict {
    std::optional<SoundKind> kind;
    QString refusal; ///< why the file may not be played; empty when it may

    bool accepted() const { return kind.has_value(); }
};

/// A file's bytes as the check reads them: `size` bytes, of which `read` gives up to `length`
/// from `offset` (fewer at the end).
struct SoundBytes {
    qint64 size = 0;
    std::function<QByteArray(qint64 offset, qint64 length)> read;
};

/// Checks a sound file's header before any decoder sees it. Only files whose contents are one of
/// the kinds above, agree with the kind their name's extension stands for (the mixer chooses its
/// decoder by the extension), and whose header is possible and true to the file's size pass:
/// the channel count, sample rate, block align and bits per sample of wave audio, every chunk's
/// size, a MIDI file's header and tracks, the first page of an Ogg stream, FLAC's stream info and
/// the first frame of an MP3. `path` gives the extension; an empty one gives none.
SoundVerdict checkSoundHeader(const SoundBytes& bytes, QStringView path);

/// The same over bytes in memory.
SoundVerdict checkSoundHeader(QByteArrayView bytes, QStringView path = {});

/// The same for the file at `path`, opened by its exact name; a file that cannot be read is
/// refused.
SoundVerdict checkSoundFile(const QString& path);

} // namespace vantrel
