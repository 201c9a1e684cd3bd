// The longest wait of the user-interface thread while the saver shows very large and very slow
// pictures: a 5 ms timer on that thread notes every gap between two of its runs.

#include "BenchSupport.h"
#include "display/frmMainSS.h"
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

using namespace vantrel;
using namespace vantrel::bench;

namespace {

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char* argv[]) {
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
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    probe.start();
    saver.showSaver();
    runFor(16000); // several turns of both pictures at a 2-second pause
    probe.stop();
    std::printf("# the probe's own interval: 5 ms\n");
    printFigure("ui_stall_max_ms", static_cast<double>(worst) / 1e6, "ms");
    return 0;
}
