#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

namespace vantrel::test {

/// A kind of sound file libsndfile writes, with a rate and channels of its own.
struct SoundKindFixture {
    const char* name;
    const char* suffix;
    int format;
    int rate;
    int channels;
};

/// Every kind the sound helper reads through libsndfile, at rates and channels that need
/// converting as well as the card's own.
inline constexpr SoundKindFixture kEncodedKinds[] = {
    {"wave", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
    {"FLAC", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2},
    {"Ogg Vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
    {"Opus", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
    {"MP3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
};

/// A tone of `milliseconds` in the kind's own format, as libsndfile writes it; empty when this
/// libsndfile cannot write that kind.
inline QByteArray encodedTone(const SoundKindFixture& kind, int milliseconds) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("tone")));
    SF_INFO info{};
    info.samplerate = kind.rate;
    info.channels = kind.channels;
    info.format = kind.format;
    SNDFILE* file = sf_open(path.constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return {};
    }
    const sf_count_t frames = sf_count_t(kind.rate) * milliseconds / 1000;
    std::vector<short> samples(size_t(frames * kind.channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i / size_t(kind.channels)) / kind.rate;
        samples[i] = short(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * t)));
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    QFile written(QString::fromLocal8Bit(path));
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

} // namespace vantrel::test
