// The longest wait of the user-interface thread while the saver shows very large and very slow
// pictures and plays hostile sounds, with a link to a device and a sparse gigabyte in the places
// of the quotes and of the round of a show without repeats; then while a saver runs whose play
// list and sounds list are pipes. A 5 ms timer on that thread notes every gap between two of its
// runs.

#include "BenchSupport.h"
#include "platform/LargeMemory.h"
#include "show/frmMainSS.h"
#include "sound/SoundDevice.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sndfile.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

/// What takes the place of a file: "pipe", "device" (a link to one) or "gigabyte" (sparse).
bool makeHostile(const QString& path, const char* kind) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == std::string_view("pipe")) {
        return ::mkfifo(name.constData(), 0644) == 0;
    }
    if (kind == std::string_view("device")) {
        return ::symlink("/dev/zero", name.constData()) == 0;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool made = fd >= 0 && ::ftruncate(fd, 1024LL * 1024 * 1024) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return made;
}

/// A number in `count` bytes, least significant first (RIFF) or most (MIDI).
QByteArray number(quint32 value, int count, bool bigEndian) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out.append(char((value >> (8 * (bigEndian ? count - 1 - i : i))) & 0xFF));
    }
    return out;
}

QByteArray riffChunk(const char* id, quint32 size) {
    return QByteArray(id, 4) + number(size, 4, false);
}

QByteArray midiChunk(const char* id, quint32 size) {
    return QByteArray(id, 4) + number(size, 4, true);
}

/// Writes `pieces` at their offsets into a new file of `size` bytes: whatever lies between them
/// is a hole, which takes no room on the disk.
bool writeSparse(const QString& path, const std::vector<std::pair<qint64, QByteArray>>& pieces,
                 qint64 size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = fd >= 0 && ::ftruncate(fd, size) == 0;
    for (const auto& [at, bytes] : pieces) {
        written = written && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) ==
                                 ssize_t(bytes.size());
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

/// A wave file of a second of silence behind 3000 LIST chunks of a megabyte each, all holes:
/// some 3 GB to step over before the sound.
bool writeChunkyWave(const QString& path) {
    constexpr int kChunks = 3000;
    constexpr quint32 kChunkBytes = 1024 * 1024;
    constexpr quint32 kDataBytes = 44100 * 2;
    // Plain 16-bit mono at 44.1 kHz: 88200 bytes a second, two a frame.
    const QByteArray format = QByteArray::fromHex("0100010044ac00008858010002001000");
    std::vector<std::pair<qint64, QByteArray>> pieces;
    qint64 at = 12 + 8 + format.size();
    for (int i = 0; i < kChunks; ++i, at += 8 + kChunkBytes) {
        pieces.emplace_back(at, riffChunk("LIST", kChunkBytes));
    }
    pieces.emplace_back(at, riffChunk("data", kDataBytes));
    const qint64 size = at + 8 + kDataBytes;
    pieces.emplace_back(0, "RIFF" + number(quint32(size - 8), 4, false) + "WAVE" +
                               riffChunk("fmt ", quint32(format.size())) + format);
    return writeSparse(path, pieces, size);
}

/// A MIDI file of a gigabyte: a valid header, and one track declaring the rest, all holes.
bool writeGigabyteMidi(const QString& path) {
    constexpr qint64 kSize = 1024LL * 1024 * 1024;
    const QByteArray header = midiChunk("MThd", 6) + number(0, 2, true) + number(1, 2, true) +
                              number(480, 2, true) + midiChunk("MTrk", quint32(kSize - 22));
    return writeSparse(path, {{0, header}}, kSize);
}

/// A MIDI file whose one note lasts years: struck, then a hundred of the longest delta time
/// there is (each followed by an empty text event) at the slowest tempo, a tick a beat, before
/// its release.
bool writeYearsMidi(const QString& path) {
    // The slowest tempo, the piano, middle C struck.
    QByteArray track = QByteArray::fromHex("00ff5103ffffff00c00000903c64");
    for (int i = 0; i < 100; ++i) {
        track += QByteArray::fromHex("ffffff7fff0100"); // the longest delta, an empty text
    }
    track += QByteArray::fromHex("00803c0000ff2f00"); // the release, the track's end
    const QByteArray file = midiChunk("MThd", 6) + number(0, 2, true) + number(1, 2, true) +
                            number(1, 2, true) + midiChunk("MTrk", quint32(track.size())) + track;
    return writeSparse(path, {{0, file}}, file.size());
}

/// The checksum of an Ogg page, with its own field zero.
quint32 oggChecksum(const QByteArray& page) {
    quint32 crc = 0;
    for (const char byte : page) {
        crc ^= quint32(uchar(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
        }
    }
    return crc;
}

/// An Ogg Vorbis file, written by libsndfile, whose comment header then declares some four
/// billion comments; its page's checksum is made right again, so it is read on.
bool writeCommentsOgg(const QString& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sound = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (sound == nullptr) {
        return false;
    }
    const std::vector<short> second(44100, 0);
    sf_writef_short(sound, second.data(), sf_count_t(second.size()));
    sf_close(sound);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    const qsizetype comments = bytes.indexOf("\x03vorbis");
    const qsizetype page = bytes.lastIndexOf("OggS", comments);
    if (comments < 0 || page < 0 || page + 27 > bytes.size()) {
        return false;
    }
    const qsizetype vendor = comments + 7;
    const quint32 vendorBytes = qFromLittleEndian<quint32>(bytes.constData() + vendor);
    bytes.replace(vendor + 4 + qsizetype(vendorBytes), 4, QByteArray(4, char(0xFF)));
    const int segments = uchar(bytes[page + 26]);
    qsizetype pageBytes = 27 + segments;
    for (int i = 0; i < segments; ++i) {
        pageBytes += uchar(bytes[page + 27 + i]);
    }
    bytes.replace(page + 22, 4, QByteArray(4, '\0'));
    bytes.replace(page + 22, 4, number(oggChecksum(bytes.mid(page, pageBytes)), 4, false));
    return file.seek(0) && file.write(bytes) == bytes.size();
}

/// The sounds of the show, each one no helper may hold it up with: a wave file of thousands
/// of sparse megabyte chunks, a sparse gigabyte of MIDI, an Ogg Vorbis file that declares
/// billions of comments, and (last, as it plays for the longest a sound plays) a note held for
/// years.
QStringList writeHostileSounds(const QString& data) {
    const QStringList paths{
        data + QStringLiteral("/chunks.wav"), data + QStringLiteral("/gigabyte.mid"),
        data + QStringLiteral("/comments.ogg"), data + QStringLiteral("/years.mid")};
    if (!writeChunkyWave(paths[0]) || !writeGigabyteMidi(paths[1]) || !writeCommentsOgg(paths[2]) ||
        !writeYearsMidi(paths[3])) {
        return {};
    }
    return paths;
}

using Gaps = std::vector<std::pair<qint64, qint64>>; // length, start

/// Opens a saver over `data`, shows it and notes the gaps of the user-interface thread for
/// `ms`, from the showing on (the first picture is asked for 10 ms after it).
Gaps showAndProbe(const QString& data, SettingsStore& store, int ms) {
    QElapsedTimer opening;
    opening.start();
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});
    std::printf("# the saver's opening: %.1f ms\n", double(opening.nsecsElapsed()) / 1e6);
    QElapsedTimer clock;
    qint64 last = -1;
    Gaps gaps;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            gaps.emplace_back(now - last, last);
        last = now;
    });
    // What the sound device plays, a look a second: the length of the open sound (0 for none).
    QStringList lengths;
    QTimer listen;
    listen.setInterval(1000);
    QObject::connect(&listen, &QTimer::timeout, [&lengths] {
        lengths += QString::number(processSoundDevice().status(StatusItem::Length).value);
    });
    clock.start();
    probe.start();
    saver.showSaver();
    listen.start();
    runFor(ms);
    probe.stop();
    std::printf("# the open sound's length each second, in ms: %s\n",
                qPrintable(lengths.join(u' ')));
    std::sort(gaps.rbegin(), gaps.rend());
    std::printf("# the probe's own interval: 5 ms; the longest gaps, from the showing:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, gaps.size()); ++i)
        std::printf("#   %.1f ms at %.0f ms\n", static_cast<double>(gaps[i].first) / 1e6,
                    static_cast<double>(gaps[i].second) / 1e6);
    // The window's first frame and first picture come in the first second; after it, what
    // the show's own files and settings cost.
    const auto later = std::find_if(gaps.begin(), gaps.end(),
                                    [](const auto& gap) { return gap.second > 1'000'000'000; });
    std::printf("# the longest gap after the first second: %.1f ms\n",
                later == gaps.end() ? 0.0 : static_cast<double>(later->first) / 1e6);
    return gaps;
}

} // namespace

int main(int argc, char* argv[]) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    QApplication app(argc, argv);
    // Without bench/run: no sound card, and the helpers from the same build.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (const char* helper : {"decode", "sound"}) {
        const QString program =
            app.applicationDirPath() + QStringLiteral("/../bin/vantrel-") + QLatin1String(helper);
        const QByteArray variable = "VANTREL_" + QByteArray(helper).toUpper() + "_HELPER";
        setenv(variable.constData(), QFile::encodeName(program).constData(), 0);
    }
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);

    // A progressive JPEG of about 16 MB and a 40-megapixel PNG.
    const QString jpeg = data + QStringLiteral("/slow-progressive.jpg");
    QImageWriter jpegWriter(jpeg, "jpeg");
    jpegWriter.setQuality(97);
    jpegWriter.setProgressiveScanWrite(true);
    jpegWriter.write(photoLike(QSize(7600, 5000), 7));
    const QString png = data + QStringLiteral("/large-40mp.png");
    QImageWriter pngWriter(png, "png");
    pngWriter.setCompression(1);
    pngWriter.write(photoLike(QSize(8000, 5000), 8));
    std::printf("# %s: %.1f MB, %s: %.1f MB\n", qPrintable(QFileInfo(jpeg).fileName()),
                double(fileSize(jpeg)) / 1e6, qPrintable(QFileInfo(png).fileName()),
                double(fileSize(png)) / 1e6);
    SavePlayList(data, TextList{{jpeg, png}}, kPlayListFile);
    // Nothing may hold the show up: its sounds, the quotes a device that never ends, the round
    // a gigabyte.
    const QStringList sounds = writeHostileSounds(data);
    if (!sounds.isEmpty()) {
        SavePlayList(data, TextList{sounds}, kSoundsFile);
    }
    if (sounds.isEmpty() || !makeHostile(data + u'/' + kTriviaFile, "device") ||
        !makeHostile(data + QStringLiteral("/deck.txt"), "gigabyte")) {
        std::fprintf(stderr, "could not make the hostile files\n");
        return 1;
    }

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("0"));
    store.write(Setting::RandomSounds, QStringLiteral("0"));
    store.write(Setting::Pause, QStringLiteral("2"));
    store.write(Setting::Random, QStringLiteral("1"));
    store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                       QStringLiteral("NO_REPEATS"), QStringLiteral("1"));
    std::printf("# pictures and hostile sounds, with a device and a gigabyte for other files\n");
    Gaps gaps = showAndProbe(data, store, 16000); // several turns of both pictures
    processSoundDevice().close(); // the note of years plays on, as the saver was not closed
    for (const QString& sound : sounds) {
        QFile::remove(sound); // the sparse gigabytes go at once
    }

    // A play list and a sounds list that are pipes nobody writes to: a show of nothing, kept up.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    if (!makeHostile(empty + u'/' + kPlayListFile, "pipe") ||
        !makeHostile(empty + u'/' + kSoundsFile, "pipe")) {
        std::fprintf(stderr, "could not make the pipes\n");
        return 1;
    }
    std::printf("# a play list and a sounds list that are pipes\n");
    const Gaps more = showAndProbe(empty, store, 3000);
    gaps.insert(gaps.end(), more.begin(), more.end());
    std::sort(gaps.rbegin(), gaps.rend());
    printFigure("ui_stall_max_ms", gaps.empty() ? 0.0 : static_cast<double>(gaps[0].first) / 1e6,
                "ms");
    return 0;
}
