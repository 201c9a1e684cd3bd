#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace vantrel {

/// One sound as the sound helper decodes it, in the stream's format (16-bit stereo at CD rate),
/// through its format's own library: MIDI through FluidSynth, everything else libsndfile reads
/// (wave, FLAC, Ogg Vorbis, Opus, MP3 and more), converted by SDL where its rate or channels
/// differ.
class SoundSource {
public:
    virtual ~SoundSource() = default;

    /// How long it plays, in milliseconds; -1 when it cannot tell.
    virtual qint64 lengthMs() const = 0;
    /// MIDI is rendered with headroom, for the player's limiter to raise.
    virtual bool midi() const { return false; }
    /// Decodes up to `frames` frames into `samples`; fewer only at the end, none after it.
    virtual qint64 render(qint16* samples, qint64 frames) = 0;
};

/// FluidSynth with the system's General MIDI soundfont, loaded once for every MIDI sound.
class Synthesizer {
public:
    Synthesizer();
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    /// Whether a soundfont is loaded: without one, MIDI would play nothing at all.
    bool hasFont() const { return m_font >= 0; }

    /// The first of the system's General MIDI fonts found; empty when there is none.
    static QString soundFontPath();

private:
    friend class MidiSource;
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    int m_font = -1;
};

/// The sound in the open file `fd`, read from its start; nothing when it is no sound this
/// helper can play. A MIDI file is told by its first bytes.
std::unique_ptr<SoundSource> openSound(int fd, Synthesizer& synthesizer);

/// The largest MIDI file taken: far more than any piece of music needs.
inline constexpr qint64 kMostMidiBytes = 16LL * 1024 * 1024;

} // namespace vantrel
