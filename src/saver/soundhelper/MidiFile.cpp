#include "soundhelper/MidiFile.h"

#include "platform/FileNames.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vantrel {

namespace {

// Far beyond any real song; a larger file is not read into memory just to time it.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
constexpr quint32 kDefaultMicrosPerQuarter = 500000; // 120 beats a minute

/// Reads big-endian numbers and variable-length quantities, refusing to run past the end.
class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }

    std::optional<quint32> number(int bytes) {
        if (remaining() < bytes) {
            return std::nullopt;
        }
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | static_cast<quint8>(m_data[m_pos++]);
        }
        return value;
    }

    // At most four bytes, as the file format allows; a longer one means the data is damaged.
    std::optional<quint32> varLen() {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = number(1);
            if (!b) {
                return std::nullopt;
            }
            value = (value << 7) | (*b & 0x7F);
            if ((*b & 0x80) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }

    bool skip(quint64 count) {
        if (static_cast<quint64>(remaining()) < count) {
            return false;
        }
        m_pos += static_cast<qsizetype>(count);
        return true;
    }

    QByteArrayView take(quint64 count) {
        const auto n = static_cast<qsizetype>(std::min<quint64>(count, quint64(remaining())));
        const auto part = m_data.sliced(m_pos, n);
        m_pos += n;
        return part;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

struct TempoChange {
    quint64 tick;
    quint32 microsPerQuarter;
};

struct TrackTiming {
    quint64 endTick = 0;
    std::vector<TempoChange> tempos;
};

// How many data bytes follow a channel message's status byte; 0 for what is not one.
int channelDataBytes(quint8 status) {
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 0;
    }
}

enum class Step { Next, End, Broken };

Step readMeta(Reader& r, quint64 tick, TrackTiming& timing) {
    const auto type = r.number(1);
    const auto length = type ? r.varLen() : std::nullopt;
    if (!length || r.remaining() < qsizetype(*length)) {
        return Step::Broken;
    }
    if (*type == 0x51 && *length == 3) {
        timing.tempos.push_back({tick, *r.number(3)});
        return Step::Next;
    }
    r.skip(*length);
    return *type == 0x2F ? Step::End : Step::Next;
}

Step readEvent(Reader& r, quint64 tick, quint8& running, TrackTiming& timing) {
    const auto first = r.number(1);
    if (!first) {
        return Step::Broken;
    }
    if (*first == 0xFF || *first == 0xF0 || *first == 0xF7) {
        running = 0; // meta and system exclusive events cancel running status
        if (*first == 0xFF) {
            return readMeta(r, tick, timing);
        }
        const auto length = r.varLen();
        return length && r.skip(*length) ? Step::Next : Step::Broken;
    }
    if (*first & 0x80) {
        running = static_cast<quint8>(*first);
        const int bytes = channelDataBytes(running);
        return bytes > 0 && r.skip(quint64(bytes)) ? Step::Next : Step::Broken;
    }
    // A data byte: the previous status byte stands for this event too.
    const int bytes = channelDataBytes(running);
    return bytes > 0 && r.skip(quint64(bytes - 1)) ? Step::Next : Step::Broken;
}

TrackTiming readTrack(QByteArrayView track) {
    TrackTiming timing;
    Reader r(track);
    quint64 tick = 0;
    quint8 running = 0;
    while (!r.atEnd()) {
        const auto delta = r.varLen();
        if (!delta) {
            break;
        }
        const Step step = readEvent(r, tick + *delta, running, timing);
        if (step == Step::Broken) {
            break;
        }
        tick += *delta;
        timing.endTick = tick;
        if (step == Step::End) {
            break;
        }
    }
    return timing;
}

double ticksToMicros(quint64 endTick, std::vector<TempoChange> tempos, quint16 ticksPerQuarter) {
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double micros = 0;
    quint64 tick = 0;
    quint32 tempo = kDefaultMicrosPerQuarter;
    for (const auto& change : tempos) {
        if (change.tick >= endTick) {
            break;
        }
        micros += double(change.tick - tick) * tempo / ticksPerQuarter;
        tick = change.tick;
        tempo = change.microsPerQuarter;
    }
    return micros + double(endTick - tick) * tempo / ticksPerQuarter;
}

// SMPTE timing: frames a second in the high byte (as a negative number), ticks a frame in the
// low byte; the tempo map does not apply.
std::optional<double> smpteMicros(quint64 endTick, quint16 division) {
    const int framesPerSecond = 256 - (division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (ticksPerFrame == 0) {
        return std::nullopt;
    }
    const double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
    return double(endTick) * 1e6 / (rate * ticksPerFrame);
}

qint64 toMilliseconds(double micros) {
    constexpr double kMax = double(std::numeric_limits<qint64>::max() / 2);
    return static_cast<qint64>(std::llround(std::min(micros / 1000.0, kMax)));
}

struct Header {
    quint32 tracks;
    quint16 division;
};

std::optional<Header> readHeader(Reader& r) {
    if (r.take(4) != QByteArrayView("MThd")) {
        return std::nullopt;
    }
    const auto length = r.number(4);
    const auto format = r.number(2); // all three formats are timed alike
    const auto tracks = r.number(2);
    const auto division = r.number(2);
    if (!length || *length < 6 || !format || !tracks || !division || !r.skip(*length - 6)) {
        return std::nullopt;
    }
    return Header{*tracks, static_cast<quint16>(*division)};
}

// The tracks together: the end of the longest one, and every tempo change of any of them.
TrackTiming readTracks(Reader& r, quint32 tracks) {
    TrackTiming whole;
    quint32 tracksRead = 0;
    while (tracksRead < tracks && r.remaining() >= 8) {
        const QByteArrayView id = r.take(4);
        const QByteArrayView body = r.take(*r.number(4));
        if (id != QByteArrayView("MTrk")) {
            continue; // chunks of unknown kinds are to be passed over
        }
        ++tracksRead;
        const TrackTiming track = readTrack(body);
        whole.endTick = std::max(whole.endTick, track.endTick);
        whole.tempos.insert(whole.tempos.end(), track.tempos.begin(), track.tempos.end());
    }
    return whole;
}

} // namespace

std::optional<qint64> midiDurationMs(QByteArrayView data) {
    Reader r(data);
    const auto header = readHeader(r);
    if (!header) {
        return std::nullopt;
    }
    TrackTiming timing = readTracks(r, header->tracks);
    if (header->division & 0x8000) {
        const auto micros = smpteMicros(timing.endTick, header->division);
        return micros ? std::optional(toMilliseconds(*micros)) : std::nullopt;
    }
    if (header->division == 0) {
        return std::nullopt;
    }
    return toMilliseconds(
        ticksToMicros(timing.endTick, std::move(timing.tempos), header->division));
}

std::optional<qint64> midiFileDurationMs(const QString& path) {
    const auto file = platform::openForReading(path);
    if (!file || file->size() > kMaxFileSize) {
        return std::nullopt;
    }
    return midiDurationMs(file->readAll());
}

} // namespace vantrel
