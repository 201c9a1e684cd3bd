#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace vantrel::test {

/// A variable-length quantity of a MIDI file.
inline QByteArray vlq(quint32 value) {
    QByteArray out(1, char(value & 0x7F));
    while (value >>= 7) {
        out.prepend(char((value & 0x7F) | 0x80));
    }
    return out;
}

inline QByteArray bigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(char(v));
    }
    return out;
}

/// A delta time followed by an event.
inline QByteArray midiEvent(quint32 delta, const QByteArray& body) {
    return vlq(delta) + body;
}

inline QByteArray tempoEvent(quint32 delta, quint32 microsPerQuarter) {
    return midiEvent(delta, bytes({0xFF, 0x51, 0x03}) + bigEndian(microsPerQuarter, 3));
}

inline QByteArray endOfTrack(quint32 delta) {
    return midiEvent(delta, bytes({0xFF, 0x2F, 0x00}));
}

inline QByteArray chunk(const char* id, const QByteArray& body) {
    return QByteArray(id) + bigEndian(quint32(body.size()), 4) + body;
}

inline QByteArray midiHeader(int format, int tracks, int division) {
    return chunk("MThd", bigEndian(quint32(format), 2) + bigEndian(quint32(tracks), 2) +
                             bigEndian(quint32(division), 2));
}

/// A MIDI file of one piano note, middle C, held for `beats` beats at 120 beats a minute (so
/// it lasts beats / 2 seconds).
inline QByteArray noteMidi(int beats) {
    const QByteArray track = tempoEvent(0, 500000) + midiEvent(0, bytes({0xC0, 0x00})) +
                             midiEvent(0, bytes({0x90, 60, 110})) +
                             midiEvent(quint32(480 * beats), bytes({0x80, 60, 64})) + endOfTrack(0);
    return midiHeader(0, 1, 480) + chunk("MTrk", track);
}

/// A General MIDI piece as loud as the format allows: eight channels of organ, brass, strings
/// and distorted guitar at full channel volume and expression, each striking six-note chords at
/// the greatest velocity, with crash cymbal and bass drum, one chord a beat for `beats` beats
/// at 120 beats a minute.
inline QByteArray loudMidi(int beats) {
    QByteArray track = tempoEvent(0, 500000);
    const int programs[] = {19, 61, 48, 30, 56, 81, 16, 62};
    for (int channel = 0; channel < 8; ++channel) {
        track += midiEvent(0, bytes({0xC0 | channel, programs[channel]}));
        track += midiEvent(0, bytes({0xB0 | channel, 7, 127}));
        track += midiEvent(0, bytes({0xB0 | channel, 11, 127}));
    }
    const int roots[] = {36, 41, 43};
    for (int beat = 0; beat < beats; ++beat) {
        const int root = roots[beat % 3];
        for (int channel = 0; channel < 8; ++channel) {
            for (int note = 0; note < 6; ++note) {
                track += midiEvent(0, bytes({0x90 | channel, root + channel + 7 * note, 127}));
            }
        }
        track += midiEvent(0, bytes({0x99, 49, 127})) + midiEvent(0, bytes({0x99, 36, 127}));
        track += midiEvent(480, bytes({0xB0, 123, 0})); // all notes off, channel by channel
        for (int channel = 1; channel < 8; ++channel) {
            track += midiEvent(0, bytes({0xB0 | channel, 123, 0}));
        }
    }
    return midiHeader(0, 1, 480) + chunk("MTrk", track + endOfTrack(0));
}

/// An ordinary General MIDI piece: a piano melody of eight notes at a moderate velocity and the
/// default channel volume, a quarter of a second each.
inline QByteArray melodyMidi() {
    QByteArray track = tempoEvent(0, 500000) + midiEvent(0, bytes({0xC0, 0x00}));
    for (int note : {60, 62, 64, 65, 67, 65, 64, 62}) {
        track += midiEvent(0, bytes({0x90, note, 90})) + midiEvent(240, bytes({0x80, note, 0}));
    }
    return midiHeader(0, 1, 480) + chunk("MTrk", track + endOfTrack(0));
}

/// A mono 16-bit wave file of a sine (or of silence, at amplitude 0).
inline QByteArray sineWav(int milliseconds, double frequency = 440, int amplitude = 8000,
                          int rate = 22050) {
    const int samples = rate * milliseconds / 1000;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        const auto v =
            qint16(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * t)));
        qToLittleEndian(v, data.data() + 2 * i);
    }
    QByteArray header("RIFF");
    auto le = [&header](quint32 v, int n) {
        for (int i = 0; i < n; ++i) {
            header.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    le(quint32(36 + data.size()), 4);
    header.append("WAVEfmt ");
    le(16, 4), le(1, 2), le(1, 2), le(quint32(rate), 4), le(quint32(rate * 2), 4), le(2, 2),
        le(16, 2);
    header.append("data");
    le(quint32(data.size()), 4);
    return header + data;
}

/// A number written in `count` bytes, least significant first, as RIFF files hold them.
inline QByteArray littleEndian(quint32 value, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

/// A RIFF chunk: its four-letter name, its length and its body.
inline QByteArray riffChunk(const char* id, const QByteArray& body) {
    return QByteArray(id, 4) + littleEndian(quint32(body.size()), 4) + body;
}

/// A wave file holding `chunks`.
inline QByteArray wave(const QByteArray& chunks) {
    return "RIFF" + littleEndian(quint32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

/// What a wave file's format chunk says.
struct WaveFormat {
    quint32 encoding = 1;
    quint32 channels = 1;
    quint32 rate = 22050;
    quint32 blockAlign = 2;
    quint32 bits = 16;
};

inline QByteArray formatBody(const WaveFormat& f) {
    return littleEndian(f.encoding, 2) + littleEndian(f.channels, 2) + littleEndian(f.rate, 4) +
           littleEndian(f.rate * f.blockAlign, 4) + littleEndian(f.blockAlign, 2) +
           littleEndian(f.bits, 2);
}

inline QByteArray formatChunk(const WaveFormat& f) {
    return riffChunk("fmt ", formatBody(f));
}

inline bool writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace vantrel::test
