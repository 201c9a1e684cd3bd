// The longest wait of the user-interface thread while the saver shows very large and very slow
// pictures: a 5 ms timer on that thread notes every gap between two of its runs.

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
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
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

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    store.write(Setting::Pause, QStringLiteral("2"));
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});

    // From the window's first showing on: the first picture is asked for 10 ms after it.
    QElapsedTimer clock;
    qint64 last = -1;
    std::vector<std::pair<qint64, qint64>> gaps; // length, start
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
    runFor(16000); // several turns of both pictures at a 2-second pause
    probe.stop();
    std::sort(gaps.rbegin(), gaps.rend());
    std::printf("# the probe's own interval: 5 ms; the longest gaps, from the showing:\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, gaps.size()); ++i)
        std::printf("#   %.1f ms at %.0f ms\n", static_cast<double>(gaps[i].first) / 1e6,
                    static_cast<double>(gaps[i].second) / 1e6);
    printFigure("ui_stall_max_ms", gaps.empty() ? 0.0 : static_cast<double>(gaps[0].first) / 1e6,
                "ms");
    return 0;
}
