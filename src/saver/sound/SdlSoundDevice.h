#pragma once

#include "sound/SoundDevice.h"
#include "sound/SoundHelpers.h"

#include <memory>

namespace vantrel {

struct SoundPlayback;

/// The sound card, through SDL's audio device: it plays the frames a sound helper decodes (wave
/// audio, MIDI through FluidSynth with the system's General MIDI soundfont, FLAC, Ogg Vorbis,
/// Opus, MP3), and raises MIDI through the peak limiter. No command waits for a helper: a sound
/// opens at once when its file is a plain file that can be read, and reads as playing until
/// its helper answers; one that cannot play then closes itself, so the device reads as free.
/// Position and length come from the frames the card has played and the helper's word. No
/// sound plays longer than `kLongestSoundMs`.
class SdlSoundDevice final : public SoundDevice {
public:
    /// Opens the audio output; nothing when the machine has none (or SDL cannot reach it), with
    /// SDL's reason in `why` when given.
    static std::unique_ptr<SdlSoundDevice>
    create(QString* why = nullptr, SoundHelpers::Options helpers = SoundHelpers::programOptions());
    ~SdlSoundDevice() override;

    DeviceResult open(const QString& path) override;
    DeviceResult play() override;
    StatusReply status(StatusItem item) override;
    DeviceResult close() override;

    /// The helpers' process ids, for tests.
    std::vector<qint64> helperIds() const { return m_helpers->helperIds(); }

private:
    SdlSoundDevice() = default;
    static void fill(void* self, quint8* stream, int bytes);
    void setPlaying(std::shared_ptr<SoundPlayback> sound);

    quint32 m_device = 0;
    std::unique_ptr<SoundHelpers> m_helpers;
    std::shared_ptr<SoundPlayback> m_sound;   ///< the open sound
    bool m_started = false;                   ///< play was sent since it was opened
    std::shared_ptr<SoundPlayback> m_playing; ///< the card's; changed with the card locked
};

} // namespace vantrel
