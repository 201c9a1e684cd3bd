#include "soundhelper/SoundSources.h"

#include "sound/SoundStream.h"
#include "soundhelper/MidiFile.h"

#include <QFile>
#include <QFileInfo>
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <fluidsynth.h>
#include <optional>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

// The small General MIDI font first: it loads in some 25 ms and keeps the helper small.
// FluidSynth gives silence, not an error, when the font is missing, so the fallbacks are worth
// the look.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// FluidSynth clips inside the synthesizer: a General MIDI piece with many loud voices passes
// full scale at its usual gain. So MIDI is rendered at an eighth of the level the pieces are
// heard at, with headroom for some 18 dB more, and raised again by the player's limiter, which
// holds the loud passages under full scale.
constexpr double kMidiGain = 1.2 / kMidiHeadroom;
// Voices sounding at once: enough for any General MIDI piece, and a bound on what a file of
// countless notes can cost.
constexpr int kMidiPolyphony = 128;

// What libsndfile's files may declare: anything else is no sound to play.
constexpr int kMostChannels = 8;
constexpr int kLowestRate = 1000;
constexpr int kHighestRate = 768000;
constexpr sf_count_t kReadFrames = 4096;

qint64 lengthOf(sf_count_t frames, int rate) {
    // Some streams cannot tell their length; libsndfile then gives its largest count.
    if (frames < 0 || frames >= sf_count_t(1) << 40) {
        return -1;
    }
    return qint64(frames * 1000 / rate);
}

/// Reads the whole file `fd` from its start, when it is no larger than `most` bytes.
std::optional<QByteArray> readAll(int fd, qint64 most) {
    QByteArray bytes;
    char block[64 * 1024];
    for (qint64 offset = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        offset += n;
        if (offset > most) {
            return std::nullopt;
        }
        bytes.append(block, n);
    }
}

/// A file libsndfile reads, converted to the stream's format by SDL's audio stream.
class SndfileSource final : public SoundSource {
public:
    static std::unique_ptr<SoundSource> open(int fd) {
        SF_INFO info{};
        SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
        if (file == nullptr) {
            return nullptr;
        }
        auto source = std::unique_ptr<SndfileSource>(new SndfileSource(file, info));
        if (info.channels < 1 || info.channels > kMostChannels || info.samplerate < kLowestRate ||
            info.samplerate > kHighestRate) {
            return nullptr;
        }
        // Floating-point files are scaled to full range, not clipped at an arbitrary level.
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        source->m_convert = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info.channels), info.samplerate,
                                               AUDIO_S16SYS, kStreamChannels, kStreamRate);
        if (source->m_convert == nullptr) {
            return nullptr;
        }
        source->m_block.resize(size_t(kReadFrames * info.channels));
        return source;
    }

    ~SndfileSource() override {
        if (m_convert != nullptr) {
            SDL_FreeAudioStream(m_convert);
        }
        sf_close(m_file);
    }

    qint64 lengthMs() const override { return lengthOf(m_info.frames, m_info.samplerate); }

    qint64 render(qint16* samples, qint64 frames) override {
        const int wanted = int(frames * kStreamChannels * sizeof(qint16));
        while (SDL_AudioStreamAvailable(m_convert) < wanted && !m_flushed) {
            const sf_count_t read = sf_readf_short(m_file, m_block.data(), kReadFrames);
            if (read > 0) {
                SDL_AudioStreamPut(m_convert, m_block.data(),
                                   int(read * m_info.channels * sizeof(qint16)));
            } else {
                SDL_AudioStreamFlush(m_convert);
                m_flushed = true;
            }
        }
        const int got = SDL_AudioStreamGet(m_convert, samples, wanted);
        return got > 0 ? got / qint64(kStreamChannels * sizeof(qint16)) : 0;
    }

private:
    SndfileSource(SNDFILE* file, const SF_INFO& info) : m_file(file), m_info(info) {}

    SNDFILE* m_file;
    SF_INFO m_info;
    SDL_AudioStream* m_convert = nullptr;
    std::vector<short> m_block;
    bool m_flushed = false;
};

} // namespace

struct Synthesizer::Parts {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

QString Synthesizer::soundFontPath() {
    for (const char* path : kSoundFonts) {
        if (QFileInfo::exists(QString::fromLatin1(path))) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

Synthesizer::Synthesizer() : m_parts(std::make_unique<Parts>()) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    m_parts->settings = new_fluid_settings();
    fluid_settings_setnum(m_parts->settings, "synth.sample-rate", kStreamRate);
    fluid_settings_setnum(m_parts->settings, "synth.gain", kMidiGain);
    fluid_settings_setint(m_parts->settings, "synth.polyphony", kMidiPolyphony);
    fluid_settings_setint(m_parts->settings, "synth.cpu-cores", 1);
    fluid_settings_setint(m_parts->settings, "synth.threadsafe-api", 0);
    // The player keeps time by the samples rendered, not by a timer of its own.
    fluid_settings_setstr(m_parts->settings, "player.timing-source", "sample");
    m_parts->synth = new_fluid_synth(m_parts->settings);
    const QString font = soundFontPath();
    if (m_parts->synth != nullptr && !font.isEmpty()) {
        m_font = fluid_synth_sfload(m_parts->synth, QFile::encodeName(font).constData(), 1);
    }
}

Synthesizer::~Synthesizer() {
    if (m_parts->synth != nullptr) {
        delete_fluid_synth(m_parts->synth);
    }
    delete_fluid_settings(m_parts->settings);
}

/// A Standard MIDI File played by FluidSynth. Its length comes from its own tempo map, which
/// FluidSynth does not tell.
class MidiSource final : public SoundSource {
public:
    static std::unique_ptr<SoundSource> open(int fd, Synthesizer& synthesizer) {
        fluid_synth_t* synth = synthesizer.m_parts->synth;
        if (synth == nullptr || !synthesizer.hasFont()) {
            return nullptr;
        }
        std::optional<QByteArray> bytes = readAll(fd, kMostMidiBytes);
        const std::optional<qint64> length = bytes ? midiDurationMs(*bytes) : std::nullopt;
        if (!length) {
            return nullptr;
        }
        fluid_synth_system_reset(synth);
        auto source = std::unique_ptr<MidiSource>(new MidiSource(synth, *length));
        if (source->m_player == nullptr ||
            fluid_player_add_mem(source->m_player, bytes->constData(), size_t(bytes->size())) !=
                FLUID_OK ||
            fluid_player_play(source->m_player) != FLUID_OK) {
            return nullptr;
        }
        return source;
    }

    ~MidiSource() override {
        if (m_player != nullptr) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
        }
    }

    qint64 lengthMs() const override { return m_lengthMs; }
    bool midi() const override { return true; }

    qint64 render(qint16* samples, qint64 frames) override {
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING) {
            return 0;
        }
        fluid_synth_write_s16(m_synth, int(frames), samples, 0, kStreamChannels, samples, 1,
                              kStreamChannels);
        return frames;
    }

private:
    MidiSource(fluid_synth_t* synth, qint64 lengthMs)
        : m_synth(synth), m_player(new_fluid_player(synth)), m_lengthMs(lengthMs) {}

    fluid_synth_t* m_synth;
    fluid_player_t* m_player;
    qint64 m_lengthMs;
};

std::unique_ptr<SoundSource> openSound(int fd, Synthesizer& synthesizer) {
    char magic[4] = {};
    if (::pread(fd, magic, sizeof magic, 0) == sizeof magic &&
        QByteArrayView(magic, sizeof magic) == "MThd") {
        return MidiSource::open(fd, synthesizer);
    }
    return SndfileSource::open(fd);
}

} // namespace vantrel
