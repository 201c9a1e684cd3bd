// What a sound costs and how soon it is heard, now that sounds decode in the sound helper:
// from play to the first frame at the card for each kind of sound (with a ready helper, and
// the first sound of a new device), beside the decoder's own time for its first chunk; the
// helper's and the saver's processor time while MIDI plays, beside the saver's when idle; the
// memory of both; the samples at full scale of the loudest General MIDI piece; and the time to
// read a long MIDI file's tempo map.
// Prints "name value unit" lines, with the goals in comments.

#include "EncodedSounds.h"
#include "SoundFixtures.h"
#include "sound/SdlSoundDevice.h"
#include "sound/SoundStream.h"
#include "soundhelper/MidiFile.h"
#include "soundhelper/SoundSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <numbers>
#include <set>
#include <sndfile.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

/// The kinds of sound measured: a few seconds of a tone written by libsndfile in `format` at
/// `rate`, or (format 0) a General MIDI piece.
struct Kind {
    const char* name;
    int format;
    int rate;
};

constexpr Kind kKinds[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
    {"midi", 0, 0},
};

constexpr int kToneSeconds = 4;
constexpr int kStartRounds = 5;
constexpr int kCpuMs = 5000;
constexpr qint64 kDecodeFrames = 4096; // the helper's chunk

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
}

void print(const char* prefix, const char* kind, double value, const char* unit) {
    print((QByteArray(prefix) + kind).constData(), value, unit);
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void sleepMs(int ms) {
    QThread::usleep(ulong(ms) * 1000);
}

// The pieces.

/// One note of a piece: from `tick` for `length` ticks.
struct Note {
    quint32 tick;
    quint32 length;
    int channel;
    int key;
    int velocity;
};

/// A format 0 file at 120 beats a minute, 480 ticks a beat: `setup` at its start, then the
/// notes, each release before the strikes of the same tick.
QByteArray midiOf(const QByteArray& setup, const std::vector<Note>& notes) {
    std::vector<std::pair<quint64, QByteArray>> events; // tick * 2 + strike, the event
    for (const Note& n : notes) {
        events.emplace_back(quint64(n.tick) * 2 + 1, bytes({0x90 | n.channel, n.key, n.velocity}));
        events.emplace_back(quint64(n.tick + n.length) * 2, bytes({0x80 | n.channel, n.key, 0}));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray track = tempoEvent(0, 500000) + setup;
    quint64 tick = 0;
    for (const auto& [at, event] : events) {
        track += midiEvent(quint32(at / 2 - tick), event);
        tick = at / 2;
    }
    return midiHeader(0, 1, 480) + chunk("MTrk", track + endOfTrack(0));
}

QByteArray programAndLevel(int channel, int program, int level) {
    return midiEvent(0, bytes({0xC0 | channel, program})) +
           midiEvent(0, bytes({0xB0 | channel, 7, level})) +
           midiEvent(0, bytes({0xB0 | channel, 11, level}));
}

/// Some 20 seconds of an ordinary piece: a piano melody, string chords of a bar each, a
/// walking bass, and bass drum and hi-hat on the drum channel.
QByteArray pieceMidi() {
    const QByteArray setup =
        programAndLevel(0, 0, 100) + programAndLevel(1, 48, 90) + programAndLevel(2, 33, 100);
    const int melody[] = {60, 62, 64, 67, 65, 64, 62, 59};
    const int roots[] = {48, 53, 55, 48};
    std::vector<Note> notes;
    for (quint32 beat = 0; beat < 40; ++beat) {
        const quint32 tick = beat * 480;
        const int root = roots[beat / 4 % 4];
        notes.push_back({tick, 240, 0, melody[beat % 8], 96});
        notes.push_back({tick + 240, 240, 0, melody[(beat + 3) % 8] + 12, 80});
        notes.push_back({tick, 480, 2, root - 12 + int(beat % 2) * 7, 100});
        notes.push_back({tick, 120, 9, beat % 2 == 0 ? 36 : 38, 100});
        notes.push_back({tick + 240, 120, 9, 42, 70});
        if (beat % 4 == 0) {
            for (int step : {0, 4, 7}) {
                notes.push_back({tick, 4 * 480, 1, root + step, 80});
            }
        }
    }
    return midiOf(setup, notes);
}

/// As loud as General MIDI goes: fifteen channels of organ, brass, strings and distorted
/// guitar at full volume and expression, each striking eight-note chords at the greatest
/// velocity, with crash cymbals and bass drum, a chord a beat for some 5 seconds.
QByteArray loudestMidi() {
    const int programs[] = {19, 61, 48, 30, 56, 81, 16, 62, 29, 49, 57, 80, 18, 50, 63};
    QByteArray setup;
    std::vector<int> channels;
    for (int channel = 0, i = 0; channel < 16; ++channel) {
        if (channel != 9) {
            setup += programAndLevel(channel, programs[i++], 127);
            channels.push_back(channel);
        }
    }
    setup += programAndLevel(9, 0, 127);
    const int roots[] = {36, 41, 43, 38};
    std::vector<Note> notes;
    for (quint32 beat = 0; beat < 10; ++beat) {
        const quint32 tick = beat * 480;
        for (int channel : channels) {
            for (int note = 0; note < 8; ++note) {
                notes.push_back({tick, 480, channel, roots[beat % 4] + channel + 5 * note, 127});
            }
        }
        for (int drum : {49, 57, 36, 35}) {
            notes.push_back({tick, 240, 9, drum, 127});
        }
    }
    return midiOf(setup, notes);
}

// The files.

/// Writes each kind's file into `dir`; its path by the kind's name, none for a kind this
/// libsndfile cannot write.
std::map<QString, QString> writeFixtures(const QTemporaryDir& dir) {
    std::map<QString, QString> paths;
    for (const Kind& kind : kKinds) {
        const QString path = dir.filePath(QStringLiteral("sound.") + QLatin1String(kind.name));
        // A tone of a few seconds in stereo, as the tests write one.
        const QByteArray bytes =
            kind.format == 0 ? pieceMidi()
                             : encodedTone({kind.name, kind.name, kind.format, kind.rate, 2},
                                           kToneSeconds * 1000);
        const bool written = !bytes.isEmpty() && writeFile(path, bytes);
        if (written) {
            paths[QLatin1String(kind.name)] = path;
        } else {
            std::printf("# %s could not be written; left out\n", kind.name);
        }
    }
    return paths;
}

// What processes take.

/// A figure of /proc/<process>/status in MB, as "VmHWM:".
double statusMb(const QString& process, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() /
                   1024.0;
        }
    }
    return 0;
}

void resetOwnPeak() {
    // Writing 5 to clear_refs starts the peak resident size afresh (Linux 4.0 on).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

/// This process's processor time, user and system, in milliseconds.
double ownCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

/// A process's processor time in milliseconds: its utime and stime, as /proc/<pid>/stat has
/// them, through its processor clock (to the nanosecond, not the tick); 0 once it is gone.
double cpuMsOf(qint64 pid) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return 0;
    }
    return double(used.tv_sec) * 1000 + double(used.tv_nsec) / 1e6;
}

double helpersCpuMs(const std::vector<qint64>& pids) {
    double sum = 0;
    for (qint64 pid : pids) {
        sum += cpuMsOf(pid);
    }
    return sum;
}

/// The largest peak of the device's helpers.
double helpersPeakMb(const SdlSoundDevice& device) {
    double peak = 0;
    for (qint64 pid : device.helperIds()) {
        peak = std::max(peak, statusMb(QString::number(pid), "VmHWM:"));
    }
    return peak;
}

// The device.

/// Waits for the helper the device keeps ready for the next sound: the one helper it holds,
/// which has played nothing yet (not one of `used`); its process id, 0 when none comes.
qint64 awaitReadyHelper(const SdlSoundDevice& device, const std::set<qint64>& used) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        const std::vector<qint64> ids = device.helperIds();
        if (ids.size() == 1 && !used.contains(ids.front())) {
            return ids.front();
        }
        sleepMs(2);
    }
    return 0;
}

/// The same, and the helper found marked used: the next sound goes to it.
bool takeReadyHelper(const SdlSoundDevice& device, std::set<qint64>& used) {
    const qint64 ready = awaitReadyHelper(device, used);
    if (ready == 0) {
        std::printf("# no helper was ready\n");
        return false;
    }
    used.insert(ready);
    return true;
}

/// Milliseconds from open and play to the first frame at the card: the first time the
/// position, which counts only frames of the sound the card took, reads above 0 (looked at
/// every millisecond). The card plays a period of 1024 frames, some 23 ms, after it takes it;
/// nothing is subtracted or added for that. -1 when it never starts.
double startMs(SdlSoundDevice& device, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    if (device.open(path) != DeviceResult::Ok || device.play() != DeviceResult::Ok) {
        return -1;
    }
    while (timer.elapsed() < 10000) {
        const StatusReply position = device.status(StatusItem::Position);
        if (position.result != DeviceResult::Ok) {
            return -1; // it could not play
        }
        if (position.value > 0) {
            return double(timer.nsecsElapsed()) / 1e6;
        }
        sleepMs(1);
    }
    return -1;
}

std::unique_ptr<SdlSoundDevice> makeDevice() {
    QString why;
    auto device = SdlSoundDevice::create(&why);
    if (!device) {
        std::printf("# no sound device: %s\n", qPrintable(why));
    }
    return device;
}

/// The median start of `path` with a ready helper, and the largest peak of the helpers that
/// played it.
double warmStartMs(SdlSoundDevice& device, const QString& path, std::set<qint64>& used,
                   double& helperPeak) {
    std::vector<double> times;
    for (int round = 0; round < kStartRounds; ++round) {
        if (!takeReadyHelper(device, used)) {
            return -1;
        }
        times.push_back(startMs(device, path));
        sleepMs(100); // a little of it played
        helperPeak = std::max(helperPeak, helpersPeakMb(device));
        device.close();
    }
    return median(times);
}

/// The first sound of a new device: its helper starts with it.
double coldStartMs(const QString& path) {
    auto device = makeDevice();
    return device ? startMs(*device, path) : -1;
}

/// The processor time, in percent of one core, of this process and of the helpers while
/// `path` plays for kCpuMs, from half a second after it started (when the helper has written
/// its stream's first two seconds ahead).
std::pair<double, double> playingCpuPercent(SdlSoundDevice& device, const QString& path,
                                            std::set<qint64>& used, double& helperPeak) {
    if (!takeReadyHelper(device, used) || startMs(device, path) < 0) {
        return {-1, -1};
    }
    sleepMs(500);
    const std::vector<qint64> helpers = device.helperIds();
    const double ownBefore = ownCpuMs();
    const double helpersBefore = helpersCpuMs(helpers);
    QElapsedTimer timer;
    timer.start();
    sleepMs(kCpuMs);
    const double own = ownCpuMs() - ownBefore;
    const double helpersUsed = helpersCpuMs(helpers) - helpersBefore;
    const double wall = double(timer.nsecsElapsed()) / 1e6;
    helperPeak = std::max(helperPeak, helpersPeakMb(device));
    device.close();
    return {own * 100 / wall, helpersUsed * 100 / wall};
}

double idleCpuPercent() {
    const double before = ownCpuMs();
    QElapsedTimer timer;
    timer.start();
    sleepMs(kCpuMs);
    return (ownCpuMs() - before) * 100 / (double(timer.nsecsElapsed()) / 1e6);
}

/// The decoder's own time, in this process, to open the sound and decode its first chunk: the
/// median of a few.
double decodeMs(const QString& path, Synthesizer& synthesizer) {
    std::vector<double> times;
    std::vector<qint16> frames(size_t(kDecodeFrames * kStreamChannels));
    for (int round = 0; round < kStartRounds; ++round) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<SoundSource> sound = fd >= 0 ? openSound(fd, synthesizer) : nullptr;
        const bool decoded = sound && sound->render(frames.data(), kDecodeFrames) > 0;
        times.push_back(decoded ? double(timer.nsecsElapsed()) / 1e6 : -1);
        sound.reset();
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return median(times);
}

/// The samples at full scale of `path` played to its end through SDL's disk driver, which
/// writes what the card would get into `output`: 16-bit little-endian stereo. -1 when it does
/// not play. SDL takes its driver when its audio starts, which the device's does afresh.
qint64 clippedSamples(const QString& path, const QString& output) {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    {
        auto device = makeDevice();
        if (!device || startMs(*device, path) < 0) {
            return -1;
        }
        QElapsedTimer waited;
        waited.start();
        while (device->status(StatusItem::Position).value !=
               device->status(StatusItem::Length).value) {
            if (waited.elapsed() > 30000) {
                return -1;
            }
            sleepMs(50);
        }
    } // the device closes the file as it goes
    QFile raw(output);
    if (!raw.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray samples = raw.readAll();
    qint64 clipped = 0;
    int peak = 0;
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2) {
        const int sample = qFromLittleEndian<qint16>(samples.constData() + i);
        clipped += sample >= 32767 || sample <= -32767 ? 1 : 0;
        peak = std::max(peak, std::abs(sample));
    }
    std::printf("# the loudest piece: %lld samples, peak %d\n", qlonglong(samples.size() / 2),
                peak);
    return clipped;
}

// A long piece: 16 tracks of `notes` short notes each, with a tempo change every bar.
QByteArray longMidi(int notes) {
    QByteArray tempo;
    for (int bar = 0; bar < notes / 4; ++bar) {
        tempo += tempoEvent(bar == 0 ? 0 : 1920, quint32(400000 + bar % 7 * 1000));
    }
    QByteArray file = midiHeader(1, 17, 480) + chunk("MTrk", tempo + endOfTrack(0));
    for (int track = 0; track < 16; ++track) {
        QByteArray events;
        for (int n = 0; n < notes; ++n) {
            events += QByteArray::fromHex("00903c64836000"); // running status for the release
        }
        file += chunk("MTrk", events + endOfTrack(0));
    }
    return file;
}

void benchDuration() {
    const QByteArray file = longMidi(20000);
    constexpr int kRounds = 20;
    qint64 sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRounds; ++i) {
        sum += midiDurationMs(file).value_or(0);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / kRounds;
    print("midi_duration_file_size", double(file.size()) / 1024.0, "KiB");
    print("midi_duration_parse", ms, "ms");
    if (sum == 0) {
        print("midi_duration_failed", 1, "flag");
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 0); // measured without a sound card unless told otherwise
    // Run by hand from the build, the helper is in bin/, beside bench-bin/.
    setenv("VANTREL_SOUND_HELPER",
           QFile::encodeName(app.applicationDirPath() + QStringLiteral("/../bin/vantrel-sound"))
               .constData(),
           0);
    QTemporaryDir dir;
    const std::map<QString, QString> paths = writeFixtures(dir);
    const QString midi =
        paths.count(QStringLiteral("midi")) ? paths.at(QStringLiteral("midi")) : QString();
    // Made where the first sound is asked for: on the saver's window thread.
    QElapsedTimer creating;
    creating.start();
    auto device = makeDevice();
    const double createMs = double(creating.nsecsElapsed()) / 1e6;
    if (!device || midi.isEmpty()) {
        print("sound_device_missing", 1, "flag");
        return 1;
    }

    // The saver with its device, one helper ready, then while MIDI plays and each kind starts.
    std::set<qint64> used;
    const qint64 firstHelper = awaitReadyHelper(*device, used);
    if (firstHelper == 0) {
        print("sound_helper_missing", 1, "flag");
        return 1;
    }
    // What a helper takes to get ready (its libraries, the soundfont, a little of each kind):
    // every sound has a new one.
    const double helperStartCpu = cpuMsOf(firstHelper);
    resetOwnPeak();
    const double peakBefore = statusMb(QStringLiteral("self"), "VmHWM:");
    const double idle = idleCpuPercent();
    double helperPeak = 0;
    const auto [saverCpu, midiCpu] = playingCpuPercent(*device, midi, used, helperPeak);
    std::map<QString, double> warm;
    for (const auto& [kind, path] : paths) {
        warm[kind] = warmStartMs(*device, path, used, helperPeak);
    }
    const double peakAfter = statusMb(QStringLiteral("self"), "VmHWM:");
    device.reset();

    Synthesizer synthesizer; // as the helper has it: loaded once, before any sound
    for (const Kind& kind : kKinds) {
        const auto path = paths.find(QLatin1String(kind.name));
        if (path == paths.end()) {
            continue;
        }
        std::printf("# %s: goal sound_start_ms <= 100 (wav, mp3, ogg, midi)\n", kind.name);
        print("sound_start_ms_", kind.name, warm[path->first], "ms");
        print("sound_start_cold_ms_", kind.name, coldStartMs(path->second), "ms");
        print("sound_decode_ms_", kind.name, decodeMs(path->second, synthesizer), "ms");
    }
    print("sound_device_create_ms", createMs, "ms");
    print("sound_helper_start_cpu_ms", helperStartCpu, "ms");
    std::printf("# goal: midi_cpu_percent <= 10; sound_saver_cpu_percent <= idle + 1\n");
    print("midi_cpu_percent", midiCpu, "%");
    print("sound_saver_cpu_percent", saverCpu, "%");
    print("sound_idle_cpu_percent", idle, "%");
    std::printf("# goal: sound_saver_peak_mb <= before + 16; sound_helper_peak_mb <= 128\n");
    print("sound_saver_peak_mb", peakAfter, "MB");
    print("sound_saver_peak_before_mb", peakBefore, "MB");
    print("sound_helper_peak_mb", helperPeak, "MB");

    benchDuration();

    // Last: it takes SDL's disk driver instead.
    const QString loud = dir.filePath(QStringLiteral("loudest.mid"));
    std::printf("# goal: midi_clipped_samples = 0\n");
    print("midi_clipped_samples",
          writeFile(loud, loudestMidi())
              ? double(clippedSamples(loud, dir.filePath(QStringLiteral("loudest.raw"))))
              : -1,
          "samples");
    return 0;
}
