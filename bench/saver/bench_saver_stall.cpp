// The longest wait of the user-interface thread while the saver shows very large and very slow
// pictures, with a named pipe, a link to a device and a sparse gigabyte in the places of the
// other lists and of the round of a show without repeats; then while a saver runs whose play
// list is a pipe. A 5 ms timer on that thread notes every gap between two of its runs.

#include "BenchSupport.h"
#include "platform/LargeMemory.h"
#include "show/frmMainSS.h"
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
#include <fcntl.h>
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
    clock.start();
    probe.start();
    saver.showSaver();
    runFor(ms);
    probe.stop();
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
    // Nothing in these places may hold the show up: the sounds list a pipe nobody writes to,
    // the quotes a device that never ends, the round a gigabyte.
    if (!makeHostile(data + u'/' + kSoundsFile, "pipe") ||
        !makeHostile(data + u'/' + kTriviaFile, "device") ||
        !makeHostile(data + QStringLiteral("/deck.txt"), "gigabyte")) {
        std::fprintf(stderr, "could not make the hostile files\n");
        return 1;
    }

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    store.write(Setting::Pause, QStringLiteral("2"));
    store.write(Setting::Random, QStringLiteral("1"));
    store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                       QStringLiteral("NO_REPEATS"), QStringLiteral("1"));
    std::printf("# pictures, with a pipe, a device and a gigabyte for the other files\n");
    Gaps gaps = showAndProbe(data, store, 16000); // several turns of both pictures

    // A play list that is a pipe: a show of nothing, kept up.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    if (!makeHostile(empty + u'/' + kPlayListFile, "pipe")) {
        std::fprintf(stderr, "could not make the pipe\n");
        return 1;
    }
    std::printf("# a play list that is a pipe\n");
    const Gaps more = showAndProbe(empty, store, 3000);
    gaps.insert(gaps.end(), more.begin(), more.end());
    std::sort(gaps.rbegin(), gaps.rend());
    printFigure("ui_stall_max_ms", gaps.empty() ? 0.0 : static_cast<double>(gaps[0].first) / 1e6,
                "ms");
    return 0;
}
