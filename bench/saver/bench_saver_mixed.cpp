// Memory over a long show of a mix of large pictures, in the running saver on a real X server:
// a 24-megapixel JPEG, a progressive JPEG of about 16 MB, a 40-megapixel PNG, a 24-megapixel
// TIFF, a WebP, and the phones' HEIC, AVIF and JPEG XL when their encoders are there; 300
// pictures from a list that repeats them, the first with transitions, the rest without.
//
// Built twice: bench_saver_mixed on the screen it is given (1920x1080 under bench/run), and
// bench_saver_mixed_4k, on the 3840x2160 screen bench/run gives it.
#include "BenchSupport.h"
#include "display/PictureDecoder.h"
#include "display/frmMainSS.h"
#include "platform/LargeMemory.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

#ifdef VANTREL_MIXED_4K
constexpr bool k4k = true;
#else
constexpr bool k4k = false;
#endif

bool runEncoder(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        std::printf("# %s is not installed: its format is left out\n", qPrintable(program));
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(found, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        std::printf("# %s failed: its format is left out\n", qPrintable(program));
        return false;
    }
    return true;
}

bool writeWith(const QImage& image, const QString& path, const char* format, int quality,
               bool progressive = false, int compression = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image);
}

/// The pictures of the mix, each once; the list repeats them.
QStringList makeMix(const QString& data) {
    QStringList files;
    const auto add = [&](const QString& name, bool made) {
        if (made)
            files.append(data + u'/' + name);
        else
            std::printf("# %s could not be made\n", qPrintable(name));
    };
    add(QStringLiteral("photo-24mp.jpg"),
        writePhotoJpeg(data + QStringLiteral("/photo-24mp.jpg"), QSize(6000, 4000), 1));
    add(QStringLiteral("progressive-16mb.jpg"),
        writeWith(photoLike(QSize(7600, 5000), 2), data + QStringLiteral("/progressive-16mb.jpg"),
                  "jpeg", 97, true));
    add(QStringLiteral("large-40mp.png"),
        writeWith(photoLike(QSize(8000, 5000), 3), data + QStringLiteral("/large-40mp.png"), "png",
                  -1, false, 1));
    add(QStringLiteral("scan-24mp.tif"),
        writeWith(photoLike(QSize(6000, 4000), 4), data + QStringLiteral("/scan-24mp.tif"), "tiff",
                  -1, false, 1));
    add(QStringLiteral("web-12mp.webp"),
        writeWith(photoLike(QSize(4000, 3000), 5), data + QStringLiteral("/web-12mp.webp"), "webp",
                  80));
    const QString phone = data + QStringLiteral("/phone-source.png");
    if (writeWith(photoLike(QSize(4032, 3024), 6), phone, "png", -1, false, 1)) {
        const QString heic = data + QStringLiteral("/phone-12mp.heic");
        if (runEncoder(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("80"),
                                                    QStringLiteral("-o"), heic, phone}))
            files.append(heic);
        const QString avif = data + QStringLiteral("/phone-12mp.avif");
        if (runEncoder(QStringLiteral("avifenc"),
                       {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("-j"),
                        QStringLiteral("2"), phone, avif}))
            files.append(avif);
        const QString jxl = data + QStringLiteral("/phone-12mp.jxl");
        if (runEncoder(QStringLiteral("cjxl"),
                       {QStringLiteral("-e"), QStringLiteral("3"), phone, jxl}))
            files.append(jxl);
        QFile::remove(phone);
    }
    for (const QString& file : files)
        std::printf("# %s: %.1f MB\n", qPrintable(QFileInfo(file).fileName()),
                    double(QFileInfo(file).size()) / 1e6);
    return files;
}

/// Shows `count` pictures, each as soon as the one before is in; with transitions, each stays
/// until its transition has ended.
void show(frmMainSS& saver, int count, bool transitions) {
    for (int i = 0; i < count; ++i) {
        saver.slideShow().tick();
        while (saver.pictureDue())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        saver.tmr().stop();
        if (transitions)
            runFor(1500);
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    QApplication app(argc, argv);
    const QSize screen = QGuiApplication::primaryScreen()->size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    std::printf("# screen %dx%d\n", screen.width(), screen.height());
    if (k4k && screen != QSize(3840, 2160)) {
        std::fprintf(stderr,
                     "bench_saver_mixed_4k needs a 3840x2160 screen (bench/run gives it one)\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QStringList mix = makeMix(data);
    TextList pictures;
    for (int i = 0; i < 300; ++i)
        pictures.entries.append(mix[i % mix.size()]);
    SavePlayList(data, pictures, kPlayListFile);

    // What must be held at the least: the two frames of a transition and the next picture,
    // decoded at the screen's size; and what a progressive JPEG's decoder holds for the whole
    // picture, whatever size it decodes to.
    const double frameMb = double(screen.width()) * screen.height() * 4 / (1024.0 * 1024.0);
    QFile progressive(data + QStringLiteral("/progressive-16mb.jpg"));
    progressive.open(QIODevice::ReadOnly);
    const double coefficientsMb = double(jpegWholePictureBytes(progressive)) / (1024.0 * 1024.0);

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    const double startMb = currentRssMb();
    resetPeakRss();
    {
        frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                               }});
        saver.showSaver();
        runFor(1500);
        saver.tmr().stop();
        show(saver, 24, true); // the default effect: two frames while it runs
    }
    const double withTransitionsMb = peakRssMb();
    // The rest without transitions, so that 300 pictures take minutes, not a quarter of an hour.
    store.write(Setting::TransEffect, QStringLiteral("1"));
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});
    saver.showSaver();
    runFor(300);
    saver.tmr().stop();
    show(saver, 276, false);

    std::printf("# resident before the first window: %.1f MB\n", startMb);
    printFigure(k4k ? "show_mixed_4k_transitions_peak_rss_mb"
                    : "show_mixed_transitions_peak_rss_mb",
                withTransitionsMb, "MB");
    printFigure("mixed_frames_floor_mb", 3 * frameMb, "MB");
    printFigure("progressive_jpeg_coefficients_mb", coefficientsMb, "MB");
    printFigure(k4k ? "show_mixed_4k_peak_rss_mb" : "show_mixed_peak_rss_mb", peakRssMb(), "MB");
    return 0;
}
