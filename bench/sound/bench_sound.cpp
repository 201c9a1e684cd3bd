// What a sound costs the user-interface thread: timing a MIDI file from its tempo map, and
// opening a sound (FluidSynth loads its soundfont on every MIDI open).
// Prints "name value unit" lines.

#include "sound/MidiFile.h"
#include "sound/SdlSoundDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace vantrel;

namespace {

QByteArray bigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

QByteArray chunk(const char* id, const QByteArray& body) {
    return QByteArray(id) + bigEndian(quint32(body.size()), 4) + body;
}

// A long piece: 16 tracks of `notes` short notes each, with a tempo change every bar.
QByteArray longMidi(int notes) {
    QByteArray file = chunk("MThd", bigEndian(1, 2) + bigEndian(17, 2) + bigEndian(480, 2));
    QByteArray tempo;
    for (int bar = 0; bar < notes / 4; ++bar) {
        tempo += QByteArray::fromHex("8f00ff5103") + bigEndian(quint32(400000 + bar % 7 * 1000), 3);
    }
    file += chunk("MTrk", tempo + QByteArray::fromHex("00ff2f00"));
    for (int track = 0; track < 16; ++track) {
        QByteArray events;
        for (int n = 0; n < notes; ++n) {
            events += QByteArray::fromHex("00903c64836000"); // running status for the release
        }
        file += chunk("MTrk", events + QByteArray::fromHex("00ff2f00"));
    }
    return file;
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
}

void benchDuration() {
    const QByteArray file = longMidi(20000);
    QElapsedTimer timer;
    timer.start();
    constexpr int kRounds = 20;
    qint64 sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += midiDurationMs(file).value_or(0);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / kRounds;
    print("midi_duration_file_size", double(file.size()) / 1024.0, "KiB");
    print("midi_duration_parse", ms, "ms");
    if (sum == 0) {
        std::printf("midi_duration_failed 1 flag\n");
    }
}

double openMs(SdlSoundDevice& device, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    device.open(path);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    device.close();
    return ms;
}

void benchOpen() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("piece.mid"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(longMidi(200)) < 0) {
        return;
    }
    file.close();
    auto device = SdlSoundDevice::create();
    if (!device) {
        std::printf("sound_device_missing 1 flag\n");
        return;
    }
    print("midi_open_first", openMs(*device, path), "ms");
    double later = 0;
    constexpr int kRounds = 5;
    for (int i = 0; i < kRounds; ++i) {
        later += openMs(*device, path);
    }
    print("midi_open_later", later / kRounds, "ms");
}

} // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // measured without a sound card unless told otherwise
    benchDuration();
    benchOpen();
    return 0;
}
