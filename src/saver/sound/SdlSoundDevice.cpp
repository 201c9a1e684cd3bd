#include "sound/SdlSoundDevice.h"

#include "platform/FileNames.h"
#include "platform/SoundLibraries.h"
#include "sound/MidiFile.h"
#include "sound/PeakLimiter.h"
#include "sound/PlayProgress.h"
#include "sound/SoundHeader.h"

#include <QFile>
#include <QFileInfo>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <chrono>
#include <optional>

namespace vantrel {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSamples = 2048;

// The small General MIDI font first: it loads in some 25 ms, where a large default font can
// hold the show up for a fifth of a second at every MIDI sound. FluidSynth gives silence, not
// an error, when the font is missing, so the fallbacks are worth the look.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// FluidSynth's output clips inside the synthesizer: the mixer sets its gain to 1.2 × the music
// volume / 128, where a General MIDI piece with many loud voices passes full scale (up to 2 % of
// its samples at full scale, at the mixer's full volume). So MIDI is rendered at an
// eighth of that, with headroom for some 18 dB more, and raised again after the mixer by the
// limiter, which holds the loud passages under full scale and lets ordinary pieces through as
// loud as before, about as loud as a wave chime.
constexpr int kMidiMusicVolume = MIX_MAX_VOLUME / 8;
constexpr double kMidiMakeup = 8.0;
constexpr int kMidiCeiling = 29490; // -0.9 dB: decoders and converters after us need a margin
constexpr int kMidiReleaseFrames = kSampleRate / 5;

/// What the audio thread needs to raise and limit MIDI; the device runs one sound at a time.
struct MidiLevel {
    std::atomic<bool> active{false};
    bool wasActive = false; // audio thread only, like the limiter
    PeakLimiter limiter{kMidiMakeup, kMidiCeiling, kMidiReleaseFrames};
};

MidiLevel& midiLevel() {
    static MidiLevel level;
    return level;
}

// Runs on the audio thread with the whole mix, in the format the device was opened with.
void limitMidi(void*, Uint8* stream, int length) {
    MidiLevel& level = midiLevel();
    const bool active = level.active.load();
    if (active && !level.wasActive) {
        level.limiter.reset();
    }
    level.wasActive = active;
    if (active) {
        const auto frames = length / int(sizeof(qint16) * kChannels);
        level.limiter.process(reinterpret_cast<qint16*>(stream), frames, kChannels);
    }
}

qint64 steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 secondsToMs(double seconds) {
    return static_cast<qint64>(seconds * 1000.0 + 0.5);
}

struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};

} // namespace

struct SdlSoundDevice::Sound {
    std::unique_ptr<Mix_Music, MusicDeleter> music;
    bool isMidi = false;
    std::optional<qint64> lengthMs;
    bool started = false;
    qint64 startMs = 0;
};

QString SdlSoundDevice::soundFontPath() {
    for (const char* path : kSoundFonts) {
        if (QFileInfo::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

std::unique_ptr<SdlSoundDevice> SdlSoundDevice::create(Clock clock, QString* why) {
    const auto failed = [why] {
        if (why != nullptr) {
            *why = QString::fromUtf8(SDL_GetError());
        }
        return nullptr;
    };
    platform::quietSoundLibraries();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return failed();
    }
    // Kinds whose decoder is missing are simply not played; nothing to report.
    Mix_Init(MIX_INIT_MID | MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, kChannels, kChunkSamples, nullptr, 0) != 0) {
        auto none = failed();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return none;
    }
    // The mixer ignores SDL_SOUNDFONTS in the environment; it must be told here.
    const QByteArray font = QFile::encodeName(soundFontPath());
    if (!font.isEmpty()) {
        Mix_SetSoundFonts(font.constData());
    }
    Mix_SetPostMix(limitMidi, nullptr);
    return std::unique_ptr<SdlSoundDevice>(new SdlSoundDevice(std::move(clock)));
}

SdlSoundDevice::SdlSoundDevice(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds)) {
}

SdlSoundDevice::~SdlSoundDevice() {
    close();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

DeviceResult SdlSoundDevice::open(const QString& path) {
    if (m_sound) {
        return DeviceResult::AlreadyOpen;
    }
    // Only plain files (reading a pipe or a device node could block forever), and only those
    // whose header the decoders can be trusted with: a bad file must not end the process.
    if (platform::fileFacts(path).kind != platform::FileKind::Regular ||
        !checkSoundFile(path).accepted()) {
        return DeviceResult::CannotLoad;
    }
    auto sound = std::make_unique<Sound>();
    sound->music.reset(Mix_LoadMUS(platform::fileNameBytes(path).constData()));
    if (!sound->music) {
        return DeviceResult::CannotLoad;
    }
    sound->isMidi = Mix_GetMusicType(sound->music.get()) == MUS_MID;
    if (sound->isMidi) {
        // FluidSynth tells no length, so the file's own tempo map does; a file without a
        // valid header would play nothing at all.
        sound->lengthMs = midiFileDurationMs(path);
        if (!sound->lengthMs) {
            return DeviceResult::CannotLoad;
        }
    } else if (const double seconds = Mix_MusicDuration(sound->music.get()); seconds >= 0) {
        sound->lengthMs = secondsToMs(seconds);
    }
    m_sound = std::move(sound);
    return DeviceResult::Ok;
}

DeviceResult SdlSoundDevice::play() {
    if (!m_sound) {
        return DeviceResult::NotOpen;
    }
    // The volume counts from the next play on; a wave keeps its own level.
    Mix_VolumeMusic(m_sound->isMidi ? kMidiMusicVolume : MIX_MAX_VOLUME);
    midiLevel().active = m_sound->isMidi;
    if (Mix_PlayMusic(m_sound->music.get(), 0) != 0) {
        midiLevel().active = false;
        return DeviceResult::CannotPlay;
    }
    m_sound->started = true;
    m_sound->startMs = m_clock();
    return DeviceResult::Ok;
}

StatusReply SdlSoundDevice::status(StatusItem item) {
    if (!m_sound) {
        return {DeviceResult::NotOpen, 0};
    }
    PlaySnapshot snapshot;
    snapshot.started = m_sound->started;
    snapshot.stillPlaying = m_sound->started && Mix_PlayingMusic() != 0;
    snapshot.elapsedMs = m_sound->started ? m_clock() - m_sound->startMs : 0;
    if (!m_sound->isMidi) {
        const double seconds = Mix_GetMusicPosition(m_sound->music.get());
        snapshot.mixerPositionMs = seconds >= 0 ? secondsToMs(seconds) : -1;
    }
    snapshot.lengthMs = m_sound->lengthMs;
    const PlayProgress progress = playProgress(snapshot);
    return {DeviceResult::Ok, item == StatusItem::Position ? progress.position : progress.length};
}

DeviceResult SdlSoundDevice::close() {
    if (!m_sound) {
        return DeviceResult::NotOpen;
    }
    Mix_HaltMusic();
    midiLevel().active = false;
    m_sound.reset();
    return DeviceResult::Ok;
}

} // namespace vantrel
