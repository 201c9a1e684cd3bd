// The longest wait of the user-interface thread while the saver shows very large and very slow
// pictures and plays hostile sounds, with a link to a device and a sparse gigabyte in the places
// of the quotes and of the round of a show without repeats; then while a saver runs whose play
// list and sounds list are pipes. A 5 ms timer on that thread notes every gap between two of its
// runs.

#include "BenchSupport.h"
#include "HostileFiles.h"
#include "HostileSounds.h"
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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;
using namespace vantrel::test;

namespace {

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

/// The sounds of the show, each one no helper may hold it up with (the note held for years
/// last, as it plays for the longest a sound plays).
QStringList writeHostileSounds(const QString& data) {
    QStringList paths;
    for (const QString& kind : hostileSoundKinds()) {
        paths << data + QStringLiteral("/hostile sound %1").arg(paths.size() + 1);
        if (!makeHostileSound(kind, paths.last())) {
            return {};
        }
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
    if (sounds.isEmpty() ||
        !makeHostile(QStringLiteral("link to a device"), data + u'/' + kTriviaFile) ||
        !makeHostile(QStringLiteral("gigabyte"), data + QStringLiteral("/deck.txt"))) {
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
    if (!makeHostile(QStringLiteral("named pipe"), empty + u'/' + kPlayListFile) ||
        !makeHostile(QStringLiteral("named pipe"), empty + u'/' + kSoundsFile)) {
        std::fprintf(stderr, "could not make the pipes\n");
        return 1;
    }
    std::printf("# a play list and a sounds list that are pipes\n");
    const Gaps more = showAndProbe(empty, store, 3000);
    gaps.insert(gaps.end(), more.begin(), more.end());
    std::sort(gaps.rbegin(), gaps.rend());
    printFigure("ui_stall_max_ms", gaps.empty() ? 0.0 : static_cast<double>(gaps[0].first) / 1e6,
                "ms");
    // Beside it, the same without the window's first frame: what the files and the sounds cost.
    // The first frame's wait is the display server's, touching a new screen-sized buffer.
    const auto later = std::find_if(gaps.begin(), gaps.end(),
                                    [](const auto& gap) { return gap.second > 1'000'000'000; });
    printFigure("ui_stall_after_first_frame_ms",
                later == gaps.end() ? 0.0 : static_cast<double>(later->first) / 1e6, "ms");
    return 0;
}
