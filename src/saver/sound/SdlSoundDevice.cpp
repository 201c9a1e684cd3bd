/*
 * Plays one sound at a time on an SDL audio device, fed by a sound helper that decodes the file in
 * the background. `open` hands a new `SoundPlayback` to the helpers, `play` installs it as the
 * card's sound and unpauses the device, and `fill` runs on SDL's audio thread, pulling frames out
 * of the playback's stream and recording progress, end and breakage in it. `status` reads those
 * fields back on the caller's side. `close` detaches the sound from the card before dropping it.
 * `m_playing` is the only pointer the audio thread reads; it changes only through `setPlaying`,
 * with the device locked.
 */
#include "sound/SdlSoundDevice.h"

#include "platform/FileNames.h"
#include "platform/SoundLibraries.h"
#include "sound/PlayProgress.h"
#include "sound/SoundPlayback.h"

#include <SDL.h>
#include <cstring>

namespace vantrel {

namespace {

// Frames per SDL buffer request; each `fill` call asks for about this many frames.
constexpr int kCardFrames = 1024; // some 23 ms a period

qint64 framesToMs(qint64 frames) {
    // Integer division truncates, so the reported position counts whole milliseconds already
    // played.
    return frames * 1000 / kStreamRate;
}

} // namespace

std::unique_ptr<SdlSoundDevice> SdlSoundDevice::create(QString* why,
                                                       SoundHelpers::Options helpers) {
    platform::quietSoundLibraries();
    // Asks SDL not to install its own SIGINT and SIGTERM handlers, leaving signal handling to the
    // program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why != nullptr) {
            *why = QString::fromUtf8(SDL_GetError());
        }
        // The device object is not made yet here, so no `SDL_QuitSubSystem` call is owed for this
        // failure.
        return nullptr;
    }
    auto device = std::unique_ptr<SdlSoundDevice>(new SdlSoundDevice);
    SDL_AudioSpec wanted{};
    wanted.freq = kStreamRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kStreamChannels;
    wanted.samples = kCardFrames;
    wanted.callback = fill;
    wanted.userdata = device.get();
    // SDL converts to whatever the card takes. The device starts paused, and stays so while
    // nothing plays.
    device->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->m_device == 0) {
        if (why != nullptr) {
            *why = QString::fromUtf8(SDL_GetError());
        }
        // Dropping `device` here runs the destructor with `m_device` 0 and no helpers, which still
        // calls `SDL_QuitSubSystem` to balance the init above.
        return nullptr;
    }
    // Helpers are made only once the card is open, so no helper exists when creation fails.
    device->m_helpers = std::make_unique<SoundHelpers>(std::move(helpers));
    return device;
}

SdlSoundDevice::~SdlSoundDevice() {
    if (m_device != 0) {
        // `close` clears the card's sound before the device is closed, so the audio thread never
        // reads a sound that is going away.
        close();
        SDL_CloseAudioDevice(m_device);
    }
    m_helpers.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The card's thread: the playing sound's next frames, raised by the limiter if it is MIDI, and
// silence where the helper has not written them yet.
void SdlSoundDevice::fill(void* self, quint8* out, int bytes) {
    // Zeroing first means any frames the stream does not supply, and every early return, come out
    // as silence.
    std::memset(out, 0, size_t(bytes));
    SoundPlayback* sound = static_cast<SdlSoundDevice*>(self)->m_playing.get();
    if (sound == nullptr || sound->phase.load() != SoundPlayback::Phase::Ready || sound->done) {
        return;
    }
    const qint64 played = sound->framesPlayed.load();
    // Bytes are turned into stereo-or-more 16-bit frames, and the request is capped by what
    // remains of `kLongestSoundFrames`, so a sound never runs past that limit.
    const qint64 wanted = std::min<qint64>(bytes / int(sizeof(qint16) * kStreamChannels),
                                           kLongestSoundFrames - played);
    auto* samples = reinterpret_cast<qint16*>(out);
    const qint64 got = sound->stream->take(samples, wanted);
    if (sound->midi) {
        sound->limiter.process(samples, got, kStreamChannels);
    }
    sound->framesPlayed = played + got;
    sound->broken = sound->stream->broken();
    // Once `done` is set, later calls return at the early check and output silence only.
    sound->done = sound->stream->ended() || sound->broken || played + got >= kLongestSoundFrames;
}

void SdlSoundDevice::setPlaying(std::shared_ptr<SoundPlayback> sound) {
    const bool playing = sound != nullptr;
    SDL_LockAudioDevice(m_device);
    // The swap happens under the device lock, so `fill` sees either the old sound or the new one,
    // never a half-changed pointer.
    std::swap(m_playing, sound);
    SDL_UnlockAudioDevice(m_device);
    // The device is unpaused only while a sound is installed and paused again when it is cleared.
    SDL_PauseAudioDevice(m_device, playing ? 0 : 1);
    // The sound taken off goes here, outside the card's lock.
}

DeviceResult SdlSoundDevice::open(const QString& path) {
    if (m_sound) {
        return DeviceResult::AlreadyOpen;
    }
    // Only a plain file that can be read: reading a pipe or a device could block for ever.
    std::unique_ptr<QFile> file = platform::openForReading(path);
    if (!file) {
        return DeviceResult::CannotLoad;
    }
    m_sound = std::make_shared<SoundPlayback>(std::move(file));
    m_started = false;
    // The helper starts on the sound now; `play` may be sent before the helper has answered.
    m_helpers->play(m_sound);
    return DeviceResult::Ok;
}

DeviceResult SdlSoundDevice::play() {
    if (!m_sound) {
        return DeviceResult::NotOpen;
    }
    // A failure is refused here only before playback starts; after that, `status` notices it and
    // closes the sound.
    if (m_sound->phase == SoundPlayback::Phase::Failed) {
        return DeviceResult::CannotPlay;
    }
    // A second `play` on a sound already started does nothing and still answers Ok.
    if (!m_started) {
        m_started = true;
        setPlaying(m_sound);
    }
    return DeviceResult::Ok;
}

StatusReply SdlSoundDevice::status(StatusItem item) {
    if (!m_sound) {
        return {DeviceResult::NotOpen, 0};
    }
    const SoundPlayback::Phase phase = m_sound->phase;
    if (phase == SoundPlayback::Phase::Failed || m_sound->broken) {
        // After this, the device reads as free and the next `open` can succeed.
        close(); // a sound that cannot play leaves the device closed
        return {DeviceResult::NotOpen, 0};
    }
    const bool ready = phase == SoundPlayback::Phase::Ready;
    PlaySnapshot snapshot;
    snapshot.started = m_started;
    // A sound the helper has not yet made ready counts as still playing, so callers do not take it
    // as finished.
    snapshot.stillPlaying = !ready || !m_sound->done;
    snapshot.playedMs = framesToMs(m_sound->framesPlayed);
    // Length is reported only once the helper is ready and has given a non-negative length, capped
    // at the longest allowed sound.
    if (ready && m_sound->lengthMs >= 0) {
        snapshot.lengthMs = std::min(m_sound->lengthMs, kLongestSoundMs);
    }
    const PlayProgress progress = playProgress(snapshot);
    return {DeviceResult::Ok, item == StatusItem::Position ? progress.position : progress.length};
}

DeviceResult SdlSoundDevice::close() {
    if (!m_sound) {
        return DeviceResult::NotOpen;
    }
    // The card lets go of the sound first, so `fill` stops touching it before it is marked closed
    // and released.
    setPlaying(nullptr);
    m_sound->closed = true;
    m_sound.reset();
    // The helpers are woken only after `closed` is set, so any helper that wakes finds the flag
    // already raised.
    m_helpers->wake();
    return DeviceResult::Ok;
}

} // namespace vantrel
