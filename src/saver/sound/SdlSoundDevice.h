#pragma once

#include "sound/SoundDevice.h"

#include <functional>
#include <memory>

namespace vantrel {

/// The sound card, through SDL_mixer: wave audio, MIDI (FluidSynth with the system's General
/// MIDI soundfont) and whatever else the mixer decodes (OGG, MP3, FLAC). Only one should live
/// in a process, since the mixer has a single music channel.
class SdlSoundDevice final : public SoundDevice {
public:
    /// A monotonic clock in milliseconds; it times MIDI, of which the mixer tells no position.
    using Clock = std::function<qint64()>;

    /// Opens the audio output; nothing when the machine has none (or SDL cannot reach it), with
    /// SDL's reason in `why` when given.
    static std::unique_ptr<SdlSoundDevice> create(Clock clock = {}, QString* why = nullptr);
    ~SdlSoundDevice() override;

    DeviceResult open(const QString& path) override;
    DeviceResult play() override;
    StatusReply status(StatusItem item) override;
    DeviceResult close() override;

    /// The soundfont given to FluidSynth: the first of the system's General MIDI fonts found.
    static QString soundFontPath();

private:
    struct Sound;

    explicit SdlSoundDevice(Clock clock);

    Clock m_clock;
    std::unique_ptr<Sound> m_sound;
};

} // namespace vantrel
